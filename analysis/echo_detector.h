#pragma once

#include <array>
#include <cstdint>

#include "analysis/echo_track.h"
#include "analysis/meteor_event.h"
#include "analysis/meteor_settings.h"
#include "dsp/extended.h"
#include "dsp/spectrum_levels.h"

class Receiver;

// Where a receiver's tick spectra lie in frequency and in time.
struct DetectorTuning {
  Extended centre_hz = 0;    // CentreFreq: display index 102
  Extended output_rate = 0;  // OutputRate: the bins lie output_rate / 256 apart
  Extended tick_s = 0;       // 256 input samples at the sample rate
  // The spectra's transform length, 16 to 256: a tone's peak spans
  // 256 / transform_length displayed bins for each bin of its own.
  int transform_length = 256;
  // How long before its tick the middle of a spectrum's input arrived: half
  // the transform's span plus the decimating filters' delay.
  Extended lag_s = 0;

  bool operator==(const DetectorTuning&) const = default;
};

// The tuning of a receiver whose tick spectra come from
// ComputeSpectrum(transform_length).
DetectorTuning TuningOf(const Receiver& receiver, int transform_length);

// Finds meteor echoes in a receiver's spectra, one spectrum every tick.
//
// A tick is fed the 205 displayed levels and the tick's UTC time in
// milliseconds (the time the peak log's utc_time shows for it). In the
// signal window, each run of bins at least the threshold above the median
// level outside the window (the whole band's median when fewer than 16
// bins lie outside) is a peak, unless a peak 20 dB stronger lies within 16
// of the transform's own bins (its window's leakage, a strong echo's
// onset); a peak continues the track of an earlier one within two of the
// transform's bins, so that echoes sliding in Doppler stay one, and several
// tracks run at once (an aircraft and a meteor beside it). A track becomes
// an echo once it stood above the threshold on three ticks in a row (fewer
// if the least duration is shorter): single-tick noise peaks, which a 10 dB
// threshold over 200 bins meets every few ticks, never start one; where
// one spectrum spans several ticks, as many more are asked for. After a
// gap, a part joins its echo when it lasts two ticks in a row and begins
// within the join gap; an echo ends when the join gap passes without one.
//
// Beside the tracks, the noise floor (the band's lower quartile, which an
// echo's leakage moves little) is followed by a slow baseline, learnt over
// the ticks the chain takes to fill. A tick whose floor rose over the
// baseline by more than the noise-jump margin (or by six times the floor's
// usual wander, where narrow transforms make it wander by more), or on which
// most of the band stands the threshold over the usual median, is
// disturbed: it feeds no track, and a run of such ticks is one event,
// `broadband` when it lasts no longer than four ticks beyond the spectrum's
// own spread (a click smeared by the window and the filters), else
// `noise_jump`. A brief one beside a track 10 dB over the threshold is that
// echo's own start or end, which the window spreads over the band, and is
// not told.
//
// A value with fixed arrays: nothing is allocated per tick. Every level
// compared with the threshold, and the median it stands on, is the extended
// one (decided on the quick estimate only where it is far from the
// threshold); the disturbances' rough floor is taken from the estimates.
// Either way the events are a function of the ticks' spectra alone, the same
// for any split of the work that feeds the ticks in order.
class EchoDetector {
 public:
  EchoDetector(const MeteorSettings& settings, MeteorEventSink& sink);

  // Before the first tick and on every retune; the events open are ended
  // first, and the baseline is learnt again.
  void SetTuning(const DetectorTuning& tuning);
  // One tick. A step in time of more than a tick and a half (lost capture,
  // a clock set back) ends the events open before this tick is read.
  void Feed(const SpectrumLevels& levels, std::int64_t utc_ms);
  // The end of the run: ends the events still open.
  void Finish();

  // Whether the signal window holds a displayed bin with this tuning.
  bool WindowInBand() const { return window_begin_ < window_end_; }
  // The displayed indices of the window: [begin, end).
  int WindowBegin() const { return window_begin_; }
  int WindowEnd() const { return window_end_; }
  // The last tick's reference floor, in dB: what the threshold stood on.
  Extended FloorDb() const { return floor_ref_ * 10; }

 private:
  struct Peak {
    int bin = 0;
    Extended level = 0;
  };
  static constexpr int kMaxTracks = 8;
  static constexpr int kMaxPeaks = 32;

  void EndAll();
  bool Disturbed(const SpectrumLevels& levels) const;
  void FollowBaseline(bool disturbed);
  void FeedDisturbance(const SpectrumLevels& levels, bool disturbed);
  void CloseDisturbance();
  int FindPeaks(const SpectrumLevels& levels);
  int DropLeakage(int peak_count);
  void FeedTracks(int peak_count);
  void CloseTrack(EchoTrack& track);
  void Emit(MeteorEvent event) { sink_.OnMeteorEvent(event); }
  Extended BinHz(int bin) const;

  MeteorSettings settings_;
  MeteorEventSink& sink_;
  DetectorTuning tuning_;
  bool tuned_ = false;
  int window_begin_ = 0;
  int window_end_ = kDisplayBins;
  bool whole_band_reference_ = true;

  // Ticks from the settings and the tuning.
  int least_ticks_ = 3;
  int confirm_ticks_ = 3;
  int gap_ticks_ = 15;
  std::int64_t dead_ticks_ = 0;
  int broadband_ticks_ = 4;
  // From a tick's time to its spectrum's start, end and middle.
  std::int64_t start_offset_ms_ = 0;
  std::int64_t end_offset_ms_ = 0;
  std::int64_t middle_offset_ms_ = 0;

  // The tick being read.
  std::int64_t tick_ = 0;
  std::int64_t tick_ms_ = 0;
  std::int64_t last_ms_ = 0;
  bool any_tick_ = false;
  Extended floor_ref_ = 0;
  // The band's rough lower quartile, for the disturbances.
  Extended floor_low_ = 0;
  // The reference floor of the last undisturbed tick.
  Extended quiet_floor_ref_ = 0;
  Extended baseline_ = 0;
  // The floor's mean distance from the baseline on undisturbed ticks.
  Extended wander_ = 0;
  int baseline_ticks_ = 0;
  int warm_up_ticks_ = 8;
  // Displayed bins for one of the transform's own.
  int bins_per_resolution_ = 1;

  std::array<Peak, kMaxPeaks> peaks_{};
  std::array<EchoTrack, kMaxTracks> tracks_{};
  std::int64_t dead_until_tick_ = -1;

  // The run of disturbed ticks under way.
  bool disturbance_ = false;
  std::int64_t disturbance_first_tick_ = 0;
  std::int64_t disturbance_last_tick_ = 0;
  MeteorEvent disturbance_event_;
  Extended disturbance_rise_ = 0;
};
