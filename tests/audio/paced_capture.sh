#!/bin/sh
# Runs the PacedCapture tests against a private PulseAudio daemon, whose null
# source paces the ALSA device of vennopaced.conf in real time.
# Usage: paced_capture.sh AUDIO_TESTS VENNOPACED_CONF
# Exit status 77 (skipped) when PulseAudio or its ALSA plugin is missing.
set -u
tests=$1
conf=$2

if ! command -v pulseaudio >/dev/null 2>&1 || ! command -v pactl >/dev/null 2>&1; then
  echo "pulseaudio and pactl are not installed: skipped"
  exit 77
fi
plugin_found=no
for plugin in /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so /usr/lib*/alsa-lib/libasound_module_pcm_pulse.so; do
  [ -e "$plugin" ] && plugin_found=yes
done
if [ $plugin_found = no ]; then
  echo "the ALSA pulse plugin (libasound2-plugins) is not installed: skipped"
  exit 77
fi

# The PulseAudio ALSA plugin leaks a little and is unloaded before a leak
# report could name it; the other capture tests check our own code for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

runtime=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime"
export XDG_CONFIG_HOME="$runtime/cfg"
unset ALSA_CONFIG_PATH PULSE_SERVER
mkdir -p "$XDG_CONFIG_HOME/alsa"
cp "$conf" "$XDG_CONFIG_HOME/alsa/asoundrc"

stop_daemon() {
  if [ -f "$runtime/pulse/pid" ]; then
    pid=$(cat "$runtime/pulse/pid")
    # A stale pid file may name another process by now.
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = pulseaudio ] || return 0
    kill "$pid" 2>/dev/null
    for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
}
cleanup() {
  stop_daemon
  rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

start_daemon() {
  pulseaudio -D -n --exit-idle-time=-1 --log-target="file:$runtime/pulse.log" \
    -L module-native-protocol-unix -L "module-null-source source_name=venno_src" || return 1
  for i in $(seq 50); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

status=0
for filter in 'PacedCapture.FileArrivesThroughThePumpWholeAndInOrder' \
              'PacedCapture.VanishedDeviceStopsTheCaptureWithAMessage'; do
  if ! start_daemon; then
    echo "PulseAudio did not start:"
    cat "$runtime/pulse.log" 2>/dev/null
    exit 1
  fi
  VENNO_PACED=1 "$tests" --gtest_filter="$filter" || status=1
  stop_daemon
done
exit $status
