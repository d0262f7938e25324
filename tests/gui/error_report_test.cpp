/*
 * Checks the message boxes raised by the error-report functions. Each row of the table holds a
 * call to make and the box it must give; the single test body runs that call with a recorder's
 * hook and compares the one recorded box with the row. What every row shares, one OK button and
 * plain text, is checked in the body and not in the table.
 */
#include "gui/error_report.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <stdexcept>

#include "tests/gui/window_test_fixture.h"

namespace {

struct BoxCase {
  const char* name;
  // The hook comes in as an argument because the recorder behind it exists only while the test
  // body runs.
  std::function<void(const MessageBoxHook& hook)> show;
  const char* caption;
  QMessageBox::Icon icon;
  const char* text;
};

class BoxTest : public testing::TestWithParam<BoxCase> {};

TEST_P(BoxTest, HasItsCaptionIconOneOkButtonAndPlainText) {
  const BoxCase& c = GetParam();
  BoxRecorder recorder;
  c.show(recorder.Hook());
  // Stops the test when there is no box, since boxes[0] is read next.
  ASSERT_EQ(recorder.boxes.size(), 1u);
  const ShownBox& box = recorder.boxes[0];
  EXPECT_EQ(box.caption, c.caption);
  EXPECT_EQ(box.icon, c.icon);
  EXPECT_EQ(box.text, QString::fromUtf8(c.text));
  EXPECT_EQ(box.buttons, QStringList({"OK"}));
  // Plain format is what lets typed markup such as <b> appear as characters instead of bold text.
  EXPECT_EQ(box.format, Qt::PlainText);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxTest,
    testing::Values(
        BoxCase{"RangeError",
                [](const MessageBoxHook& hook) {
                  // The exception's text has no full stop; the box must add one.
                  ReportUnhandledError(nullptr, std::out_of_range("Range check error"), hook);
                },
                "Vennoscope", QMessageBox::Critical, "Range check error."},
        BoxCase{"ConversionWithAnEmptyText",
                [](const MessageBoxHook& hook) {
                  ReportUnhandledError(
                      nullptr, std::runtime_error("'' is not a valid floating point value"), hook);
                },
                "Vennoscope", QMessageBox::Critical, "'' is not a valid floating point value."},
        BoxCase{"NoSecondFullStop",
                [](const MessageBoxHook& hook) {
                  ReportUnhandledError(nullptr, "Cannot write /x/y.bmp: No such file.", hook);
                },
                "Vennoscope", QMessageBox::Critical, "Cannot write /x/y.bmp: No such file."},
        BoxCase{"MarkupIsShownAsTyped",
                [](const MessageBoxHook& hook) {
                  ReportUnhandledError(nullptr, "'<b>8000</b>' is not a valid integer value", hook);
                },
                "Vennoscope", QMessageBox::Critical, "'<b>8000</b>' is not a valid integer value."},
        BoxCase{"ErrorBox",
                [](const MessageBoxHook& hook) {
                  // Unlike ReportUnhandledError, ErrorBox adds no full stop.
                  ErrorBox(nullptr, "SOUNDCARD: Invalid device", hook);
                },
                "Error", QMessageBox::Critical, "SOUNDCARD: Invalid device"},
        BoxCase{
            "InformationBox",
            [](const MessageBoxHook& hook) { InformationBox(nullptr, "Line one\nLine two", hook); },
            "Information", QMessageBox::Information, "Line one\nLine two"}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
