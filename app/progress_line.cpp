#include "app/progress_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr auto kQuietStart = std::chrono::seconds(2);
constexpr auto kEvery = std::chrono::milliseconds(500);

std::string Duration(double seconds) {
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

}  // namespace

ProgressLine::ProgressLine(std::ostream& out, double samples_per_second, Clock::time_point start)
    : out_(out), rate_(samples_per_second), start_(start) {}

std::string ProgressLine::Text(std::int64_t samples, std::int64_t total, double samples_per_second,
                               double elapsed_seconds) {
  const double audio = double(samples) / samples_per_second;
  const double speed = elapsed_seconds > 0 ? audio / elapsed_seconds : 0;
  char text[96];
  std::string line = "vennoscope: ";
  if (total > 0) {
    const double part = std::min(1.0, double(samples) / double(total));
    std::snprintf(text, sizeof text, "%.0f%% of the recording, ", std::floor(part * 100));
    line += text;
  } else {
    line += Duration(audio) + " of the recording, ";
  }
  std::snprintf(text, sizeof text, "%.0fx real time", speed);
  line += text;
  if (total > samples && speed > 0)
    line += ", " + Duration(double(total - samples) / samples_per_second / speed) + " left";
  return line;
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
      Text(samples, total, rate_, std::chrono::duration<double>(now - start_).count());
  // A shorter line leaves no end of the longer one before it.
  const std::size_t width = line.size();
  if (width < shown_width_) line += std::string(shown_width_ - width, ' ');
  out_ << '\r' << line << std::flush;
  shown_width_ = std::max(shown_width_, width);
}
