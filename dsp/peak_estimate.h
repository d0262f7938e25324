#pragma once

#include "dsp/extended.h"

class Receiver;

// What an observer logs of each spectrum besides its strongest bin.

// The parabola through the log powers of the peak and its two neighbours (for
// the Hann window the Gaussian estimator; it overshoots by up to 0.016 bin
// for a 256-point window, near 0.3 bin off, and by less for shorter ones).
// The log refined the peak with it before the Hann-window estimator; it stays
// as the measure that one is held to. Returns the offset from the peak's bin
// in bins, within -0.5 to 0.5; 0 when the three do not make a peak (equal
// levels, silence).
Extended InterpolatedPeakOffset(Extended left, Extended peak, Extended right);

// The frequency of the strongest displayed bin of the receiver's last
// spectrum (peak_index 0..204, the bin DrawSpectrum's search picks) refined
// between bins by the Hann-window estimator (HannPeakOffset), which locates a
// clean tone without bias. transform_length is the number of history entries
// that spectrum was computed from (16..256): the window's response depends on
// it.
Extended FinePeakFrequency(const Receiver& receiver, int peak_index, int transform_length);

// The median log power of the 205 displayed bins of the receiver's last
// spectrum: the noise floor under a few strong signals. In log-power units
// (10 dB).
Extended DisplayedNoiseFloor(const Receiver& receiver);
