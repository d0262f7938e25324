#include "gui/error_report.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <stdexcept>

#include "tests/gui/window_test_fixture.h"

namespace {

struct BoxCase {
  const char* name;
  std::function<void()> show;
  const char* caption;
  QMessageBox::Icon icon;
  const char* text;
};

class BoxTest : public testing::TestWithParam<BoxCase> {};

TEST_P(BoxTest, HasItsCaptionIconOneOkButtonAndPlainText) {
  const BoxCase& c = GetParam();
  BoxRecorder recorder;
  c.show();
  ASSERT_EQ(recorder.boxes.size(), 1u);
  const ShownBox& box = recorder.boxes[0];
  EXPECT_EQ(box.caption, c.caption);
  EXPECT_EQ(box.icon, c.icon);
  EXPECT_EQ(box.text, QString::fromUtf8(c.text));
  EXPECT_EQ(box.buttons, QStringList({"OK"}));
  EXPECT_EQ(box.format, Qt::PlainText);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxTest,
    testing::Values(
        BoxCase{"RangeError",
                [] { ReportUnhandledError(nullptr, std::out_of_range("Range check error")); },
                "Vennoscope", QMessageBox::Critical, "Range check error."},
        BoxCase{"ConversionWithAnEmptyText",
                [] {
                  ReportUnhandledError(
                      nullptr, std::runtime_error("'' is not a valid floating point value"));
                },
                "Vennoscope", QMessageBox::Critical, "'' is not a valid floating point value."},
        BoxCase{"NoSecondFullStop",
                [] { ReportUnhandledError(nullptr, "Cannot write /x/y.bmp: No such file."); },
                "Vennoscope", QMessageBox::Critical, "Cannot write /x/y.bmp: No such file."},
        BoxCase{"MarkupIsShownAsTyped",
                [] { ReportUnhandledError(nullptr, "'<b>8000</b>' is not a valid integer value"); },
                "Vennoscope", QMessageBox::Critical, "'<b>8000</b>' is not a valid integer value."},
        BoxCase{"ErrorBox", [] { ErrorBox(nullptr, "SOUNDCARD: Invalid device"); }, "Error",
                QMessageBox::Critical, "SOUNDCARD: Invalid device"},
        BoxCase{"InformationBox", [] { InformationBox(nullptr, "Line one\nLine two"); },
                "Information", QMessageBox::Information, "Line one\nLine two"}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
