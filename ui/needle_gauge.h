#pragma once

#include <QColor>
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
  int value_ = 0;
  QColor back_colour_ = Qt::white;
};
