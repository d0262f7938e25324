/*
 * Makes recordings from plans of echoes, clicks, carriers and noise steps, runs them through
 * DetectEvents and holds the events against the plan. Plans are in seconds from the recording's
 * start and events in UTC milliseconds; Seconds brings them to one scale, and EventOf then pairs
 * an echo with an event by overlap in time. The random engines have fixed seeds and are used
 * without the library's distributions, whose results differ between implementations, so the draws
 * are the same on each platform.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "tests/analysis/detector_run.h"
#include "tests/analysis/test_recording.h"

// Generated recordings through a real receiver, a spectrum every tick, and
// the detector, as a render will run them.
namespace {

// Allowed on a start and, separately, on a duration. It is below the shortest echo, 0.15 s, so an
// event of no length would still fail.
constexpr double kToleranceS = 0.1;

std::vector<MeteorEvent> Meteors(const std::vector<MeteorEvent>& events) {
  std::vector<MeteorEvent> meteors;
  std::copy_if(events.begin(), events.end(), std::back_inserter(meteors),
               [](const MeteorEvent& e) { return e.Counted(); });
  return meteors;
}

double Seconds(std::int64_t ms, const DetectorRun& run) {
  return double(ms - run.start_ms) / 1000;
}

// The event that overlaps the echo, if any.
const MeteorEvent* EventOf(const EchoPlan& echo, const std::vector<MeteorEvent>& events,
                           const DetectorRun& run) {
  // The first overlap in the detector's order wins, and the pointer is into the caller's vector,
  // which must outlive it. Touching is not overlapping: for an echo of 3.0 to 3.5 s an event
  // starting at 3.5 s is no match.
  for (const MeteorEvent& e : events) {
    if (Seconds(e.start_ms, run) < echo.start_s + echo.duration_s &&
        Seconds(e.end_ms, run) > echo.start_s)
      return &e;
  }
  return nullptr;
}

struct ModeCase {
  int mode;
  double centre_hz;
  double band_hz;  // the displayed band's width
};

// Echoes of 10 to 30 dB and 0.15 to 10 s across the band, sliding up to a
// tenth of the band a second, 12 s apart.
std::vector<EchoPlan> EchoesAcross(const ModeCase& m, int count, std::uint32_t seed) {
  const double durations[] = {0.15, 0.2, 0.3, 0.5, 0.8, 1.2, 2, 3.5, 5, 10};
  const double snrs[] = {10, 12, 15, 20, 30};
  std::mt19937 engine(seed);
  std::vector<EchoPlan> echoes;
  for (int k = 0; k < count; ++k) {
    EchoPlan e;
    e.start_s = 3 + 12.0 * k + (engine() % 1000) / 1000.0;
    // Ten durations and five levels repeat together, so a duration keeps its level: 0.15 s comes
    // at 10 dB, 0.2 s at 20 dB (index 3), 0.3 s at 12 dB (index 6 % 5 = 1). Echoes 10 to 19 repeat
    // these pairs with new draws of frequency and slide.
    e.duration_s = durations[k % std::size(durations)];
    e.snr_db = snrs[(k * 3) % std::size(snrs)];
    // The draw is unsigned, so without the cast 0 - 2 would wrap. The factor is -1, -0.5, 0, 0.5
    // or 1.
    const double slide = m.band_hz / 10 * ((int(engine() % 5) - 2) / 2.0);
    // An echo over 1 s spreads the slide over its length: 320 Hz in 10 s is 32 Hz/s. A shorter one
    // keeps the rate and covers less, 48 Hz in 0.15 s.
    e.slide_hz_per_s = slide / std::max(1.0, e.duration_s);
    // Start where the whole slide stays in the middle 70% of the band.
    const double span = 0.7 * m.band_hz - std::fabs(slide);
    // For a band of 3200 Hz at 1600 Hz the middle is 480 to 2720 Hz. A slide of -320 Hz starts
    // from 800 Hz up, so that it ends no lower than 480 Hz.
    e.frequency_hz = m.centre_hz - 0.35 * m.band_hz + (slide < 0 ? -slide : 0) +
                     span * (engine() % 1000) / 1000.0;
    echoes.push_back(e);
  }
  return echoes;
}

}  // namespace

TEST(EchoDetector, FindsEveryEchoOfTenDbAndMoreWithItsStartAndDuration) {
  const ModeCase cases[] = {{0, 1600, 3200}, {2, 1000, 800}};
  for (const ModeCase& m : cases) {
    SCOPED_TRACE("mode " + std::to_string(m.mode));
    RecordingPlan plan;
    plan.echoes = EchoesAcross(m, 20, 7 + m.mode);
    plan.seconds = 3 + 12.0 * 20;
    plan.seed = 11 + m.mode;
    DetectorRun run;
    run.mode = m.mode;
    run.centre_hz = m.centre_hz;
    const std::vector<MeteorEvent> meteors = Meteors(DetectEvents(MakeRecording(plan), run));
    // Not fatal, so that a wrong count still lets the loop name the echo that was missed.
    EXPECT_EQ(meteors.size(), plan.echoes.size());
    for (const EchoPlan& echo : plan.echoes) {
      SCOPED_TRACE("echo at " + std::to_string(echo.start_s) + " s of " +
                   std::to_string(echo.duration_s) + " s, " + std::to_string(echo.snr_db) +
                   " dB, " + std::to_string(echo.frequency_hz) + " Hz");
      const MeteorEvent* e = EventOf(echo, meteors, run);
      ASSERT_NE(e, nullptr);
      EXPECT_NEAR(Seconds(e->start_ms, run), echo.start_s, kToleranceS);
      EXPECT_NEAR(double(e->end_ms - e->start_ms) / 1000, echo.duration_s, kToleranceS);
      EXPECT_GE(double(e->SnrDb()), 10);
    }
  }
}

TEST(EchoDetector, CountsNoClickAircraftOrNoiseStepAsAMeteor) {
  const ModeCase cases[] = {{0, 1600, 3200}, {3, 1000, 400}};
  for (const ModeCase& m : cases) {
    SCOPED_TRACE("mode " + std::to_string(m.mode));
    RecordingPlan plan;
    plan.seconds = 300;
    plan.seed = 5 + m.mode;
    std::mt19937 engine(17);
    for (int k = 0; k < 20; ++k) {
      // The last click comes before 212 s, clear of the noise step at 260 s. Braces evaluate their
      // draws left to right, so the order of draws is fixed.
      plan.clicks.push_back({2 + 11.0 * k + (engine() % 1000) / 1000.0,
                             0.005 + 0.015 * (engine() % 1000) / 1000.0,
                             25 + 10.0 * (engine() % 1000) / 1000.0});
    }
    const double aircraft_hz = m.centre_hz - 0.2 * m.band_hz;
    plan.carriers.push_back({20, 180, aircraft_hz, m.band_hz / 2000, 20, 5});
    plan.steps.push_back({260, 12});
    DetectorRun run;
    run.mode = m.mode;
    run.centre_hz = m.centre_hz;
    const std::vector<MeteorEvent> events = DetectEvents(MakeRecording(plan), run);

    EXPECT_TRUE(Meteors(events).empty());
    for (const MeteorEvent& e : events) {
      SCOPED_TRACE(MeteorEventRow(e));
      EXPECT_FALSE(e.Counted());
    }
    for (const ClickPlan& click : plan.clicks) {
      SCOPED_TRACE("click at " + std::to_string(click.at_s));
      const bool told = std::any_of(events.begin(), events.end(), [&](const MeteorEvent& e) {
        return e.kind == EventKind::Broadband && Seconds(e.start_ms, run) < click.at_s + 0.2 &&
               Seconds(e.end_ms, run) > click.at_s - 0.2;
      });
      EXPECT_TRUE(told);
    }
    const auto long_one = std::find_if(events.begin(), events.end(), [](const MeteorEvent& e) {
      return e.kind == EventKind::Long;
    });
    ASSERT_NE(long_one, events.end());
    // Clicks fall inside the carrier's time as well; if one split the event, this first Long event
    // would be too short.
    EXPECT_GT(double(long_one->end_ms - long_one->start_ms) / 1000, 150);
    const bool jump = std::any_of(events.begin(), events.end(), [&](const MeteorEvent& e) {
      return e.kind == EventKind::NoiseJump && std::fabs(Seconds(e.start_ms, run) - 260) < 0.2;
    });
    EXPECT_TRUE(jump);
  }
}

TEST(EchoDetector, FindsEchoesBesideAnAircraft) {
  RecordingPlan plan;
  plan.seconds = 90;
  plan.carriers.push_back({0, 90, 1200, 0.5, 20, 2});
  for (int k = 0; k < 6; ++k) plan.echoes.push_back({10.0 + 12 * k, 0.5, 15, 1800 - 20.0 * k, 0});
  DetectorRun run;
  const std::vector<MeteorEvent> meteors = Meteors(DetectEvents(MakeRecording(plan), run));
  ASSERT_EQ(meteors.size(), plan.echoes.size());
  for (const EchoPlan& echo : plan.echoes) {
    const MeteorEvent* e = EventOf(echo, meteors, run);
    ASSERT_NE(e, nullptr) << echo.start_s;
    EXPECT_NEAR(Seconds(e->start_ms, run), echo.start_s, kToleranceS);
  }
}

// Echoes of 0.15 to 2 s at 6, 10 and 20 dB in the widest scan, found and
// falsely counted. Ten and twenty must all be found; six is told for the
// record.
TEST(EchoDetector, DetectionRateAndFalseCountsBySnr) {
  for (const double snr : {6.0, 10.0, 20.0}) {
    RecordingPlan plan;
    plan.seconds = 600;
    plan.seed = 23;
    // Seeded anew for each level, so the three runs have the same echoes and differ in SNR alone.
    std::mt19937 engine(29);
    for (int k = 0; k < 60; ++k) {
      const double duration = 0.15 + 1.85 * (engine() % 1000) / 1000.0;
      plan.echoes.push_back({2 + 9.9 * k, duration, snr, 400 + 2400.0 * (engine() % 1000) / 1000.0,
                             ((int(engine() % 7)) - 3) * 10.0});
    }
    DetectorRun run;
    const std::vector<MeteorEvent> meteors = Meteors(DetectEvents(MakeRecording(plan), run));
    int found = 0;
    // Counts echoes, not events: an echo split into two events is found once, and neither part is
    // a false count below.
    for (const EchoPlan& echo : plan.echoes) found += EventOf(echo, meteors, run) != nullptr;
    int false_counts = 0;
    for (const MeteorEvent& e : meteors) {
      const bool of_an_echo =
          std::any_of(plan.echoes.begin(), plan.echoes.end(), [&](const EchoPlan& echo) {
            return Seconds(e.start_ms, run) < echo.start_s + echo.duration_s &&
                   Seconds(e.end_ms, run) > echo.start_s;
          });
      false_counts += !of_an_echo;
    }
    std::printf("SNR %4.1f dB: %d of %zu echoes found, %d false counts in %.0f s\n", snr, found,
                plan.echoes.size(), false_counts, plan.seconds);
    RecordProperty("found_at_" + std::to_string(int(snr)) + "_db", found);
    RecordProperty("false_at_" + std::to_string(int(snr)) + "_db", false_counts);
    EXPECT_EQ(false_counts, 0) << snr;
    if (snr >= 10) {
      EXPECT_EQ(found, int(plan.echoes.size())) << snr;
    }
  }
}

TEST(EchoDetector, NoiseAloneGivesNoMeteor) {
  for (const int mode : {0, 3, 5}) {
    RecordingPlan plan;
    plan.seconds = 600;
    plan.seed = 31 + mode;
    DetectorRun run;
    run.mode = mode;
    run.centre_hz = 1000;
    const std::vector<MeteorEvent> events = DetectEvents(MakeRecording(plan), run);
    // Other kinds of event may occur here; only counted ones fail the test.
    EXPECT_TRUE(Meteors(events).empty()) << "mode " << mode << ": " << Meteors(events).size();
  }
}
