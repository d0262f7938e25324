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

  void setValue(int value);
  int value() const { return value_; }
  void setBackColour(const QColor& colour);
  QColor backColour() const { return backColour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The dial without its needle, drawn again only when its colour, the
  // panel's colour or the size changes: the needle moves every tick, the
  // dial seldom changes.
  const QPixmap& face();

  int value_ = 0;
  QColor backColour_ = Qt::white;
  QPixmap face_;
  QColor faceColour_;
  QColor facePanel_;
};
