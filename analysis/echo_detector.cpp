#include "analysis/echo_detector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "dsp/down_converter.h"
#include "dsp/receiver.h"

namespace {

// Fewer bins than this outside the window give too unsteady a median.
constexpr int kMinOutsideBins = 16;
// A peak within this many of the transform's bins of a track's last one
// continues it.
constexpr int kTrackResolutions = 2;
// A peak this much weaker than one within this many of the transform's bins
// is that one's leakage: the Hann window's sidelobes are 31 dB down and fall
// by 18 dB an octave, an onset's spread by 6.
constexpr Extended kLeakageLevels = 2;
constexpr int kLeakageResolutions = 16;
// An echo this much over the threshold spreads over the band for a tick as
// the spectrum's window meets its start and end.
constexpr Extended kNarrowLevels = 1;
// The disturbances are measured on the band's lower quartile: a strong echo,
// whose leakage covers much of the band in the narrow transforms, moves it
// little. For noise it lies 3.8 dB under the median. Every other bin's
// quick level gives it well enough for a rough measure, at a fraction of
// an exact selection's cost.
constexpr int kRoughBins = (kDisplayBins + 1) / 2;
constexpr Extended kLowToMedian = 0.38L;
// The baseline follows the floor fully while the chain fills, then within a
// quarter second, and a disturbed floor within two seconds, so that a
// lasting step in the noise becomes the new baseline.
constexpr int kWarmUpTicks = 8;
constexpr int kSteadyFollow = 8;
constexpr int kDisturbedFollow = 64;
// The floor rose when it is this many times its usual wander over the
// baseline, should that be more than the margin.
constexpr int kWanderFactor = 6;
constexpr int kWanderFollow = 64;
// Disturbed ticks this few apart are one event.
constexpr int kDisturbanceGapTicks = 2;
// A click lasts up to this many ticks beyond the spectrum's own spread.
constexpr int kBroadbandTicks = 4;
// The quick estimates are decided on where they lie further than this from
// the threshold: within their error and the threshold's rounding to a double.
constexpr double kHair = 4 * SpectrumLevels::kQuickError;

bool AtLeast(const SpectrumLevels& levels, int i, Extended threshold, double quick_threshold) {
  const double q = levels.Quick(i);
  if (q > quick_threshold + kHair) return true;
  if (q < quick_threshold - kHair) return false;
  return levels.Level(i) >= threshold;
}

// The lower quartile of every other bin's quick level.
Extended RoughLowQuartile(const SpectrumLevels& levels) {
  std::array<double, kRoughBins> quick;
  for (int k = 0; k < kRoughBins; ++k) {
    const double q = levels.Quick(2 * k);
    // A NaN, which only a made-up spectrum holds, as the highest.
    quick[k] = q == q ? q : std::numeric_limits<double>::infinity();
  }
  std::nth_element(quick.begin(), quick.begin() + kRoughBins / 4, quick.end());
  return quick[kRoughBins / 4];
}

std::int64_t Milliseconds(Extended seconds) {
  return std::llround(seconds * 1000);
}

}  // namespace

DetectorTuning TuningOf(const Receiver& r, int transform_length) {
  DetectorTuning t;
  t.centre_hz = r.CentreFreq();
  t.output_rate = r.OutputRate();
  t.tick_s = Extended(kTickSamples) / r.SampleRate();
  // Each filter is symmetric: its output lags its input by half its length.
  const Extended main_input_rate = r.WideMode() ? r.SampleRate() : r.SampleRate() / kPreDecimation;
  Extended filter_delay_s = (r.FilterLength() - 1) / (2 * main_input_rate);
  if (!r.WideMode()) filter_delay_s += (kPreRingLength - 1) / (2 * r.SampleRate());
  t.lag_s = transform_length / (2 * r.OutputRate()) + filter_delay_s;
  t.transform_length = transform_length;
  return t;
}

