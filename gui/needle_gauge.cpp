#include "gui/needle_gauge.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

NeedleGauge::NeedleGauge(QWidget* parent) : QWidget(parent) {
  // The face paints the panel's colour around the dial itself, so the panel
  // need not be painted behind the gauge every tick.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void NeedleGauge::setValue(int value) {
  if (value == value_) return;
  value_ = value;
  update();
}

void NeedleGauge::setBackColour(const QColor& colour) {
  if (colour == backColour_) return;
  backColour_ = colour;
  update();
}

namespace {

// The dial is the upper half of an ellipse standing on the bottom edge.
QRectF Dial(const QSize& size) {
  return QRectF(0.5, 0.5, size.width() - 1.0, 2.0 * size.height() - 2.0);
}

}  // namespace

const QPixmap& NeedleGauge::face() {
  const qreal ratio = devicePixelRatioF();
  const QColor panel = palette().color(QPalette::Window);
  if (face_.deviceIndependentSize() == QSizeF(size()) && face_.devicePixelRatio() == ratio &&
      faceColour_ == backColour_ && facePanel_ == panel)
    return face_;
  face_ = QPixmap(size() * ratio);
  face_.setDevicePixelRatio(ratio);
  face_.fill(panel);
  QPainter painter(&face_);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(backColour_);
  painter.drawPie(Dial(size()), 0, 180 * 16);
  faceColour_ = backColour_;
  facePanel_ = panel;
  return face_;
}

void NeedleGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, face());
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF dial = Dial(size());
  const double fraction =
      double(std::clamp(value_, kMinValue, kMaxValue) - kMinValue) / (kMaxValue - kMinValue);
  const double angle = std::numbers::pi * (1.0 - fraction);
  const QPointF centre = dial.center();
  const QPointF tip(centre.x() + dial.width() / 2 * std::cos(angle),
                    centre.y() - dial.height() / 2 * std::sin(angle));
  painter.setPen(QPen(Qt::black, 2));
  painter.drawLine(centre, tip);
}
