#include "gui/setup_dialog.h"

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

#include "audio/capture_device_names.h"

namespace {

// Pixel sizes, so that the dialog looks the same at any screen resolution.
QFont DialogFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  font.setBold(true);
  return font;
}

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
    x -= (needed - width + 1) / 2;
    width = needed;
  }
  label->setGeometry(x, y, width, height);
  return label;
}

}  // namespace

TSetupDlg::TSetupDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("Vennoscope Setup"));
  setFont(DialogFont());
  setFixedSize(kClientWidth, kClientHeight);
  setModal(true);

  Bevel1 = new QFrame(this);
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(8, 8, 201, 153);

  Label1 = CentredLabel(this, QStringLiteral("Sample rate Hz"), 40, 38, 87, 13);
  Edit1 = new QLineEdit(QStringLiteral("8000"), this);
  Edit1->setGeometry(41, 53, 121, 21);

  Label2 = CentredLabel(this, QStringLiteral("Soundcard"), 40, 96, 62, 13);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setEditable(true);
  // The text is matched against the list when the dialog closes; Enter must
  // not add what was typed to the list, and no completion may change it.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->setCompleter(nullptr);
  ComboBox1->setGeometry(40, 112, 145, 21);

  OKBtn = new QPushButton(Glyph(true), QStringLiteral("OK"), this);
  OKBtn->setGeometry(24, 172, 77, 27);
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

  CancelBtn = new QPushButton(Glyph(false), QStringLiteral("Cancel"), this);
  CancelBtn->setGeometry(116, 172, 77, 27);
  CancelBtn->setAutoDefault(false);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  setTabOrder(OKBtn, CancelBtn);
  setTabOrder(CancelBtn, Edit1);
  setTabOrder(Edit1, ComboBox1);
}

void TSetupDlg::FormCreate() {
  ComboBox1->clear();
  for (const std::string& name : CaptureDeviceNames())
    ComboBox1->addItem(QString::fromUtf8(name.data(), qsizetype(name.size())));
}

void TSetupDlg::FormActivate() {
  if (SetupDeviceIndex >= 0 && SetupDeviceIndex < ComboBox1->count()) {
    ComboBox1->setCurrentIndex(SetupDeviceIndex);
    ComboBox1->setEditText(ComboBox1->itemText(SetupDeviceIndex));
  } else {
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
  }
}

void TSetupDlg::FormDeactivate() {
  const QString text = ComboBox1->currentText();
  SetupDeviceIndex = -1;
  for (int i = 0; i < ComboBox1->count(); ++i) {
    if (ComboBox1->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
      SetupDeviceIndex = i;
      break;
    }
  }
}

void TSetupDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  if (QScreen* shown_on = screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(shown_on->availableGeometry().center());
    move(frame.topLeft());
  }
  FormActivate();
  OKBtn->setFocus();
}

void TSetupDlg::done(int result) {
  FormDeactivate();
  QDialog::done(result);
}
