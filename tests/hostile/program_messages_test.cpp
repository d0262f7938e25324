#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/hostile/program_case.h"

namespace {

using namespace program_case;

// What the program says reaches a terminal as text, and what it starts ends with it.
const ProgramCase kCases[] = {
    // Whatever a value, a name or a command holds, what the program says of
    // it reaches a terminal as text: still recognisable, on one line, with
    // nothing in it that the terminal would act on.
    RefusedValue("AnEscapeInTheModesValue", {"--mode", "9\x1b[2J"},
                 "--mode must be a whole number from 0 to 11, not '9\\x1b[2J'"),
    RefusedValue("AnEscapeInTheCentresValue", {"--centre", "1000\x1b[2J"},
                 "--centre must be a frequency in Hz above 0 and below 4000, not "
                 "'1000\\x1b[2J'"),
    RefusedValue("ACarriageReturnInTheStartsValue",
                 {"--render", "%/a.wav", "--out", "%/out", "--start", "2026-12-17T07:00:00\r"},
                 "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not "
                 "'2026-12-17T07:00:00\\r'"),
    RefusedValue("AnEscapeInTheJobsValue",
                 {"--render", "%/a.wav", "--out", "%/out", "--jobs", "2\x1b[2J"},
                 "--jobs must be a whole number of threads from 1 to 256, not '2\\x1b[2J'"),
    // CSI (here erasing the line) as U+009B in UTF-8, and as the one byte a
    // terminal not in UTF-8 takes.
    RefusedValue("AUtf8CsiInTheGainsValue", {"--gain", "9\xc2\x9bK"},
                 "--gain must be in dB from -60 to 90 in tens (or a step from -6 to 9), not "
                 "'9\\xc2\\x9bK'"),
    RefusedValue("ACsiByteInTheIntervalsValue", {"--interval", "9\x9bK"},
                 "--interval must be a whole number of ticks from 1 to 40960, not '9\\x9bK'"),
    RefusedValue("AnEscapeInTheRatesValue",
                 {"--headless", "--log", "%/peaks.csv", "--rate", "8000\x1b[2J"},
                 "--rate must be a sample rate from 4000 to 16000 Hz, not '8000\\x1b[2J'"),
    RefusedValue("AnEscapeInTheReferencesValue", {"--reference", "1000\x1b[2J@2"},
                 "--reference must be a frequency in Hz above 0 and below 4000, optionally "
                 "followed by @1 or @2 for the channel, not '1000\\x1b[2J@2'"),
    RefusedValue("AnEscapeInTheReferencesChannel", {"--reference", "1000@2\x1b[2J"},
                 "--reference's channel after @ must be 1 or 2, not '2\\x1b[2J'"),
    RefusedValue("ANewlineInTheDurationsValue", {"--duration", "1\nvennoscope: done"},
                 "--duration must be a number of seconds above 0, not '1\\nvennoscope: done'"),
    RefusedValue("AnEscapeAsAnOption", {"--\x1b[2J"}, "unknown option '--\\x1b[2J' (try --help)"),
    // The echo counter's notes in the window carry the same prefix.
    {.name = "TheWindowsEchoCounterSaysWhyItWritesNoCounts",
     .plant =
         [](PlantedFolder& folder) {
           Wav(folder.Path("rec.wav"), 1);
           return std::vector<std::string>{"--input",  "%/rec.wav",    "--duration",   "1",
                                           "--meteors", "--meteor-log", "%/events.csv"};
         },
     .messages = {"vennoscope: no station code to name the monthly counts file: give "
                  "station_code=... in vennoscope.conf or --station-file FILE with code=...; the "
                  "counts are not written"},
     .changed = {"events.csv", "config*"}},
    {.name = "AnEscapeInTheOnSaveProgramsName",
     .plant =
         [](PlantedFolder& folder) {
           fs::create_directory(folder.Path("pictures"));
           return std::vector<std::string>{"--headless", "--demo",    "--autosave", "%/pictures",
                                           "--on-save",  "\x1b[2Jup", "--duration", "1"};
         },
     .messages = {"vennoscope: --on-save '\\x1b[2Jup' for %/pictures/*", "vennoscope: status *"},
     .changed = {"pictures/*"}},
    {.name = "AnEscapeInTheAutoSaveFoldersName",
     .plant =
         [](PlantedFolder& folder) {
           fs::create_directory(folder.Path("pictures\x1b[2J"));
           return std::vector<std::string>{"--headless",        "--demo",    "--autosave",
                                           "%/pictures\x1b[2J", "--on-save", "false",
                                           "--duration",        "1"};
         },
     .messages = {"vennoscope: --on-save false for '%/pictures\\x1b[2J/*", "vennoscope: status *"},
     .changed = {"pictures\x1b[2J/*"}},
    // The program's folder is named by whoever installed it; the settings
    // files may have been edited by hand.
    {.name = "AnEscapeInTheProgramsFolderAndItsSettings",
     .plant =
         [](PlantedFolder& folder) {
           WriteBytes(folder.Path("bin/VENNOS.INI"), "abc\x1b[2J\r\n0\r\n");
           WriteBytes(folder.Path("bin/vennoscope.conf"), "\x1b[2J\n");
           return std::vector<std::string>{"--duration", "1"};
         },
     .messages =
         {"vennoscope: '%/bin\\x1b[2J/vennoscope.conf', line 1: not a key=value line; the "
          "line is skipped",
          "vennoscope: '%/bin\\x1b[2J/VENNOS.INI': 'abc\\x1b[2J' is not a valid floating "
          "point value.",
          "vennoscope: '%/bin\\x1b[2J/VENNOS.INI' could not be read; it is kept as "
          "'%/bin\\x1b[2J/VENNOS.INI.bad'.",
          "vennoscope: '%/bin\\x1b[2J/vennoscope.conf' had lines that could not be read; it "
          "is kept as '%/bin\\x1b[2J/vennoscope.conf.bad'."},
     .changed = {"bin\x1b[2J/VENNOS.INI", "bin\x1b[2J/VENNOS.INI.bad", "bin\x1b[2J/vennoscope.conf",
                 "bin\x1b[2J/vennoscope.conf.bad"},
     .sound_card_may_fail = true,
     // The program finds its folder by its real path, past the link.
     .prepare = [](PlantedFolder& folder) -> std::optional<std::string> {
       fs::rename(folder.Path("bin"), folder.Path("bin\x1b[2J"));
       fs::create_symlink("bin\x1b[2J", folder.Path("bin"));
       return std::nullopt;
     }},
    // A hung --on-save command and whatever it started end with the run.
    {.name = "AnOnSaveCommandStillRunningAtTheEndIsStoppedWithWhatItStarted",
     .plant =
         [](PlantedFolder& folder) {
           fs::create_directory(folder.Path("pictures"));
           WriteBytes(folder.Path("hang.sh"),
                      "#!/bin/sh\nsleep 100000 &\necho $! >\"$(dirname \"$0\")/started\"\nwait\n");
           fs::permissions(folder.Path("hang.sh"), fs::perms::owner_all);
           return std::vector<std::string>{
               "--headless", "--demo",    "--autosave", "%/pictures",        "--duration",
               "1",          "--on-save", "%/hang.sh",  "--on-save-timeout", "2"};
         },
     .messages = {"vennoscope: --on-save %/hang.sh for %/pictures/*", "vennoscope: status *"},
     .changed = {"pictures/*", "started"},
     .check =
         [](const PlantedFolder& folder) {
           const std::string started = ReadBytes(folder.Path("started"));
           ASSERT_FALSE(started.empty());
           const pid_t pid = std::stoi(started);
           EXPECT_TRUE(AwaitProcessGone(pid)) << "what --on-save started lives on";
           if (!ProcessGone(pid)) ::kill(pid, SIGKILL);
         }},
    {.name = "ARenderRefusesOnSaveItWouldNotRun",
     .plant =
         [](PlantedFolder& folder) {
           Wav(folder.Path("night.wav"), 2);
           fs::create_directory(folder.Path("pictures"));
           return std::vector<std::string>{"--render",   "%/night.wav", "--out",     "%/night",
                                           "--autosave", "%/pictures",  "--on-save", "true"};
         },
     .status = 2,
     .messages = {"vennoscope: --on-save is for the window and --headless; a render's pictures "
                  "are all in DIR when it ends"}},
    // A render into a pipe says nothing when all is well; --out naming a
    // folder puts the files in it under the recording's name.
    {.name = "ARenderIntoAFolderSaysNothingInAScript",
     .plant =
         [](PlantedFolder& folder) {
           Wav(folder.Path("night.wav"), 2);
           return std::vector<std::string>{"--render", "%/night.wav", "--out", "%"};
         },
     .changed = {"night-*"},
     .check =
         [](const PlantedFolder& folder) {
           EXPECT_TRUE(fs::exists(folder.Path("night-peaks.csv")));
           EXPECT_FALSE(fs::exists(folder.Path("-peaks.csv")));
         }},
    // --summary --quiet: the end line and nothing else.
    {.name = "ASummaryIsTheOneLineOfAQuietRender",
     .plant =
         [](PlantedFolder& folder) {
           Wav(folder.Path("night.wav"), 2);
           return std::vector<std::string>{"--render", "%/night.wav", "--out",   "%/",
                                           "--start",  "2026-12-17T22:00:00",
                                           "--utc",    "--quiet",     "--summary"};
         },
     .messages = {"vennoscope: wrote %/night-peaks.csv and 2 pictures; 2026-12-17 22:00:00 to "
                  "2026-12-17 22:00:01 UTC, 62 columns, in *"},
     .changed = {"night-*"}},
    // A card that will not open is said once, not at every retry.
    {.name = "AMissingSoundCardIsToldOnceNotAtEveryRetry",
     .plant =
         [](PlantedFolder& folder) {
           WriteBytes(folder.Path("bin/VENNOS.INI"), kBadDevice);
           return std::vector<std::string>{"--headless", "--log", "%/peaks.csv", "--duration", "7"};
         },
     // The card never opened: nothing was observed.
     .status = 1,
     .messages = {"vennoscope: SOUNDCARD: Invalid device",
                  "vennoscope: no capture yet; trying again every 5 seconds for 2 minutes, then "
                  "once a minute",
                  "vennoscope: status *"},
     .changed = {"peaks.csv"}},
};

INSTANTIATE_TEST_SUITE_P(HostileMessages, ProgramTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
