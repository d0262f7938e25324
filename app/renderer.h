#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

#include "app/command_line.h"

// --render: feeds a recording through the receiver as fast as it can, the
// ticks drawing both pictures exactly as the window would, and writes the
// dopplergram, the last spectrum and the peak CSV. Needs a QGuiApplication
// (for the picture font). Returns the process exit status; on failure one
// line goes to err and no output file is left behind.
// progress, when given, hears the samples fed so far after each block read.
// every_spectrum draws the spectrum on every tick, as the window does; by
// default only the ticks whose spectrum shows in the outputs compute one (the
// outputs are the same either way).
int RunRender(const CommandLine& command, std::ostream& err,
              const std::function<void(std::int64_t samples)>& progress = nullptr,
              bool every_spectrum = false);
