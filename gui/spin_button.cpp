/*
 * Runs onUp or onDown from two stacked arrow buttons: a press calls the handler at once and starts
 * a timer, whose timeouts call it again until the release stops the timer and clears held_.
 */
#include "gui/spin_button.h"

#include <QToolButton>

namespace {

// Without focus, a click on an arrow leaves the keyboard where it was.
QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

SpinButton::SpinButton(QWidget* parent)
    : QWidget(parent), up_(MakeArrow(this, Qt::UpArrow)), down_(MakeArrow(this, Qt::DownArrow)) {
  repeat_.setSingleShot(false);
  connect(&repeat_, &QTimer::timeout, this, [this] { repeat(); });
  for (QToolButton* button : {up_, down_}) {
    connect(button, &QToolButton::pressed, this, [this, button] { press(button); });
    connect(button, &QToolButton::released, this, [this] {
      repeat_.stop();
      held_ = nullptr;
    });
  }
}

void SpinButton::resizeEvent(QResizeEvent*) {
  // An odd height gives the lower arrow the extra pixel: 21 becomes 10 and 11.
  const int upper = height() / 2;
  up_->setGeometry(0, 0, width(), upper);
  down_->setGeometry(0, upper, width(), height() - upper);
}

void SpinButton::press(QToolButton* button) {
  held_ = button;
  repeat_.start(kFirstRepeatMs);
  run(button);
}

void SpinButton::repeat() {
  if (held_ == nullptr || !held_->isDown()) {
    repeat_.stop();
    return;
  }
  repeat_.setInterval(kRepeatMs);
  run(held_);
}

void SpinButton::run(QToolButton* button) {
  const std::function<void()>& handler = button == up_ ? onUp : onDown;
  // Calling an empty std::function would throw, so an unset handler is skipped.
  if (handler) handler();
}
