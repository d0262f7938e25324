#!/bin/sh
# --list-devices on the program itself: the devices as NUMBER: NAME with exit
# status 0, or, with none to capture from, one line on standard error that
# says so and why that may be, and exit status 1.
set -eu
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
program=$1
tests=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
out=$folder/out
errors=$folder/errors
expected="vennoscope: no capture device found: there may be no sound card, no permission to use it (is the user in the 'audio' group?), or another program holding it"

failed=0
fail() {
  echo "$*"
  echo "standard output:"; cat "$out"
  echo "standard error:"; cat "$errors"
  failed=1
}

# ASOUND: the ALSA configuration to run with, or empty for the machine's own.
list() {
  status=0
  if [ -n "$1" ]; then
    ALSA_CONFIG_PATH=$1 "$program" --list-devices >"$out" 2>"$errors" || status=$?
  else
    "$program" --list-devices >"$out" 2>"$errors" || status=$?
  fi
}

list "$tests/app/no_capture_device.conf"
if [ "$status" -ne 1 ] || [ -s "$out" ] || [ "$(cat "$errors")" != "$expected" ]; then
  fail "no capture device: status $status, expected 1 and one line on standard error"
fi

list "$tests/audio/vennotest.conf"
if [ "$status" -ne 0 ] || ! grep -qx '[0-9]*: vennotest' "$out" ||
  grep -qv '^[0-9][0-9]*: ' "$out"; then
  fail "vennotest.conf: status $status, expected 0 and its devices as NUMBER: NAME"
fi

# This machine, whatever it has: never an empty list with status 0.
list ""
if [ "$status" -eq 0 ]; then
  [ -s "$out" ] || fail "this machine: status 0 and no device listed"
elif [ "$status" -ne 1 ] || [ -s "$out" ] || [ "$(cat "$errors")" != "$expected" ]; then
  fail "this machine: status $status, neither a list nor the one-line message"
fi
exit $failed
