#!/bin/sh
# compare_renders names each difference between two renders: a pixel, a CSV
# field (with its row's time and whether it is a warm-up row), a file only
# one side has; the same renders compare equal.
# usage: compare_renders.sh VENNOSCOPE COMPARE_RENDERS
set -eu
program=$1
compare=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

/usr/bin/python3 - "$work/tone.wav" <<'PY'
import math, struct, sys, wave
rate = 8000
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    seed = 1
    frames = bytearray()
    for i in range(rate * 20):
        seed = (seed * 1103515245 + 12345) % 2**31
        v = 3000 * math.sin(2 * math.pi * 1603 * i / rate) + (seed / 2**31 - 0.5) * 800
        frames += struct.pack("<h", int(v))
    w.writeframes(bytes(frames))
PY
mkdir "$work/a" "$work/b"
"$program" --render "$work/tone.wav" --out "$work/a/r" --mode 6 --start 2026-12-17T00:00:00 --quiet
cp "$work/a/"* "$work/b/"

out=$("$compare" "$work/a/r" "$work/b/r") || fail "equal renders reported different: $out"
case $out in "the same: "*) ;; *) fail "no verdict: $out" ;; esac

# One pixel of the dopplergram and the noise floor of the first (warm-up) row.
/usr/bin/python3 - "$work/b/r-dopplergram.bmp" "$work/b/r-peaks.csv" <<'PY'
import sys
bmp = bytearray(open(sys.argv[1], "rb").read())
bmp[int.from_bytes(bmp[10:14], "little") + 3] ^= 0x40
open(sys.argv[1], "wb").write(bmp)
lines = open(sys.argv[2]).read().split("\n")
fields = lines[1].split(",")
fields[7] = "-123.45"
lines[1] = ",".join(fields)
open(sys.argv[2], "w").write("\n".join(lines))
PY
touch "$work/b/r-extra.csv"
status=0
out=$("$compare" --limit -1 "$work/a/r" "$work/b/r") || status=$?
[ "$status" = 1 ] || fail "differences gave status $status: $out"
echo "$out" | grep -q "^only in B: .*/b/r-extra.csv$" || fail "extra file not named: $out"
echo "$out" | grep -q "^r-dopplergram.bmp pixel (3, 236): " || fail "pixel not named: $out"
echo "$out" | grep -q "^r-peaks.csv line 2 (2026-12-17T00:00:.*, warm-up row) noise_floor_db: .* in A, -123.45 in B (B - A = " ||
  fail "field not named: $out"

status=0
"$compare" "$work/a/r" "$work/none/r" >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "a missing render gave status $status"
echo "ok"
