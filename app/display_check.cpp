#include "app/display_check.h"

#include <cstdlib>
#include <string_view>

#if VENNO_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "dsp/quoted_name.h"

namespace {

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The toolkit's choice when nothing forces one: X11, except in a Wayland
// session, where it may pick Wayland and is left to do so.
bool ToolkitWouldUseX11() {
  const std::string_view platform = Environment("QT_QPA_PLATFORM");
  if (!platform.empty()) return platform.starts_with("xcb");
  return Environment("WAYLAND_DISPLAY").empty();
}

}  // namespace

std::optional<std::string> MissingDisplay() {
  if (!ToolkitWouldUseX11()) return std::nullopt;
  const std::string_view display = Environment("DISPLAY");
  constexpr std::string_view kWhatToDo =
      ": use --headless or --render to run without a window, or set DISPLAY";
  if (display.empty())
    return "no display to open the window on (DISPLAY is not set)" + std::string(kWhatToDo);
#if VENNO_HAVE_XCB
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool failed = xcb_connection_has_error(connection) != 0;
  xcb_disconnect(connection);
  if (failed)
    return "the display " + QuotedName(std::string(display)) + " cannot be opened" +
           std::string(kWhatToDo);
#endif
  return std::nullopt;
}
