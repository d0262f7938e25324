/*
 * Turns a local time into a moment through MomentOf and words its two awkward outcomes on err: a
 * skipped time fails, a repeated one only warns.
 */
#include "app/start_moment.h"

#include "app/render_summary.h"
#include "display/message_prefix.h"
#include "display/recording_clock.h"

std::optional<QDateTime> StartMoment(const LocalTime& start, bool utc, std::ostream& err) {
  bool repeated = false;
  const std::optional<QDateTime> moment = MomentOf(start, utc, repeated);
  if (!moment) {
    err << kMessagePrefix << "--start " << SecondText(start, 'T')
        << " never happened in the local time zone: its clocks skip that hour (give the time "
           "after the change, or use --utc)\n";
    return std::nullopt;
  }
  // The moment is still returned after this line; the printed offset tells which occurrence was
  // taken.
  if (repeated) {
    err << kMessagePrefix << "--start " << SecondText(start, 'T')
        << " happened twice in the local time zone; taken as the first, at "
        << UtcOffsetText(moment->offsetFromUtc()) << "\n";
  }
  return moment;
}
