#pragma once

#include <ostream>
#include <string>
#include <vector>

// For --list-devices: one "NUMBER: NAME" line per device, a device's number
// being its position in names; nothing when there is none.
void PrintCaptureDevices(const std::vector<std::string>& names, std::ostream& out);

// Why no capture device may be found or opened, for --list-devices and the
// window's error box alike.
inline constexpr char kCaptureDeviceReasons[] =
    "there may be no sound card, no permission to use it (is the user in the 'audio' group?), "
    "or another program holding it";
