#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "display/clock.h"
#include "display/doppler_plot.h"
#include "gui/error_report.h"

class QCategoryAxis;
class QChart;
class QChartView;
class QScatterSeries;
class QTimer;
class QValueAxis;

// The refined peak frequency against time for the last hours, in a window of
// its own: a dot per dopplergram column, axes in hertz and in local time or
// UTC, zoom (drag a rectangle, the wheel, the buttons; right click zooms
// out), pan (arrow keys, or drag with the middle button) and saving as PNG or
// SVG. It follows the newest points until zoomed or panned; Fit goes back.
class DopplerWindow : public QWidget {
 public:
  // How much is kept, by the columns' times.
  static constexpr std::int64_t kKeptMilliseconds = 6 * 3600 * 1000;

  explicit DopplerWindow(bool utc, QWidget* parent = nullptr);
  ~DopplerWindow() override;

  // A column drawn at this time with this refined peak frequency.
  void addPoint(const LocalTime& time, Extended hz);
  void addPoint(const DopplerPoint& point);
  // The points are the peak corrected by a reference receiver: the chart
  // says so.
  void setCorrected();

  // The whole of the kept hours and the track's frequency range, following
  // new points from now on.
  void fitAll();
  bool following() const { return following_; }
  // factor above 1 zooms in, around the middle of the view.
  void zoomBy(double factor);
  // Moves the view by these fractions of its width (later times for
  // positive dx) and height (higher frequencies for positive dy).
  void panBy(double dx, double dy);

  // What the saved chart's title says of the observation after the span it
  // shows: the settings and the user's title, as the exported plot's title.
  void setDescription(std::function<std::string()> describe) { describe_ = std::move(describe); }
  // Writes the chart as it is shown, titled with the span of time it shows
  // and the description: SVG when the name ends in ".svg" (any
  // letter case), else PNG. The file appears whole or not at all, as the
  // pictures' files do. Returns the message on failure.
  [[nodiscard]] std::optional<std::string> saveChart(const QString& path);
  // The Save button: asks for a name and saves, telling a failure in a box.
  void saveWithDialog();
  // The boxes go to hook instead of being shown modally (for tests).
  void setMessageBoxHook(MessageBoxHook hook) { messageBoxHook_ = std::move(hook); }

  // What is kept and what is drawn now (at most two dots for each pixel
  // column of the chart, the lowest and the highest frequency there).
  int keptPoints() const { return int(points_.size()); }
  int shownPoints() const;
  QValueAxis* frequencyAxis() const { return frequency_axis_; }
  QCategoryAxis* timeAxis() const { return time_axis_; }
  QChartView* chartView() const;

 protected:
  // The name to save under, or empty when cancelled.
  virtual QString askSaveFileName();
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class ChartView;

  void setRanges(double first_ms, double last_ms, double low_hz, double high_hz);
  // The axes were moved by the user (zoom, pan): stop following.
  void rangesChanged();
  void redraw();
  void labelTimeAxis();
  void labelFrequencyAxis();

  bool utc_;
  MessageBoxHook messageBoxHook_;
  std::function<std::string()> describe_;
  std::vector<DopplerPoint> points_;
  QChart* chart_ = nullptr;
  ChartView* view_ = nullptr;
  QScatterSeries* track_ = nullptr;
  QValueAxis* frequency_axis_ = nullptr;
  QCategoryAxis* time_axis_ = nullptr;
  QTimer* refresh_ = nullptr;
  bool following_ = true;
  bool setting_ranges_ = false;
  bool dirty_ = false;
};
