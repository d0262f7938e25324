#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

#include "app/command_line.h"
#include "dsp/spectrum_levels.h"

// --render: feeds a recording through the receiver as fast as it can, the
// ticks drawing both pictures exactly as the window would, and writes the
// dopplergram, the last spectrum and the peak CSV. Needs a QGuiApplication
// (for the picture font). Returns the process exit status; on failure one
// line goes to err and no output file is left behind.
// progress, when given, hears the samples fed so far (of about total, from
// the file's header, at 8000 a second) after each block or segment, and once
// more, finished, when the reading has ended, before any message.
// every_spectrum draws the spectrum on every tick, as the window does; by
// default only the ticks whose spectrum shows in the outputs compute one (the
// outputs are the same either way). --jobs above 1 runs the chain on that many
// threads (ParallelChain), in segments of segment_ticks (0: its own choice);
// every_spectrum runs it on one.
// column_levels, when given, hears the levels of each column as its row is
// written, in order (for callers that keep more than the CSV holds).
using RenderProgress = std::function<void(std::int64_t samples, std::int64_t total, bool finished)>;
using RenderColumnLevels = std::function<void(const SpectrumLevels& levels)>;
int RunRender(const CommandLine& command, std::ostream& err,
              const RenderProgress& progress = nullptr, bool every_spectrum = false,
              std::int64_t segment_ticks = 0, const RenderColumnLevels& column_levels = nullptr);

// The rate of the samples a render feeds: recordings are converted to it.
inline constexpr double kNominalRenderRate = 8000;
