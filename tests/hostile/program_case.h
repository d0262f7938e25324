#pragma once

// Hostile cases for the whole program, run as a user starts it: what each
// plants, the command line it gives, and what must come of it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/process_gone.h"
#include "tests/audio/recording_test_files.h"
#include "tests/hostile/planted_folder.h"

extern char** environ;

namespace program_case {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Longer than any case needs by far: a run still going then has hung.
inline constexpr auto kHung = 60s;

// A signal sent once the run shows the state it is meant to meet: when
// ready, given the folder and the lines on standard error so far, says so.
struct SignalWhen {
  int signal = SIGTERM;
  std::function<bool(const PlantedFolder& folder, const std::vector<std::string>& lines)> ready;
};

struct Outcome {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  bool hung = false;
  std::vector<std::string> lines;  // standard error
};

// Runs the program as a user would, on the offscreen platform, with its
// configuration folder, home and runtime folder in the case's folder. A
// signal may be sent once the run is ready for it; a run that goes on past
// kHung is killed.
inline Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const PlantedFolder& folder,
                          const std::optional<SignalWhen>& signal = std::nullopt) {
  Outcome outcome;
  PlantedFolder scratch;  // standard error goes here, outside what is compared
  const std::string errors = scratch.Path("errors");
  const std::string runtime = scratch.Path("runtime");
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);

  // The sound libraries leak a little; the window's own tests check our code.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::vector<std::string> settings = {
      "QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + folder.Path("config"),
      "HOME=" + folder.Path("home"), "XDG_RUNTIME_DIR=" + runtime,
      "ASAN_OPTIONS=" + (asan != nullptr ? std::string(asan) + ":" : "") + "detect_leaks=0"};
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool replaced = false;
    for (const std::string& setting : settings)
      replaced = replaced || text.starts_with(setting.substr(0, setting.find('=') + 1));
    if (!replaced) environment.push_back(text);
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  std::vector<char*> env;
  for (std::string& text : environment) env.push_back(text.data());
  env.push_back(nullptr);
  std::vector<std::string> arguments = {program};
  arguments.insert(arguments.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : arguments) argv.push_back(text.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
    return outcome;
  }
  const auto start = std::chrono::steady_clock::now();
  bool signalled = false;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    const auto now = std::chrono::steady_clock::now();
    if (signal && !signalled && signal->ready(folder, TextLines(ReadBytes(errors)))) {
      ::kill(child, signal->signal);
      signalled = true;
    }
    if (now - start > kHung) {
      outcome.hung = true;
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.lines = TextLines(ReadBytes(errors));
  return outcome;
}

// The program, beside the settings file it reads: a hard link to the one
// built where the file system allows, else a copy.
inline std::string PlaceProgram(PlantedFolder& folder, const std::string& dir = "bin") {
  fs::create_directories(folder.Path(dir));
  const std::string program = folder.Path(dir + "/vennoscope");
  if (::link(VENNO_PROGRAM, program.c_str()) != 0) fs::copy_file(VENNO_PROGRAM, program);
  return program;
}

inline void Wav(const std::string& path, int seconds, int rate = 8000) {
  std::vector<double> samples(std::size_t(seconds) * rate);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = 0.4 * std::sin(2 * std::numbers::pi * 1725 * double(i) / rate);
  WriteRecording(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 1, std::span<const double>(samples));
}

inline std::string WithFolder(std::string text, const std::string& folder) {
  for (std::size_t at = 0; (at = text.find('%', at)) != std::string::npos; at += folder.size())
    text.replace(at, 1, folder);
  return text;
}

