// Every picture and number the renderer writes, in every scan width, pinned by
// hashes. Any change to what a user sees or a script reads fails here first;
// change the table only when an output is meant to change.
//
// VENNO_GOLDEN_PRINT=1 prints the table of the current outputs;
// VENNO_GOLDEN_KEEP=DIR renders into DIR and keeps the recordings and
// outputs there, for tools/compare_renders to set two builds side by side.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A generator of our own: the standard distributions differ between libraries.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : state_(seed) {}
  // Uniform in [-1, 1).
  double Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return double(state_ >> 11) / double(1ULL << 52) - 1.0;
  }

 private:
  std::uint64_t state_;
};

// A carrier near centre drifting by a few hertz, a weaker one beside it, noise,
// and short swept echoes every few seconds: something in every width's band.
std::vector<double> Recording(double centre, double seconds, int rate, std::uint64_t seed) {
  Noise noise(seed);
  const std::size_t frames = std::size_t(seconds * rate);
  std::vector<double> samples(frames);
  double phase = 0, phase2 = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = double(i) / rate;
    const double f = centre + 0.3 + 3.0 * std::sin(2 * std::numbers::pi * t / 70.0);
    phase += 2 * std::numbers::pi * f / rate;
    phase2 += 2 * std::numbers::pi * (centre - 41.7) / rate;
    double s = 0.2 * std::sin(phase) + 0.05 * std::sin(phase2) + 0.08 * noise.Next();
    const double since_echo = std::fmod(t, 7.3);
    if (since_echo < 0.4) {
      s += 0.3 * std::sin(2 * std::numbers::pi * (centre + 150 - 200 * since_echo) * t);
    }
    samples[i] = s;
  }
  return samples;
}

void WriteWav(const fs::path& path, const std::vector<double>& samples, int rate, int format) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  sf_write_double(file, samples.data(), sf_count_t(samples.size()));
  sf_close(file);
}

std::string Sha256(const fs::path& path) {
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly)) return "unreadable";
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
}

// The emulator's words before the program's, in a cross build.
std::vector<std::string> EmulatorWords() {
  std::vector<std::string> words;
#ifdef VENNO_EMULATOR
  const std::string joined = VENNO_EMULATOR;
  for (std::size_t from = 0; from <= joined.size();) {
    const std::size_t bar = std::min(joined.find('|', from), joined.size());
    if (bar > from) words.push_back(joined.substr(from, bar - from));
    from = bar + 1;
  }
#endif
  return words;
}

int RunProgram(const std::vector<std::string>& program_args) {
  std::vector<std::string> args = EmulatorWords();
  args.insert(args.end(), program_args.begin(), program_args.end());
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct GoldenCase {
  int mode;
  const char* interval;  // empty: the mode's own
  const char* centre;
  int gain;
  const char* recording;
};

std::string Name(const GoldenCase& c) {
  return "mode" + std::to_string(c.mode) + "_interval" +
         (*c.interval ? std::string(c.interval) : std::string("default")) + "_" + c.recording;
}

// Each scan width at its own interval and at two others, over two
// recordings: one made at 8000 Hz in 16 bits, one at 11025 Hz in floats,
// which goes through the rate converter.
std::vector<GoldenCase> Cases() {
  const char* centres[] = {"1000", "1600", "2999.5", "1000.25"};
  std::vector<GoldenCase> cases;
  for (int mode = 0; mode < 12; ++mode) {
    const int gain = mode % 5 - 2;
    cases.push_back({mode, "", centres[mode % 4], gain, "pcm8000"});
    cases.push_back({mode, "1", centres[(mode + 1) % 4], gain + 1, "pcm8000"});
    cases.push_back({mode, "3", centres[(mode + 2) % 4], -gain, "float11025"});
  }
  return cases;
}

// The hash of each case's output set, as committed. Where long double is
// IEEE binary128 (arm64) the outputs of some cases differ in their last
// digits; those cases have hashes of their own (see the README, On a
// Raspberry Pi, for each difference).
const std::map<std::string, std::string>& Expected() {
  static const std::map<std::string, std::string> table = [] {
    std::map<std::string, std::string> hashes = {
#include "golden_hashes.inc"
    };
    if (LDBL_MANT_DIG == 113) {
      const std::map<std::string, std::string> binary128 = {
#include "golden_hashes_binary128.inc"
      };
      for (const auto& [name, hash] : binary128) hashes[name] = hash;
    }
    return hashes;
  }();
  return table;
}

class GoldenRender : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (const char* keep = getenv("VENNO_GOLDEN_KEEP")) {
      folder_ = keep;
      kept_ = true;
      fs::create_directories(folder_);
    } else {
      std::string pattern = (fs::temp_directory_path() / "venno-golden-XXXXXX").string();
      ASSERT_NE(mkdtemp(pattern.data()), nullptr);
      folder_ = pattern;
    }
    // Times are local: pin the zone and the number format.
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    WriteWav(folder_ / "pcm8000.wav", Recording(1000, 95, 8000, 11), 8000, SF_FORMAT_PCM_16);
    WriteWav(folder_ / "float11025.wav", Recording(1600, 50, 11025, 12), 11025,
             SF_FORMAT_FLOAT);
  }
  static void TearDownTestSuite() {
    if (!kept_) fs::remove_all(folder_);
  }
  static fs::path folder_;
  static bool kept_;
};

fs::path GoldenRender::folder_;
bool GoldenRender::kept_ = false;

TEST_F(GoldenRender, EveryModeAndIntervalGivesTheCommittedOutputs) {
  const bool print = getenv("VENNO_GOLDEN_PRINT") != nullptr;
  for (const GoldenCase& c : Cases()) {
    const std::string name = Name(c);
    const fs::path out = folder_ / name;
    fs::create_directories(out / "auto");
    std::vector<std::string> args = {VENNO_PROGRAM,
                                     "--render",
                                     (folder_ / (std::string(c.recording) + ".wav")).string(),
                                     "--out",
                                     (out / "r").string(),
                                     "--mode",
                                     std::to_string(c.mode),
                                     "--centre",
                                     c.centre,
                                     "--gain",
                                     std::to_string(c.gain),
                                     "--start",
                                     "2026-12-16T23:59:20",
                                     "--autosave",
                                     (out / "auto").string()};
    if (*c.interval) {
      args.push_back("--interval");
      args.push_back(c.interval);
    }
    ASSERT_EQ(RunProgram(args), 0) << name;

    // The set: every file's name and hash, in name order.
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::string listing;
    for (const fs::path& f : files) {
      listing += fs::relative(f, out).string() + " " + Sha256(f) + "\n";
    }
    const std::string set_hash =
        QCryptographicHash::hash(QByteArray::fromStdString(listing), QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    if (print) std::printf("    {\"%s\", \"%s\"},\n", name.c_str(), set_hash.c_str());
    if (!kept_) fs::remove_all(out);
    if (print) continue;
    const auto expected = Expected().find(name);
    ASSERT_NE(expected, Expected().end()) << name << " has no committed hash";
    EXPECT_EQ(set_hash, expected->second) << name << ": the outputs changed\n" << listing;
  }
}

}  // namespace
