/*
 * Draws a bar chart of hourly counts above a table of recent events, both read from a LiveMeteors.
 * The constructor builds the empty chart and table once; refresh then fills them through showHours
 * and showEvents, which keep the widgets and replace what they show. Both bar sets get one value
 * for each category on the hour axis, so a bar and its label share an index.
 */
#include "gui/meteor_counts_window.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "analysis/hourly_counts.h"
#include "display/live_meteors.h"
#include "dsp/local_time.h"
#include "dsp/number_text.h"
#include "gui/utf8_text.h"

namespace {

QString TimeText(std::int64_t utc_ms) {
  // "YYYY-MM-DDTHH:MM:SS.mmm": the time of day is what changes within the hour.
  return FromUtf8(IsoTimeText(FromWallMilliseconds(utc_ms)).substr(11));
}

}  // namespace

// Qt::Window makes this a window of its own even when it has a parent, which still owns it.
MeteorCountsWindow::MeteorCountsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("Meteor Counts"));
  setObjectName(QStringLiteral("meteorCountsWindow"));
  observed_ = new QBarSet(QStringLiteral("Observed hour"));
  observed_->setColor(QColor(0x36, 0x5C, 0x8D));
  part_ = new QBarSet(QStringLiteral("Observed in part"));
  part_->setColor(QColor(0xB0, 0xB0, 0xB0));
  // Stacked, because each hour puts its count in one set and zero in the other: together they make
  // a single bar in one of two colours.
  auto* series = new QStackedBarSeries;
  series->append(observed_);
  series->append(part_);
  series->setBarWidth(0.9);
  chart_ = new QChart;
  chart_->setTitle(QStringLiteral("Meteors per UTC hour, the last 48 hours"));
  chart_->addSeries(series);
  hoursAxis_ = new QBarCategoryAxis;
  hoursAxis_->setLabelsAngle(-90);
  countsAxis_ = new QValueAxis;
  countsAxis_->setLabelFormat(QStringLiteral("%d"));
  // The axes join the chart before the series is attached to them, as Qt attaches a series only to
  // axes its chart holds.
  chart_->addAxis(hoursAxis_, Qt::AlignBottom);
  chart_->addAxis(countsAxis_, Qt::AlignLeft);
  series->attachAxis(hoursAxis_);
  series->attachAxis(countsAxis_);
  auto* view = new QChartView(chart_, this);
  view->setMinimumSize(640, 300);

  events_ = new QTableWidget(0, 6, this);
  events_->setHorizontalHeaderLabels({QStringLiteral("Start (UTC)"), QStringLiteral("Duration s"),
                                      QStringLiteral("Peak Hz"), QStringLiteral("Peak dB"),
                                      QStringLiteral("SNR dB"), QStringLiteral("Kind")});
  events_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  events_->verticalHeader()->hide();
  events_->horizontalHeader()->setStretchLastSection(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view, 2);
  layout->addWidget(events_, 1);
}

void MeteorCountsWindow::refresh(const LiveMeteors& meteors) {
  showHours(meteors);
  showEvents(meteors);
}

void MeteorCountsWindow::showHours(const LiveMeteors& meteors) {
  const HourlyCounts& counts = meteors.Watch().Counts();
  const std::int64_t now = meteors.Watch().CurrentHour();
  // Both ends are included: with now at 1000 the bars run from 953 to 1000, 48 in all.
  const std::int64_t first = now - kHoursShown + 1;
  if (now != lastHour_) {
    // Categories must differ: the day goes with the hour.
    QStringList labels;
    for (std::int64_t hour = first; hour <= now; ++hour) {
      // The fifth of a month at 14 hours is labelled "05 14h".
      const std::string time = IsoTimeText(FromWallMilliseconds(hour * kMillisecondsPerHour));
      labels << FromUtf8(time.substr(8, 2) + " " + time.substr(11, 2) + "h");
    }
    hoursAxis_->setCategories(labels);
    lastHour_ = now;
  }
  QList<qreal> observed;
  QList<qreal> part;
  // Starting at 1 gives the axis some height when all the counts are zero.
  int highest = 1;
  for (std::int64_t hour = first; hour <= now; ++hour) {
    const int count = counts.Count(hour);
    const bool whole = counts.Observed(hour);
    observed << (whole ? count : 0);
    part << (whole ? 0 : count);
    highest = std::max(highest, count);
  }
  observed_->remove(0, observed_->count());
  observed_->append(observed);
  part_->remove(0, part_->count());
  part_->append(part);
  countsAxis_->setRange(0, highest);
}

void MeteorCountsWindow::showEvents(const LiveMeteors& meteors) {
  const auto& recent = meteors.RecentEvents();
  // A shorter list drops the surplus rows with their items; added rows have no items until the
  // loop makes them.
  events_->setRowCount(static_cast<int>(recent.size()));
  int row = 0;
  // Walked from the back, so the last event stored fills row 0.
  for (auto event = recent.rbegin(); event != recent.rend(); ++event, ++row) {
    const QString cells[] = {
        TimeText(event->start_ms),
        FromUtf8(FormatFixed(Extended(event->end_ms - event->start_ms) / 1000, 3)),
        FromUtf8(FormatFixed(event->peak_hz, 2)),
        FromUtf8(FormatFixed(event->peak_db, 1)),
        FromUtf8(FormatFixed(event->SnrDb(), 1)),
        FromUtf8(EventKindName(event->kind)),
    };
    for (int column = 0; column < 6; ++column) {
      auto* item = events_->item(row, column);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        events_->setItem(row, column, item);
      }
      item->setText(cells[column]);
    }
  }
}
