#pragma once

#include <optional>
#include <string>

// The window needs a display. Without one the toolkit aborts with a message
// that suggests reinstalling the program; this says instead what to do. Only
// the X11 platform is checked: another one chosen (offscreen, Wayland, VNC)
// is left to the toolkit.
std::optional<std::string> MissingDisplay();
