#include "gui/capture_pump.h"

#include <QSocketNotifier>
#include <QTimer>
#include <chrono>

#include "audio/soundcard.h"

CapturePump::CapturePump(SampleSink& sink, QObject* parent) : QObject(parent) {
  if (CaptureWakeFd() >= 0) {
    notifier_ = new QSocketNotifier(CaptureWakeFd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [&sink] { DeliverCaptureBuffers(sink); });
  }
  watchdog_ = new QTimer(this);
  watchdog_->setInterval(std::chrono::seconds(1));
  connect(watchdog_, &QTimer::timeout, this, [&sink] {
    // Also covers a missing pipe, at the cost of up to a second's delay.
    DeliverCaptureBuffers(sink);
    CheckSoundcard(std::chrono::steady_clock::now());
  });
  watchdog_->start();
}
