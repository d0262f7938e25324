#pragma once

#include <string>

#include "app/command_line.h"

// The options a command line may not hold together, or holds without the one
// they need: the first such fault, as the one line to show, or empty when the
// options go together. headless and have_out say whether --headless and --out
// were given; the action is already Headless for a --headless window.
std::string OptionCombinationProblem(const CommandLine& c, bool headless, bool have_out);
