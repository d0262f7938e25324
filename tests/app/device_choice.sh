#!/bin/sh
# --device NAME|INDEX on the program itself, with the file-backed ALSA
# devices of vennotest.conf: a name chooses the first device whose name
# contains it, in any case; a number is one of --list-devices; anything else
# is one line listing the devices and exit status 2, before any file is
# made. The window's choice for a run is not written into VENNOS.INI.
# Usage: device_choice.sh PROGRAM TESTS_DIR
set -u
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
# A copy of the program keeps its settings files away from the build's own.
cp "$1" "$folder/vennoscope"
program=$folder/vennoscope
export ALSA_CONFIG_PATH="$2/audio/vennotest.conf"
unset DISPLAY WAYLAND_DISPLAY
list="0: venno_a_capture_device_with_a_long_name_card_1, 1: venno_a_capture_device_with_a_long_name_card_2, 2: vennotest, 3: default"

failed=0
fail() {
  echo "FAILED: $*"
  echo "standard error (first lines):"; head -c 2000 "$folder/errors"; echo
  failed=1
}

# WANTED, then the device number chosen, or "none" for a refusal.
while read -r wanted expected; do
  rm -f "$folder/peaks.csv"
  status=0
  timeout 60 "$program" --headless --log "$folder/peaks.csv" --device "$wanted" --duration 0.5 \
    2>"$folder/errors" || status=$?
  if [ "$expected" = none ]; then
    [ "$status" -eq 2 ] || fail "--device $wanted: exit status $status, expected 2"
    [ "$(head -n 1 "$folder/errors")" = "vennoscope: --device '$wanted': no such capture device; the devices are $list" ] ||
      fail "--device $wanted: not the one line listing the devices"
    [ ! -e "$folder/peaks.csv" ] || fail "--device $wanted: the log was made before the refusal"
  else
    [ "$status" -eq 0 ] || fail "--device $wanted: exit status $status"
    grep -q "^vennoscope: capturing from '[a-z_0-9]*' (device $expected) at 8000 Hz, no rate conversion; times follow the calibrated rate of 8000 Hz\$" "$folder/errors" ||
      fail "--device $wanted: no start line naming device $expected"
  fi
done <<'TABLE'
vennotest 2
VennoTest 2
CARD_2 1
long_name 0
3 3
0 0
nosuchcard none
4 none
-1 none
TABLE

# The card Setup kept by name in vennoscope.conf wins over VENNOS.INI's
# number; one that is not there is said, and the number used; --device wins
# over both.
headless_on() { # KEPT-NAME EXPECTED-DEVICE [ARGS...]
  printf 'capture_device=%s\n' "$1" >"$folder/vennoscope.conf"
  expected=$2
  shift 2
  status=0
  timeout 60 "$program" --headless --log "$folder/peaks.csv" --duration 0.5 "$@" \
    2>"$folder/errors" || status=$?
  [ "$status" -eq 0 ] && grep -q "^vennoscope: capturing from .* (device $expected) " "$folder/errors" ||
    fail "kept card: status $status, expected device $expected"
}
printf ' 8.00000000000000E+0003\r\n0\r\n' >"$folder/VENNOS.INI"
headless_on vennotest 2
headless_on gone 0
grep -q "the sound card kept from Setup, 'gone', is not there; the device number in VENNOS.INI is used" \
  "$folder/errors" || fail "kept card not there: not said"
headless_on vennotest 1 --device card_2
rm -f "$folder/vennoscope.conf"

# The window: the same refusal, and a choice for one run is not kept.
printf ' 8.00000000000000E+0003\r\n2\r\n' >"$folder/VENNOS.INI"
cp "$folder/VENNOS.INI" "$folder/VENNOS.INI.expected"
status=0
QT_QPA_PLATFORM=offscreen timeout 60 "$program" --device nosuchcard 2>"$folder/errors" || status=$?
[ "$status" -eq 2 ] && grep -q "no such capture device; the devices are $list" "$folder/errors" ||
  fail "window --device nosuchcard: status $status"
status=0
QT_QPA_PLATFORM=offscreen timeout 60 "$program" --device card_1 --duration 1 \
  --log "$folder/window.csv" 2>"$folder/errors" || status=$?
[ "$status" -eq 0 ] || fail "window --device card_1: exit status $status"
cmp -s "$folder/VENNOS.INI" "$folder/VENNOS.INI.expected" || fail "window wrote --device into VENNOS.INI"
exit $failed