EchoDetector::EchoDetector(const MeteorSettings& settings, MeteorEventSink& sink)
    : settings_(settings), sink_(sink) {}

Extended EchoDetector::BinHz(int bin) const {
  // As the spectrum view computes its peak's frequency.
  return Extended(bin - kCentreIndex) * tuning_.output_rate / 256 + tuning_.centre_hz;
}

void EchoDetector::SetTuning(const DetectorTuning& tuning) {
  EndAll();
  tuning_ = tuning;
  tuned_ = tuning.tick_s > 0 && tuning.output_rate > 0;
  baseline_ticks_ = 0;
  any_tick_ = false;
  if (!tuned_) return;

  window_begin_ = 0;
  window_end_ = kDisplayBins;
  if (settings_.HasBand()) {
    window_begin_ = kDisplayBins;
    window_end_ = 0;
    for (int i = 0; i < kDisplayBins; ++i) {
      const Extended hz = BinHz(i);
      if (hz >= *settings_.band_low_hz && hz <= *settings_.band_high_hz) {
        window_begin_ = std::min(window_begin_, i);
        window_end_ = i + 1;
      }
    }
    if (window_begin_ >= window_end_) window_begin_ = window_end_ = 0;
  }
  whole_band_reference_ = kDisplayBins - (window_end_ - window_begin_) < kMinOutsideBins;

  bins_per_resolution_ = std::max(1, 256 / std::clamp(tuning.transform_length, 1, 256));
  const Extended tick = tuning.tick_s;
  // The chain fills in about twice the spectrum's lag.
  warm_up_ticks_ = kWarmUpTicks + int(std::lround(2 * tuning.lag_s / tick));
  wander_ = 0;
  least_ticks_ = std::max(1, int(std::lround(settings_.least_duration_s / tick)));
  // A spectrum spanning several ticks shows an echo on that many ticks
  // more, and shares its input, and so a noise peak, with its neighbours:
  // an echo must stand above the threshold that much longer to start.
  const Extended span_ticks = tuning.transform_length / (tuning.output_rate * tick);
  confirm_ticks_ = std::min(3, least_ticks_) + std::max(0, int(std::lround(span_ticks)) - 1);
  // Missing ticks that together last no longer than the gap.
  gap_ticks_ = int(std::floor(settings_.join_gap_s / tick + 1e-9L));
  dead_ticks_ = std::llround(settings_.dead_time_s / tick);
  broadband_ticks_ = kBroadbandTicks + int(std::lround(2 * tuning.lag_s / tick));
  start_offset_ms_ = Milliseconds(tuning.lag_s + tick / 2);
  end_offset_ms_ = Milliseconds(tuning.lag_s - tick / 2);
  middle_offset_ms_ = Milliseconds(tuning.lag_s);
}

void EchoDetector::Feed(const SpectrumLevels& levels, std::int64_t utc_ms) {
  if (!tuned_) return;
  const std::int64_t longest_step_ms = Milliseconds(tuning_.tick_s * 1.5L);
  if (any_tick_ && (utc_ms < last_ms_ || utc_ms - last_ms_ > longest_step_ms)) EndAll();
  any_tick_ = true;
  last_ms_ = utc_ms;
  ++tick_;
  tick_ms_ = utc_ms;

  floor_ref_ = whole_band_reference_ ? MedianLevel(levels)
                                     : MedianLevelOutside(levels, window_begin_, window_end_);
  floor_low_ = RoughLowQuartile(levels);
  const bool disturbed = Disturbed(levels);
  FeedDisturbance(levels, disturbed);
  FeedTracks(disturbed ? 0 : DropLeakage(FindPeaks(levels)));
  FollowBaseline(disturbed);
  if (!disturbed) quiet_floor_ref_ = floor_ref_;
}

void EchoDetector::Finish() {
  EndAll();
}

