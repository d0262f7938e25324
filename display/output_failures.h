#pragma once

#include <ostream>
#include <string>

// Outputs that could not be written (a full disk) on an unattended run: the
// first after a good spell is told at once, the rest are counted and told
// together once a minute (TellCount), so that a disk full for a day does not
// fill the journal; the next picture written says writing works again.
class OutputFailures {
 public:
  explicit OutputFailures(std::ostream& err) : err_(err) {}
  void Failed(const std::string& text);
  // A picture was written.
  void Written();
  // Tells the failures counted since the last time; true while failing.
  bool TellCount();
  long long Total() const { return total_; }

 private:
  std::ostream& err_;
  bool failing_ = false;
  long long count_ = 0;
  long long total_ = 0;
  std::string last_;
};
