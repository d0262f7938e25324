"""Fixtures of the Python module's tests: the program to compare with and
generated recordings."""

import os
import subprocess
import wave

import numpy as np
import pytest

START = "2024-03-01T00:00:00"


def write_recording(path, seconds, seed=1, centre=1600.0):
    """A carrier drifting a few hertz about centre in noise, 8000 Hz int16."""
    rng = np.random.default_rng(seed)
    t = np.arange(int(seconds * 8000)) / 8000
    frequency = centre + 3 * np.sin(2 * np.pi * t / 50 + seed)
    phase = 2 * np.pi * np.cumsum(frequency) / 8000
    signal = 3000 * np.sin(phase) + rng.normal(0, 800, t.size)
    samples = np.clip(np.round(signal), -32768, 32767).astype("<i2")
    with wave.open(str(path), "wb") as file:
        file.setnchannels(1)
        file.setsampwidth(2)
        file.setframerate(8000)
        file.writeframes(samples.tobytes())
    return samples


@pytest.fixture(scope="session")
def program():
    path = os.environ.get("VENNO_PROGRAM")
    if not path or not os.access(path, os.X_OK):
        pytest.skip("VENNO_PROGRAM does not name the built vennoscope")
    return path


def run_program(program, *args):
    return subprocess.run([program, *args], capture_output=True, text=True, check=False,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))


@pytest.fixture(scope="session")
def recordings(tmp_path_factory):
    """Two minutes, and three for the narrowest mode, whose columns are slow."""
    folder = tmp_path_factory.mktemp("recordings")
    made = {}
    for name, seconds in (("two_minutes", 120), ("three_minutes", 180)):
        path = folder / f"{name}.wav"
        made[name] = (path, write_recording(path, seconds))
    return made
