#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;
class SampleSink;

// Brings the capture to the user-interface thread: when the device has
// filled buffers it runs DeliverCaptureBuffers into the sink (the receiver),
// and once a second the watchdog CheckSoundcard. The main window owns one.
class CapturePump : public QObject {
 public:
  explicit CapturePump(SampleSink& sink, QObject* parent = nullptr);

 private:
  QSocketNotifier* notifier_ = nullptr;
  QTimer* watchdog_ = nullptr;
};
