/*
 * Charts a track of peak frequencies against wall time, with zooming, panning and saving to PNG or
 * SVG. New points are stored and mark the window dirty; a timer then refits the axes while the
 * view follows the track. Zooming or panning, by keys, buttons or the chart's own mouse handling,
 * ends the following until fitAll starts it again. Changes of range end in redraw, which relabels
 * both axes and thins the stored points to the lowest and highest in each pixel column, so drawing
 * cost depends on the width and not on the track's length.
 */
#include "gui/doppler_window.h"

#include <QGraphicsLayout>

#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "display/column_times.h"
#include "display/frequency_scale.h"
#include "display/plot_texts.h"
#include "gui/error_report.h"
#include "picture/replace_file.h"

namespace {

// With a point every 32 ms, one refresh covers about 15 of them.
constexpr int kRefreshMilliseconds = 500;
// Labels at least this many pixels apart.
constexpr int kTimeLabelSpacing = 90;
constexpr int kFrequencyLabelSpacing = 40;
constexpr double kWheelZoom = 1.25;
constexpr double kKeyPan = 0.1;
constexpr qreal kDotSize = 3;

QString ZoneTitle(bool utc) {
  return utc ? QStringLiteral("Time (UTC)") : QStringLiteral("Time (local)");
}

// Both the name dialog and saveChart decide by this test, so they agree on which names mean SVG; a
// name ending in .SVG counts too.
bool EndsWithSvg(const QString& path) {
  return path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
}

}  // namespace

// The chart with the wheel and middle-button drag added to the rectangle
// zoom of its own.
class DopplerWindow::ChartView final : public QChartView {
 public:
  ChartView(QChart* chart, DopplerWindow& window) : QChartView(chart), window_(window) {
    setRubberBand(QChartView::RectangleRubberBand);
    setRenderHint(QPainter::Antialiasing, false);
  }

 protected:
  void wheelEvent(QWheelEvent* event) override {
    // A wheel notch is 120 units: 240 gives two steps and a zoom of 1.25 squared, about 1.56,
    // while -120 gives 0.8 and zooms out.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) window_.zoomBy(std::pow(kWheelZoom, steps));
    event->accept();
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::MiddleButton) {
      drag_from_ = event->position();
      dragging_ = true;
      event->accept();
      return;
    }
    QChartView::mousePressEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (dragging_) {
      const QPointF moved = event->position() - drag_from_;
      // Moved along with the pointer, so each event scrolls by the latest step and not by the
      // whole drag again.
      drag_from_ = event->position();
      // The signs make the plot follow the pointer: dragging right brings in earlier times, and
      // dragging down, where the screen's y grows, brings in higher frequencies. The scroll
      // changes the axes' ranges, which reaches rangesChanged.
      chart()->scroll(-moved.x(), moved.y());
      event->accept();
      return;
    }
    QChartView::mouseMoveEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (dragging_ && event->button() == Qt::MiddleButton) {
      dragging_ = false;
      event->accept();
      return;
    }
    QChartView::mouseReleaseEvent(event);
  }

 private:
  DopplerWindow& window_;
  QPointF drag_from_;
  bool dragging_ = false;
};

