#!/bin/sh
# The window with no display to open it on: one line saying what to do and
# exit status 1, not the toolkit's abort. The X11 platform is forced, as a
# desktop session would choose it.
set -u
program=$1
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
failed=0

# DISPLAY EXPECTED-LINE
check() {
  if [ -n "$1" ]; then
    env -u WAYLAND_DISPLAY DISPLAY="$1" QT_QPA_PLATFORM=xcb HOME="$folder" \
      XDG_CONFIG_HOME="$folder" "$program" --demo >/dev/null 2>"$folder/errors"
  else
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb HOME="$folder" \
      XDG_CONFIG_HOME="$folder" "$program" --demo >/dev/null 2>"$folder/errors"
  fi
  status=$?
  if [ "$status" != 1 ] || [ "$(cat "$folder/errors")" != "$2" ]; then
    echo "DISPLAY='$1': status $status, said:"
    cat "$folder/errors"
    failed=1
  fi
}

hint=": use --headless or --render to run without a window, or set DISPLAY"
check "" "vennoscope: no display to open the window on (DISPLAY is not set)$hint"
# A display number nobody serves (no socket of that number exists here).
check ":7913" "vennoscope: the display :7913 cannot be opened$hint"
exit $failed
