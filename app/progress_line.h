#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

// A render's progress on a terminal: one line, written over itself, with the
// part of the recording done, the speed as a multiple of real time and the
// time left. Nothing in the first seconds, so that short renders stay
// silent; the line is wiped once the reading ends, before any message. The
// line is kept shorter than the terminal is wide: a line that wrapped would
// leave a new line behind at every update.
class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;
  // width: the terminal's columns.
  ProgressLine(std::ostream& out, double samples_per_second, int width,
               Clock::time_point start = Clock::now());
  // Samples fed of about total (0 when unknown); finished wipes the line.
  void Update(std::int64_t samples, std::int64_t total, bool finished,
              Clock::time_point now = Clock::now());

  // The line's text for samples of total after elapsed seconds, at most
  // width - 1 characters: in shorter words, then without the time left,
  // then without the speed, as the width needs.
  static std::string Text(std::int64_t samples, std::int64_t total, double samples_per_second,
                          double elapsed_seconds, int width);

 private:
  std::ostream& out_;
  double rate_;
  int width_;
  Clock::time_point start_;
  Clock::time_point last_shown_{};
  std::size_t shown_width_ = 0;
};

// The columns of the terminal on fd; COLUMNS, or 80, when it cannot tell.
int TerminalWidth(int fd);

// A span of time as a person reads it: "9 s", "5 min 51 s", "2 h 05 min".
std::string DurationText(double seconds);
