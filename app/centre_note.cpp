/*
 * Words any gap between the centre asked for and the one the receiver holds, so tuning must come
 * first.
 */
#include "app/centre_note.h"

#include "dsp/number_text.h"

std::optional<std::string> CentreMovedNote(const CommandLine& c, const Receiver& receiver) {
  // Compared exactly, with no tolerance: even a tiny difference gives a note.
  if (!c.centre || *c.centre == receiver.CentreFreq()) return std::nullopt;
  const char* const side = receiver.CentreFreq() > *c.centre ? "low" : "high";
  return "--centre " + FormatGeneral(*c.centre) + " Hz is too " + side + " for a " +
         FormatGeneral(receiver.OutputRate() * 0.8L) + " Hz scan width; the centre is " +
         FormatFixed(receiver.CentreFreq(), 2) + " Hz";
}
