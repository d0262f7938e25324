#include "dsp/quoted_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// A message line must stay one line, whatever the name in it holds.
TEST(QuotedNameTest, NamesWithControlCharactersAreQuotedAndEscaped) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"/obs/night/peaks.csv", "/obs/night/peaks.csv"},
      {"it's here \\ and there", "it's here \\ and there"},
      {"Nächte/Üben.wav", "Nächte/Üben.wav"},
      {"", ""},
      {"out\nvennoscope: done", "'out\\nvennoscope: done'"},
      {"a\rb\tc", "'a\\rb\\tc'"},
      {"\x1b[2Jit's\\", "'\\x1b[2Jit\\'s\\\\'"},
      {"del\x7f", "'del\\x7f'"},
      {"nul\0byte"s, "'nul\\x00byte'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuotedName(c.name), c.shown);
    EXPECT_EQ(QuotedName(c.name).find('\n'), std::string::npos);
  }
}

}  // namespace
