/*
 * Turns counts of samples fed into a one-line display that is redrawn in place with carriage
 * returns. Update decides whether to draw, has Text build the wording for the terminal's width,
 * and remembers the widest line drawn so that later draws and the final wipe cover it. Text goes
 * by its arguments alone, so it needs no object.
 */
#include "app/progress_line.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/message_prefix.h"

namespace {

constexpr auto kQuietStart = std::chrono::seconds(2);
constexpr auto kEvery = std::chrono::milliseconds(500);

}  // namespace

std::string DurationText(double seconds) {
  // Rounding comes before the choice of unit, so 59.6 gives "1 min 00 s", not "60 s". Minutes
  // after hours are cut instead: 7199 gives "1 h 59 min".
  const long long s = std::llround(std::max(0.0, seconds));
  char text[48];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%lld h %02lld min", s / 3600, s / 60 % 60);
  } else if (s >= 60) {
    std::snprintf(text, sizeof text, "%lld min %02lld s", s / 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld s", s);
  }
  return text;
}

int TerminalWidth(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    const char* end = columns + std::strlen(columns);
    int width = 0;
    const auto [stop, error] = std::from_chars(columns, end, width);
    // The whole of COLUMNS must be a positive number: "120x" stops short of the end and falls back
    // to 80.
    if (error == std::errc() && stop == end && width > 0) return width;
  }
  return 80;
}

ProgressLine::ProgressLine(std::ostream& out, double samples_per_second, int width,
                           Clock::time_point start)
    : out_(out), rate_(samples_per_second), width_(width), start_(start) {}

std::string ProgressLine::Text(std::int64_t samples, std::int64_t total, double samples_per_second,
                               double elapsed_seconds, int width) {
  const double audio = double(samples) / samples_per_second;
  const double speed = elapsed_seconds > 0 ? audio / elapsed_seconds : 0;
  char text[48];
  std::string done;
  if (total > 0) {
    // The samples may overtake an approximate total, hence the cap. The floor keeps 99.7 at 99%,
    // which the format alone would round to 100%.
    const double part = std::min(1.0, double(samples) / double(total));
    std::snprintf(text, sizeof text, "%.0f%%", std::floor(part * 100));
    done = text;
  } else {
    done = DurationText(audio);
  }
  std::snprintf(text, sizeof text, "%.0fx", speed);
  const std::string fast = text;
  std::string left;
  // With 600 s of 3600 s done in 10 s the speed is 60, so 3000 / 60 gives "50 s left".
  if (total > samples && speed > 0)
    left = ", " + DurationText(double(total - samples) / samples_per_second / speed) + " left";
  const std::string name = kMessagePrefix;
  const std::string forms[] = {
      name + done + " of the recording, " + fast + " real time" + left,
      name + done + ", " + fast + left,
      name + done + ", " + fast,
      name + done,
      done,
  };
  // The last column stays free: a line that fills it wraps on some terminals.
  const std::size_t room = width > 1 ? std::size_t(width - 1) : 0;
  for (const std::string& form : forms) {
    if (form.size() <= room) return form;
  }
  // A part of a number would mislead.
  return {};
}

void ProgressLine::Update(std::int64_t samples, std::int64_t total, bool finished,
                          Clock::time_point now) {
  if (finished) {
    if (shown_width_ > 0) out_ << '\r' << std::string(shown_width_, ' ') << '\r' << std::flush;
    shown_width_ = 0;
    return;
  }
  if (now - start_ < kQuietStart || now - last_shown_ < kEvery) return;
  last_shown_ = now;
  std::string line =
      Text(samples, total, rate_, std::chrono::duration<double>(now - start_).count(), width_);
  // A shorter line leaves no end of the longer one before it.
  const std::size_t width = line.size();
  // After a line of 40 characters, one of 35 gets 5 spaces, and shown_width_ stays 40 for the
  // wipe.
  if (width < shown_width_) line += std::string(shown_width_ - width, ' ');
  out_ << '\r' << line << std::flush;
  shown_width_ = std::max(shown_width_, width);
}
