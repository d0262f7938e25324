#pragma once

#include <ostream>
#include <string>
#include <vector>

// The names of the current backend's input devices; an entry's position is
// its device number.
std::vector<std::string> CaptureDeviceNames();

// For --list-devices: one "NUMBER: NAME" line per device, in device-number
// order; nothing when there is none.
void PrintCaptureDevices(std::ostream& out);
