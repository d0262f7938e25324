#include <gtest/gtest.h>

#include <QLineEdit>
#include <cmath>
#include <optional>
#include <string>

#include "tests/gui/window_test_fixture.h"

namespace {

using namespace std::string_literals;

// The settings file as start-up meets it, and what the window then has: the
// values, the reports shown, whether the capture is open, and the file that
// shut-down writes.
struct SettingsCase {
  const char* name;
  std::string file;
  Extended rate;
  std::int32_t device;
  QString report;  // the one unhandled-error report, or empty for none
  bool capture_open;
  std::string written;
};

void PrintTo(const SettingsCase& c, std::ostream* out) {
  *out << c.name;
}

class SettingsStartTest : public WindowTest, public testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsStartTest, TakesWhatConvertsAndSaysWhatDoesNot) {
  const SettingsCase& c = GetParam();
  Start(c.file);

  EXPECT_EQ(form_->Radio().SampleRate(), c.rate);
  EXPECT_EQ(std::signbit(form_->Radio().SampleRate()), std::signbit(c.rate));
  EXPECT_EQ(form_->Radio().DeviceIndex(), c.device);
  QStringList expected;
  if (!c.report.isEmpty()) expected.append(c.report);
  EXPECT_EQ(boxes_.Texts(), expected);
  for (const ShownBox& box : boxes_.boxes) EXPECT_EQ(box.caption, "Vennoscope");
  EXPECT_EQ(WaveIn != 0, c.capture_open);
  EXPECT_EQ(form_->CfreqEdit->text(), "1600.00");

  Stop();
  EXPECT_EQ(SettingsBytes(), c.written);
}

const std::string kDefaults = " 8.00000000000000E+0003\r\n0\r\n";
const QString kReplacement(QChar::ReplacementCharacter);

INSTANTIATE_TEST_SUITE_P(
    Hostile, SettingsStartTest,
    testing::Values(
        SettingsCase{"TenMegabytesOnOneLine", std::string(10 << 20, 'x'), 8000, 0,
                     "'" + QString(63, 'x') + "' is not a valid floating point value.", true,
                     kDefaults},
        SettingsCase{"TenMegabytesAfterTheRate",
                     " 8.01250000000000E+0003" + std::string(10 << 20, ' ') + "\r\n0\r\n",
                     8012.5L,
                     0,
                     {},
                     true,
                     " 8.01250000000000E+0003\r\n0\r\n"},
        SettingsCase{"BinaryGarbage", "\x7f\xff\x01\x80\r\n\x02\r\n"s, 8000, 0,
                     "'\x7f" + kReplacement + "\x01" + kReplacement +
                         "' is not a valid floating point value.",
                     true, kDefaults},
        // The message would end at the NUL byte if it were passed on as it is.
        SettingsCase{"NulInTheRate",
                     "80\0"
                     "00\r\n0\r\n"s,
                     8000, 0, "'80" + kReplacement + "00' is not a valid floating point value.",
                     true, kDefaults},
        SettingsCase{"NulInTheDevice", "8012.5\r\n1\0\r\n"s, 8012.5L, 0,
                     "'1" + kReplacement + "' is not a valid integer value.", true,
                     " 8.01250000000000E+0003\r\n0\r\n"},
        SettingsCase{"RateBeyondTheExtendedRange", "1e4933\r\n0\r\n", 8000, 0,
                     "'1e4933' is not a valid floating point value.", true, kDefaults},
        SettingsCase{"LargestExtendedRate",
                     "1.18973149535723E+4932\r\n0\r\n",
                     1.18973149535723E+4932L,
                     0,
                     {},
                     true,
                     " 1.18973149535723E+4932\r\n0\r\n"},
        // Minus zero is a number and equals zero: the capture stays closed
        // without a message, as for 0, and zero is written back.
        SettingsCase{"RateMinusZero",
                     "-0\r\n0\r\n",
                     -0.0L,
                     0,
                     {},
                     false,
                     " 0.00000000000000E+0000\r\n0\r\n"},
        SettingsCase{"DeviceTwoToThe31", "8012.5\r\n2147483648\r\n", 8012.5L, 0,
                     "'2147483648' is not a valid integer value.", true,
                     " 8.01250000000000E+0003\r\n0\r\n"},
        SettingsCase{"DeviceBelowTheLowest", "8000\r\n-2147483649\r\n", 8000, 0,
                     "'-2147483649' is not a valid integer value.", true, kDefaults}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
