#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

// A render's progress on a terminal: one line, written over itself, with the
// part of the recording done, the speed as a multiple of real time and the
// time left. Nothing in the first seconds, so that short renders stay
// silent; the line is wiped once the reading ends, before any message.
class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;
  ProgressLine(std::ostream& out, double samples_per_second,
               Clock::time_point start = Clock::now());
  // Samples fed of about total (0 when unknown); finished wipes the line.
  void Update(std::int64_t samples, std::int64_t total, bool finished,
              Clock::time_point now = Clock::now());

  // The line's text for samples of total after elapsed seconds.
  static std::string Text(std::int64_t samples, std::int64_t total, double samples_per_second,
                          double elapsed_seconds);

 private:
  std::ostream& out_;
  double rate_;
  Clock::time_point start_;
  Clock::time_point last_shown_{};
  std::size_t shown_width_ = 0;
};
