// Where the window's widgets stand: the control panel as it always was, the
// pictures and their scales at their scale, and what lies right of or below
// a picture moved along as it grows.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "gui/main_window.h"
#include "gui/picture_widget.h"

void MainWindow::placeWidgets() {
  const int s = pictureScale_;
  const auto place = [](PictureWidget* widget, int x, int y) {
    widget->setGeometry(QRect(QPoint(x, y), widget->pictureSize()));
  };
  // The dopplergram's two columns right of the view are the annotation's:
  // the window shows its columns only.
  // Right of the control panel: the level scale, then the spectrum.
  const int scalesLeft = 311;
  const int spectrumLeft = scalesLeft + PictureScales::kLevelScaleWidth * s;
  place(ui_.levelScale, scalesLeft, 0);
  place(ui_.spectrumPicture, spectrumLeft, 0);
  const int spectrumBottom = ui_.spectrumPicture->geometry().bottom() + 1;
  place(ui_.spectrumScale, scalesLeft, spectrumBottom);
  const int spectrumRight = spectrumLeft + ui_.spectrumPicture->width();
  ui_.freezeCheck->setGeometry(spectrumRight, 67, 71, 17);
  ui_.peakBox->setGeometry(spectrumRight + 102, 0, 82, 97);
  ui_.cursorBox->setGeometry(spectrumRight + 103, 98, 81, 67);

  const int below = ui_.spectrumScale->geometry().bottom() + 1;
  ui_.clearButton->move(1, below - 4);
  ui_.pauseButton->move(77, below - 4);
  ui_.titleCaption->move(166, below + 4);
  ui_.titleEdit->setGeometry(248, below + 2, 538, 21);

  const int dopplergramTop = below + 31;
  ui_.dopplergramPicture->setGeometry(0, dopplergramTop, DopplergramView::kViewWidth * s,
                                      DopplergramView::kViewHeight * s);
  place(ui_.dopplergramScale, ui_.dopplergramPicture->width(), dopplergramTop);
  place(ui_.timeStrip, 0, ui_.dopplergramPicture->geometry().bottom() + 1);
  centralWidget()->setFixedSize(kClientWidth * s, ui_.timeStrip->geometry().bottom() + 7);
}

void MainWindow::setDoubleSize(bool doubled) {
  pictureScale_ = doubled ? 2 : 1;
  for (PictureWidget* picture : {ui_.spectrumPicture, ui_.dopplergramPicture, ui_.spectrumScale,
                                 ui_.levelScale, ui_.dopplergramScale, ui_.timeStrip})
    picture->setScale(pictureScale_);
  placeWidgets();
  ui_.doubleSizeAction->setChecked(doubled);
  // A window grown past the screen's edge is moved back onto it, its top
  // left corner first.
  if (!isVisible() || screen() == nullptr) return;
  layout()->activate();
  const QRect room = screen()->availableGeometry();
  const QRect frame = frameGeometry();
  move(std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width())),
       std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height())));
}

void MainWindow::toggleDoubleSize() {
  setDoubleSize(pictureScale_ == 1);
}
