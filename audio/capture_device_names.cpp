/*
 * Prints the device names as a numbered list that starts at 0.
 */
#include "audio/capture_device_names.h"

void PrintCaptureDevices(const std::vector<std::string>& names, std::ostream& out) {
  for (std::size_t number = 0; number < names.size(); ++number)
    out << number << ": " << names[number] << '\n';
}
