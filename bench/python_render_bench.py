#!/usr/bin/env python3
"""vennoscope.render from Python against `vennoscope --render` of the same
file: the time of each (the best of --repeat runs) and their ratio. The
target is Python within 5% of the program.

    PYTHONPATH=build/python bench/python_render_bench.py build/vennoscope \
        [--minutes 60] [--mode 0] [--jobs N] [--repeat 3]

The recording is generated (a drifting carrier in noise, 8000 Hz int16)
into a temporary folder and removed at the end."""

import argparse
import os
import subprocess
import sys
import tempfile
import time
import wave

import numpy as np


def write_recording(path, seconds):
    rng = np.random.default_rng(1)
    with wave.open(path, "wb") as file:
        file.setnchannels(1)
        file.setsampwidth(2)
        file.setframerate(8000)
        phase = 0.0
        for start in range(0, int(seconds), 60):
            t = np.arange(start * 8000, min(seconds, start + 60) * 8000) / 8000
            frequency = 1600 + 3 * np.sin(2 * np.pi * t / 50)
            phases = phase + 2 * np.pi * np.cumsum(frequency) / 8000
            phase = phases[-1]
            signal = 3000 * np.sin(phases) + rng.normal(0, 800, t.size)
            file.writeframes(np.clip(np.round(signal), -32768, 32767).astype("<i2").tobytes())


def best(run, repeat):
    times = []
    for _ in range(repeat):
        began = time.perf_counter()
        run()
        times.append(time.perf_counter() - began)
    return min(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--minutes", type=float, default=60)
    parser.add_argument("--mode", type=int, default=0)
    parser.add_argument("--jobs", type=int)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    import vennoscope

    with tempfile.TemporaryDirectory() as folder:
        recording = os.path.join(folder, "bench.wav")
        write_recording(recording, args.minutes * 60)
        options = ["--mode", str(args.mode), "--utc", "--quiet"]
        if args.jobs:
            options += ["--jobs", str(args.jobs)]
        command = [args.program, "--render", recording, "--out",
                   os.path.join(folder, "cli")] + options
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        program = best(lambda: subprocess.run(command, check=True, env=environment),
                       args.repeat)
        python = best(lambda: vennoscope.render(recording, mode=args.mode, jobs=args.jobs),
                      args.repeat)
    print(f"{args.minutes:g} min, mode {args.mode}, jobs {args.jobs or 'all'}: "
          f"program {program:.2f} s, Python {python:.2f} s, "
          f"Python / program {python / program:.3f}")
    return 0 if python <= program * 1.05 else 1


if __name__ == "__main__":
    sys.exit(main())