void EchoDetector::EndAll() {
  for (EchoTrack& track : tracks_) {
    if (track.Active()) CloseTrack(track);
  }
  if (disturbance_) CloseDisturbance();
  // Nothing joins across what ended it.
  tick_ += gap_ticks_ + kDisturbanceGapTicks + 2;
}

bool EchoDetector::Disturbed(const SpectrumLevels& levels) const {
  if (baseline_ticks_ < warm_up_ticks_) return false;
  const Extended margin = std::max(settings_.noise_jump_db / 10, kWanderFactor * wander_);
  if (floor_low_ - baseline_ >= margin) return true;
  // Most of the band over the threshold above the floor's usual median.
  const Extended over = baseline_ + kLowToMedian + settings_.threshold_db / 10;
  const double quick_over = static_cast<double>(over);
  int count = 0;
  for (int i = 0; i < kDisplayBins; ++i) count += AtLeast(levels, i, over, quick_over);
  return 2 * count > kDisplayBins;
}

void EchoDetector::FollowBaseline(bool disturbed) {
  if (!std::isfinite(floor_low_)) return;
  if (baseline_ticks_ < warm_up_ticks_) {
    baseline_ = floor_low_;
    ++baseline_ticks_;
    return;
  }
  if (!disturbed) wander_ += (std::fabs(floor_low_ - baseline_) - wander_) / kWanderFollow;
  baseline_ += (floor_low_ - baseline_) / (disturbed ? kDisturbedFollow : kSteadyFollow);
}

void EchoDetector::FeedDisturbance(const SpectrumLevels& levels, bool disturbed) {
  if (!disturbed) {
    if (disturbance_ && tick_ - disturbance_last_tick_ > kDisturbanceGapTicks) CloseDisturbance();
    return;
  }
  const Extended rise = floor_low_ - baseline_;
  MeteorEvent& e = disturbance_event_;
  if (!disturbance_) {
    disturbance_ = true;
    disturbance_first_tick_ = tick_;
    e = MeteorEvent();
    e.start_ms = tick_ms_ - start_offset_ms_;
    disturbance_rise_ = rise;
  }
  disturbance_last_tick_ = tick_;
  e.end_ms = tick_ms_ - end_offset_ms_;
  if (tick_ == disturbance_first_tick_ || rise > disturbance_rise_) {
    disturbance_rise_ = rise;
    const int bin = FirstStrongest(levels, 0, kDisplayBins);
    e.peak_ms = tick_ms_ - middle_offset_ms_;
    e.peak_hz = BinHz(bin);
    e.peak_db = levels.Level(bin) * 10;
    // The floor before it rose: what the disturbance stood out of.
    e.noise_floor_db = quiet_floor_ref_ * 10;
  }
}

void EchoDetector::CloseDisturbance() {
  disturbance_ = false;
  const std::int64_t first = disturbance_first_tick_;
  const std::int64_t last = disturbance_last_tick_;
  const bool brief = last - first + 1 <= broadband_ticks_;
  disturbance_event_.kind = brief ? EventKind::Broadband : EventKind::NoiseJump;
  // A strong echo's start and end spread over the band for a tick or two,
  // as the spectrum's window meets its edge: that is the echo, not a click.
  if (brief) {
    const std::int64_t near = kDisturbanceGapTicks + 1;
    for (const EchoTrack& track : tracks_) {
      if (!track.Active()) continue;
      const std::int64_t begun = track.First().tick;
      const std::int64_t ended = track.Last().tick;
      const bool at_start = begun >= first - near && begun <= last + near;
      // Ended there: it has had no peak since.
      const bool at_end = ended >= first - near && ended <= last + 1;
      const Extended strong = track.Peak().floor + settings_.threshold_db / 10 + kNarrowLevels;
      if ((at_start || at_end) && track.Peak().level >= strong) return;
    }
  }
  Emit(disturbance_event_);
}

