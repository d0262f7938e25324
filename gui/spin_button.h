#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

class QToolButton;

// An up and a down arrow on top of each other. A press runs its handler at
// once; held, it runs again after 400 ms and then every 100 ms until the
// button is let go or the pointer leaves it.
class SpinButton : public QWidget {
 public:
  static constexpr int kFirstRepeatMs = 400;
  static constexpr int kRepeatMs = 100;

  explicit SpinButton(QWidget* parent);

  std::function<void()> onUp;
  std::function<void()> onDown;

  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void press(QToolButton* button);
  void repeat();
  void run(QToolButton* button);

  QToolButton* up_;
  QToolButton* down_;
  QToolButton* held_ = nullptr;
  QTimer repeat_;
};