// 16-bit silence after a second of tone, claiming nearly 4 GB of samples (74
// hours) without taking the room: no machine renders it while a test looks.
inline std::optional<std::string> LongRecording(const std::string& path) {
  Wav(path, 1);
  constexpr std::uint32_t kDataBytes = 0xFFFF0000u;
  PatchLittleEndian(path, 4, kDataBytes + 36, 4);
  PatchLittleEndian(path, 40, kDataBytes, 4);
  std::error_code error;
  fs::resize_file(path, 44 + std::uintmax_t(kDataBytes), error);
  if (error) return "the folder holds no file of 4 GB: " + error.message();
  return std::nullopt;
}

// What shows that a run is under way with its signal handling in place.
inline SignalWhen WhenSaid(int signal, std::string line) {
  return {signal, [line](const PlantedFolder& folder, const std::vector<std::string>& lines) {
            const std::string expected = WithFolder(line, folder.Root().string());
            return std::find(lines.begin(), lines.end(), expected) != lines.end();
          }};
}

// The window's log is written row by row: a row is a column drawn in its loop.
inline SignalWhen WhenLogged(int signal, std::string log) {
  return {signal, [log](const PlantedFolder& folder, const std::vector<std::string>&) {
            return TextLines(ReadBytes(folder.Path(log))).size() >= 2;
          }};
}

// A render's CSV temporary gets its first bytes once the rows no longer fit
// its buffer, in the loop over the samples.
inline SignalWhen WhenRenderWrites(int signal, std::string prefix) {
  return {signal, [prefix](const PlantedFolder& folder, const std::vector<std::string>&) {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(folder.Root(), error)) {
              if (entry.path().filename().string().starts_with("." + prefix + "-peaks.csv.") &&
                  entry.file_size(error) > 0)
                return true;
            }
            return false;
          }};
}

// One hostile case for the whole program: what it plants and the command
// line it then gives, and what must come of it.
struct ProgramCase {
  const char* name;
  // Plants what the case needs (the program is already at bin/vennoscope)
  // and gives the arguments, "%" standing for the folder.
  std::function<std::vector<std::string>(PlantedFolder& folder)> plant;
  int status = 0;
  // The program's own lines on standard error, "vennoscope: " and the
  // message, "%" for the folder; the toolkit's notes, passed on under the
  // same prefix with their category ("vennoscope: qt: ", "vennoscope:
  // qt.qpa.xcb: "), are not
  // looked at.
  std::vector<std::string> messages = {};
  // Entries that may change, relative to the folder; one ending in "*" stands
  // for all that begin so.
  std::vector<std::string> changed = {};
  // Whether a run that does not open the sound card may say so (device 0 is
  // whatever this machine has).
  bool sound_card_may_fail = false;
  std::optional<SignalWhen> signal = std::nullopt;
  std::function<std::optional<std::string>(PlantedFolder& folder)> prepare = nullptr;
  std::function<void(const PlantedFolder& folder)> check = nullptr;
};

inline void PrintTo(const ProgramCase& c, std::ostream* out) {
  *out << c.name;
}

// What a terminal would act on in a line of standard error: a control
// character (C0, DEL or C1), or bytes that are not UTF-8, which a terminal
// not in UTF-8 may take for C1 controls. Empty when there is none.
inline std::string TerminalControlIn(const std::string& line) {
  const QString text = QString::fromUtf8(line);
  if (text.toUtf8().toStdString() != line) return "bytes that are not UTF-8";
  for (const QChar c : text) {
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
      return "U+" + QString::number(c.unicode(), 16).toStdString();
  }
  return {};
}

class ProgramTest : public testing::TestWithParam<ProgramCase> {
 protected:
  PlantedFolder folder_;
};

// A command line refused for a value, before anything is read or written.
inline ProgramCase RefusedValue(const char* name, std::vector<std::string> args,
                                const std::string& message) {
  return {.name = name,
          .plant = [args](PlantedFolder&) { return args; },
          .status = 2,
          .messages = {"vennoscope: " + message}};
}

// A VENNOS.INI naming a device no machine has: the card never opens.
inline const std::string kBadDevice = " 8.01250000000000E+0003\r\n2147483647\r\n";

}  // namespace program_case
