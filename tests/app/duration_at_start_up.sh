#!/bin/sh
# The whole program, as an unattended run starts it: a device that will not
# open shows its report at start-up, with nobody there to press OK. The run
# must still end when its duration is up, with the settings kept as read, and
# say by its exit status that it observed nothing.
# A copy of the program keeps the settings file away from the build's own.
set -eu
# The sound libraries the program loads leak a little and are unloaded before
# a leak report could name them; the window's tests check our code for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
program=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/vennoscope"
printf ' 8.01250000000000E+0003\r\n2147483647\r\n' >"$folder/VENNOS.INI"
cp "$folder/VENNOS.INI" "$folder/expected"

status=0
QT_QPA_PLATFORM=offscreen timeout 60 "$folder/vennoscope" --duration 1 2>"$folder/errors" || status=$?
if [ "$status" -ne 1 ]; then
  echo "vennoscope --duration 1 ended with status $status, not 1 (124: still running after 60 s)"
  cat "$folder/errors"
  exit 1
fi
cmp "$folder/VENNOS.INI" "$folder/expected"
