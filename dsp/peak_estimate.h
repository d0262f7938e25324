#pragma once

#include "dsp/extended.h"

class Receiver;

// What an observer logs of each spectrum besides its strongest bin.

// The strongest bin's frequency refined between bins: a parabola through the
// log powers of the peak and its two neighbours (for the Hann window this is
// the Gaussian estimator; it overshoots by up to 0.016 bin for a 256-point
// window, near 0.3 bin off, and by less for shorter ones). Returns the
// offset from the peak's bin in bins, within -0.5 to 0.5; 0 when the three do
// not make a peak (equal levels, silence).
Extended InterpolatedPeakOffset(Extended left, Extended peak, Extended right);

// The frequency of the strongest displayed bin of the receiver's last
// spectrum, refined as above, for the bin that DrawSpectrum's search picks
// (peak_index 0..204).
Extended FinePeakFrequency(const Receiver& receiver, int peak_index);

// The median log power of the 205 displayed bins of the receiver's last
// spectrum: the noise floor under a few strong signals. In log-power units
// (10 dB).
Extended DisplayedNoiseFloor(const Receiver& receiver);
