#pragma once

#include <QDateTime>
#include <optional>
#include <ostream>

#include "dsp/local_time.h"

// The moment --start names, in local time (or UTC). Nothing, with one line
// on err, for a time in the hour the clocks skip in spring; a time of the
// hour they repeat in autumn is taken as its first occurrence, and a line
// on err says so.
std::optional<QDateTime> StartMoment(const LocalTime& start, bool utc, std::ostream& err);
