/*
 * Checks how a run's settings are put together and what is kept of them afterwards. MergedStart
 * lays the command line over the kept settings, ApplyTuning hands the resulting tuning to a
 * Receiver, and KeptAfterRun works out what to keep from the command line, the earlier settings
 * and those in force at the end.
 */
#include "app/start_state.h"

#include <gtest/gtest.h>

#include "dsp/receiver.h"

namespace {

CommandLine Parsed(const std::vector<std::string>& args) {
  std::string error;
  const std::optional<CommandLine> c = ParseCommandLine(args, error);
  EXPECT_TRUE(c) << error;
  return c.value_or(CommandLine{});
}

KeptSettings Kept() {
  KeptSettings kept;
  kept.tuning = {9, 1000.5L, 2, 80};
  kept.title = "Beacon";
  kept.autosave_folder = "/obs";
  kept.autosave_png = true;
  kept.peak_log = "/obs/peaks.csv";
  kept.utc = true;
  kept.unknown_lines = {"future_key=1"};
  return kept;
}

TEST(StartState, TheCommandLineWinsOverWhatIsKept) {
  // An empty title still counts as given, so it replaces "Beacon".
  const StartState start =
      MergedStart(Parsed({"--centre", "1200", "--title", "", "--log", "x.csv"}), Kept());
  EXPECT_EQ(start.tuning.mode, 9);
  EXPECT_EQ(start.tuning.centre, 1200);
  EXPECT_EQ(start.tuning.gain, 2);
  EXPECT_EQ(start.tuning.interval, 80u);
  EXPECT_EQ(start.title, "");
  EXPECT_TRUE(start.utc);
  EXPECT_EQ(start.autosave_folder, "/obs");
  EXPECT_TRUE(start.autosave_png);
  EXPECT_EQ(start.peak_log, "x.csv");
}

TEST(StartState, AnotherWidthBringsItsOwnInterval) {
  // The kept interval 80 belongs to mode 9. Mode 8 drops it and leaves the interval unset, naming
  // 9 again keeps it, and an interval on the command line wins in either case.
  EXPECT_FALSE(MergedStart(Parsed({"--mode", "8"}), Kept()).tuning.interval);
  EXPECT_EQ(MergedStart(Parsed({"--mode", "9"}), Kept()).tuning.interval, 80u);
  EXPECT_EQ(MergedStart(Parsed({"--mode", "8", "--interval", "4"}), Kept()).tuning.interval, 4u);
}

TEST(StartState, TuningIsSetInTheUsersOrder) {
  Receiver receiver;
  receiver.SetStartControls();
  // The width first: its own interval and floor come before the rest.
  ApplyTuning(receiver, MergedStart(Parsed({"--mode", "9", "--centre", "3", "--interval", "4"}),
                                    KeptSettings{})
                            .tuning);
  EXPECT_EQ(receiver.ScanMode(), 9);
  EXPECT_EQ(receiver.CentreFreq(), 3);
  EXPECT_EQ(receiver.Interval(), 4u);
  // With only the mode given, the centre of 3 is below the new floor and rises to 1600, and the
  // interval of 4 gives way to 1.
  ApplyTuning(receiver, Tuning{0, std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(receiver.CentreFreq(), 1600) << "raised to the widest mode's floor";
  EXPECT_EQ(receiver.Interval(), 1u);
}

TEST(StartState, WhatTheCommandLineSetIsNotKept) {
  // Mode and log were given on the command line, so their values here are passed over. Centre,
  // gain, title and auto-save folder were not, so these replace the kept ones.
  KeptSettings now;
  now.tuning = {8, 1200, 3, 40};
  now.title = "changed";
  now.autosave_folder = "";
  now.autosave_png = false;
  now.peak_log = "x.csv";
  const KeptSettings kept =
      KeptAfterRun(Parsed({"--mode", "8", "--log", "x.csv", "--utc"}), Kept(), now);
  EXPECT_EQ(kept.tuning.mode, 9);
  // The 40 in force at the end went with mode 8; kept beside mode 9 it would pair one width with
  // another's interval.
  EXPECT_EQ(kept.tuning.interval, 80u) << "the interval goes with the kept width";
  EXPECT_EQ(kept.tuning.centre, 1200);
  EXPECT_EQ(kept.tuning.gain, 3);
  EXPECT_EQ(kept.title, "changed");
  EXPECT_EQ(kept.autosave_folder, "") << "auto-save stopped in the menu";
  EXPECT_EQ(kept.peak_log, "/obs/peaks.csv");
  EXPECT_EQ(kept.utc, true);
  EXPECT_EQ(kept.unknown_lines, Kept().unknown_lines) << "a later version's lines are lost";
}

// The card is kept by name when Setup chooses it, never from --device.
TEST(StartState, OnlySetupsCardIsKept) {
  KeptSettings before = Kept();
  before.capture_device = "USB Audio CODEC";
  // No card is chosen here at first, so the one kept before must survive the run.
  KeptSettings now;
  EXPECT_EQ(KeptAfterRun(Parsed({"--device", "1"}), before, now).capture_device,
            "USB Audio CODEC");
  now.capture_device = "HDA Intel PCH: ALC892 Analog (hw:0,0)";
  EXPECT_EQ(KeptAfterRun(Parsed({"--device", "1"}), before, now).capture_device,
            "HDA Intel PCH: ALC892 Analog (hw:0,0)");
}

}  // namespace
