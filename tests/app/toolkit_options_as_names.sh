#!/bin/sh
# Recordings and prefixes named like the toolkit's own options (-platform,
# -style, -geometry) are file names: every argument is the program's, none
# the toolkit's. A toolkit that read "-platform --out" as its platform plugin
# would abort the program.
set -eu
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export QT_QPA_PLATFORM=offscreen
program=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"

# Little-endian bytes of a number, as octal escapes for printf.
bytes() {
  value=$1 count=$2 escapes=
  while [ "$count" -gt 0 ]; do
    escapes="$escapes$(printf '\\%03o' $((value & 255)))"
    value=$((value >> 8)) count=$((count - 1))
  done
  printf "$escapes"
}

# FILE SECONDS: a 16-bit mono WAV at 8000 Hz holding a steady level.
wav() {
  size=$(($2 * 16000))
  {
    printf RIFF; bytes $((36 + size)) 4; printf 'WAVEfmt '
    bytes 16 4; bytes 1 2; bytes 1 2; bytes 8000 4; bytes 16000 4; bytes 2 2; bytes 16 2
    printf data; bytes "$size" 4
    head -c "$size" /dev/zero | tr '\0' '\100'
  } >"$1"
}

failed=0
fail() {
  echo "$*"
  [ -f errors ] && cat errors
  failed=1
}

wav ./-platform 2
status=0
"$program" --render -platform --out -geometry 2>errors || status=$?
if [ "$status" -ne 0 ]; then
  fail "--render -platform --out -geometry ended with status $status"
fi
for output in -geometry-dopplergram.bmp -geometry-spectrum.bmp -geometry-peaks.csv; do
  [ -s "./$output" ] || fail "--render -platform --out -geometry wrote no $output"
done

# The window replays them for a second and ends as Quit does.
cp ./-platform ./-style
for name in -platform -style; do
  status=0
  timeout 60 "$program" --input "$name" --duration 1 2>errors || status=$?
  if [ "$status" -ne 0 ]; then
    fail "--input $name --duration 1 ended with status $status (124: still running after 60 s)"
  elif grep -q -e --duration errors; then
    fail "--input $name --duration 1: the toolkit read the arguments"
  fi
done
exit $failed
