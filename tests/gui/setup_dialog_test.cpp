/*
 * Drives the setup dialog of a running program window as a user would and checks what it leaves
 * behind. StartWith starts the program with a list of sound cards and a settings text; RunSetup
 * then triggers the Setup command, notes what the dialog shows and lets the test act on it. While
 * the dialog is open the capture is closed, and the results are read from the receiver, the
 * capture, the recorded message boxes and the status text. The table covers single visits, and the
 * separate tests cover repeated visits, the keyboard and the layout.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <cstdlib>

#include "tests/gui/window_test_fixture.h"

namespace {

// Adds the dialog and the two helpers to the window fixture. A test calls StartWith once before
// RunSetup, since dialog_ is null until then; RunSetup may follow several times on the same
// dialog.
class SetupTest : public WindowTest {
 protected:
  // Starts the program with these devices and this settings file, then
  // creates the setup dialog as start-up does.
  void StartWith(std::vector<std::string> devices, const std::string& settings) {
    // The cards have to be in place before Start, because the dialog's list is filled below from
    // the names the capture reports.
    backend_.names = std::move(devices);
    Start(settings);
    dialog_ = new SetupDialog(window_.get());
    dialog_->listDevices(window_->capture().DeviceNames());
    window_->setSetupDialog(dialog_);
    // Starting may already have reported a card that cannot be opened, such as number 4 of two.
    // Clearing here makes the tests count just the boxes that come from the Setup command.
    boxes_.boxes.clear();
  }

  // What the dialog presents on opening, noted before act can change it. Plain values are kept
  // instead of pointers to controls, so they still describe that moment after the dialog has
  // closed.
  struct Seen {
    QString rate;
    QString device;
    bool capture_closed = false;
    bool ok_has_focus = false;
  };

  // The Setup command, with act standing for the user while the dialog is
  // shown. A dialog act leaves open is cancelled, so that no test can hang.
  Seen RunSetup(const std::function<void(SetupDialog&)>& act) {
    Seen seen;
    // The trigger below does not return while the dialog is up, so the user's part has to be
    // queued first; the zero timer fires once the dialog runs its event loop. Capturing by
    // reference holds because seen and act outlive that call.
    QTimer::singleShot(0, [&] {
      seen.rate = dialog_->controls().sampleRateEdit->text();
      seen.device = dialog_->controls().deviceCombo->currentText();
      seen.capture_closed = !window_->capture().IsOpen();
      // The dialog's own focus widget is asked for, as that is known even when the window system
      // has not made the dialog the active window.
      seen.ok_has_focus = dialog_->focusWidget() == dialog_->controls().okButton;
      act(*dialog_);
      // A click on OK or Cancel in act has already hidden the dialog, so this applies only when
      // act left it open.
      if (dialog_->isVisible()) dialog_->reject();
    });
    ui().setupAction->trigger();
    return seen;
  }

  SetupDialog* dialog_ = nullptr;
};

struct SetupCase {
  const char* name;
  const char* separator;
  std::vector<std::string> devices;
  // The text of the settings file, which keeps the decimal point even where the separator above is
  // a comma.
  std::string settings;
  const char* shown_rate;
  const char* shown_device;
  const char* typed_rate;    // null: left as shown
  const char* typed_device;  // null: left as shown
  // Position in the list. It is applied after the typed texts, so in a row that set both it would
  // replace typed_device.
  int chosen_entry;          // -1: none chosen from the list
  bool ok;
  // From here on, what must hold once the dialog has closed.
  Extended rate;
  std::int32_t device;
  // The box texts in order. A refused or unreadable rate gives the conversion's message with a
  // full stop added.
  QStringList reports;
  // Also decides how many opens are expected: one more if true, none if false.
  bool capture_open;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in testing::Test a second
// time, beside the one SetupTest already has through its base.
class SetupFlowTest : public SetupTest, public testing::WithParamInterface<SetupCase> {};

TEST_P(SetupFlowTest, ClosesTheCaptureShowsTheValuesAndReopensWithThoseInForce) {
  const SetupCase& c = GetParam();
  // Set before the program starts, so that the dialog formats the rate with it from the beginning.
  locale_.separator = c.separator;
  StartWith(c.devices, c.settings);
  // Taken after starting, so that opens made by start-up are not counted below.
  const int opens_before = backend_.opens;

  const Seen seen = RunSetup([&](SetupDialog& dialog) {
    // Null leaves the control untouched, which tests that a value passes through the dialog
    // unchanged: 7999.99 is shown, confirmed and still 7999.99.
    if (c.typed_rate) dialog.controls().sampleRateEdit->setText(c.typed_rate);
    if (c.typed_device) dialog.controls().deviceCombo->setEditText(c.typed_device);
    if (c.chosen_entry >= 0) dialog.controls().deviceCombo->setCurrentIndex(c.chosen_entry);
    QTest::mouseClick(c.ok ? dialog.controls().okButton : dialog.controls().cancelButton,
                      Qt::LeftButton);
  });

  EXPECT_TRUE(seen.capture_closed);
  EXPECT_TRUE(seen.ok_has_focus);
  EXPECT_EQ(seen.rate, c.shown_rate);
  EXPECT_EQ(seen.device, c.shown_device);
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(window_->receiver().SampleRate(), c.rate);
  EXPECT_EQ(window_->receiver().DeviceIndex(), c.device);
  EXPECT_EQ(boxes_.Texts(), c.reports);
  // The caption is the program's name for whatever OK reports. A card that fails to open after
  // Cancel is reported under "Error" instead, which a separate test below checks.
  for (const ShownBox& box : boxes_.boxes) EXPECT_EQ(box.caption, "Vennoscope");
  EXPECT_EQ(window_->capture().IsOpen(), c.capture_open);
  // The capture may be opened once at most. In the rows that end with it closed, the backend must
  // not even be asked, as the rate or the card was rejected earlier.
  EXPECT_EQ(backend_.opens, opens_before + (c.capture_open ? 1 : 0));
  EXPECT_EQ(Text(ui().samplesLostStatus),
            c.capture_open ? "No input lost"
                           : "No input: the sound card could not be opened; see Setup");
}

// The position in this list is the device number: "Line In" is 0 and "USB Audio" is 1.
const std::vector<std::string> kTwoCards = {"Line In", "USB Audio"};

// OK takes the rate first. Text that is no number, such as "fast", stops everything: the typed
// card is not taken and the capture stays closed. A number out of range, such as 0, is refused as
// well and the card stays as it was, but the capture reopens with the old values. The card is then
// looked up by name without regard to case, so the second of two equal names yields device 0, and
// a name not in the list yields -1 and a range error.
INSTANTIATE_TEST_SUITE_P(
    Flows, SetupFlowTest,
    testing::Values(SetupCase{"OkWithoutChanges",
                              ".",
                              kTwoCards,
                              "8000\r\n1\r\n",
                              "8000",
                              "USB Audio",
                              nullptr,
                              nullptr,
                              -1,
                              true,
                              8000,
                              1,
                              {},
                              true},
                    SetupCase{"CancelKeepsTheOldValues",
                              ".",
                              kTwoCards,
                              "8000\r\n1\r\n",
                              "8000",
                              "USB Audio",
                              "7000",
                              "Line In",
                              -1,
                              false,
                              8000,
                              1,
                              {},
                              true},
                    SetupCase{"NewRateAndACardTypedInOtherCase",
                              ".",
                              kTwoCards,
                              "8000\r\n0\r\n",
                              "8000",
                              "Line In",
                              " 8012.5 ",
                              "usb audio",
                              -1,
                              true,
                              8012.5L,
                              1,
                              {},
                              true},
                    SetupCase{"RateWithAnExponent",
                              ".",
                              kTwoCards,
                              "8000\r\n0\r\n",
                              "8000",
                              "Line In",
                              "8.0125E3",
                              nullptr,
                              -1,
                              true,
                              8012.5L,
                              0,
                              {},
                              true},
                    SetupCase{"ShownInTheGeneralForm",
                              ".",
                              kTwoCards,
                              "7999.99\r\n0\r\n",
                              "7999.99",
                              "Line In",
                              nullptr,
                              nullptr,
                              -1,
                              true,
                              7999.99L,
                              0,
                              {},
                              true},
                    SetupCase{"CardNotInTheList",
                              ".",
                              kTwoCards,
                              "8000\r\n0\r\n",
                              "8000",
                              "Line In",
                              nullptr,
                              "Microphone",
                              -1,
                              true,
                              8000,
                              -1,
                              {WithCaptureHints("Range check error.")},
                              false},
                    SetupCase{"NoCardsAtAll",
                              ".",
                              {},
                              "8000\r\n0\r\n",
                              "8000",
                              "",
                              nullptr,
                              nullptr,
                              -1,
                              true,
                              8000,
                              -1,
                              {WithCaptureHints("Range check error.")},
                              false},
                    SetupCase{"CardGoneSinceLastRunOk",
                              ".",
                              kTwoCards,
                              "8000\r\n4\r\n",
                              "8000",
                              "",
                              nullptr,
                              nullptr,
                              -1,
                              true,
                              8000,
                              -1,
                              {WithCaptureHints("Range check error.")},
                              false},
                    SetupCase{"SecondOfTwoEqualNamesSelectsTheFirst",
                              ".",
                              {"Line In", "Line In"},
                              "8000\r\n0\r\n",
                              "8000",
                              "Line In",
                              nullptr,
                              nullptr,
                              1,
                              true,
                              8000,
                              0,
                              {},
                              true},
                    SetupCase{"RateZeroIsRefusedAndTheCaptureGoesOn",
                              ".",
                              kTwoCards,
                              "8012.5\r\n0\r\n",
                              "8012.5",
                              "Line In",
                              "0",
                              "USB Audio",
                              -1,
                              true,
                              8012.5L,
                              0,
                              {"'0' is not a sample rate from 4000 to 16000 Hz; 8012.5 Hz stays in "
                               "force."},
                              true},
                    SetupCase{
                        "ADigitTooManyIsRefused",
                        ".",
                        kTwoCards,
                        "8000\r\n0\r\n",
                        "8000",
                        "Line In",
                        "80125",
                        nullptr,
                        -1,
                        true,
                        8000,
                        0,
                        {"'80125' is not a sample rate from 4000 to 16000 Hz; 8000 Hz stays in "
                         "force."},
                        true},
                    SetupCase{"LettersAreReportedAndNothingChanges",
                              ".",
                              kTwoCards,
                              "8000\r\n0\r\n",
                              "8000",
                              "Line In",
                              "fast",
                              "USB Audio",
                              -1,
                              true,
                              8000,
                              0,
                              {"'fast' is not a valid floating point value."},
                              false},
                    SetupCase{"CommaLocaleShowsAndTakesAComma",
                              ",",
                              kTwoCards,
                              "8012.5\r\n0\r\n",
                              "8012,5",
                              "Line In",
                              "7999,25",
                              nullptr,
                              -1,
                              true,
                              7999.25L,
                              0,
                              {},
                              true},
                    SetupCase{"CommaLocaleRefusesAPoint",
                              ",",
                              kTwoCards,
                              "8000\r\n0\r\n",
                              "8000",
                              "Line In",
                              "8012.5",
                              nullptr,
                              -1,
                              true,
                              8000,
                              0,
                              {"'8012.5' is not a valid floating point value."},
                              false}),
    [](const testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.name); });

// Cancel must not run the lookup by name that OK does, which would turn the unlisted 4 into -1.
// The capture is still reopened with number 4, so exactly one box reports the invalid device.
TEST_F(SetupTest, CancelKeepsADeviceNumberTheListDoesNotHave) {
  StartWith(kTwoCards, "8000\r\n4\r\n");
  RunSetup([](SetupDialog& dialog) {
    QTest::mouseClick(dialog.controls().cancelButton, Qt::LeftButton);
  });
  EXPECT_EQ(window_->receiver().DeviceIndex(), 4);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Error");
  EXPECT_EQ(boxes_.boxes[0].text, WithCaptureHints("SOUNDCARD: Invalid device"));
}

// The first visit leaves the capture closed, since "x" is no number. The second confirms without
// typing, which works only because the dialog fills its fields from the receiver again: it shows
// 8000 and not the rejected "x".
TEST_F(SetupTest, AValidRateAfterAFailedOneReopensTheCapture) {
  StartWith(kTwoCards, "8000\r\n0\r\n");
  RunSetup([](SetupDialog& dialog) {
    dialog.controls().sampleRateEdit->setText("x");
    dialog.controls().okButton->click();
  });
  EXPECT_FALSE(window_->capture().IsOpen());
  const Seen seen = RunSetup([](SetupDialog& dialog) { dialog.controls().okButton->click(); });
  EXPECT_EQ(seen.rate, "8000");
  EXPECT_TRUE(window_->capture().IsOpen());
  EXPECT_EQ(window_->receiver().SampleRate(), 8000);
}

TEST_F(SetupTest, EnterConfirmsEscapeCancelsAndTypedNamesAreNotAddedToTheList) {
  StartWith(kTwoCards, "8000\r\n0\r\n");
  RunSetup([](SetupDialog& dialog) {
    dialog.controls().deviceCombo->setFocus();
    // Selecting the current text makes the typed name replace "Line In" instead of being added to
    // it.
    dialog.controls().deviceCombo->lineEdit()->selectAll();
    QTest::keyClicks(dialog.controls().deviceCombo, "usb AUDIO");
    // Return is pressed in the card box, not on a button, and must still confirm the dialog.
    QTest::keyClick(dialog.controls().deviceCombo, Qt::Key_Return);
  });
  EXPECT_EQ(window_->receiver().DeviceIndex(), 1);
  // An editable combo box normally adds typed text to its list on Return. Here "usb AUDIO" must
  // select device 1 without becoming a third entry, which would also break the match between
  // position and device number.
  EXPECT_EQ(dialog_->controls().deviceCombo->count(), 2);

  RunSetup([](SetupDialog& dialog) {
    // 9000 lies within the accepted range, so the 8000 found afterwards can only come from Escape
    // having discarded it.
    dialog.controls().sampleRateEdit->setText("9000");
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(window_->receiver().SampleRate(), 8000);
  EXPECT_TRUE(window_->capture().IsOpen());
}

TEST_F(SetupTest, DialogHasItsCaptionFrameAndControls) {
  StartWith(kTwoCards, "8000\r\n0\r\n");
  EXPECT_EQ(dialog_->windowTitle(), "Vennoscope Setup");
  // The geometry below is symmetric in this width of 217: the frame runs from 8 to 209 and leaves
  // 8 on the right, and the buttons start at 24 and end at 193, leaving 24.
  EXPECT_EQ(dialog_->size(), QSize(217, 211));
  // Without a close button or system menu, the title bar offers no way out besides OK and Cancel.
  EXPECT_FALSE(dialog_->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(dialog_->windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_EQ(dialog_->controls().frame->geometry(), QRect(8, 8, 201, 153));
  EXPECT_EQ(dialog_->controls().sampleRateEdit->geometry(), QRect(41, 53, 121, 21));
  EXPECT_EQ(dialog_->controls().deviceCombo->geometry(), QRect(40, 112, 145, 21));
  EXPECT_EQ(dialog_->controls().okButton->geometry(), QRect(24, 172, 77, 27));
  EXPECT_EQ(dialog_->controls().cancelButton->geometry(), QRect(116, 172, 77, 27));
  EXPECT_EQ(dialog_->controls().sampleRateCaption->text(), "Sample rate Hz");
  EXPECT_EQ(dialog_->controls().deviceCaption->text(), "Soundcard");
  EXPECT_EQ(dialog_->controls().okButton->text(), "OK");
  EXPECT_EQ(dialog_->controls().cancelButton->text(), "Cancel");
  EXPECT_TRUE(dialog_->controls().okButton->isDefault());
  EXPECT_TRUE(dialog_->controls().deviceCombo->isEditable());
  EXPECT_EQ(dialog_->controls().sampleRateEdit->text(), "8000");
  // Tab goes OK, Cancel, rate, card.
  const auto next_tab_stop = [](QWidget* from) {
    // The focus chain also holds widgets that Tab passes over, such as captions, so the walk goes
    // on to the next one whose policy accepts Tab. The chain is a ring, so the loop ends as long
    // as one such widget exists. Only the policy is looked at, which is why the disabled button
    // below is found too, though the Tab key itself would skip it.
    QWidget* next = from->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    return next;
  };
  EXPECT_EQ(next_tab_stop(dialog_->controls().okButton), dialog_->controls().cancelButton);
  EXPECT_EQ(next_tab_stop(dialog_->controls().cancelButton), dialog_->controls().sampleRateEdit);
  // The next step starts from the line edit inside the card box, because an editable combo box
  // holds it as a child with its own place in the chain.
  EXPECT_EQ(next_tab_stop(dialog_->controls().sampleRateEdit), dialog_->controls().deviceCombo);
  // Then the button a reference receiver enables, under the rate's box.
  EXPECT_EQ(next_tab_stop(dialog_->controls().deviceCombo->lineEdit()),
            dialog_->controls().useMeasuredRateButton);
  // Its text whole, within the frame, centred under the rate box.
  const QRect button = dialog_->controls().useMeasuredRateButton->geometry();
  // The size hint follows the font in use, so this catches a text that would be cut off where the
  // font is wider.
  EXPECT_GE(button.width(), dialog_->controls().useMeasuredRateButton->sizeHint().width());
  EXPECT_TRUE(dialog_->controls().frame->geometry().contains(button)) << button.x();
  // The rate box covers x 41 to 161, so its centre is 101. A button of even width has no middle
  // pixel and its centre is rounded, hence the tolerance of one.
  EXPECT_LE(std::abs(button.center().x() -
                     dialog_->controls().sampleRateEdit->geometry().center().x()),
            1);
  EXPECT_EQ(dialog_->controls().useMeasuredRateButton->text(), "Use measured rate");
  EXPECT_FALSE(dialog_->controls().useMeasuredRateButton->isEnabled());
  // Compared as a whole, so that the order is checked along with the names; the device number
  // depends on it.
  QStringList entries;
  for (int i = 0; i < dialog_->controls().deviceCombo->count(); ++i)
    entries.append(dialog_->controls().deviceCombo->itemText(i));
  EXPECT_EQ(entries, QStringList({"Line In", "USB Audio"}));
}

}  // namespace
