#include "gui/wave_in_pump.h"

#include <QSocketNotifier>
#include <QTimer>
#include <chrono>

#include "audio/soundcard.h"

WaveInPump::WaveInPump(QObject* parent) : QObject(parent) {
  if (CaptureWakeFd() >= 0) {
    notifier_ = new QSocketNotifier(CaptureWakeFd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [] { DeliverCaptureBuffers(); });
  }
  watchdog_ = new QTimer(this);
  watchdog_->setInterval(std::chrono::seconds(1));
  connect(watchdog_, &QTimer::timeout, this, [] {
    // Also covers a missing pipe, at the cost of up to a second's delay.
    DeliverCaptureBuffers();
    CheckSoundcard(std::chrono::steady_clock::now());
  });
  watchdog_->start();
}
