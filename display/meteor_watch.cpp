/*
 * Runs the detector once per tick and passes its events on. A tick settles the tuning, adds its
 * time to the counts, then feeds the levels. Events come back through OnMeteorEvent, which updates
 * the counts before the outside sink hears of them.
 */
#include "display/meteor_watch.h"

#include "display/clock.h"

MeteorWatch::MeteorWatch(const MeteorSettings& settings, MeteorEventSink& events)
    : detector_(settings, *this), counts_(settings.ObservedPart()), events_(events) {}

void MeteorWatch::TickSpectrum(const Receiver& receiver, int transform_length,
                               const LocalTime& time) {
  const DetectorTuning tuning = TuningOf(receiver, transform_length);
  // tuned_ covers the first tick, when tuning_ holds no real tuning yet.
  if (!tuned_ || !(tuning == tuning_)) {
    detector_.SetTuning(tuning);
    tuning_ = tuning;
    tuned_ = true;
  }
  last_ms_ = WallMilliseconds(ToUtc(time));
  counts_.AddTick(last_ms_, tuning.tick_s);
  detector_.Feed(receiver.Levels(), last_ms_);
}

int MeteorWatch::ThisHour() const {
  return counts_.Count(HourOfMilliseconds(last_ms_));
}

int MeteorWatch::LastHour() const {
  return counts_.Count(HourOfMilliseconds(last_ms_) - 1);
}

void MeteorWatch::OnMeteorEvent(const MeteorEvent& event) {
  counts_.AddEvent(event);
  if (event.Counted()) counted_.Add(event.peak_ms);
  ++events_seen_;
  events_.OnMeteorEvent(event);
}
