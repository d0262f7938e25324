#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// A half-dial with a needle, without border or text: the input level. The
// needle stands left at the lowest value and right at the highest; values
// outside the range are shown at the nearest end.
class NeedleGauge : public QWidget {
 public:
  static constexpr int kMinValue = 0;
  static constexpr int kMaxValue = 32767;

  explicit NeedleGauge(QWidget* parent);

  void SetValue(int value);
  int Value() const { return value_; }
  void SetBackColor(const QColor& colour);
  QColor BackColor() const { return back_colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The dial without its needle, drawn again only when its colour, the
  // panel's colour or the size changes: the needle moves every tick, the
  // dial seldom changes.
  const QPixmap& Face();

  int value_ = 0;
  QColor back_colour_ = Qt::white;
  QPixmap face_;
  QColor face_colour_;
  QColor face_panel_;
};
