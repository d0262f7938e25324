#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dsp/extended.h"
#include "dsp/reference_receiver.h"

// The texts of the window's status bar: what the receiver measures and what
// the unattended outputs are doing.

// Decimals of the refined peak for a scan whose output rate is this: the
// last digit no coarser than a thousandth of a bin, and no finer than a
// tenth of a millihertz (4 decimals in the narrow widths, 2 at 3200 Hz).
int FinePeakDecimals(Extended output_rate);

// "Refined peak 1000.3021 Hz": named apart from the peak box's "Peak bin",
// the strongest bin's own centre frequency.
std::string FinePeakText(Extended hz, Extended output_rate, std::string_view separator);
// "Noise floor -12.3 dB"; "Noise floor: silence" at zero power.
std::string NoiseFloorText(Extended db, std::string_view separator);
// "Auto-save off", "Auto-save on, 3 pictures saved"
std::string AutoSaveText(bool on, int pictures_saved);
// "Peak log on", "Peak log off"
std::string PeakLogText(bool on);
// "No input lost", "1 input sample lost", "512 input samples lost"
std::string SamplesLostText(std::uint64_t samples);
// What the reference receiver read at the last column: "Reference 999.9700
// Hz, x1.00003000" (or "+0.0300 Hz" for an offset), "Reference lost: no
// correction", "Reference: no column yet".
std::string ReferenceText(const std::optional<ReferenceReading>& reading,
                          ReferenceCorrection correction, Extended output_rate,
                          std::string_view separator);
