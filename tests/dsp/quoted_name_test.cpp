#include "dsp/quoted_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// A message line must stay one line, and must not drive the terminal,
// whatever the name in it holds.
TEST(QuotedNameTest, NamesWithControlCharactersAreQuotedAndEscaped) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"/obs/night/peaks.csv", "/obs/night/peaks.csv"},
      {"it's here \\ and there", "it's here \\ and there"},
      {"Nächte/Üben.wav", "Nächte/Üben.wav"},
      {"\xc2\xa0€ 𝄞", "\xc2\xa0€ 𝄞"},
      {"", ""},
      {"out\nvennoscope: done", "'out\\nvennoscope: done'"},
      {"a\rb\tc", "'a\\rb\\tc'"},
      {"\x1b[2Jit's\\", "'\\x1b[2Jit\\'s\\\\'"},
      {"del\x7f", "'del\\x7f'"},
      {"nul\0byte"s, "'nul\\x00byte'"},
      // CSI as the one C1 byte and as U+009B in UTF-8: both erase the line.
      {"\x9bK", "'\\x9bK'"},
      {"\xc2\x9bK", "'\\xc2\\x9bK'"},
      // Not UTF-8: Latin-1, a cut-short sequence, an overlong "/", a surrogate.
      {"Gr\xfc\xdf.wav", "'Gr\\xfc\\xdf.wav'"},
      {"a\xe2\x82", "'a\\xe2\\x82'"},
      {"\xc0\xaf", "'\\xc0\\xaf'"},
      {"\xed\xa0\x80", "'\\xed\\xa0\\x80'"},
  };
  for (const auto& c : cases) {
    const std::string shown = QuotedName(c.name);
    EXPECT_EQ(shown, c.shown) << c.shown;
    // What is shown holds nothing that would be escaped in its turn.
    EXPECT_EQ(QuotedName(shown), shown) << c.shown;
  }
}

TEST(QuotedNameTest, TextsAreAlwaysBetweenQuotes) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"9x", "'9x'"},
      {"", "''"},
      {" ", "' '"},
      {"it's", "'it's'"},
      {"9\x1b[2J", "'9\\x1b[2J'"},
      {"9\xc2\x9bK", "'9\\xc2\\x9bK'"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuotedText(c.text), c.shown) << c.shown;
}

}  // namespace