DopplerWindow::DopplerWindow(bool utc, QWidget* parent) : QWidget(parent, Qt::Window), utc_(utc) {
  setObjectName(QStringLiteral("dopplerWindow"));
  setWindowTitle(QStringLiteral("Doppler"));
  resize(900, 520);

  chart_ = new QChart();
  chart_->legend()->hide();
  chart_->setTitle(QStringLiteral("Refined peak frequency"));
  track_ = new QScatterSeries(chart_);
  track_->setMarkerSize(kDotSize);
  track_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  track_->setColor(QColor(0x1F, 0x3F, 0xBF));
  track_->setBorderColor(QColor(0x1F, 0x3F, 0xBF));
  track_->setUseOpenGL(false);
  chart_->addSeries(track_);

  time_axis_ = new QCategoryAxis(chart_);
  // A label marks an instant, so it stands at its value; by default it would be centred in the
  // span before it.
  time_axis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  time_axis_->setTitleText(ZoneTitle(utc_));
  frequency_axis_ = new QValueAxis(chart_);
  // Ticks fall on multiples of the interval counted from the anchor 0, so they stay on round
  // frequencies while the view pans. labelFrequencyAxis sets the interval.
  frequency_axis_->setTickType(QValueAxis::TicksDynamic);
  frequency_axis_->setTickAnchor(0);
  frequency_axis_->setTitleText(QStringLiteral("Hz"));
  chart_->addAxis(time_axis_, Qt::AlignBottom);
  chart_->addAxis(frequency_axis_, Qt::AlignLeft);
  track_->attachAxis(time_axis_);
  track_->attachAxis(frequency_axis_);

  view_ = new ChartView(chart_, *this);
  view_->setObjectName(QStringLiteral("dopplerChart"));

  auto* fit = new QPushButton(QStringLiteral("Fit"), this);
  fit->setObjectName(QStringLiteral("fitButton"));
  fit->setToolTip(QStringLiteral("The whole track, following new points (Home)"));
  auto* zoom_in = new QPushButton(QStringLiteral("Zoom In"), this);
  zoom_in->setObjectName(QStringLiteral("zoomInButton"));
  auto* zoom_out = new QPushButton(QStringLiteral("Zoom Out"), this);
  zoom_out->setObjectName(QStringLiteral("zoomOutButton"));
  auto* save = new QPushButton(QStringLiteral("Save..."), this);
  save->setObjectName(QStringLiteral("saveButton"));
  save->setToolTip(QStringLiteral("Save the chart as PNG or SVG"));
  auto* hint = new QLabel(
      QStringLiteral("Drag a rectangle to zoom, right click to zoom out, middle drag or arrow "
                     "keys to pan"),
      this);
  // Clicking a button leaves the keyboard focus alone, so the arrow keys go on panning.
  for (QPushButton* button : {fit, zoom_in, zoom_out, save}) button->setFocusPolicy(Qt::NoFocus);

  auto* buttons = new QHBoxLayout();
  buttons->addWidget(fit);
  buttons->addWidget(zoom_in);
  buttons->addWidget(zoom_out);
  buttons->addWidget(save);
  buttons->addWidget(hint, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_, 1);
  layout->addLayout(buttons);

  connect(fit, &QPushButton::clicked, this, [this] { fitAll(); });
  connect(zoom_in, &QPushButton::clicked, this, [this] { zoomBy(2); });
  connect(zoom_out, &QPushButton::clicked, this, [this] { zoomBy(0.5); });
  connect(save, &QPushButton::clicked, this, [this] { saveWithDialog(); });
  connect(time_axis_, &QValueAxis::rangeChanged, this, [this] { rangesChanged(); });
  connect(frequency_axis_, &QValueAxis::rangeChanged, this, [this] { rangesChanged(); });

  refresh_ = new QTimer(this);
  refresh_->setInterval(kRefreshMilliseconds);
  connect(refresh_, &QTimer::timeout, this, [this] {
    // While the window is hidden the flag stays set, and the work waits until it is visible.
    if (dirty_ && isVisible()) {
      if (following_) fitAll();
      dirty_ = false;
    }
  });
  refresh_->start();
  setFocusPolicy(Qt::StrongFocus);
  // Room for the kept hours at a column every tick (32 ms) and the tenth
  // dropped in batches: no allocation as the points come.
  points_.reserve(std::size_t(kKeptMilliseconds * 11 / 10 / 32 + 1));
  fitAll();
}

DopplerWindow::~DopplerWindow() = default;

void DopplerWindow::addPoint(const LocalTime& time, Extended hz) {
  addPoint(MakeDopplerPoint(time, hz, utc_));
}

void DopplerWindow::addPoint(const DopplerPoint& point) {
  points_.push_back(point);
  // Dropped in batches: a tenth of the kept span at a time.
  const std::int64_t oldest = point.wall_ms - kKeptMilliseconds;
  if (points_.front().wall_ms < oldest - kKeptMilliseconds / 10) {
    points_.erase(points_.begin(),
                  std::find_if(points_.begin(), points_.end(),
                               [oldest](const DopplerPoint& p) { return p.wall_ms >= oldest; }));
  }
  dirty_ = true;
}

void DopplerWindow::setCorrected() {
  chart_->setTitle(QStringLiteral("Refined peak frequency, corrected by the reference"));
}

// Shows the whole kept track and follows it from now on. An empty track gets a time axis from 0 to
// 1, so the span is still above zero.
void DopplerWindow::fitAll() {
  following_ = true;
  double first = 0;
  double last = 1;
  auto kept = points_.begin();
  if (!points_.empty()) {
    const std::int64_t newest = points_.back().wall_ms;
    // Up to a tenth more than the kept span may be stored between batches; it is left out here, so
    // the axis does not jump when a batch goes. The newest point passes the test, so kept can be
    // dereferenced.
    kept = std::find_if(points_.begin(), points_.end(), [newest](const DopplerPoint& p) {
      return p.wall_ms >= newest - kKeptMilliseconds;
    });
    first = double(kept->wall_ms);
    last = double(newest);
    // A single point would give a span of zero, which redraw divides by; it gets one second.
    if (last <= first) last = first + 1000;
  }
  const FrequencyRange range =
      TrackFrequencyRange(std::span<const DopplerPoint>(kept, points_.end()));
  setRanges(first, last, range.low, range.high);
}

