#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "analysis/echo_detector.h"

// The detector's rules on spectra made up tick by tick, one character a
// tick, so that every event's ticks are known exactly:
//   .  noise: every bin at level -3 (-30 dB)
//   #  noise and a peak of 20 dB at bin 100
//   >  the same peak one bin higher each time: a Doppler slide
//   o  noise and a peak of 20 dB at bin 30
//   =  every bin 15 dB higher: the floor itself rose
//   r  the bins outside 1400-1800 Hz 5 dB higher, a peak 7 dB over them
//   q  the same, the peak 11 dB over them
namespace {

constexpr Extended kNoise = -3;
constexpr std::int64_t kTickMs = 32;

class Collected : public MeteorEventSink {
 public:
  void OnMeteorEvent(const MeteorEvent& event) override { events.push_back(event); }
  std::vector<MeteorEvent> events;
};

DetectorTuning WidestTuning() {
  DetectorTuning t;
  t.centre_hz = 1600;
  t.output_rate = 4000;
  t.tick_s = 0.032L;
  t.lag_s = 0;
  // A spectrum of one tick's input: each tick stands on its own.
  t.transform_length = 128;
  return t;
}

void FillTick(SpectrumLevels& levels, char c, int& slide) {
  levels.FillLevels(kNoise);
  const bool window_case = c == 'r' || c == 'q';
  if (window_case) {
    // The window 1400-1800 Hz is display indices 90 to 114.
    for (int i = 0; i < kDisplayBins; ++i) {
      if (i < 90 || i > 114) levels.SetLevel(i, kNoise + 0.5L);
    }
  }
  switch (c) {
    case '#':
      levels.SetLevel(100, kNoise + 2);
      break;
    case '>':
      levels.SetLevel(100 + slide++, kNoise + 2);
      break;
    case 'o':
      levels.SetLevel(30, kNoise + 2);
      break;
    case '=':
      levels.FillLevels(kNoise + 1.5L);
      break;
    case 'r':
      levels.SetLevel(100, kNoise + 0.5L + 0.7L);
      break;
    case 'q':
      levels.SetLevel(100, kNoise + 0.5L + 1.1L);
      break;
    default:
      break;
  }
}

// The events of the pattern; tick k (from 1) at k * 32 ms.
std::vector<MeteorEvent> RunPattern(std::string_view pattern, const MeteorSettings& settings) {
  Collected sink;
  EchoDetector detector(settings, sink);
  detector.SetTuning(WidestTuning());
  SpectrumLevels levels;
  int slide = 0;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    FillTick(levels, pattern[k], slide);
    detector.Feed(levels, std::int64_t(k + 1) * kTickMs);
  }
  detector.Finish();
  return sink.events;
}

std::string Repeat(char c, int n) {
  return std::string(std::size_t(n), c);
}

struct Expected {
  int first;  // the pattern's index of the event's first tick
  int last;   // and of its last; -1: not checked
  EventKind kind;
};

struct RuleCase {
  const char* rule;
  std::string pattern;
  MeteorSettings settings;
  std::vector<Expected> events;
};

MeteorSettings With(void (*change)(MeteorSettings&)) {
  MeteorSettings s;
  change(s);
  return s;
}

const std::string kQuiet = Repeat('.', 10);

}  // namespace

