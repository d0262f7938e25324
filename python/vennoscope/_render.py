"""vennoscope.render: the program's --render, its results in memory."""

import datetime
import errno
import os
import shutil
import tempfile
import warnings

from . import _vennoscope
from ._bmp import bmp_indices
from ._frames import columns_frame

PREFIX = _vennoscope.message_prefix
PLOT_SUFFIXES = ("-dopplergram-plot.png", "-doppler-plot.png")


def start_text(start, utc):
    """--start's text for a datetime (converted to UTC under utc, else to
    local time, when it carries a time zone) or the text itself."""
    if start is None or isinstance(start, str):
        return start
    if not isinstance(start, datetime.datetime):
        raise TypeError(f"start must be a datetime or an ISO text, not {type(start).__name__}")
    if start.microsecond:
        raise ValueError("start must be a whole second: --start takes no fraction")
    if start.tzinfo is not None:
        start = start.astimezone(datetime.timezone.utc if utc else None).replace(tzinfo=None)
    return start.strftime("%Y-%m-%dT%H:%M:%S")


def number_text(value):
    return value if isinstance(value, str) else repr(value)


def option_args(mode=0, centre=1600.0, gain=0, interval=None, start=None, utc=True, jobs=None,
                reference=None, meteors=False):
    """The render options as --render's arguments, which the program checks."""
    args = ["--mode", number_text(mode), "--centre", number_text(centre),
            "--gain", number_text(gain)]
    if interval is not None:
        args += ["--interval", number_text(interval)]
    text = start_text(start, utc)
    if text is not None:
        args += ["--start", text]
    if utc:
        args.append("--utc")
    if jobs is not None:
        args += ["--jobs", number_text(jobs)]
    if reference is not None:
        args += ["--reference", number_text(reference)]
    if meteors:
        args.append("--meteors")
    return args


def messages(text):
    return [line[len(PREFIX):] if line.startswith(PREFIX) else line
            for line in text.splitlines() if line]


def raise_failure(status, text, path):
    """The exception for a render that ended with status: its message the
    program's last line (without the program's name)."""
    lines = messages(text)
    message = lines[-1] if lines else f"the render ended with status {status}"
    if status > 128:
        raise KeyboardInterrupt(message)
    if not os.path.lexists(path):
        # The message names the file already.
        raise FileNotFoundError(errno.ENOENT, message)
    if status == 2:
        raise ValueError(message)
    raise OSError(message)


def input_arg(path):
    path = os.fspath(path)
    # A name starting with a dash would read as an option.
    return os.path.join(".", path) if path.startswith("-") else path


def run(path, out, options, plots=False):
    """Runs --render of path into prefix out; the status, warnings and the
    native results, or the exception."""
    args = ["--render", input_arg(path), "--out", out, "--quiet"] + options
    if plots:
        args.append("--plots")
    status, text, levels, frequencies = _vennoscope.run_render(args)
    if status != 0:
        raise_failure(status, text, os.fspath(path))
    for line in messages(text):
        warnings.warn(line, RuntimeWarning, stacklevel=3)
    return levels, frequencies


def render(path, mode=0, centre=1600.0, gain=0, interval=None, start=None, utc=True, jobs=None,
           reference=None, meteors=False):
    """Renders the recording at path exactly as `vennoscope --render` does,
    on all cores (or jobs), without the interpreter lock, and returns a
    Render. The options are those of the same names; start is a datetime
    or --start's text. No file is left anywhere: the render writes into a
    private temporary folder that is removed before this returns; save()
    writes the files.

    Raises FileNotFoundError for a missing recording, ValueError for bad
    options or a recording that cannot be read, each with the program's
    one-line message."""
    options = option_args(mode, centre, gain, interval, start, utc, jobs, reference, meteors)
    folder = tempfile.mkdtemp(prefix="vennoscope-")
    try:
        levels, frequencies = run(path, os.path.join(folder, "render"), options)
        files = {}
        for name in sorted(os.listdir(folder)):
            if not name.startswith("render-"):
                continue
            with open(os.path.join(folder, name), "rb") as file:
                files[name[len("render"):]] = file.read()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return Render(os.fspath(path), options, utc, files, levels, frequencies)


