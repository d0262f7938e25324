/*
 * Words the messages of a run without a window. RunHeadless asks KeptDevice for the card's present
 * number before the capture exists, prints CaptureStartLine once a sound card has opened, and then
 * feeds SilenceReports one call per column. The two functions hold no state; the silence state
 * lives in the watch.
 */
#include "app/headless_station.h"

#include "audio/device_choice.h"
#include "display/clock.h"
#include "display/message_prefix.h"
#include "dsp/local_time.h"
#include "dsp/number_text.h"
#include "dsp/quoted_name.h"

std::string CaptureStartLine(const std::string& name, std::int32_t device,
                             const std::string& description, Extended calibrated_rate) {
  std::string line = "capturing from " + QuotedText(name) + " (device " +
                     std::to_string(device) + ")";
  if (!description.empty()) line += " " + description;
  return line + "; times follow the calibrated rate of " + FormatGeneral(calibrated_rate) + " Hz";
}

std::optional<std::int32_t> KeptDevice(const std::vector<std::string>& names,
                                       const std::string& kept_name, std::string& note) {
  // Cleared first, since RunHeadless prints whatever note is not empty, even when a card was
  // found.
  note.clear();
  if (const std::optional<std::int32_t> found = DeviceNamed(names, kept_name)) return found;
  note = "the sound card kept from Setup, " + QuotedText(kept_name) +
         ", is not there; the device number in VENNOS.INI is used (--list-devices lists them)";
  return std::nullopt;
}

void SilenceReports::Column(bool silent, Extended seconds) {
  // The watch reports changes, so a silence lasting hours gives two lines, one as it passes the
  // limit and one as it ends.
  switch (watch_.Column(silent, seconds)) {
    case SilenceWatch::Change::Began:
      err_ << kMessagePrefix << "the input has been silent (digital silence) for "
           << watch_.Limit().count() << " seconds at " << IsoTimeText(clock_.Now()) << ": "
           << kSilenceCauses << "\n";
      break;
    case SilenceWatch::Change::Ended:
      err_ << kMessagePrefix << "the input is no longer silent at " << IsoTimeText(clock_.Now())
           << ", after " << watch_.Lasted() << " seconds of silence\n";
      break;
    case SilenceWatch::Change::None:
      break;
  }
}
