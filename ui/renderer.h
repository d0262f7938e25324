#pragma once

#include <ostream>

#include "ui/command_line.h"

// --render: feeds a recording through the receiver as fast as it can, the
// ticks drawing both pictures exactly as the window would, and writes the
// dopplergram, the last spectrum and the peak CSV. Needs a QGuiApplication
// (for the picture font). Returns the process exit status; on failure one
// line goes to err and no output file is left behind.
int RunRender(const CommandLine& command, std::ostream& err);