class Render:
    """What a render gives: the peak CSV's columns, every column's levels,
    the pictures, and the files themselves for save().

    levels[i, j] is the level in dB of bin j in column i, the extended value
    the program computes (log-power times 10) rounded to the nearest double:
    the CSV's peak_db is the same value at the peak's bin, rounded to two
    decimals. frequencies[j] is bin j's frequency in Hz: the centre plus
    (j - 102) output-rate / 256."""

    def __init__(self, path, options, utc, files, levels, frequencies):
        self.path = path
        self.options = list(options)
        self.utc = utc
        self._files = files
        self.levels = levels
        self.frequencies = frequencies
        self.columns = columns_frame(files["-peaks.csv"].decode("ascii"), utc)
        self.meteors = (columns_frame(files["-meteors.csv"].decode("utf-8"), True)
                        if "-meteors.csv" in files else None)

    def __repr__(self):
        return f"<vennoscope.Render of {self.path!r}: {len(self.columns)} columns>"

    def files(self):
        """The names --render writes, after its prefix, to the bytes."""
        return dict(self._files)

    def dopplergram(self, number=None):
        """The dopplergram's palette indices (rows x columns, uint8). A
        recording too long for one picture gives a series: number picks one
        (from 1); without it the series' pictures come side by side."""
        if "-dopplergram.bmp" in self._files:
            if number not in (None, 0, 1):
                raise IndexError(f"the dopplergram is one picture, there is no number {number}")
            return bmp_indices(self._files["-dopplergram.bmp"])
        import numpy as np
        series = sorted(k for k in self._files if k.startswith("-dopplergram-0"))
        if number is not None:
            name = f"-dopplergram-{number:03d}.bmp"
            if name not in self._files:
                raise IndexError(f"the series has {len(series)} pictures, not {number}")
            return bmp_indices(self._files[name])
        return np.hstack([bmp_indices(self._files[name]) for name in series])

    def spectrum(self):
        """The last spectrum's picture's palette indices (rows x columns)."""
        return bmp_indices(self._files["-spectrum.bmp"])

    def save(self, prefix, plots=False):
        """Writes exactly the files `vennoscope --render PATH --out PREFIX`
        writes (a folder as prefix names them after the recording, as --out
        does), all or none. With plots the two plots come too: they are not
        kept in memory, so the recording is rendered again into prefix, by
        the program's own all-or-nothing writing. Returns the paths."""
        prefix = os.fspath(prefix)
        if plots:
            run(self.path, prefix, self.options, plots=True)
        target = output_prefix(prefix, self.path)
        if plots:
            return [target + suffix for suffix in self._files] + \
                   [target + suffix for suffix in PLOT_SUFFIXES]
        return write_all(target, self._files)

    def to_xarray(self):
        """A Dataset with dims (time, frequency): levels, the peak columns as
        variables along time, and the render's settings as attributes."""
        import xarray as xr
        frame = self.columns
        times = frame["time"].dt.tz_convert("UTC").dt.tz_localize(None).to_numpy()
        data = {"levels": (("time", "frequency"), self.levels,
                           {"units": "dB", "long_name": "displayed level"})}
        for name in frame.columns:
            if name == "time":
                continue
            values = frame[name]
            if hasattr(values, "dt"):
                values = values.dt.tz_convert("UTC").dt.tz_localize(None)
            data[name] = ("time", values.to_numpy())
        attributes = {"recording": self.path, "options": " ".join(self.options),
                      "time_zone": "UTC"}
        attributes.update(settings_of(self.options))
        return xr.Dataset(data, coords={"time": times, "frequency": ("frequency", self.frequencies,
                                                                      {"units": "Hz"})},
                          attrs=attributes)


def settings_of(options):
    settings, i = {}, 0
    while i < len(options):
        name = options[i][2:]
        if i + 1 < len(options) and not options[i + 1].startswith("--"):
            settings[name] = options[i + 1]
            i += 2
        else:
            settings[name] = 1
            i += 1
    return settings


def output_prefix(out, recording):
    """--out's reading of a prefix: a folder puts the files in it under the
    recording's name less its extension."""
    if out.endswith("/") or os.path.isdir(out):
        stem = os.path.splitext(os.path.basename(recording))[0]
        return os.path.join(out, stem)
    return out


def write_all(prefix, files):
    """Each file to a new temporary beside its name, then all renamed into
    place once every one is whole; on failure the temporaries go and
    nothing under the names changes."""
    temporaries = []
    try:
        for suffix, data in files.items():
            path = prefix + suffix
            folder, name = os.path.split(path)
            handle, temporary = tempfile.mkstemp(prefix="." + name + ".", dir=folder or ".")
            temporaries.append((temporary, path))
            with os.fdopen(handle, "wb") as file:
                file.write(data)
                file.flush()
                os.fsync(file.fileno())
            os.chmod(temporary, 0o666 & ~current_umask())
        for temporary, path in temporaries:
            os.replace(temporary, path)
    except BaseException:
        for temporary, _ in temporaries:
            if os.path.lexists(temporary):
                os.unlink(temporary)
        raise
    return [path for _, path in temporaries]


def current_umask():
    # Read, not set and put back: another thread may be creating files.
    try:
        with open("/proc/self/status") as status:
            for line in status:
                if line.startswith("Umask:"):
                    return int(line.split()[1], 8)
    except OSError:
        pass
    return 0o022
