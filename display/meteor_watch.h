#pragma once

#include <cstdint>

#include "analysis/echo_detector.h"
#include "analysis/hourly_counts.h"
#include "analysis/meteor_event.h"
#include "analysis/meteor_settings.h"
#include "display/counted_echoes.h"
#include "display/display_tick.h"

// The echo detector on a receiver's tick spectra, with the hours it
// observed and the meteors it counted in them. Each tick's UTC time is the
// detector's time line; a retune (another centre, width or transform) ends
// the events open and starts the detector's baseline afresh. Every event
// goes on to events as it ends.
class MeteorWatch final : public TickSpectrumSink, private MeteorEventSink {
 public:
  MeteorWatch(const MeteorSettings& settings, MeteorEventSink& events);
  MeteorWatch(const MeteorWatch&) = delete;
  MeteorWatch& operator=(const MeteorWatch&) = delete;

  void TickSpectrum(const Receiver& receiver, int transform_length,
                    const LocalTime& time) override;
  // The end of the run: the events still open are ended.
  void Finish() { detector_.Finish(); }

  const HourlyCounts& Counts() const { return counts_; }
  HourlyCounts& Counts() { return counts_; }
  // Meteors counted in the hour of the last tick, and in the hour before.
  int ThisHour() const;
  int LastHour() const;
  // The last tick's UTC time in milliseconds since 1970, and its hour as
  // HourOfMilliseconds numbers it.
  std::int64_t LastTickMs() const { return last_ms_; }
  std::int64_t CurrentHour() const { return HourOfMilliseconds(last_ms_); }
  std::int64_t Events() const { return events_seen_; }
  // The peak times of the latest meteors counted, for their marks.
  const CountedEchoes& Counted() const { return counted_; }

 private:
  void OnMeteorEvent(const MeteorEvent& event) override;

  EchoDetector detector_;
  HourlyCounts counts_;
  MeteorEventSink& events_;
  DetectorTuning tuning_{};
  bool tuned_ = false;
  std::int64_t last_ms_ = 0;
  std::int64_t events_seen_ = 0;
  CountedEchoes counted_;
};
