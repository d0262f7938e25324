#pragma once

#include <string>

// What --help prints: a short usage, then every option in one line or two,
// grouped by the runs that take it; the manual page explains them.
std::string HelpText();

// --version: the program, its version, and the arithmetic its signal chain
// runs in on this build (results differ in the last digits without 80 bits).
std::string VersionText();
