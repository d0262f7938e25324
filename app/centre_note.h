#pragma once

#include <optional>
#include <string>

#include "app/command_line.h"
#include "dsp/receiver.h"

// The line for standard error when the receiver, once tuned at start-up, is
// not on the centre --centre asked for: a scan width raises a centre below
// its floor. Said rather than left for the user to find in the pictures.
std::optional<std::string> CentreMovedNote(const CommandLine& command, const Receiver& receiver);
