#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

#include "display/live_meteors.h"

class MainWindow;
class MeteorCountsWindow;
class QAction;
class QLabel;
class QTimer;

// The echo counter in the window: its switch, View > Count Meteor Echoes;
// the echoes of this hour and the last in the status bar while it counts;
// View > Mark Meteor Echoes, a mark on the time strip under each counted
// echo still on screen while it counts; and View > Meteor Counts, the
// window of the hourly bars and the last hour's events. Switched off, the
// counter hears no ticks: its hours are then not observed, and what it
// counted stays.
class WindowMeteors : public QObject {
 public:
  WindowMeteors(MainWindow& window, std::unique_ptr<LiveMeteors> meteors, bool on,
                bool marks = true);
  ~WindowMeteors() override;

  bool on() const;
  void setOn(bool on);
  bool marksOn() const;
  // At the end of the run: the events still open end, the counts files
  // are written and the event log closed. Deleted with its window, or after
  // this: the window's strip holds on to the counter's echoes till then.
  void finish();

  const LiveMeteors& meteors() const { return *meteors_; }
  QAction* switchAction() const { return switch_; }
  QAction* countsAction() const { return counts_; }
  QAction* marksAction() const { return marks_; }
  QLabel* status() const { return status_; }
  MeteorCountsWindow* countsWindow() const { return countsWindow_; }
  // Brings the status bar and an open Meteor Counts window up to date (the
  // window's timer does it every second).
  void refresh();

 private:
  void apply(bool on);
  // The marks as the two switches ask.
  void showMarks();
  void endCounting();
  void showCountsWindow();

  MainWindow& window_;
  std::unique_ptr<LiveMeteors> meteors_;
  QAction* switch_ = nullptr;
  QAction* counts_ = nullptr;
  QAction* marks_ = nullptr;
  QLabel* status_ = nullptr;
  QTimer* timer_ = nullptr;
  MeteorCountsWindow* countsWindow_ = nullptr;
  bool finished_ = false;
  // The counted echoes the strip was last drawn with.
  std::int64_t marked_ = 0;
};

// "Echoes this hour 3, last hour 12".
QString EchoesText(int this_hour, int last_hour);
