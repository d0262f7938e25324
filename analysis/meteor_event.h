#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dsp/extended.h"

// What an event was taken for. Only meteors are counted in the hours; the
// others are listed so that an observer can see what was refused and why.
enum class EventKind {
  Meteor,     // an echo: counted
  Long,       // longer than the longest meteor: an aircraft, a fireball
  Broadband,  // most of the band at once for a moment: lightning, a click
  NoiseJump,  // the noise floor itself rose: interference
};

// The kind's name in the event log: meteor, long, broadband, noise_jump.
std::string_view EventKindName(EventKind kind);

// One event of the echo detector. Times are UTC, in milliseconds since
// 1970-01-01, on the time line the detector was fed.
struct MeteorEvent {
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  std::int64_t peak_ms = 0;     // the tick of the highest level
  Extended peak_hz = 0;         // the frequency of its bin
  Extended peak_db = 0;         // the highest level, dB
  Extended noise_floor_db = 0;  // the floor the threshold stood on then, dB
  EventKind kind = EventKind::Meteor;

  // The peak over the floor, dB.
  Extended SnrDb() const { return peak_db - noise_floor_db; }
  bool Counted() const { return kind == EventKind::Meteor; }
};

// Receives each event as the detector completes it, in the order they end.
class MeteorEventSink {
 public:
  virtual ~MeteorEventSink() = default;
  virtual void OnMeteorEvent(const MeteorEvent& event) = 0;
};

// The event log's columns; scripts rely on their names and order.
inline constexpr std::string_view kMeteorLogHeader =
    "start_utc,end_utc,duration_s,peak_utc,peak_hz,peak_db,snr_db,noise_floor_db,kind";

// One row without its line end: the times as the peak log's utc_time
// ("YYYY-MM-DDTHH:MM:SS.mmm"), the duration from the same milliseconds (so
// that it is exactly end - start), the frequency to 0.1 mHz as the peak
// log's fine peak, levels in dB to two decimals.
std::string MeteorEventRow(const MeteorEvent& event);
