#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "analysis/hourly_counts.h"
#include "analysis/station_settings.h"

// The monthly counts file the international amateur radio meteor networks
// collect, in the layout they accept:
//
//   dec| 00h| 01h| ... | 23h|
//    01|  12|   9| ???| ... |
//   ... one line a day ...
//   [Observer]Name
//   ... the station's tags, [E] last ...
//
// Each hour's field is a blank and the count right-aligned in three
// characters (a count over 999 takes more), or " ???" for an hour not
// observed; every line ends with CR LF, as the networks' own tools write
// them. The tags carry their value straight after the bracket. Longitude and
// latitude are written twice: in degrees, minutes and seconds (3-digit
// degrees, "d", minutes and seconds as two digits each, a blank and the
// hemisphere: "051d2838 N"; ASCII, so that no reader meets a degree sign in
// an encoding it does not expect) and in decimal degrees for the maps
// ("GMAP", negative south and west). The text is all ASCII but for what the
// user wrote in the station settings.

// CODE_MMYYYYrmob.TXT
std::string RmobFileName(std::string_view code, int year, int month);

// The whole file for a month's table and the station.
std::string RmobText(const MonthTable& table, const StationSettings& station);

// The table of a complete file of ours for this month; none for anything
// else: another month, another program's file, one cut short or edited out
// of its layout. Such a file must not be overwritten unseen.
std::optional<MonthTable> ReadRmobText(std::string_view text, int year, int month);
