/*
 * Carries tuning values to and from a Receiver and lays one set over another. An absent value is
 * skipped throughout, so partial settings can be combined with Overlaid before ApplyTuning sets
 * them.
 */
#include "display/tuning.h"

#include "dsp/receiver.h"

void ApplyTuning(Receiver& receiver, const Tuning& tuning) {
  // The width goes first because setting it changes the interval and may raise the centre; done
  // later, it would undo values given here.
  if (tuning.mode) receiver.SetScanWidth(static_cast<std::uint8_t>(*tuning.mode));
  if (tuning.centre) receiver.SetCentreFreq(*tuning.centre);
  if (tuning.gain) receiver.SetGain(*tuning.gain);
  if (tuning.interval) receiver.SetInterval(*tuning.interval);
}

Tuning TuningOf(const Receiver& receiver) {
  Tuning tuning;
  tuning.mode = receiver.ScanMode();
  tuning.centre = receiver.CentreFreq();
  // The cast drops any fraction of the gain.
  tuning.gain = static_cast<int>(receiver.Gain());
  tuning.interval = receiver.Interval();
  return tuning;
}

Tuning Overlaid(const Tuning& under, const Tuning& over) {
  Tuning tuning = under;
  if (over.mode) tuning.mode = over.mode;
  if (over.centre) tuning.centre = over.centre;
  if (over.gain) tuning.gain = over.gain;
  if (over.interval) tuning.interval = over.interval;
  return tuning;
}
