#pragma once

#include <ostream>
#include <string>
#include <vector>

// For --list-devices: one "NUMBER: NAME" line per device, a device's number
// being its position in names; nothing when there is none.
void PrintCaptureDevices(const std::vector<std::string>& names, std::ostream& out);
