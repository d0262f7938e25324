#pragma once

#include <string>

// What --help prints: every option, grouped by the runs that take it.
std::string HelpText();

// --version: the program, its version, and the arithmetic its signal chain
// runs in on this build (results differ in the last digits without 80 bits).
std::string VersionText();
