/*
 * Runs samples through a Receiver and an EchoDetector and returns the events found. On each tick
 * DetectorTick has the receiver compute a spectrum and feeds its levels to the detector with a
 * time, while Collector stores what the detector reports. The receiver is configured before the
 * tick is built, because the transform length may come from its output rate, and the detector's
 * tuning in turn needs that length.
 */
#include "tests/analysis/detector_run.h"

#include <cmath>

#include "analysis/echo_detector.h"
#include "display/display_tick.h"
#include "dsp/receiver.h"

namespace {

class Collector : public MeteorEventSink {
 public:
  Collector(std::vector<MeteorEvent>& events, HourlyCounts* counts)
      : events_(events), counts_(counts) {}
  void OnMeteorEvent(const MeteorEvent& event) override {
    events_.push_back(event);
    if (counts_ != nullptr) counts_->AddEvent(event);
  }

 private:
  std::vector<MeteorEvent>& events_;
  HourlyCounts* counts_;
};

// What a render will do every tick: the receiver's own spectrum, fed to the
// detector with the tick's time.
class DetectorTick : public TickObserver {
 public:
  DetectorTick(Receiver& receiver, EchoDetector& detector, const DetectorRun& run,
               HourlyCounts* counts)
      : receiver_(receiver),
        detector_(detector),
        length_(run.transform_length > 0 ? run.transform_length
                                         : TickTransformLength(1, receiver.OutputRate())),
        start_ms_(run.start_ms),
        counts_(counts) {}
  int Length() const { return length_; }
  void OnTick() override {
    ++ticks_;
    // Worked out from the tick count instead of summed up, so rounding does not accumulate. The
    // count is already raised, so a tick carries the time of its end: if it held 400 samples at
    // 8000 Hz, the first would be stamped 50 ms after the start.
    const std::int64_t ms =
        start_ms_ + std::llround(Extended(ticks_) * kTickSamples * 1000 / receiver_.SampleRate());
    receiver_.ComputeSpectrum(length_);
    detector_.Feed(receiver_.Levels(), ms);
    if (counts_ != nullptr) counts_->AddTick(ms, kTickSamples / receiver_.SampleRate());
  }

 private:
  Receiver& receiver_;
  EchoDetector& detector_;
  int length_;
  std::int64_t start_ms_;
  HourlyCounts* counts_;
  std::int64_t ticks_ = 0;
};

}  // namespace

std::vector<MeteorEvent> DetectEvents(const std::vector<std::int16_t>& samples,
                                      const DetectorRun& run, HourlyCounts* counts) {
  std::vector<MeteorEvent> events;
  Collector collector(events, counts);
  EchoDetector detector(run.settings, collector);
  Receiver receiver;
  receiver.SetSampleRate(8000);
  receiver.SetStartControls();
  receiver.SetScanWidth(std::uint8_t(run.mode));
  receiver.SetCentreFreq(run.centre_hz);
  DetectorTick tick(receiver, detector, run, counts);
  detector.SetTuning(TuningOf(receiver, tick.Length()));
  receiver.SetTickObserver(&tick);
  receiver.ProcessSamples(samples);
  // The receiver was declared before tick and so outlives it; the pointer is cleared before tick
  // is destroyed.
  receiver.SetTickObserver(nullptr);
  detector.Finish();
  return events;
}
