/*
 * Ties a LiveMeteors counter to the main window. While the switch is on, the window's tick feeds
 * spectra to the counter, and a one-second timer carries the results to the status bar, the marks
 * on the strip and an open counts window. The switch, setOn and the constructor all lead to apply,
 * which attaches or detaches the counter. The strip is handed a pointer into the counter's own
 * data, so finish() has to take the marks away while the window still stands. Once finished_ is
 * set, the counter is not attached again.
 */
#include "gui/window_meteors.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <iostream>

#include "display/message_prefix.h"
#include "gui/main_window.h"
#include "gui/meteor_counts_window.h"
#include "gui/utf8_text.h"

QString EchoesText(int this_hour, int last_hour) {
  return QStringLiteral("Echoes this hour %1, last hour %2").arg(this_hour).arg(last_hour);
}

// The window's menus must already exist, since the View menu is looked up by its object name and
// used at once.
WindowMeteors::WindowMeteors(MainWindow& window, std::unique_ptr<LiveMeteors> meteors, bool on,
                             bool marks)
    : QObject(&window), window_(window), meteors_(std::move(meteors)) {
  auto* view = window.menuBar()->findChild<QMenu*>(QStringLiteral("viewMenu"));
  switch_ = view->addAction(QStringLiteral("Count Meteor Echoes"));
  switch_->setObjectName(QStringLiteral("meteorSwitchAction"));
  switch_->setCheckable(true);
  marks_ = view->addAction(QStringLiteral("Mark Meteor Echoes"));
  marks_->setObjectName(QStringLiteral("meteorMarksAction"));
  marks_->setCheckable(true);
  // Set before the toggled signal is connected, so showMarks does not run on a half-built object;
  // the setOn at the end draws the marks.
  marks_->setChecked(marks);
  counts_ = view->addAction(QStringLiteral("Meteor Counts"));
  counts_->setObjectName(QStringLiteral("meteorCountsAction"));
  status_ = new QLabel(window.statusBar());
  status_->setObjectName(QStringLiteral("meteorStatus"));
  status_->setToolTip(QStringLiteral("Meteor echoes counted in this UTC hour and the last"));
  status_->setContentsMargins(2, 0, 14, 0);
  window.statusBar()->addWidget(status_);
  meteors_->SetReportAction([](const std::string& text) {
    std::cerr << kMessagePrefix << text << '\n';
  });
  // toggled, unlike triggered, also fires when setOn changes the switch from code, so both ways
  // reach apply.
  connect(switch_, &QAction::toggled, this, [this](bool checked) { apply(checked); });
  connect(counts_, &QAction::triggered, this, [this] { showCountsWindow(); });
  connect(marks_, &QAction::toggled, this, [this] { showMarks(); });
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
  timer_->start(1000);
  setOn(on);
}

WindowMeteors::~WindowMeteors() {
  // Deleted with the window, as its child: the window's members (its tick,
  // its strip) are gone by now, so only the counter ends. The run itself
  // calls finish() while the window still stands.
  if (finished_) return;
  meteors_->Finish();
  finished_ = true;
}

bool WindowMeteors::on() const {
  return switch_->isChecked();
}

bool WindowMeteors::marksOn() const {
  return marks_->isChecked();
}

// Hands the strip a pointer to the live counts, or null to clear the marks. marked_ records the
// total drawn: if it is 4 and the counter reaches 5, the next refresh comes back here.
void WindowMeteors::showMarks() {
  const bool shown = !finished_ && on() && marksOn();
  marks_->setEnabled(on());
  marked_ = meteors_->Watch().Counted().Total();
  window_.setEchoMarks(shown ? &meteors_->Watch().Counted() : nullptr);
}

// setChecked signals only a change. At the start with on false the switch is already unchecked, so
// apply is called directly to hide the status label and grey the marks entry.
void WindowMeteors::setOn(bool on) {
  if (switch_->isChecked() != on)
    switch_->setChecked(on);
  else
    apply(on);
}

// The switch can still be flipped after the end of the run; the early return keeps a finished
// counter from being attached to the tick again.
void WindowMeteors::apply(bool on) {
  if (finished_) return;
  if (!on) meteors_->Pause();
  window_.tick().SetTickSpectrumSink(on ? meteors_.get() : nullptr);
  status_->setVisible(on);
  showMarks();
  refresh();
}

void WindowMeteors::finish() {
  if (finished_) return;
  window_.setEchoMarks(nullptr);
  endCounting();
}

void WindowMeteors::endCounting() {
  if (finished_) return;
  window_.tick().SetTickSpectrumSink(nullptr);
  meteors_->Finish();
  finished_ = true;
}

// Setting the label only when its text differs spares a repaint every second. A hidden counts
// window is skipped, which is why showCountsWindow refreshes it before showing it.
void WindowMeteors::refresh() {
  const MeteorWatch& watch = meteors_->Watch();
  const QString text = EchoesText(watch.ThisHour(), watch.LastHour());
  if (status_->text() != text) status_->setText(text);
  // An echo is counted as it ends, between columns: its mark need not wait
  // for the next one.
  if (on() && marksOn() && watch.Counted().Total() != marked_) showMarks();
  if (countsWindow_ != nullptr && countsWindow_->isVisible()) countsWindow_->refresh(*meteors_);
}

// Made on first use and kept as the main window's child, so closing and reopening can reuse it.
// raise is needed because show does nothing for a window that is already open behind others.
void WindowMeteors::showCountsWindow() {
  if (countsWindow_ == nullptr) countsWindow_ = new MeteorCountsWindow(&window_);
  countsWindow_->refresh(*meteors_);
  countsWindow_->show();
  countsWindow_->raise();
}
