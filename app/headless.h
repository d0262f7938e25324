#pragma once

#include <ostream>

#include "app/command_line.h"

// --headless: the receiver on the sound card (or the demonstration signal,
// or a recording played in real time) with no window, recording through
// auto-save and the peak log until SIGTERM, SIGINT, SIGHUP or the duration
// ends it, the last partial picture written. A status line a minute goes to
// err. A sound card that stops is opened again as ReopenWait says. Needs a
// QGuiApplication (for the picture font). Returns the exit status.
int RunHeadless(const CommandLine& command, std::ostream& err);
