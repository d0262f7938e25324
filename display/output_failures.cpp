/*
 * Remembers between calls whether outputs are failing: the first failure is told at once, while
 * later ones add to a count that TellCount, called directly or by Written, tells and resets.
 */
#include "display/output_failures.h"

#include "display/message_prefix.h"

void OutputFailures::Failed(const std::string& text) {
  ++total_;
  if (!failing_) {
    err_ << kMessagePrefix << text << "\n";
  } else {
    ++count_;
    last_ = text;
  }
  failing_ = true;
}

void OutputFailures::Written() {
  if (!failing_) return;
  TellCount();
  failing_ = false;
  err_ << kMessagePrefix << "outputs are written again\n";
}

bool OutputFailures::TellCount() {
  if (count_ == 0) return failing_;
  err_ << kMessagePrefix << count_ << " more outputs could not be written (" << last_
       << "); the capture goes on\n";
  count_ = 0;
  return true;
}