// Scales both axes about the middle of the view: a factor of 2 turns 0 to 1000 ms into 250 to 750
// ms. The test is written so that NaN is refused along with zero and negative factors.
void DopplerWindow::zoomBy(double factor) {
  if (!(factor > 0)) return;
  const double middle_t = (time_axis_->min() + time_axis_->max()) / 2;
  const double half_t = (time_axis_->max() - time_axis_->min()) / 2 / factor;
  const double middle_f = (frequency_axis_->min() + frequency_axis_->max()) / 2;
  const double half_f = (frequency_axis_->max() - frequency_axis_->min()) / 2 / factor;
  following_ = false;
  setRanges(middle_t - half_t, middle_t + half_t, middle_f - half_f, middle_f + half_f);
}

// Takes fractions of the visible span, so a key press moves a tenth of the view at any zoom; the
// spans themselves stay the same.
void DopplerWindow::panBy(double dx, double dy) {
  const double dt = (time_axis_->max() - time_axis_->min()) * dx;
  const double df = (frequency_axis_->max() - frequency_axis_->min()) * dy;
  following_ = false;
  setRanges(time_axis_->min() + dt, time_axis_->max() + dt, frequency_axis_->min() + df,
            frequency_axis_->max() + df);
}

// Each setRange can emit rangeChanged. The flag keeps rangesChanged from taking that for the
// user's zoom, which would end the following, and from redrawing with one axis new and the other
// old. One redraw follows when both are set.
void DopplerWindow::setRanges(double first_ms, double last_ms, double low_hz, double high_hz) {
  setting_ranges_ = true;
  time_axis_->setRange(first_ms, last_ms);
  frequency_axis_->setRange(low_hz, high_hz);
  setting_ranges_ = false;
  redraw();
}

void DopplerWindow::rangesChanged() {
  if (setting_ranges_) return;
  // The chart's own zoom or scroll.
  following_ = false;
  redraw();
}

void DopplerWindow::redraw() {
  labelTimeAxis();
  labelFrequencyAxis();
  const double first = time_axis_->min();
  const double last = time_axis_->max();
  // Before the first layout the plot area may have no width; the floor keeps at least one bucket
  // to index.
  const int columns = std::max(100, int(chart_->plotArea().width()));
  struct Extremes {
    const DopplerPoint* low = nullptr;
    const DopplerPoint* high = nullptr;
  };
  std::vector<Extremes> buckets(static_cast<std::size_t>(columns));
  for (const DopplerPoint& p : points_) {
    const double t = double(p.wall_ms);
    // A NaN must not enter an empty bucket: no later comparison with it would be true, so it would
    // stay there.
    if (t < first || t > last || !std::isfinite(p.hz)) continue;
    // With 900 columns over 0 to 1000 ms, 500 ms falls in column 450. A point exactly at the right
    // edge works out as 900 and is brought back to 899.
    const int column = std::min(columns - 1, int((t - first) / (last - first) * columns));
    Extremes& e = buckets[std::size_t(column)];
    if (e.low == nullptr || p.hz < e.low->hz) e.low = &p;
    if (e.high == nullptr || p.hz > e.high->hz) e.high = &p;
  }
  QList<QPointF> shown;
  for (const Extremes& e : buckets) {
    if (e.low == nullptr) continue;
    // The low goes first whichever came earlier in time; a scatter series joins no points, so the
    // order does not show. A column whose points are all equal has the same low and high and adds
    // one.
    shown.append(QPointF(double(e.low->wall_ms), e.low->hz));
    if (e.high != e.low) shown.append(QPointF(double(e.high->wall_ms), e.high->hz));
  }
  // Replacing the list in one call updates the chart once instead of once a point.
  track_->replace(shown);
}

QChartView* DopplerWindow::chartView() const {
  return view_;
}

// Counts what redraw left after thinning, not the stored points.
int DopplerWindow::shownPoints() const {
  return int(track_->count());
}

void DopplerWindow::labelTimeAxis() {
  // The loop runs over a returned copy of the labels, so removing from the axis does not disturb
  // it.
  for (const QString& label : time_axis_->categoriesLabels()) time_axis_->remove(label);
  const double first = time_axis_->min();
  const double last = time_axis_->max();
  const int width = std::max(200, int(chart_->plotArea().width()));
  const std::int64_t step = TimeLabelStep(std::int64_t(last - first), width, kTimeLabelSpacing);
  time_axis_->setStartValue(first);
  // Adding step - 1 makes the first label the first whole step at or after the left edge: from
  // 2500 ms with a step of 1000, 3499 holds three steps and the label stands at 3000. Counting in
  // steps keeps labels on round times as the view moves.
  const std::int64_t from = PeriodNumber(std::int64_t(std::ceil(first)) + step - 1, step);
  for (std::int64_t k = from; double(k * step) <= last; ++k) {
    QString label = QString::fromStdString(TimeLabelText(k * step, step));
    // The axis tells its labels apart by their texts; a day later the same
    // time gets a blank behind it.
    while (time_axis_->categoriesLabels().contains(label)) label += QLatin1Char(' ');
    time_axis_->append(label, double(k * step));
  }
}

