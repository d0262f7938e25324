/*
 * Runs real shell scripts through OnSaveCommand and checks that a command over its time limit is
 * stopped along with its child, that hung commands free their places, and that Finish stops what
 * is left. Each test writes its script into a temporary folder, then compares the .pids and .txt
 * files left beside it and the messages on err with what it expects. Stopping at the time limit
 * goes through the event loop, so the tests keep it running while they wait.
 */
#include "app/on_save_command.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/process_gone.h"
#include "tests/audio/event_loop.h"
#include "tests/audio/recording_test_files.h"

namespace {

using namespace std::chrono_literals;

// A command that, for a picture whose name begins with "hang", starts a
// program which never ends and adds that program's pid to PATH.pids; for
// any other it adds the picture to PATH.txt.
std::string Script(const RecordingTempDir& folder, const std::string& first_lines = "") {
  const std::string path = folder.File("upload");
  // The stream is a temporary, closed at the end of this statement, so the script is complete on
  // disk before anything runs it.
  std::ofstream(path) << "#!/bin/sh\n"
                      << first_lines << "case \"$1\" in hang*)\n  sleep 100000 &\n  echo $! >>"
                      << path << ".pids\n  wait\nesac\necho \"$1\" >>" << path << ".txt\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Lines(const std::ostringstream& err) {
  std::vector<std::string> lines;
  std::istringstream in(err.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Waits, running the event loop (the SIGKILL after the grace comes from
// there), until every program the script started has ended; ends any left.
bool AllEnded(const std::string& script, std::size_t count) {
  // The file is read afresh on each call, since the scripts append to it while this waits.
  const auto pids = [&] { return FileLines(script + ".pids"); };
  RunEventLoopUntil([&] { return pids().size() == count; });
  bool ended = pids().size() == count;
  for (const std::string& pid : pids()) {
    const pid_t id = std::stoi(pid);
    if (!RunEventLoopUntil([id] { return ProcessGone(id); })) {
      ::kill(id, SIGKILL);
      ended = false;
    }
  }
  return ended;
}

TEST(OnSaveCommand, OneOverItsTimeLimitIsStoppedWithWhatItStartedAndToldOnce) {
  const struct {
    const char* name;
    const char* first_lines;
  } cases[] = {
      {"plain", ""},
      // Ignored by the shell and so by what it starts: SIGKILL after the grace.
      {"deaf to SIGTERM", "trap '' TERM\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingTempDir folder;
    const std::string script = Script(folder, c.first_lines);
    // Declared before the command, so it outlives it: messages arrive later, from the event loop.
    std::ostringstream err;
    OnSaveCommand command({script}, err, 1s, 200ms);
    command.Run("hang.bmp");
    EXPECT_TRUE(AllEnded(script, 1));
    EXPECT_TRUE(RunEventLoopUntil([&] { return command.Running() == 0; }));
    // Comparing the whole list also proves that the message came only once.
    EXPECT_EQ(Lines(err), std::vector<std::string>{"vennoscope: --on-save " + script +
                                                   " for hang.bmp still running after 1 second: "
                                                   "stopped"});
  }
}

TEST(OnSaveCommand, HungCommandsGiveUpTheirPlacesToLaterPictures) {
  RecordingTempDir folder;
  const std::string script = Script(folder);
  std::ostringstream err;
  OnSaveCommand command({script}, err, 1s, 200ms);
  for (int i = 0; i < OnSaveCommand::kMaxRunning; ++i) command.Run("hang.bmp");
  // The places are all taken, so this one is refused at once and not queued.
  command.Run("lost.bmp");
  EXPECT_TRUE(AllEnded(script, OnSaveCommand::kMaxRunning));
  // The places must be free again before the next Run, or sent.bmp would be refused as well.
  ASSERT_TRUE(RunEventLoopUntil([&] { return command.Running() == 0; }));
  command.Run("sent.bmp");
  ASSERT_TRUE(RunEventLoopUntil([&] { return command.Running() == 0; }));

  // The hung scripts are stopped in their wait, before the line that records the picture, and
  // lost.bmp never started.
  EXPECT_EQ(FileLines(script + ".txt"), std::vector<std::string>{"sent.bmp"});
  const std::vector<std::string> lines = Lines(err);
  // One refusal, then one message for each stopped command: 1 + 8 = 9 lines. The refusal is first
  // because it is written during Run.
  ASSERT_EQ(lines.size(), 1u + OnSaveCommand::kMaxRunning);
  EXPECT_EQ(lines[0], "vennoscope: --on-save " + script +
                          " for lost.bmp not run: 8 earlier ones are still running");
}

TEST(OnSaveCommand, OnesStillRunningAtTheEndAreStoppedWithWhatTheyStarted) {
  RecordingTempDir folder;
  const std::string script = Script(folder);
  std::ostringstream err;
  // A limit of 300 s cannot run out here, so only Finish can do the stopping.
  OnSaveCommand command({script}, err, 300s, 200ms);
  command.Run("hang.bmp");
  // Without this wait Finish could come before the script has started its child, and there would
  // be no pid to check.
  RunEventLoopUntil([&] { return FileLines(script + ".pids").size() == 1; });
  command.Finish(100ms);
  EXPECT_EQ(command.Running(), 0);
  EXPECT_TRUE(AllEnded(script, 1));
  EXPECT_EQ(Lines(err), std::vector<std::string>{"vennoscope: --on-save " + script +
                                                 " for hang.bmp still running at the end: "
                                                 "stopped"});
}

}  // namespace
