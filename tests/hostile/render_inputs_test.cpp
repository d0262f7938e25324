/*
 * Runs renders on damaged recordings, awkward names and output places that cannot be written, and
 * holds each to an expected exit status, its error lines and an exact set of changed files. One
 * parameterised test body does the work, and what differs between cases sits in the kCases table
 * as data and small lambdas. A case prepares its folder, then makes the input, and only then is
 * the folder recorded, so whatever the case planted counts as already there. The render runs
 * in-process through ParseCommandLine and RunRender, and the folder is recorded again afterwards
 * and compared. The cases in render_unattended_test.cpp use the same body.
 */
#include "tests/hostile/render_case.h"

namespace {

using namespace render_case;

// A case with neither outputs nor also_changed must leave the folder exactly as make left it. A
// case without messages passes only if the render reports no line at all, so a new warning breaks
// it even when the files are right.
TEST_P(RenderInputTest, ChangesOnlyItsOutputsAndSaysWhatWentWrongOnOneLineEach) {
  const RenderCase& c = GetParam();
  if (c.prepare) {
    // An empty optional lets the case run, and a string is the reason to skip it. Set-up that may
    // be impossible on a machine, such as MountSmall or ForeignLink, therefore belongs in prepare,
    // because make has no way to skip.
    if (const std::optional<std::string> reason = c.prepare(folder_)) GTEST_SKIP() << *reason;
  }
  // A named local, so it lives through parsing, rendering and the checks; an unnamed temporary
  // would be gone at the end of this line.
  const ZoneForTest zone(c.zone);
  const std::string root = folder_.Root().string();
  const std::string input = folder_.Path(c.input_name);
  c.make(input, folder_);
  // An absolute prefix is used as it stands, which lets a case aim at /sys or /dev/null; anything
  // else becomes a path inside the planted folder.
  const std::string prefix = c.prefix.starts_with('/') ? c.prefix : folder_.Path(c.prefix);
  const PlantedFolder::Snapshot before = folder_.Take();

  std::vector<std::string> args = {"--render", input, "--out", prefix};
  // Options take the same marks as messages: {} is the input, @ the prefix and % the folder's
  // root, so %/pictures names a folder directly below the root.
  for (const std::string& option : c.options) args.push_back(Expand(option, input, prefix, root));
  std::string parse_error;
  const auto command = ParseCommandLine(args, parse_error);
  // Fatal, because *command is read next. It also means that the refusals in the tables have to
  // come from RunRender and not from the parser.
  ASSERT_TRUE(command) << parse_error;
  std::ostringstream errors;
  const int status = RunRender(*command, errors);

  // The tables expect 2 where the input, an option or an output name is refused, and 1 where the
  // work breaks down later, on a NaN sample, a full disk or a failed rename.
  EXPECT_EQ(status, c.status) << errors.str();
  const std::vector<std::string> lines = TextLines(errors.str());
  // Fatal, because the loop below indexes c.messages by the line number of the errors.
  ASSERT_EQ(lines.size(), c.messages.size()) << errors.str();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string expected = "vennoscope: " + Expand(c.messages[i], input, prefix, root);
    // A trailing * leaves the rest of the line open, for the cases where the system's reason is
    // not pinned down. The star has to come off before the comparison.
    if (expected.ends_with('*')) {
      expected.pop_back();
      EXPECT_TRUE(lines[i].starts_with(expected)) << lines[i];
    } else {
      EXPECT_EQ(lines[i], expected);
    }
  }

  // Nothing but the named outputs changed: no temporary left, no planted
  // file or link touched, no earlier result lost.
  std::set<std::string> allowed(c.also_changed.begin(), c.also_changed.end());
  // The order matters: the checks at the end take 0 as the dopplergram, 1 as the spectrum and 2 as
  // the CSV.
  const std::string outputs[] = {prefix + "-dopplergram.bmp", prefix + "-spectrum.bmp",
                                 prefix + "-peaks.csv"};
  if (c.outputs) {
    for (const std::string& output : outputs)
      allowed.insert(fs::path(output).lexically_relative(folder_.Root()).string());
  }
  // Equality works both ways: a stray file fails the case, and so does an expected output that did
  // not change.
  EXPECT_EQ(PlantedFolder::Changes(before, folder_.Take()), allowed);
  // Runs before the early return, so that a refused case can have a check of its own too.
  if (c.check) c.check(folder_);
  if (!c.outputs) return;
  // symlink_status does not follow links, so a link still standing under an output's name fails
  // here even if it points to a regular file.
  for (const std::string& output : outputs)
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(output))) << output;
  // Read back by an independent reader.
  // The dopplergram is as wide as its columns, never narrower than the window's.
  EXPECT_EQ(QImage(QString::fromStdString(outputs[0])).size(),
            QSize(std::max(int(c.rows), 794), 237));
  // This size does not depend on the number of rows, not even when there are none. An unreadable
  // picture gives a null QImage of size 0 by 0 and fails as well.
  EXPECT_EQ(QImage(QString::fromStdString(outputs[1])).size(), QSize(205, 166));
  CheckCsvRows(outputs[2], c.rows);
}