TEST(EchoRules, DecideWhatIsAnEchoAndWhatKind) {
  const MeteorSettings defaults;
  const MeteorSettings half_second_longest =
      With([](MeteorSettings& s) { s.longest_meteor_s = 0.5L; });
  const MeteorSettings one_second_dead = With([](MeteorSettings& s) { s.dead_time_s = 1; });
  const MeteorSettings window = With([](MeteorSettings& s) {
    s.band_low_hz = 1400;
    s.band_high_hz = 1800;
    s.noise_jump_db = 10;
  });
  const EventKind meteor = EventKind::Meteor;
  const RuleCase cases[] = {
      {"three ticks in a row make an echo", kQuiet + "###" + kQuiet, defaults, {{10, 12, meteor}}},
      {"two are shorter than the least duration", kQuiet + "##" + kQuiet, defaults, {}},
      {"a part within the join gap joins",
       kQuiet + "###" + Repeat('.', 15) + "##" + kQuiet,
       defaults,
       {{10, 29, meteor}}},
      {"parts further apart are two echoes",
       kQuiet + "###" + Repeat('.', 16) + "###" + Repeat('.', 20),
       defaults,
       {{10, 12, meteor}, {29, 31, meteor}}},
      {"a lone peak after a gap does not stretch the echo",
       kQuiet + "###" + Repeat('.', 5) + "#" + Repeat('.', 20),
       defaults,
       {{10, 12, meteor}}},
      {"an echo starts with three ticks in a row",
       kQuiet + "#.###" + Repeat('.', 20),
       defaults,
       {{12, 14, meteor}}},
      {"a sliding echo stays one",
       kQuiet + Repeat('>', 8) + Repeat('.', 20),
       defaults,
       {{10, 17, meteor}}},
      {"longer than the longest meteor is long",
       kQuiet + Repeat('#', 20) + Repeat('.', 20),
       half_second_longest,
       {{10, 29, EventKind::Long}}},
      {"an echo starting in the dead time is not counted",
       kQuiet + "###" + Repeat('.', 20) + "###" + Repeat('.', 40),
       one_second_dead,
       {{10, 12, meteor}}},
      {"a moment of the whole band is broadband",
       kQuiet + "==" + Repeat('.', 20),
       defaults,
       {{10, 11, EventKind::Broadband}}},
      {"a lasting rise of the floor is a noise jump",
       kQuiet + Repeat('=', 300),
       defaults,
       {{10, -1, EventKind::NoiseJump}}},
      {"a peak outside the signal window is not an echo", kQuiet + "ooooo" + kQuiet, window, {}},
      {"the threshold stands on the median outside the window",
       kQuiet + "rrrrr" + kQuiet,
       window,
       {}},
      {"a peak the threshold over that median is an echo",
       kQuiet + "qqqqq" + kQuiet,
       window,
       {{10, 14, meteor}}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.rule);
    const std::vector<MeteorEvent> events = RunPattern(c.pattern, c.settings);
    ASSERT_EQ(events.size(), c.events.size());
    for (std::size_t k = 0; k < events.size(); ++k) {
      const Expected& expected = c.events[k];
      EXPECT_EQ(EventKindName(events[k].kind), EventKindName(expected.kind));
      // The first tick's spectrum covers the 32 ms before it: half a tick
      // before its middle, and the last one half a tick after.
      EXPECT_EQ(events[k].start_ms, (expected.first + 1) * kTickMs - kTickMs / 2);
      if (expected.last >= 0) {
        EXPECT_EQ(events[k].end_ms, (expected.last + 1) * kTickMs + kTickMs / 2);
      } else {
        EXPECT_GT(events[k].end_ms - events[k].start_ms, 50 * kTickMs);
      }
    }
  }
}

TEST(EchoRules, AnEchoReportsItsHighestPeakAndTheFloorUnderIt) {
  Collected sink;
  EchoDetector detector(MeteorSettings{}, sink);
  detector.SetTuning(WidestTuning());
  SpectrumLevels levels;
  const Extended peaks[] = {1.5L, 2.25L, 2.0L};
  std::int64_t ms = 0;
  for (int k = 0; k < 10; ++k) {
    levels.FillLevels(kNoise);
    if (k >= 4 && k < 7) levels.SetLevel(100, kNoise + peaks[k - 4]);
    detector.Feed(levels, ms += kTickMs);
  }
  detector.Finish();
  ASSERT_EQ(sink.events.size(), 1u);
  const MeteorEvent& e = sink.events[0];
  EXPECT_EQ(e.peak_ms, 6 * kTickMs);
  EXPECT_EQ(e.peak_hz, 1600 - 2 * 15.625L);
  EXPECT_EQ(e.peak_db, -7.5L);
  EXPECT_EQ(e.noise_floor_db, -30);
  EXPECT_EQ(e.SnrDb(), 22.5L);
}

TEST(EchoRules, ALostStretchOfTimeEndsTheEchoesOpen) {
  // Forward past a gap of capture, and back as a clock set back: neither
  // joins the parts on either side into one echo.
  for (const std::int64_t jump_ms : {std::int64_t{10'000}, std::int64_t{-10'000}}) {
    SCOPED_TRACE(jump_ms);
    Collected sink;
    EchoDetector detector(MeteorSettings{}, sink);
    detector.SetTuning(WidestTuning());
    SpectrumLevels levels;
    std::int64_t ms = 100'000;
    const auto feed = [&](std::string_view ticks) {
      int slide = 0;
      for (const char c : ticks) {
        FillTick(levels, c, slide);
        detector.Feed(levels, ms += kTickMs);
      }
    };
    feed(kQuiet + "####");
    ms += jump_ms;
    feed("####" + kQuiet);
    detector.Finish();
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0].end_ms - sink.events[0].start_ms, 4 * kTickMs);
    EXPECT_EQ(sink.events[1].end_ms - sink.events[1].start_ms, 4 * kTickMs);
  }
}

TEST(EchoRules, ARetuneEndsTheEchoesOpen) {
  Collected sink;
  EchoDetector detector(MeteorSettings{}, sink);
  detector.SetTuning(WidestTuning());
  SpectrumLevels levels;
  int slide = 0;
  std::int64_t ms = 0;
  for (const char c : kQuiet + "#####") {
    FillTick(levels, c, slide);
    detector.Feed(levels, ms += kTickMs);
  }
  DetectorTuning retuned = WidestTuning();
  retuned.centre_hz = 1000;
  detector.SetTuning(retuned);
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].peak_hz, 1600 - 2 * 15.625L);
}
