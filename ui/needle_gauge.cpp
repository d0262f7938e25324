/*
 * Draws a needle over a filled half-ellipse. The setters store a value and schedule a repaint only
 * when it changes; paintEvent derives the needle's angle from the stored value.
 */
#include "ui/needle_gauge.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

NeedleGauge::NeedleGauge(QWidget* parent) : QWidget(parent) {}

void NeedleGauge::SetValue(int value) {
  if (value == value_) return;
  value_ = value;
  update();
}

void NeedleGauge::SetBackColor(const QColor& colour) {
  if (colour == back_colour_) return;
  back_colour_ = colour;
  update();
}

void NeedleGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The dial is the upper half of an ellipse standing on the bottom edge.
  const QRectF dial(0.5, 0.5, width() - 1.0, 2.0 * height() - 2.0);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(back_colour_);
  painter.drawPie(dial, 0, 180 * 16);

  const double fraction =
      double(std::clamp(value_, kMinValue, kMaxValue) - kMinValue) / (kMaxValue - kMinValue);
  // The lowest value gives pi, pointing left, and the highest 0, pointing right; 16384 stands
  // almost upright. The sine is subtracted below because y grows downwards.
  const double angle = std::numbers::pi * (1.0 - fraction);
  const QPointF centre = dial.center();
  const QPointF tip(centre.x() + dial.width() / 2 * std::cos(angle),
                    centre.y() - dial.height() / 2 * std::sin(angle));
  painter.setPen(QPen(Qt::black, 2));
  painter.drawLine(centre, tip);
}