int EchoDetector::FindPeaks(const SpectrumLevels& levels) {
  const Extended threshold = floor_ref_ + settings_.threshold_db / 10;
  const double quick_threshold = static_cast<double>(threshold);
  int count = 0;
  int run_begin = -1;
  for (int i = window_begin_; i <= window_end_; ++i) {
    const bool above = i < window_end_ && AtLeast(levels, i, threshold, quick_threshold);
    if (above) {
      if (run_begin < 0) run_begin = i;
      continue;
    }
    if (run_begin < 0) continue;
    if (count < kMaxPeaks) {
      const int bin = FirstStrongest(levels, run_begin, i);
      peaks_[count++] = {bin, levels.Level(bin)};
    }
    run_begin = -1;
  }
  return count;
}

int EchoDetector::DropLeakage(int peak_count) {
  const int reach = kLeakageResolutions * bins_per_resolution_;
  std::array<bool, kMaxPeaks> leakage{};
  for (int k = 0; k < peak_count; ++k) {
    for (int j = 0; j < peak_count && !leakage[k]; ++j) {
      leakage[k] = std::abs(peaks_[j].bin - peaks_[k].bin) <= reach &&
                   peaks_[j].level - peaks_[k].level >= kLeakageLevels;
    }
  }
  int kept = 0;
  for (int k = 0; k < peak_count; ++k) {
    if (!leakage[k]) peaks_[kept++] = peaks_[k];
  }
  return kept;
}

void EchoDetector::FeedTracks(int peak_count) {
  std::array<bool, kMaxPeaks> claimed{};
  const auto point = [&](const Peak& peak) {
    return TrackPoint{tick_, tick_ms_, peak.bin, peak.level, floor_ref_};
  };
  // Echoes choose their peaks before candidates do.
  for (const bool confirmed : {true, false}) {
    for (EchoTrack& track : tracks_) {
      if (!track.Active() || track.Confirmed() != confirmed) continue;
      int nearest = -1;
      int nearest_distance = kTrackResolutions * bins_per_resolution_ + 1;
      for (int k = 0; k < peak_count; ++k) {
        const int distance = std::abs(peaks_[k].bin - track.Bin());
        if (!claimed[k] && distance < nearest_distance) {
          nearest = k;
          nearest_distance = distance;
        }
      }
      if (nearest < 0) continue;
      claimed[nearest] = true;
      track.Above(point(peaks_[nearest]), confirm_ticks_);
    }
  }
  int free_slot = 0;
  for (int k = 0; k < peak_count; ++k) {
    if (claimed[k]) continue;
    while (free_slot < kMaxTracks && tracks_[free_slot].Active()) ++free_slot;
    if (free_slot == kMaxTracks) break;
    tracks_[free_slot].Start(point(peaks_[k]), confirm_ticks_);
  }
  for (EchoTrack& track : tracks_) {
    if (track.Ended(tick_, gap_ticks_)) CloseTrack(track);
  }
}

void EchoDetector::CloseTrack(EchoTrack& track) {
  const std::int64_t ticks = track.Last().tick - track.First().tick + 1;
  if (track.Confirmed() && ticks >= least_ticks_) {
    MeteorEvent e;
    e.start_ms = track.First().ms - start_offset_ms_;
    e.end_ms = track.Last().ms - end_offset_ms_;
    e.peak_ms = track.Peak().ms - middle_offset_ms_;
    e.peak_hz = BinHz(track.Peak().bin);
    e.peak_db = track.Peak().level * 10;
    e.noise_floor_db = track.Peak().floor * 10;
    e.kind =
        ticks * tuning_.tick_s > settings_.longest_meteor_s ? EventKind::Long : EventKind::Meteor;
    const bool in_dead_time = e.kind == EventKind::Meteor && track.First().tick <= dead_until_tick_;
    if (!in_dead_time) {
      if (e.kind == EventKind::Meteor && dead_ticks_ > 0)
        dead_until_tick_ = track.Last().tick + dead_ticks_;
      Emit(e);
    }
  }
  track.Clear();
}
