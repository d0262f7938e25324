"""vennoscope.render against the program's own --render, its levels, and
its errors."""

import datetime
import os
import tempfile

import numpy as np
import pandas as pd
import pytest

import vennoscope
from vennoscope._bmp import bmp_indices
from vennoscope._frames import columns_frame

from conftest import START, run_program


@pytest.mark.parametrize("mode, name", [(0, "two_minutes"), (6, "two_minutes"),
                                        (11, "three_minutes")])
def test_render_gives_the_programs_columns_picture_and_files(program, recordings, tmp_path,
                                                             mode, name):
    path, _ = recordings[name]
    result = vennoscope.render(path, mode=mode, centre=1600.0, start=START)
    done = run_program(program, "--render", str(path), "--out", str(tmp_path / "cli"),
                       "--mode", str(mode), "--centre", "1600", "--start", START, "--utc")
    assert done.returncode == 0, done.stderr
    csv = (tmp_path / "cli-peaks.csv").read_text()
    assert len(result.columns) == csv.count("\n") - 1 > 0
    pd.testing.assert_frame_equal(result.columns, columns_frame(csv, utc=True))
    assert list(result.columns.columns) == csv.split("\n", 1)[0].split(",")
    np.testing.assert_array_equal(result.dopplergram(),
                                  bmp_indices((tmp_path / "cli-dopplergram.bmp").read_bytes()))

    saved = result.save(str(tmp_path / "py"))
    assert sorted(os.path.basename(p) for p in saved) == \
        ["py-dopplergram.bmp", "py-peaks.csv", "py-spectrum.bmp"]
    for suffix in ("-dopplergram.bmp", "-peaks.csv", "-spectrum.bmp"):
        assert (tmp_path / f"py{suffix}").read_bytes() == (tmp_path / f"cli{suffix}").read_bytes()


def test_columns_types_are_the_csvs(recordings):
    result = vennoscope.render(recordings["two_minutes"][0], mode=6, start=START)
    frame = result.columns
    for name in ("time", "utc_time", "mid_utc_time"):
        assert str(frame[name].dt.tz) == "UTC"
    for name in ("peak_hz", "peak_db", "centre_hz", "scan_width_hz", "fine_peak_hz",
                 "noise_floor_db", "snr_db"):
        assert frame[name].dtype == np.float64
    assert frame["warm_up"].dtype == bool
    assert frame["time"].iloc[0] > pd.Timestamp(START, tz="UTC")


def test_levels_agree_with_peak_db_at_the_peak_bin(recordings):
    result = vennoscope.render(recordings["two_minutes"][0], mode=6, start=START)
    assert result.levels.shape == (len(result.columns), 205)
    assert result.levels.dtype == np.float64 and result.frequencies.shape == (205,)
    assert result.frequencies[102] == 1600.0
    for row, levels in zip(result.columns.itertuples(), result.levels):
        peak = int(np.argmin(np.abs(result.frequencies - row.peak_hz)))
        assert abs(result.frequencies[peak] - row.peak_hz) <= 0.005 + 1e-9
        assert peak == int(np.argmax(levels))
        assert abs(levels[peak] - row.peak_db) <= 0.005 + 1e-9


def test_start_as_datetime_is_start_as_text(recordings):
    path = recordings["two_minutes"][0]
    moment = datetime.datetime(2024, 3, 1, 1, 0, tzinfo=datetime.timezone(datetime.timedelta(hours=1)))
    by_text = vennoscope.render(path, mode=6, start=START)
    by_moment = vennoscope.render(path, mode=6, start=moment)
    pd.testing.assert_frame_equal(by_text.columns, by_moment.columns)


def test_to_xarray_has_levels_peaks_and_settings(recordings):
    pytest.importorskip("xarray")
    result = vennoscope.render(recordings["two_minutes"][0], mode=6, start=START)
    data = result.to_xarray()
    assert data["levels"].dims == ("time", "frequency")
    np.testing.assert_array_equal(data["levels"].values, result.levels)
    np.testing.assert_array_equal(data["peak_db"].values, result.columns["peak_db"].values)
    assert data.attrs["mode"] == "6" and data.sizes["time"] == len(result.columns)


