#!/usr/bin/env python3
"""Runs bench/render_bench's one-hour renders several times and prints the
README's speed table from the best time of each (a shared machine slows some
runs by half; the best is the machine's own speed).

usage: tools/speed_table.py [BUILD_DIR] [RUNS]
"""
import json
import subprocess
import sys

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
best = {}
for run in range(runs):
    out = subprocess.run(
        [f"{build}/bench/render_bench", "--benchmark_filter=^BM_RenderHour/",
         "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    for b in json.loads(out)["benchmarks"]:
        # BM_RenderHour/mode:M/interval:0/jobs:J/iterations:1/real_time
        parts = dict(p.split(":") for p in b["name"].split("/")[1:4])
        key = (int(parts["mode"]), int(parts["jobs"]))
        best[key] = min(best.get(key, float("inf")), b["real_time"])
    print(f"run {run + 1} of {runs} done", file=sys.stderr)

widths = {0: 3200, 1: 1600, 2: 800, 3: 400, 4: 200, 5: 100,
          6: 80, 7: 40, 8: 20, 9: 10, 10: 5, 11: 2.5}
print("| mode (scan width) | one core | as real time | all cores (2) | as real time | speed-up |")
print("|---|---|---|---|---|---|")
for mode in range(12):
    one, two = best[(mode, 1)], best[(mode, 2)]
    print(f"| {mode} ({widths[mode]:g} Hz) | {one:.2f} s | {3600 / one:.0f}x "
          f"| {two:.2f} s | {3600 / two:.0f}x | {one / two:.2f}x |")