void DopplerWindow::labelFrequencyAxis() {
  const double range = frequency_axis_->max() - frequency_axis_->min();
  if (!(range > 0)) return;
  const int height = std::max(100, int(chart_->plotArea().height()));
  int decimals = 0;
  // 100 Hz over 400 pixels asks for a step near 10 Hz, which is 40 pixels. RoundStep also sets the
  // decimals the labels need; one decimal makes the format %.1f.
  const double step = double(RoundStep(range * kFrequencyLabelSpacing / height, decimals));
  frequency_axis_->setTickInterval(step);
  frequency_axis_->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
}

void DopplerWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The plot area has its size now: the labels' spacing follows it.
  if (following_)
    fitAll();
  else
    redraw();
}

// Unknown keys go to the base class and return before the accept below, so they can still travel
// on to a parent.
void DopplerWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      panBy(-kKeyPan, 0);
      break;
    case Qt::Key_Right:
      panBy(kKeyPan, 0);
      break;
    case Qt::Key_Up:
      panBy(0, kKeyPan);
      break;
    case Qt::Key_Down:
      panBy(0, -kKeyPan);
      break;
    case Qt::Key_Plus:
      zoomBy(2);
      break;
    case Qt::Key_Minus:
      zoomBy(0.5);
      break;
    case Qt::Key_Home:
      fitAll();
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

// Draws the chart into memory and writes the file last, so a drawing or encoding that fails leaves
// an existing file untouched. Failures come back as a message for the user. A path that does not
// end in .svg is saved as PNG.
std::optional<std::string> DopplerWindow::saveChart(const QString& path) {
  const std::string name = QFile::encodeName(path).toStdString();
  // Titled for the file only: the window keeps its short title.
  const QString shown_title = chart_->title();
  std::string line = WallSpanText(std::llround(time_axis_->min()), std::llround(time_axis_->max()),
                                  utc_);
  if (describe_) line += "  " + describe_();
  // The title is read as HTML, so the description is escaped; the line break and the window's own
  // title are added as they are.
  chart_->setTitle(QString::fromUtf8(line).toHtmlEscaped() + QStringLiteral("<br>") + shown_title);
  // Lays the chart out now for the taller title; otherwise that would wait for the event loop,
  // after the picture is taken.
  chart_->layout()->activate();
  // Puts the short title back on each way out, the early failure returns included.
  const struct Restore {
    QChart* chart;
    QString title;
    ~Restore() { chart->setTitle(title); }
  } restore{chart_, shown_title};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (EndsWithSvg(path)) {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(view_->size());
    svg.setViewBox(QRect(QPoint(0, 0), view_->size()));
    svg.setTitle(QString::fromUtf8(line));
    QPainter painter;
    if (!painter.begin(&svg)) return "Cannot write " + name + ": the drawing could not be made";
    view_->render(&painter);
    // The generator writes its document when painting ends, so this must come before the bytes are
    // read.
    painter.end();
  } else if (!view_->grab().toImage().save(&buffer, "PNG")) {
    return "Cannot write " + name + ": the picture could not be encoded";
  }
  // A name the user picked: a link there is followed, as the Save dialog does.
  return SaveFile(name, std::string_view(bytes.constData(), std::size_t(bytes.size())),
                  LinkAtName::Follow);
}

void DopplerWindow::saveWithDialog() {
  const QString name = askSaveFileName();
  if (name.isEmpty()) return;
  if (const std::optional<std::string> failure = saveChart(name)) {
    ErrorBox(this, WithFullStop(QString::fromStdString(*failure)), messageBoxHook_);
  }
}

QString DopplerWindow::askSaveFileName() {
  QString filter;
  QString name = QFileDialog::getSaveFileName(
      this, QStringLiteral("Save Doppler Chart"), QString(),
      QStringLiteral("PNG image (*.png);;SVG drawing (*.svg)"), &filter);
  if (name.isEmpty()) return name;
  // A name without either ending takes the chosen type's.
  if (!name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) && !EndsWithSvg(name)) {
    // With the SVG type chosen, "track" becomes "track.svg"; with PNG, "track.jpg" becomes
    // "track.jpg.png".
    name +=
        filter.contains(QStringLiteral("svg")) ? QStringLiteral(".svg") : QStringLiteral(".png");
  }
  return name;
}
