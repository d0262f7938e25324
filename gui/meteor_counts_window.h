#pragma once

#include <QWidget>
#include <cstdint>

class LiveMeteors;
class QBarCategoryAxis;
class QBarSet;
class QChart;
class QTableWidget;
class QValueAxis;

// View > Meteor Counts: the meteors counted in each UTC hour of the last
// 48, as bars (an hour observed whole in blue, one observed in part, as the
// current hour, in grey), and the events that started in the last hour,
// the newest first, with their kind.
class MeteorCountsWindow : public QWidget {
 public:
  static constexpr int kHoursShown = 48;

  explicit MeteorCountsWindow(QWidget* parent = nullptr);

  // Shows what the counter holds now.
  void refresh(const LiveMeteors& meteors);

  QBarSet* observedBars() const { return observed_; }
  QBarSet* partBars() const { return part_; }
  QTableWidget* events() const { return events_; }

 private:
  void showHours(const LiveMeteors& meteors);
  void showEvents(const LiveMeteors& meteors);

  QChart* chart_ = nullptr;
  QBarSet* observed_ = nullptr;
  QBarSet* part_ = nullptr;
  QBarCategoryAxis* hoursAxis_ = nullptr;
  QValueAxis* countsAxis_ = nullptr;
  QTableWidget* events_ = nullptr;
  // The hour the bars end with: their labels change only when it does.
  std::int64_t lastHour_ = -1;
};
