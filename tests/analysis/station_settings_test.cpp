/*
 * Feeds key and value pairs to SetStationValue and checks which are taken, what a refusal says and
 * which comment lines the station yields. The setter returns an empty string for success and a
 * message otherwise, so the tests compare strings rather than flags. StationProblem judges the
 * whole struct afterwards, which covers both a code that was never set and a field assigned
 * without the setter.
 */
#include "analysis/station_settings.h"

#include <gtest/gtest.h>

TEST(StationSettings, ValuesAreCheckedAndTheKeyNamed) {
  struct Case {
    const char* key;
    const char* value;
    const char* problem;  // a part of the message; "" when taken
  };
  const Case cases[] = {
      {"observer", "Anna Ångström", ""},
      {"station_observer", "A. N. Other", ""},
      {"observer", "line\nbreak", "station_observer: control characters"},
      {"city", "tab\there", "station_city: control characters"},
      {"remarks", "[E]spoofed", "station_remarks: control characters and [ ]"},
      {"antenna", "3-el Yagi]", "station_antenna"},
      {"code", "Szeged_2", ""},
      {"code", "", "station_code: 1 to 40"},
      {"code", "../etc", "station_code \"../etc\": letters, digits"},
      {"code", "two words", "letters, digits"},
      {"latitude", "51.4772", ""},
      {"latitude", "-90", ""},
      {"latitude", "91", "station_latitude \"91\" is not a number from -90 to 90"},
      {"longitude", "-180", ""},
      {"longitude", "12,5", "station_longitude"},
      {"azimuth", "360", "station_azimuth"},
      {"azimuth", "", ""},
      {"elevation", "11", ""},
      {"frequency", "143.050 MHz", ""},
      {"station_locator", "JN97ma", ""},
      {"locator", "JN97\x1b[2J", "station_locator: control characters"},
      {"frequency_standard", "GPSDO 10 MHz", ""},
      {"frequency_standard", "[GPS]", "station_frequency_standard: control characters and [ ]"},
      {"colour", "blue", "unknown station key \"colour\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    StationSettings station;
    // A refused value must leave the struct as it was. This mark shows it, above all in the row
    // that refuses an observer.
    station.observer = "before";
    const std::string problem = SetStationValue(station, c.key, c.value);
    // Accepted rows need a branch of their own: find("") matches at 0 in any message.
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
      // The message stays on one line even when the refused value is "line\nbreak".
      EXPECT_EQ(problem.find('\n'), std::string::npos);
      EXPECT_EQ(station.observer, "before");
    }
  }
}

TEST(StationSettings, ACountsFileNeedsACode) {
  StationSettings station;
  EXPECT_NE(StationProblem(station).find("station_code"), std::string::npos);
  ASSERT_EQ(SetStationValue(station, "code", "OBS"), "");
  EXPECT_EQ(StationProblem(station), "");
  // Values set around the checks (a struct filled by hand) are checked too.
  station.city = "A\rB";
  // The code is still OBS, so the complaint can only come from the city.
  EXPECT_NE(StationProblem(station).find("station_city"), std::string::npos);
}

// Each CSV of the station begins with these lines: set keys only, in one
// order, the values as given.
TEST(StationSettings, CommentLinesNameEachKeyThatIsSet) {
  StationSettings station;
  EXPECT_EQ(StationCommentLines(station), "");
  // The keys go in out of order: remarks is set first and printed last.
  for (const auto& [key, value] :
       {std::pair{"remarks", "lightning: 3 km"}, {"frequency_standard", "GPSDO"},
        {"code", "XY01"}, {"locator", "JN97ma"}, {"observer", "Anna Ångström"}}) {
    ASSERT_EQ(SetStationValue(station, key, value), "") << key;
  }
  EXPECT_EQ(StationCommentLines(station),
            "# code: XY01\n# observer: Anna Ångström\n# locator: JN97ma\n"
            "# frequency_standard: GPSDO\n# remarks: lightning: 3 km\n");
}
