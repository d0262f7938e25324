/*
 * Brings filled buffers to the sink from the event loop, at once when the capture's wake
 * descriptor turns readable and again from a one-second timer, which also hands the capture the
 * steady clock's time to check itself.
 */
#include "gui/capture_pump.h"

#include <QSocketNotifier>
#include <QTimer>
#include <chrono>

#include "audio/capture.h"

CapturePump::CapturePump(Capture& capture, SampleSink& sink, QObject* parent) : QObject(parent) {
  if (capture.WakeFd() >= 0) {
    // Parented to the pump, as the timer is, so both stop with it and their captured references go
    // unused afterwards.
    notifier_ = new QSocketNotifier(capture.WakeFd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this,
            [&capture, &sink] { capture.DeliverBuffers(sink); });
  }
  watchdog_ = new QTimer(this);
  watchdog_->setInterval(std::chrono::seconds(1));
  connect(watchdog_, &QTimer::timeout, this, [&capture, &sink] {
    // Also covers a missing pipe, at the cost of up to a second's delay.
    capture.DeliverBuffers(sink);
    capture.Check(std::chrono::steady_clock::now());
  });
  watchdog_->start();
}
