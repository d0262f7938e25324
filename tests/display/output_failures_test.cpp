#include "display/output_failures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// A day of a full disk: the first failure at once, then one line a minute
// with the count, and one line when writing works again.
TEST(OutputFailures, TheFirstIsToldAtOnceTheRestOnceAMinute) {
  std::ostringstream err;
  OutputFailures failures(err);
  EXPECT_FALSE(failures.TellCount());
  failures.Failed("Cannot write a.png: No space left on device");
  EXPECT_EQ(err.str(), "vennoscope: Cannot write a.png: No space left on device\n");
  err.str("");
  for (int i = 0; i < 5; ++i) failures.Failed("Cannot write b.png: No space left on device");
  EXPECT_EQ(err.str(), "") << "nothing until the minute";
  EXPECT_TRUE(failures.TellCount());
  EXPECT_EQ(err.str(),
            "vennoscope: 5 more outputs could not be written (Cannot write b.png: No space left "
            "on device); the capture goes on\n");
  err.str("");
  EXPECT_TRUE(failures.TellCount()) << "still failing, nothing new to tell";
  EXPECT_EQ(err.str(), "");
  failures.Failed("Cannot write c.png: No space left on device");
  failures.Written();
  EXPECT_EQ(err.str(),
            "vennoscope: 1 more outputs could not be written (Cannot write c.png: No space left "
            "on device); the capture goes on\nvennoscope: outputs are written again\n");
  err.str("");
  EXPECT_FALSE(failures.TellCount());
  failures.Written();
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(failures.Total(), 7);
}

}  // namespace
