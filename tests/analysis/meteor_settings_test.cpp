/*
 * Checks the range rules for the detector's settings and the reading of a LOW:HIGH band from text.
 * A case changes the defaults and gives a part of the message expected, or none when the settings
 * are accepted; the band cases also check that a refusal leaves no band set.
 */
#include "analysis/meteor_settings.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MeteorSettingsProblem, NamesTheFirstSettingOutOfRange) {
  struct Case {
    void (*change)(MeteorSettings&);
    const char* problem;  // a part of the message; "" for none
  };
  // NaN compares false with both limits, so a check written as below or above the range would let
  // it pass; its case guards against that.
  const Case cases[] = {
      {[](MeteorSettings&) {}, ""},
      {[](MeteorSettings& s) { s.threshold_db = 0; }, "meteor threshold 0 dB is out of range"},
      {[](MeteorSettings& s) { s.threshold_db = 61; }, "meteor threshold 61 dB"},
      {[](MeteorSettings& s) { s.threshold_db = std::nanl(""); }, "meteor threshold"},
      {[](MeteorSettings& s) { s.least_duration_s = 0; }, "meteor least duration 0 s"},
      {[](MeteorSettings& s) { s.join_gap_s = -1; }, "meteor join gap -1 s"},
      {[](MeteorSettings& s) { s.longest_meteor_s = 4000; }, "meteor longest 4000 s"},
      {[](MeteorSettings& s) {
         s.longest_meteor_s = 0.2L;
         s.least_duration_s = 0.5L;
       },
       "is below the least duration"},
      {[](MeteorSettings& s) { s.dead_time_s = 61; }, "meteor dead time"},
      {[](MeteorSettings& s) { s.noise_jump_db = 0.5L; }, "meteor noise jump"},
      {[](MeteorSettings& s) { s.coverage_percent = 101; }, "meteor coverage 101 % is out of range (1 to 100 %)"},
      {[](MeteorSettings& s) { s.coverage_percent = 0.5L; }, "meteor coverage 0.5 %"},
      {[](MeteorSettings& s) { s.coverage_percent = 100; }, ""},
      {[](MeteorSettings& s) { s.noise_jump_db = 31; }, "meteor noise jump 31 dB is out of range (1 to 30 dB)"},
      {[](MeteorSettings& s) { s.band_low_hz = 900; }, "needs both LOW and HIGH"},
      {[](MeteorSettings& s) {
         // Equal edges are refused: LOW must be strictly lower.
         s.band_low_hz = 900;
         s.band_high_hz = 900;
       },
       "LOW below HIGH"},
      {[](MeteorSettings& s) {
         s.band_low_hz = 900;
         s.band_high_hz = 4100;
       },
       "meteor band high 4100 Hz"},
      {[](MeteorSettings& s) {
         s.band_low_hz = 900;
         s.band_high_hz = 1100;
       },
       ""},
  };
  for (const Case& c : cases) {
    // Fresh defaults for each case, so that a problem comes from its own change alone.
    MeteorSettings settings;
    c.change(settings);
    const std::string problem = MeteorSettingsProblem(settings);
    SCOPED_TRACE(c.problem);
    // An empty string is found in any text, so accepted settings need a comparison of their own.
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
      EXPECT_EQ(problem.find('\n'), std::string::npos);
    }
  }
}

TEST(ParseMeteorBand, TakesLowColonHighAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool taken;
  };
  // The edges 0 and 4000 Hz are themselves allowed. Nothing may stand beside the two numbers and
  // their colon: a leading space or a third number is refused.
  const Case cases[] = {{"950:1050", true},   {"950.5:1050.25", true}, {"0:4000", true},
                        {"1050:950", false},  {"950", false},          {"950:", false},
                        {":1050", false},     {"a:b", false},          {"950:1050:1100", false},
                        {" 950:1050", false}, {"-5:100", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MeteorSettings settings;
    std::string error;
    EXPECT_EQ(ParseMeteorBand(c.text, settings, error), c.taken) << error;
    // A refused text leaves the settings without a band, and an error is given exactly then.
    EXPECT_EQ(settings.HasBand(), c.taken);
    EXPECT_EQ(error.empty(), c.taken);
  }
  MeteorSettings settings;
  std::string error;
  ASSERT_TRUE(ParseMeteorBand("950.5:1050.25", settings, error));
  // Both values are exact in binary, so equality needs no tolerance.
  EXPECT_EQ(*settings.band_low_hz, 950.5L);
  EXPECT_EQ(*settings.band_high_hz, 1050.25L);
}
