#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdint>

#include "display/column_times.h"
#include "display/picture_scales.h"
#include "picture/qt_picture_font.h"

namespace {

// The window redraws the time strip with every column: at a column a tick
// (32 ms) once the dopplergram is full, every redraw is of a scrolled strip.
void BM_TimeStripPerColumn(benchmark::State& state) {
  PictureScales scales;
  ColumnTimes columns;
  std::int64_t wall_ms = WallMilliseconds(LocalTime{2026, 12, 17, 7, 0, 0, 0, 0});
  const ColumnSettings settings{1000, 12.5, 0, 1};
  for (int i = 0; i < ColumnTimes::kCapacity; ++i, wall_ms += 32)
    columns.Push({FromWallMilliseconds(wall_ms), settings});
  for (auto _ : state) {
    columns.Push({FromWallMilliseconds(wall_ms += 32), settings});
    scales.DrawTimes(columns, false);
    benchmark::DoNotOptimize(scales.TimeStrip().IndexAt(0, 0));
  }
}
BENCHMARK(BM_TimeStripPerColumn)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QtPictureFont font;
  SetPictureFont(&font);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SetPictureFont(nullptr);
  return 0;
}
