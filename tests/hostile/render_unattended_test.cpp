/*
 * Holds renders that nobody watches to their promises: auto-saved pictures, monthly meteor counts,
 * station files and start times around clock changes. It is only a table of cases; the test body
 * in render_inputs_test.cpp sets up each one, runs it and compares status, messages and changed
 * files. Files beyond the three main outputs must be named in also_changed, or their appearance
 * fails the case. The time cases also read the CSV back to compare single rows.
 */
#include "tests/hostile/render_case.h"

namespace {

using namespace render_case;

// The status and the outputs are judged apart: with the auto-save folder full, the status is 1 and
// the main outputs must still be complete. That recording gives 60 * 8000 / 256 = 1875 columns. A
// window of 794 columns lasts 794 * 256 / 8000 = 25.4 s, hence pictures at 07:00:00, 07:00:25 and
// 07:00:50, of which the first fits and two are reported as lost.
const RenderCase kCases[] = {
    // Auto-save: its folder is checked before an hour of work, and a picture
    // it cannot write costs nothing else.
    {.name = "AutoSaveFolderMissing",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .status = 2,
     .messages = {"--autosave %/pictures is not a folder"},
     .options = {"--autosave", "%/pictures"}},
    {.name = "AutoSaveFolderReadOnly",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .status = 2,
     .messages = {"--autosave %/pictures cannot be written into: *"},
     .options = {"--autosave", "%/pictures"},
     .prepare = [](PlantedFolder& folder) { return folder.ReadOnlyFolder("pictures"); }},
    {.name = "AutoSaveFolderFullKeepsTheMainOutputs",
     .make = [](const std::string& in,
                PlantedFolder&) { Wav(in, SF_FORMAT_PCM_16, 1, Tone(60 * 8000)); },
     .status = 1,
     .messages = {"Cannot write %/pictures/20261217-070025.bmp: No space left on device (2 "
                  "auto-saved pictures could not be written)"},
     .options = {"--autosave", "%/pictures", "--start", "2026-12-17T07:00:00"},
     .outputs = true,
     .also_changed = {"pictures/20261217-070000.bmp"},
     .rows = 60 * 8000 / 256,
     .prepare = [](PlantedFolder& folder) { return folder.MountSmall("pictures", 200, false); }},
    {.name = "AutoSaveLeavesALinkUnderItsNameAlone",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           fs::create_directory(folder.Path("pictures"));
           // Unlike the main outputs, an auto-saved picture does not replace a link found under
           // its name but moves on to the suffix -2. The link is not in also_changed, so it has to
           // stay as it is.
           PlantLinks(folder, {"pictures/20261217-070000.bmp"}, false);
         },
     .options = {"--autosave", "%/pictures", "--start", "2026-12-17T07:00:00"},
     .outputs = true,
     .also_changed = {"pictures/20261217-070000-2.bmp"},
     .rows = kFrames / 256},
    {.name = "AutoSavePngCreatesNothingWhereADanglingLinkPoints",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           fs::create_directory(folder.Path("pictures"));
           // A test for existence that follows links would call this name free, because the target
           // is not there. The link itself must count as taking the name, as the expected -2
           // shows.
           PlantLinks(folder, {"pictures/20261217-070000.png"}, true);
         },
     .options = {"--autosave", "%/pictures", "--png", "--start", "2026-12-17T07:00:00"},
     .outputs = true,
     .also_changed = {"pictures/20261217-070000-2.png"},
     .rows = kFrames / 256},

    // The counts folder of --meteors: checked before an hour of work, and a
    // file asked for that no station code can name is a refusal, not a
    // run that ends well without it.
    {.name = "MeteorCountsFolderReadOnly",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           // A valid station code leaves the read-only folder as the one thing to refuse.
           WriteText(folder.Path("station.txt"), "code=TEST1\n");
         },
     .status = 2,
     .messages = {"--meteor-counts %/counts cannot be written into: *"},
     .options = {"--meteors", "--station-file", "%/station.txt", "--meteor-counts", "%/counts"},
     .prepare = [](PlantedFolder& folder) { return folder.ReadOnlyFolder("counts"); }},
    {.name = "MeteorCountsFolderMissingWithoutAStationCode",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .status = 2,
     .messages = {"--meteor-counts %/counts is not a folder"},
     .options = {"--meteors", "--meteor-counts", "%/counts"}},
    {.name = "MeteorCountsWithoutAStationCode",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           // Here the folder is in order and only the code is lacking. In the case above both are
           // wrong and only the folder is reported, so the folder is checked first and the first
           // refusal ends the run.
           fs::create_directory(folder.Path("counts"));
         },
     .status = 2,
     .messages = {"--meteor-counts: no station code to name the monthly counts file: give "
                  "--station-file FILE with code=..."},
     .options = {"--meteors", "--meteor-counts", "%/counts"}},
    {.name = "StationFileWithABracketNamesItsLine",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           WriteText(folder.Path("station.txt"), "code=TEST1\n\nantenna=[yagi]\n");
         },
     .status = 2,
     .messages = {"--station-file %/station.txt line 3: station_antenna: control characters "
                  "and [ ] are not allowed in a value"},
     .options = {"--meteors", "--station-file", "%/station.txt"}},
    {.name = "StationFileWithAControlCharacterNamesItsLine",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           // The literal is split because a hex escape takes in every hex digit that follows:
           // written in one piece, \x07817 would be a single escape too large for a char.
           WriteText(folder.Path("station.txt"), "code=TEST1\nreceiver=FT\x07" "817\n");
         },
     .status = 2,
     .messages = {"--station-file %/station.txt line 2: station_receiver: control characters "
                  "and [ ] are not allowed in a value"},
     .options = {"--meteors", "--station-file", "%/station.txt"}},

    // Times: a start the local clock never showed is refused; one it showed
    // twice is the first, and every row has a real time.
    {.name = "StartInTheHourSkippedInSpring",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .status = 2,
     .messages = {"--start 2026-03-29T02:30:00 never happened in the local time zone: its "
                  "clocks skip that hour (give the time after the change, or use --utc)"},
     .options = {"--start", "2026-03-29T02:30:00"},
     .zone = BerlinZone()},
    {.name = "StartInTheSkippedHourAsUtc",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .options = {"--start", "2026-03-29T02:30:00", "--utc"},
     .outputs = true,
     .rows = kFrames / 256,
     .zone = BerlinZone(),
     .check =
         [](const PlantedFolder& folder) {
           // Row 0 is the header. A column of 256 samples at 8000 Hz lasts 32 ms and row n is
           // stamped n * 32 ms after the start, so the first shows .032. With --utc the hour that
           // Berlin skips is an ordinary one and is written as given.
           EXPECT_EQ(TextLines(ReadBytes(folder.Path("out-peaks.csv")))[1].substr(0, 24),
                     "2026-03-29T02:30:00.032,");
         }},
    {.name = "StartInTheHourRepeatedInAutumn",
     .make = [](const std::string& in,
                PlantedFolder&) { Wav(in, SF_FORMAT_PCM_16, 1, Tone(2 * 8000)); },
     .messages = {"--start 2026-10-25T02:59:59 happened twice in the local time zone; taken "
                  "as the first, at UTC+02:00"},
     .options = {"--start", "2026-10-25T02:59:59"},
     .outputs = true,
     .rows = 2 * 8000 / 256,
     .zone = BerlinZone(),
     .check =
         [](const PlantedFolder& folder) {
           // Summer time's last second, then the repeated hour in winter time.
           const std::vector<std::string> rows = TextLines(ReadBytes(folder.Path("out-peaks.csv")));
           // Two seconds of sound are needed here: the 31 rows of the usual one second would end
           // at 0.992 s, just before the clocks change.
           EXPECT_EQ(rows[1].substr(0, 24), "2026-10-25T02:59:59.032,");
           // The commas on both sides make this match a whole field, the UTC time, two hours
           // behind summer time.
           EXPECT_NE(rows[1].find(",2026-10-25T00:59:59.032,"), std::string::npos) << rows[1];
           // Row 32 is 32 * 32 = 1024 ms after the start. The local clock has gone from 02:59:59
           // back to 02:00:00, so local times in the file can run backwards.
           EXPECT_EQ(rows[32].substr(0, 24), "2026-10-25T02:00:00.024,");
           // UTC simply runs on, 1 hour behind local time from here, and so tells the two passes
           // through the hour apart.
           EXPECT_NE(rows[32].find(",2026-10-25T01:00:00.024,"), std::string::npos) << rows[32];
         }},
};

// The prefix must differ from the Hostile one, since both tables instantiate the same fixture.
// Both arrays can be called kCases because each is in its file's unnamed namespace.
INSTANTIATE_TEST_SUITE_P(Unattended, RenderInputTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
