"""vennoscope.Receiver: the program's receiver fed by the caller."""

import warnings

import numpy as np

from . import _vennoscope
from ._frames import columns_frame, rows_text
from ._render import messages, option_args


class Receiver:
    """The receiver, views and tick of a render, fed samples (8000 a second,
    int16) as they come: from a sound card, a network or a file read in any
    blocks. feed() returns the columns those samples completed, the same
    rows a render of the file of all the samples gives. start (a datetime or
    --start's text) is the moment of the first sample, by default now; utc
    as render's."""

    def __init__(self, mode=0, centre=1600.0, gain=0, interval=None, *, start=None, utc=True):
        args = ["--render", "-", "--out", "-"] + option_args(mode, centre, gain, interval, start,
                                                              utc)
        self._stream = _vennoscope.Stream(args)
        self.utc = utc
        self.frequencies = self._stream.frequencies()
        # The levels of the columns the last feed completed (columns x 205).
        self.levels = np.empty((0, self.frequencies.size))
        note = self._stream.centre_note()
        if note:
            warnings.warn(messages(note)[-1], RuntimeWarning, stacklevel=2)

    def feed(self, samples):
        """Feeds a one-dimensional numpy array of int16 samples; returns the
        columns they completed as a DataFrame of the peak CSV's columns
        (empty when none), and leaves their levels in self.levels."""
        rows, self.levels = self._stream.feed(samples)
        return columns_frame(rows_text(_vennoscope.peak_header, rows), self.utc)
