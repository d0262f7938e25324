/*
 * Turns values handed in by the caller into short texts and keeps no state between calls. The
 * refined peak and the reference text both take their decimals from FinePeakDecimals, so at one
 * output rate they show frequencies equally finely.
 */
#include "display/status_texts.h"

#include <algorithm>
#include <cmath>

#include "dsp/number_text.h"

namespace {

constexpr int kFinestDecimals = 4;
// The -999 of zero power times ten, in dB.
constexpr Extended kSilentDb = -9990;

}  // namespace

int FinePeakDecimals(Extended output_rate) {
  const Extended thousandth_of_a_bin = output_rate / 256 / 1000;
  // Written as a negated comparison so that NaN is caught along with zero and negative rates,
  // before the logarithm is taken.
  if (!(thousandth_of_a_bin > 0)) return kFinestDecimals;
  // At 3200 Hz a thousandth of a bin is 0.0125 Hz, its negated logarithm about 1.9, hence 2
  // decimals. The 1e-9 keeps rounding noise from adding a digit at exact powers of ten: 256 Hz
  // gives 0.001 and must stay at 3.
  const int decimals = int(std::ceil(-std::log10(thousandth_of_a_bin) - 1e-9L));
  return std::clamp(decimals, 0, kFinestDecimals);
}

std::string FinePeakText(Extended hz, Extended output_rate, std::string_view separator) {
  return "Refined peak " + FormatFixed(hz, FinePeakDecimals(output_rate), separator) + " Hz";
}

std::string NoiseFloorText(Extended db, std::string_view separator) {
  // Most bins at zero power (-999 log-power units): the input is silent.
  if (!(db > kSilentDb)) return "Noise floor: silence";
  return "Noise floor " + FormatFixed(db, 1, separator) + " dB";
}

std::string AutoSaveText(bool on, int pictures_saved) {
  if (!on) return "Auto-save off";
  return "Auto-save on, " + std::to_string(pictures_saved) +
         (pictures_saved == 1 ? " picture saved" : " pictures saved");
}

std::string PeakLogText(bool on) {
  return on ? "Peak log on" : "Peak log off";
}

std::string SamplesLostText(std::uint64_t samples) {
  if (samples == 0) return "No input lost";
  return std::to_string(samples) + (samples == 1 ? " input sample lost" : " input samples lost");
}

std::string ReferenceText(const std::optional<ReferenceReading>& reading,
                          ReferenceCorrection correction, Extended output_rate,
                          std::string_view separator) {
  if (!reading) return "Reference: no column yet";
  if (!reading->held) return "Reference lost: no correction";
  const std::string peak =
      "Reference " + FormatFixed(reading->peak_hz, FinePeakDecimals(output_rate), separator) +
      " Hz, ";
  // Parts in 10^8: finer than any card's drift over a column.
  if (correction == ReferenceCorrection::Ratio)
    return peak + "x" + FormatFixed(reading->correction, 8, separator);
  // Only a correction of zero or more gets its sign here.
  return peak + (reading->correction < 0 ? "" : "+") +
         FormatFixed(reading->correction, 4, separator) + " Hz";
}
