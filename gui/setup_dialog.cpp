/*
 * Builds the Setup dialog at fixed pixel positions and carries its values between the widgets and
 * the caller. The device number lives in deviceIndex_: showEvent turns it into the combo box's
 * entry, and done turns the box's text back into a number, so the caller sets it before showing
 * the dialog and reads it afterwards. The device list has to be filled before that, since a number
 * is a position in it. The sample rate stays plain text here; it is neither converted nor checked.
 */
#include "gui/setup_dialog.h"

#include <algorithm>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <string>
#include <vector>

#include "gui/utf8_text.h"

namespace {

// Pixel sizes, so that the dialog looks the same at any screen resolution.
QFont DialogFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  font.setBold(true);
  return font;
}

// Draws the button's picture in code, so no image file is needed: a green tick, or a red cross
// made of two separate strokes.
QIcon Glyph(bool ok) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  if (ok) {
    painter.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    path.moveTo(3, 8.5);
    path.lineTo(6.5, 12);
    path.lineTo(13, 4);
  } else {
    painter.setPen(QPen(QColor(192, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
    path.moveTo(4, 4);
    path.lineTo(12, 12);
    path.moveTo(12, 4);
    path.lineTo(4, 12);
  }
  painter.drawPath(path);
  return QIcon(pixmap);
}

// A centred label keeps its centre; when its text is wider than its place in
// this font it grows on both sides rather than cut the text.
QLabel* CentredLabel(QWidget* parent, const QString& text, int x, int y, int width, int height) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  const int needed = label->fontMetrics().horizontalAdvance(text) + 2;
  if (needed > width) {
    // The + 1 rounds the shift up for an odd excess. A text needing 70 pixels in a place 62 wide
    // at x 40 moves left by (8 + 1) / 2 = 4, to x 36, and its centre stays at 71.
    x -= (needed - width + 1) / 2;
    width = needed;
  }
  label->setGeometry(x, y, width, height);
  return label;
}

// What "Use measured rate" offers when a reference receiver measured it.
const QString kReferenceRateNote =
    QStringLiteral("The rate at which the reference receiver reads its carrier true");

}  // namespace

SetupDialog::SetupDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("Vennoscope Setup"));
  // Set before any child is made: CentredLabel and the button's sizeHint measure their text in the
  // font inherited from the dialog.
  setFont(DialogFont());
  setFixedSize(kClientWidth, kClientHeight);
  setModal(true);

  ui_.frame = new QFrame(this);
  ui_.frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
  ui_.frame->setGeometry(8, 8, 201, 153);

  ui_.sampleRateCaption = CentredLabel(this, QStringLiteral("Sample rate Hz"), 40, 38, 87, 13);
  ui_.sampleRateEdit = new QLineEdit(QStringLiteral("8000"), this);
  ui_.sampleRateEdit->setGeometry(41, 53, 121, 21);
  ui_.useMeasuredRateButton = new QPushButton(QStringLiteral("Use measured rate"), this);
  // As wide as its text needs, centred under the rate box, within the frame.
  const int button_width = std::clamp(ui_.useMeasuredRateButton->sizeHint().width(), 121, 181);
  // 101 is the middle of the rate box, 41 + 121 / 2. At the widest, 181, the button runs from 101
  // - 90 = 11 to 192, inside the frame's 8 to 209.
  ui_.useMeasuredRateButton->setGeometry(101 - button_width / 2, 75, button_width, 20);
  // An auto-default button takes Enter while it has the focus. With this off, here and on Cancel,
  // Enter still means OK.
  ui_.useMeasuredRateButton->setAutoDefault(false);
  ui_.useMeasuredRateButton->setToolTip(kReferenceRateNote);
  ui_.useMeasuredRateButton->setEnabled(false);
  // measuredRate_ is read at the click, so a later setMeasuredRate needs no new connection.
  connect(ui_.useMeasuredRateButton, &QPushButton::clicked, this,
          [this] { ui_.sampleRateEdit->setText(measuredRate_); });

  ui_.deviceCaption = CentredLabel(this, QStringLiteral("Soundcard"), 40, 96, 62, 13);
  ui_.deviceCombo = new QComboBox(this);
  // Creates the line edit whose completer is removed below, so it has to come first.
  ui_.deviceCombo->setEditable(true);
  // The text is matched against the list when the dialog closes; Enter must
  // not add what was typed to the list, and no completion may change it.
  ui_.deviceCombo->setInsertPolicy(QComboBox::NoInsert);
  ui_.deviceCombo->setCompleter(nullptr);
  ui_.deviceCombo->setGeometry(40, 112, 145, 21);

  ui_.okButton = new QPushButton(Glyph(true), QStringLiteral("OK"), this);
  ui_.okButton->setGeometry(24, 172, 77, 27);
  ui_.okButton->setDefault(true);
  connect(ui_.okButton, &QPushButton::clicked, this, &QDialog::accept);

  ui_.cancelButton = new QPushButton(Glyph(false), QStringLiteral("Cancel"), this);
  ui_.cancelButton->setGeometry(116, 172, 77, 27);
  ui_.cancelButton->setAutoDefault(false);
  connect(ui_.cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  // Each call links two widgets, so the calls follow the chain from OK, which has the focus when
  // the dialog opens.
  setTabOrder(ui_.okButton, ui_.cancelButton);
  setTabOrder(ui_.cancelButton, ui_.sampleRateEdit);
  setTabOrder(ui_.sampleRateEdit, ui_.deviceCombo);
  setTabOrder(ui_.deviceCombo, ui_.useMeasuredRateButton);
}

