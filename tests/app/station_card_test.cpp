// A headless station as systemd and an operator meet it: readiness and
// watchdog pets on a notify socket, and a silent stretch of its input told
// once as it begins and once as it ends. The input is a recording replayed
// in real time, which neither outruns the clock nor loses samples.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/fake_notify_socket.h"
#include "tests/app/process_gone.h"
#include "tests/app/program_run.h"
#include "tests/audio/recording_test_files.h"

namespace {

namespace fs = std::filesystem;

std::vector<short> Tone(double seconds) {
  std::vector<short> samples(std::size_t(seconds * 8000));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = short(std::lround(8000 * std::sin(2 * M_PI * 1000 * double(i) / 8000)));
  return samples;
}

std::string Recording(const RecordingTempDir& dir, const std::vector<short>& samples) {
  const std::string path = dir.File("input.wav");
  WriteRecording(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, std::span<const short>(samples));
  return path;
}

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// Polls the run's standard error until it holds part, or the run ended.
bool AwaitText(const StartedProgram& run, const std::string& part) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Text(run.error_path).find(part) != std::string::npos) return true;
    if (ProcessGone(run.pid)) return Text(run.error_path).find(part) != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class StationCard : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("venno-card-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Log() const { return (folder_ / "peaks.csv").string(); }
  fs::path folder_;
};

TEST_F(StationCard, TellsSystemdItIsReadyAndPetsTheWatchdog) {
#ifndef VENNO_HAVE_SYSTEMD
  GTEST_SKIP() << "built without libsystemd: nothing is sent";
#endif
  FakeNotifySocket socket;
  ASSERT_TRUE(socket.Ready());
  const RecordingTempDir dir;
  const StartedProgram run =
      StartProgram({VENNO_PROGRAM, "--headless", "--input", Recording(dir, Tone(600)), "--log",
                    Log()},
                   {"NOTIFY_SOCKET=" + socket.Path(), "WATCHDOG_USEC=400000"});
  ASSERT_NE(run.pid, 0);
  EXPECT_TRUE(socket.AwaitMessage("READY=1", std::chrono::seconds(60)));
  EXPECT_TRUE(socket.AwaitMessage("WATCHDOG=1", std::chrono::seconds(60)));
  ::kill(run.pid, SIGTERM);
  EXPECT_TRUE(socket.AwaitMessage("STOPPING=1", std::chrono::seconds(60)));
  const ProgramRun ended = WaitProgram(run);
  EXPECT_EQ(ended.status, 0) << ended.errors;
}

// Tone, five seconds of digital silence, tone: the silence is told once, as
// is its end, whatever the columns in between.
TEST_F(StationCard, TellsASilentInputOnceAndItsEndOnce) {
  std::vector<short> samples = Tone(2);
  samples.resize(samples.size() + 5 * 8000, 0);
  const std::vector<short> after = Tone(60);
  samples.insert(samples.end(), after.begin(), after.end());
  const RecordingTempDir dir;
  const StartedProgram run =
      StartProgram({VENNO_PROGRAM, "--headless", "--input", Recording(dir, samples), "--log",
                    Log(), "--mode", "9", "--interval", "4", "--silence-seconds", "3"});
  ASSERT_NE(run.pid, 0);
  const bool ended = AwaitText(run, "the input is no longer silent");
  ::kill(run.pid, SIGTERM);
  const ProgramRun done = WaitProgram(run);
  ASSERT_TRUE(ended) << done.errors.substr(0, 4000);
  EXPECT_EQ(Count(done.errors, "the input has been silent (digital silence) for 3 seconds"), 1u);
  EXPECT_EQ(Count(done.errors, "the input is no longer silent"), 1u);
  EXPECT_NE(done.errors.find("check that the receiver is on"), std::string::npos);
  EXPECT_EQ(done.status, 0);
}

}  // namespace
