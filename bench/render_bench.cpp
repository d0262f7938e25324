#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/renderer.h"
#include "picture/qt_picture_font.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 8000;
constexpr int kSeconds = 3600;

// The benchmarks' own folder, removed at the end.
const fs::path& BenchFolder() {
  static const fs::path path = [] {
    std::string folder = (fs::temp_directory_path() / "venno-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) std::abort();
    return fs::path(folder);
  }();
  return path;
}

// A drifting carrier in noise, this many seconds of it.
fs::path WriteRecording(const std::string& name, int seconds) {
  const fs::path file = BenchFolder() / name;
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!out) std::abort();
  std::mt19937 random(3);
  std::normal_distribution<double> noise(0, 400);
  std::vector<short> block(kRate);
  double phase = 0;
  for (int second = 0; second < seconds; ++second) {
    for (int i = 0; i < kRate; ++i) {
      const double frequency = 1603 + 0.5 * std::sin(2e-3 * (second * kRate + i) / kRate);
      phase += 2 * M_PI * frequency / kRate;
      block[i] = static_cast<short>(std::lround(3000 * std::sin(phase) + noise(random)));
    }
    sf_write_short(out, block.data(), kRate);
  }
  sf_close(out);
  return file;
}

// One hour, written once for all the runs.
const fs::path& HourRecording() {
  static const fs::path path = WriteRecording("hour.wav", kSeconds);
  return path;
}

// Runs the render the arguments say once an iteration; reports the speed as a
// multiple of real time.
void RenderEachIteration(benchmark::State& state, const std::vector<std::string>& args,
                         int seconds = kSeconds) {
  std::string error;
  const auto command = ParseCommandLine(args, error);
  if (!command) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::ostringstream errors;
  for (auto _ : state) {
    if (RunRender(*command, errors) != 0) state.SkipWithError(errors.str().c_str());
  }
  state.counters["x_realtime"] =
      benchmark::Counter(double(seconds) * state.iterations(), benchmark::Counter::kIsRate);
}

// The process's peak so far: run one benchmark at a time (--benchmark_filter)
// to read one render's own.
void ReportPeakMemory(benchmark::State& state) {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024;
}

// The hour of audio through the whole program.
void BM_RenderHour(benchmark::State& state) {
  const fs::path input = HourRecording();
  const fs::path prefix = input.parent_path() / ("out" + std::to_string(state.range(0)));
  std::vector<std::string> args = {"--render", input.string(),
                                   "--out",    prefix.string(),
                                   "--mode",   std::to_string(state.range(0)),
                                   "--start",  "2026-12-17T00:00:00"};
  if (state.range(1) > 0) {
    args.push_back("--interval");
    args.push_back(std::to_string(state.range(1)));
  }
  args.push_back("--jobs");
  args.push_back(std::to_string(state.range(2)));
  RenderEachIteration(state, args);
  ReportPeakMemory(state);
}
// Every mode, each at its own default interval (mode 0's is the shortest, a
// column every tick), on one thread and on two.
BENCHMARK(BM_RenderHour)
    ->ArgNames({"mode", "interval", "jobs"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 11, 1), {0}, {1, 2}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// The same hour with a reference receiver beside the main one, on one
// thread: its cost against BM_RenderHour's at the same mode and jobs 1 (the
// target: at most 2.2 times one receiver's).
void BM_RenderHourWithReference(benchmark::State& state) {
  const fs::path input = HourRecording();
  const fs::path prefix = input.parent_path() / ("ref" + std::to_string(state.range(0)));
  const std::vector<std::string> args = {"--render",    input.string(),
                                         "--out",       prefix.string(),
                                         "--mode",      std::to_string(state.range(0)),
                                         "--start",     "2026-12-17T00:00:00",
                                         "--reference", "1600",
                                         "--jobs",      "1"};
  RenderEachIteration(state, args);
}
BENCHMARK(BM_RenderHourWithReference)
    ->ArgNames({"mode"})
    ->DenseRange(0, 11, 1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// The same hour with the echo counter: its cost against BM_RenderHour's at
// the same mode and jobs (the target: at most 10% more).
void BM_RenderHourWithMeteors(benchmark::State& state) {
  const fs::path input = HourRecording();
  const fs::path prefix = input.parent_path() / ("met" + std::to_string(state.range(0)));
  const std::vector<std::string> args = {"--render", input.string(),
                                         "--out",    prefix.string(),
                                         "--mode",   std::to_string(state.range(0)),
                                         "--start",  "2026-12-17T00:00:00",
                                         "--meteors", "--jobs",
                                         std::to_string(state.range(1))};
  RenderEachIteration(state, args);
  ReportPeakMemory(state);
}
BENCHMARK(BM_RenderHourWithMeteors)
    ->ArgNames({"mode", "jobs"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 11, 1), {1, 2}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// A day in mode 0 (a column every tick) with both plots and auto-save, at
// far more jobs than cores: the render's memory must not grow with the
// recording nor with the jobs (under 64 MB). Writes a 1.4 GB recording
// first, so it runs only when named: --benchmark_filter=BM_RenderDayWithPlots.
void BM_RenderDayWithPlots(benchmark::State& state) {
  static const fs::path input = WriteRecording("day.wav", 24 * 3600);
  const fs::path pictures = BenchFolder() / "day-pictures";
  fs::create_directories(pictures);
  const std::vector<std::string> args = {"--render",
                                         input.string(),
                                         "--out",
                                         (BenchFolder() / "day").string(),
                                         "--start",
                                         "2026-12-17T00:00:00",
                                         "--plots",
                                         "--autosave",
                                         pictures.string(),
                                         "--jobs",
                                         std::to_string(state.range(0))};
  RenderEachIteration(state, args, 24 * 3600);
  ReportPeakMemory(state);
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QtPictureFont font;
  SetPictureFont(&font);
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]).find("BM_RenderDay") == std::string_view::npos) continue;
    benchmark::RegisterBenchmark("BM_RenderDayWithPlots", BM_RenderDayWithPlots)
        ->ArgNames({"jobs"})
        ->Arg(256)
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->UseRealTime();
    break;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(BenchFolder());
  return 0;
}
