#pragma once

#include <QObject>

class Capture;
class QSocketNotifier;
class QTimer;
class SampleSink;

// Brings a capture to the user-interface thread: when its device has filled
// buffers it runs DeliverBuffers into the sink (the receiver), and once a
// second the watchdog Check. The capture and the sink outlive the pump.
class CapturePump : public QObject {
 public:
  CapturePump(Capture& capture, SampleSink& sink, QObject* parent = nullptr);

 private:
  QSocketNotifier* notifier_ = nullptr;
  QTimer* watchdog_ = nullptr;
};