// An empty text disables the button, so a click cannot blank the rate box. An empty note brings
// back the standard tip, so an old note does not outlive its measurement.
void SetupDialog::setMeasuredRate(const QString& text, const QString& note) {
  measuredRate_ = text;
  ui_.useMeasuredRateButton->setEnabled(!text.isEmpty());
  ui_.useMeasuredRateButton->setToolTip(note.isEmpty() ? kReferenceRateNote : note);
}

void SetupDialog::listDevices(const std::vector<std::string>& names) {
  ui_.deviceCombo->clear();
  for (const std::string& name : names) ui_.deviceCombo->addItem(FromUtf8(name));
}

void SetupDialog::selectCurrentDevice() {
  // A number past the end, such as 3 with three devices, shows an empty box just as -1 does;
  // deviceIndex_ itself keeps its value until the dialog closes.
  if (deviceIndex_ >= 0 && deviceIndex_ < ui_.deviceCombo->count()) {
    ui_.deviceCombo->setCurrentIndex(deviceIndex_);
    ui_.deviceCombo->setEditText(ui_.deviceCombo->itemText(deviceIndex_));
  } else {
    ui_.deviceCombo->setCurrentIndex(-1);
    ui_.deviceCombo->setEditText(QString());
  }
}

// Goes by the text, as the box can be typed in. The whole name must match: "usb audio" finds "USB
// Audio", "USB" alone gives -1.
void SetupDialog::takeChosenDevice() {
  const QString text = ui_.deviceCombo->currentText();
  deviceIndex_ = -1;
  for (int i = 0; i < ui_.deviceCombo->count(); ++i) {
    if (ui_.deviceCombo->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
      deviceIndex_ = i;
      break;
    }
  }
}

QString SetupDialog::sampleRateText() const {
  return ui_.sampleRateEdit->text();
}

void SetupDialog::setSampleRateText(const QString& text) {
  ui_.sampleRateEdit->setText(text);
}

void SetupDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, as when a minimised window is restored;
  // reloading the device then would overwrite what the user has typed.
  if (event->spontaneous()) return;
  if (QScreen* shown_on = screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(shown_on->availableGeometry().center());
    move(frame.topLeft());
  }
  selectCurrentDevice();
  ui_.okButton->setFocus();
}

// OK, Cancel and closing the window all end here. The device is taken before QDialog::done, which
// ends the modal loop and lets the caller read deviceIndex().
void SetupDialog::done(int result) {
  takeChosenDevice();
  QDialog::done(result);
}