GARBAGE = b"RIFF\x10\x00\x00\x00WAVEjunk" + bytes(range(256)) * 4


@pytest.mark.parametrize("what, options, error", [
    ("missing", {}, FileNotFoundError),
    ("garbage", {}, ValueError),
    ("good", {"mode": 12}, ValueError),
    ("good", {"interval": 0}, ValueError),
])
def test_a_bad_render_raises_the_programs_message_and_leaves_nothing(
        program, recordings, tmp_path, monkeypatch, what, options, error):
    path = {"missing": tmp_path / "missing.wav", "garbage": tmp_path / "garbage.wav",
            "good": recordings["two_minutes"][0]}[what]
    if what == "garbage":
        path.write_bytes(GARBAGE)
    scratch = tmp_path / "scratch"
    scratch.mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(scratch))
    before = sorted(os.listdir(tmp_path))
    with pytest.raises(error) as raised:
        vennoscope.render(path, **options)
    args = [f"--{key}={value}" for key, value in options.items()]
    done = run_program(program, "--render", str(path), "--out", str(tmp_path / "cli"), *args)
    assert done.returncode == 2
    assert str(raised.value).endswith(done.stderr.strip().removeprefix("vennoscope: "))
    assert sorted(os.listdir(tmp_path)) == before and os.listdir(scratch) == []


def test_samples_must_be_int16(recordings):
    receiver = vennoscope.Receiver(0, 1600.0, 0, None, start=START)
    with pytest.raises(TypeError):
        receiver.feed(np.zeros(100))
    with pytest.raises(ValueError):
        receiver.feed(np.zeros((2, 100), np.int16))


@pytest.mark.parametrize("mode, seed", [(0, 1), (6, 2), (6, 3)])
def test_receiver_fed_in_random_blocks_gives_the_file_render(recordings, mode, seed):
    path, samples = recordings["two_minutes"]
    whole = vennoscope.render(path, mode=mode, start=START)
    receiver = vennoscope.Receiver(mode, 1600.0, 0, None, start=START)
    rng = np.random.default_rng(seed)
    frames, levels, at = [], [], 0
    while at < samples.size:
        length = int(rng.choice([1, 255, 256, 257, int(rng.integers(1, 20000))]))
        columns = receiver.feed(samples[at:at + length])
        at += length
        assert len(columns) == len(receiver.levels)
        frames.append(columns)
        levels.append(receiver.levels)
    pd.testing.assert_frame_equal(pd.concat(frames, ignore_index=True), whole.columns)
    np.testing.assert_array_equal(np.vstack(levels), whole.levels)
    np.testing.assert_array_equal(receiver.frequencies, whole.frequencies)


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def test_twenty_renders_do_not_grow_the_process(recordings):
    path = recordings["two_minutes"][0]
    for _ in range(3):
        vennoscope.render(path, mode=0, start=START, jobs=2)
    before = resident_bytes()
    for _ in range(20):
        result = vennoscope.render(path, mode=0, start=START, jobs=2)
        del result
    grown = resident_bytes() - before
    # One render keeps about 5 MB (the levels alone 4.6 MB): a leak of it
    # each time would show as 100 MB.
    assert grown < 16 * 2**20, f"grew by {grown / 2**20:.1f} MB over 20 renders"


def test_echo_counting_keeps_the_programs_event_log(program, recordings, tmp_path):
    path, _ = recordings["two_minutes"]
    with pytest.warns(RuntimeWarning, match="no station code"):
        result = vennoscope.render(path, meteors=True, start=START)
    done = run_program(program, "--render", str(path), "--out", str(tmp_path / "cli"),
                       "--meteors", "--start", START, "--utc")
    assert done.returncode == 0, done.stderr
    result.save(str(tmp_path / "py"))
    log = (tmp_path / "cli-meteors.csv").read_bytes()
    assert (tmp_path / "py-meteors.csv").read_bytes() == log
    assert len(result.meteors) == log.count(b"\n") - 1
    assert str(result.meteors["start_utc"].dt.tz) == "UTC"