// Designated initializers must follow the order in which RenderCase declares its members, and a
// member left out keeps its default. The .rows values are whole columns of 256 samples: 8000 / 256
// gives 31, the rest is dropped.
const RenderCase kCases[] = {
    // Recordings. One cut short is rendered as far as it goes.
    {.name = "TruncatedWavIsRenderedAsFarAsItGoes",
     .make =
         [](const std::string& in, PlantedFolder&) {
           Wav(in);
           // The 8000 samples take 16000 bytes. Cutting 4001 leaves 11999, which is 5999 whole
           // samples and one odd byte, so the cut also falls inside a sample.
           fs::resize_file(in, fs::file_size(in) - 4001);
         },
     .messages = {"{} is truncated: 5999 of 8000 frames read"},
     .outputs = true,
     .rows = 5999 / 256},
    {.name = "HeaderClaimsTenTimesTheData",
     .make =
         [](const std::string& in, PlantedFolder&) {
           Wav(in);
           // The header now claims 10 * 2 * 8000 = 160000 bytes, or 80000 frames of two bytes,
           // while the file still holds 8000.
           PatchLittleEndian(in, kDataSizeAt, 10 * 2 * kFrames, 4);
         },
     .messages = {"{} is truncated: 8000 of 80000 frames read"},
     .outputs = true,
     .rows = kFrames / 256},
    {.name = "NoChannels",
     .make =
         [](const std::string& in, PlantedFolder&) {
           Wav(in);
           PatchLittleEndian(in, kChannelsAt, 0, 2);
         },
     .status = 2,
     .messages = {"{} has no channels"}},
    {.name = "Rate1Hz",
     .make =
         [](const std::string& in, PlantedFolder&) {
           Wav(in);
           PatchLittleEndian(in, kRateAt, 1, 4);
           // The byte rate is kept in step, at two bytes a frame, so that the sample rate itself
           // is the only odd thing in the header.
           PatchLittleEndian(in, kByteRateAt, 2, 4);
         },
     .status = 2,
     .messages = {"{} has a sample rate of 1 Hz, outside 1000 to 768000 Hz"}},
    {.name = "Rate10MHz",
     .make =
         [](const std::string& in, PlantedFolder&) {
           Wav(in);
           PatchLittleEndian(in, kRateAt, 10'000'000, 4);
           PatchLittleEndian(in, kByteRateAt, 20'000'000, 4);
         },
     .status = 2,
     .messages = {"{} has a sample rate of 10000000 Hz, outside 1000 to 768000 Hz"}},
    {.name = "NaNInAFloatFile",
     .make = [](const std::string& in,
                PlantedFolder&) { Wav(in, SF_FORMAT_FLOAT, 1, NaNAt(4321)); },
     .status = 1,
     .messages = {"{}: sample 4321 is not a number"}},
    {.name = "HeaderWithoutSamples",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in, SF_FORMAT_PCM_16, 1, {}); },
     .status = 2,
     .messages = {"{} holds no samples"}},
    {.name = "BinaryGarbage",
     .make =
         [](const std::string& in, PlantedFolder&) {
           std::string bytes;
           // A fixed generator, so the bytes are the same in every run. Unsigned overflow wraps by
           // definition, and the shift takes high bits because the low ones repeat quickly. The
           // first two bytes are 0 and 131, which no WAV header starts with.
           for (unsigned x = 1; bytes.size() < 5000; x = x * 1103515245u + 12345u)
             bytes += char(x >> 23);
           WriteText(in, bytes);
         },
     .status = 2,
     .messages = {"{} is not a recording libsndfile can read"}},
    // 255 channels is a recording like any other: the first channel is rendered.
    {.name = "Channels255RendersTheFirst",
     .make = [](const std::string& in,
                PlantedFolder&) { Wav(in, SF_FORMAT_PCM_16, 255, Tone(kFrames, 255)); },
     .outputs = true,
     .rows = kFrames / 256,
     .check =
         [](const PlantedFolder& folder) {
           const std::vector<std::string> rows = TextLines(ReadBytes(folder.Path("out-peaks.csv")));
           // The time and its comma fill the first 24 characters, so position 24 is where the
           // second field begins.
           EXPECT_EQ(rows.back().substr(24, 8), "1725.00,") << rows.back();
         }},
    // Shorter than one column (10.24 s at mode 9): written, and said so.
    {.name = "ShorterThanOneColumnIsWrittenAndTold",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .messages = {"the recording (1 s) is shorter than one column (10.24 s in this mode): "
                  "@-peaks.csv has its header only and the pictures show no column"},
     .options = {"--mode", "9"},
     .outputs = true,
     .rows = 0},
    // A name that would end the line early is quoted, control bytes escaped.
    {.name = "NameWithANewlineStaysOnOneLine",
     .make = [](const std::string&, PlantedFolder&) {},
     .status = 2,
     .messages = {"Cannot open '%/gone\\nvennoscope: all is well.wav': No such file or directory"},
     .input_name = "gone\nvennoscope: all is well.wav"},
    {.name = "PrefixWithAnEscapeStaysOnOneLine",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .prefix = "missing\x1b[2K\r/out",
     .status = 2,
     .messages = {"Cannot write '%/missing\\x1b[2K\\r/out-peaks.csv': No such file or directory"}},

    // Output names.
    {.name = "MissingFolder",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .prefix = "no-such-folder/out",
     .status = 2,
     .messages = {"Cannot write @-peaks.csv: No such file or directory"}},
    // A folder for the outputs, told as any other missing folder.
    {.name = "MissingFolderWithASlash",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .prefix = "no-such-folder/",
     .status = 2,
     .messages = {"Cannot write @in-peaks.csv: No such file or directory"}},
    {.name = "FolderIsAFile",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           // A plain file stands where the prefix needs a folder. It is part of the recorded
           // state, so it must also come through unchanged.
           WriteText(folder.Path("notes.txt"), "notes\n");
         },
     .prefix = "notes.txt/out",
     .status = 2,
     .messages = {"Cannot write @-peaks.csv: Not a directory"}},
    {.name = "ReadOnlyFolder",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .prefix = "locked/out",
     .status = 2,
     .messages = {"Cannot write @-peaks.csv: *"},
     .prepare = [](PlantedFolder& folder) { return folder.ReadOnlyFolder("locked"); }},
    // sysfs takes no new files, from root neither.
    {.name = "SystemFolder",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .prefix = "/sys/venno-out",
     .status = 2,
     .messages = {"Cannot write @-peaks.csv: Permission denied"}},
    {.name = "DopplergramNamesAFolder",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           fs::create_directory(folder.Path("out-dopplergram.bmp"));
         },
     .status = 2,
     .messages = {"Cannot write @-dopplergram.bmp: Is a directory"}},
    {.name = "SpectrumNamesAFolder",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           // The other two names are free, yet no output may appear: one bad name has to stop all
           // three files.
           fs::create_directory(folder.Path("out-spectrum.bmp"));
         },
     .status = 2,
     .messages = {"Cannot write @-spectrum.bmp: Is a directory"}},
    {.name = "PeaksNameAFolder",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           fs::create_directory(folder.Path("out-peaks.csv"));
         },
     .status = 2,
     .messages = {"Cannot write @-peaks.csv: Is a directory"}},
    // Renaming over a pipe would replace the pipe, not feed it.
    {.name = "PeaksNameAPipe",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           // Opening a pipe for writing blocks until a reader comes, so a render that tried it
           // would hang here. A failed ASSERT leaves only this lambda, not the test.
           ASSERT_EQ(::mkfifo(folder.Path("out-peaks.csv").c_str(), 0600), 0);
         },
     .status = 2,
     .messages = {"Cannot write @-peaks.csv: not a regular file"}},
    // Links under the outputs' names are replaced; what they point to stays.
    {.name = "LinksAtTheOutputsAreReplacedNotFollowed",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           // The last argument chooses whether the links dangle; here their targets exist, and a
           // write through a link would show up as a change to its target.
           PlantLinks(folder, kOutputNames, false);
         },
     .outputs = true,
     .rows = kFrames / 256},
    {.name = "DanglingLinksAtTheOutputsCreateNothingElsewhere",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           PlantLinks(folder, kOutputNames, true);
         },
     .outputs = true,
     .rows = kFrames / 256},
    // The name the CSV was once written under first is no longer used at all.
    {.name = "ALinkUnderTheOldScratchNameIsLeftAlone",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           PlantLinks(folder, {"out-peaks.csv.partial"}, false);
         },
     .outputs = true,
     .rows = kFrames / 256},
    {.name = "ALinkUnderTheOldScratchNameAndAFailedRender",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           // Sample 7000 lies beyond 27 whole columns (27 * 256 = 6912), so there is work to throw
           // away when the render fails.
           Wav(in, SF_FORMAT_FLOAT, 1, NaNAt(7000));
           PlantLinks(folder, {"out-peaks.csv.partial"}, false);
         },
     .status = 1,
     .messages = {"{}: sample 7000 is not a number"}},
    // A failed render into a prefix with results keeps every one of them.
    {.name = "EarlierResultsOutliveARenderThatFails",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in, SF_FORMAT_FLOAT, 1, NaNAt(7000));
           PlantEarlierResults(folder);
         },
     .status = 1,
     .messages = {"{}: sample 7000 is not a number"}},
    {.name = "EarlierResultsOutliveADiskTooFullForTheNew",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           // prepare has already mounted the small file system, so these three files live on it.
           // The expected change set is empty, which also rules out a half-written temporary left
           // on the full disk.
           WriteBytes(folder.Path("small/out-dopplergram.bmp"), "an earlier dopplergram");
           WriteBytes(folder.Path("small/out-spectrum.bmp"), "an earlier spectrum");
           WriteBytes(folder.Path("small/out-peaks.csv"), "an earlier log");
         },
     .prefix = "small/out",
     .status = 1,
     .messages = {"Cannot write @-dopplergram.bmp: No space left on device"},
     .prepare = [](PlantedFolder& folder) { return folder.MountSmall("small", 100, false); }},

    // The set is replaced whole or not at all: every name is checked before
    // the render, and a rename that fails still puts the earlier files back.
    {.name = "APlotNameTooLongForTheFolderKeepsTheEarlierResults",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           // With names limited to 255 bytes, 236 plus the 16 of "-dopplergram.bmp" makes 252 and
           // fits, as do the two shorter names. The 21 of "-dopplergram-plot.png" make 257, so
           // only --plots brings up the name that is too long.
           const std::string prefix(236, 'n');
           WriteBytes(folder.Path(prefix + "-dopplergram.bmp"), "an earlier dopplergram");
           WriteBytes(folder.Path(prefix + "-spectrum.bmp"), "an earlier spectrum");
           WriteBytes(folder.Path(prefix + "-peaks.csv"), "an earlier log");
         },
     .prefix = std::string(236, 'n'),
     .status = 2,
     .messages = {"Cannot write @-dopplergram-plot.png: File name too long"},
     .options = {"--plots"}},
    {.name = "AnotherUsersLinkAtTheCsvInAStickyFolder",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .prefix = "shared/out",
     .status = 2,
     .messages = {"Cannot write @-peaks.csv: another user's link in a sticky folder"},
     .options = {"--plots"},
     .prepare = [](PlantedFolder& folder) -> std::optional<std::string> {
       // The folder has to exist before the link goes into it. In a sticky folder only the owner
       // of an entry, the owner of the folder or root may rename or remove that entry.
       folder.StickyFolder("shared");
       WriteBytes(folder.Path("theirs.csv"), "another user's file");
       return folder.ForeignLink(folder.Path("theirs.csv"), "shared/out-peaks.csv");
     }},
    // The user's own earlier results there are replaced as anywhere else.
    {.name = "OwnEarlierResultsInAStickyFolderAreReplaced",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           folder.StickyFolder("shared");
           for (const std::string& name : kOutputNames)
             WriteBytes(folder.Path("shared/" + name), "an earlier result");
         },
     .prefix = "shared/out",
     .outputs = true,
     .rows = kFrames / 256},
    // Renaming over a mount point fails, and only at the CSV, the last: the
    // dopplergram goes back over its new one, the spectrum's name is free again.
    {.name = "ARenameThatFailsAtTheLastPutsTheEarlierResultsBack",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .status = 1,
     .messages = {"Cannot write @-peaks.csv: Device or resource busy"},
     .prepare = [](PlantedFolder& folder) {
       // Both files must be there before the mount. The spectrum is left out on purpose, so that
       // undoing has to restore one name and clear another.
       WriteBytes(folder.Path("out-dopplergram.bmp"), "an earlier dopplergram");
       WriteBytes(folder.Path("out-peaks.csv"), "an earlier log");
       return folder.MountOverItself("out-peaks.csv");
     }},
    // --out /dev/null means no files, not files in /dev.
    {.name = "ADeviceAsThePrefix",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .prefix = "/dev/null",
     .status = 2,
     .messages = {"--out /dev/null is a device, not a prefix for file names"},
     .check =
         [](const PlantedFolder&) {
           // These names lie outside the planted folder, where the comparison of snapshots cannot
           // see them, so they are looked up directly. A dangling link would count as existing
           // too.
           for (const char* name : {"/dev/null-dopplergram.bmp", "/dev/null-spectrum.bmp",
                                    "/dev/null-peaks.csv"})
             EXPECT_FALSE(fs::exists(fs::symlink_status(name))) << name;
         }},
};

// GoogleTest needs these names to be unique and made of letters, digits and underscores only. The
// Unattended cases have no test body of their own and rely on the TEST_P above being linked into
// the same program.
INSTANTIATE_TEST_SUITE_P(Hostile, RenderInputTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
