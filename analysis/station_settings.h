#pragma once

#include <string>
#include <string_view>

// The station as the monthly counts file describes it. Every value is the
// text the user gave (the settings file's or --station-file's), one line.
struct StationSettings {
  std::string code;  // names the counts file: CODE_MMYYYYrmob.TXT
  std::string observer;
  std::string country;
  std::string city;
  std::string latitude;   // decimal degrees, north positive
  std::string longitude;  // decimal degrees, east positive
  std::string locator;    // the Maidenhead grid locator
  std::string frequency;  // the transmitter's, as the observer writes it
  std::string antenna;
  std::string azimuth;    // degrees
  std::string elevation;  // degrees
  std::string preamplifier;
  std::string receiver;
  std::string frequency_standard;  // what the receiver's clock is locked to
  std::string computer;
  std::string email;
  std::string remarks;
};

// Sets the value of a key (code, observer, country, city, latitude,
// longitude, locator, frequency, antenna, azimuth, elevation, preamplifier,
// receiver, frequency_standard, computer, email, remarks; each also as
// station_KEY). Empty when it was
// set; else one line naming the key, the settings untouched: an unknown key,
// a control character or a bracket (the tags are bracketed lines), a code
// that cannot name a file, a coordinate or angle that is not a number in
// its range.
std::string SetStationValue(StationSettings& station, std::string_view key, std::string_view value);

// Whether SetStationValue knows the key.
bool IsStationKey(std::string_view key);

// Empty when the settings can write a counts file; else the first problem,
// one line naming its key (the code is needed for the file's name).
std::string StationProblem(const StationSettings& station);

// The lines a station's CSV files begin with, "# KEY: VALUE\n" for each key
// that is set, in the order above; empty when none is. One text for every
// file, so that the files of one station always agree.
std::string StationCommentLines(const StationSettings& station);
