#!/bin/sh
# The program itself as a station runs it: headless on an ALSA file-backed
# capture device with no display, ended by --duration and by SIGTERM, with
# its peak log, pictures, status line and --on-save; and the window's
# starting state from the command line and from the kept settings.
# The headless runs capture from vennopaced, paced in real time by a private
# PulseAudio daemon as a sound card would be; the window's short runs from
# vennotest, which delivers as fast as it is read.
# Usage: station_runs.sh PROGRAM TESTS_DIR
# Exit status 77 (skipped) when PulseAudio or its ALSA plugin is missing.
set -u
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
program=$1
tests=$2

if ! command -v pulseaudio >/dev/null 2>&1 || ! command -v pactl >/dev/null 2>&1 ||
  ! ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so >/dev/null 2>&1; then
  echo "pulseaudio, pactl or the ALSA pulse plugin (libasound2-plugins) is missing: skipped"
  exit 77
fi

folder=$(mktemp -d)
runtime=$(mktemp -d)
stop_daemon() {
  [ -f "$runtime/pulse/pid" ] || return 0
  pid=$(cat "$runtime/pulse/pid")
  # A stale pid file may name another process by now.
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = pulseaudio ] || return 0
  kill "$pid" 2>/dev/null
  for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
}
trap 'stop_daemon; rm -rf "$folder" "$runtime"' EXIT
trap 'exit 1' INT TERM
# A copy of the program keeps its settings files away from the build's own.
cp "$program" "$folder/vennoscope"
program=$folder/vennoscope
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM PULSE_SERVER

# The device's number in the list each ALSA configuration gives.
use_device() { # NAME
  device=$("$program" --list-devices 2>/dev/null | sed -n "s/^\([0-9]*\): $1\$/\1/p")
  [ -n "$device" ] || { echo "no $1 device"; exit 1; }
  printf ' 8.00000000000000E+0003\r\n%s\r\n' "$device" >"$folder/VENNOS.INI"
  cp "$folder/VENNOS.INI" "$folder/VENNOS.INI.expected"
}

export XDG_RUNTIME_DIR="$runtime"
export XDG_CONFIG_HOME="$runtime/config"
mkdir -p "$XDG_CONFIG_HOME/alsa"
cp "$tests/audio/vennopaced.conf" "$XDG_CONFIG_HOME/alsa/asoundrc"
start_daemon() {
  pulseaudio -D -n --exit-idle-time=-1 --log-target="file:$runtime/pulse.log" \
    -L module-native-protocol-unix -L "module-null-source source_name=venno_src" ||
    { echo "PulseAudio did not start"; cat "$runtime/pulse.log"; exit 1; }
  for i in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
}
start_daemon
use_device vennopaced

failed=0
fail() {
  echo "FAILED: $*"
  [ -f "$folder/errors" ] && { echo "standard error:"; cat "$folder/errors"; }
  failed=1
}

# The log's rows: each centre and width as asked; times strictly increasing
# for headless runs. The window's runs are not checked for order: vennotest
# outruns real time, so the window's capture clock keeps falling back to the
# system clock.
check_log() { # LOG CENTRE WIDTH WHAT [any-order]
  awk -F, -v centre="$2" -v width="$3" -v any="${5:-}" '
    NR == 1 { if ($0 != "time,peak_hz,peak_db,utc_time,centre_hz,scan_width_hz,fine_peak_hz,noise_floor_db,mid_utc_time,snr_db,warm_up") exit 1; next }
    { rows++
      if ($5 + 0 != centre || $6 + 0 != width) { print "row " NR ": centre " $5 ", width " $6; exit 1 }
      if (any == "" && rows > 1 && $1 <= last) { print "row " NR ": time " $1 " after " last; exit 1 }
      last = $1 }
    END { if (rows < 2) { print rows + 0 " rows"; exit 1 } }' "$1" || fail "$4: log $1"
}

# Headless, ended by --duration.
mkdir -p "$folder/pictures"
cat >"$folder/record.sh" <<'SCRIPT'
#!/bin/sh
echo "$@" >>"$(dirname "$0")/saved.txt"
SCRIPT
chmod +x "$folder/record.sh"
status=0
timeout 120 "$program" --headless --autosave "$folder/pictures" --log "$folder/peaks.csv" \
  --mode 9 --centre 1000 --interval 8 --duration 8 --plots --on-save "$folder/record.sh first" \
  2>"$folder/errors" || status=$?
[ "$status" -eq 0 ] || fail "--duration: exit status $status"
check_log "$folder/peaks.csv" 1000 10 "--duration"
pictures=$(ls "$folder/pictures" | grep -c '^[0-9]\{8\}-[0-9]\{6\}\(-[0-9]*\)\?\.bmp$')
[ "$pictures" -ge 1 ] || fail "--duration: no picture saved"
grep -q "status .*, $pictures pictures saved, [0-9]* samples lost" "$folder/errors" ||
  fail "--duration: no status line with $pictures pictures"
# --on-save: once per picture, with its plot's path and then its own last.
[ "$(wc -l <"$folder/saved.txt")" -eq "$pictures" ] || fail "--on-save: not once per picture"
while read -r first plot path; do
  [ "$first" = first ] && [ -f "$path" ] && [ "$(dirname "$path")" = "$folder/pictures" ] &&
    [ "$plot" = "${path%.bmp}-plot.png" ] && [ -f "$plot" ] ||
    fail "--on-save called with '$first $plot $path'"
done <"$folder/saved.txt"
cmp -s "$folder/VENNOS.INI" "$folder/VENNOS.INI.expected" || fail "headless changed VENNOS.INI"
[ ! -e "$folder/vennoscope.conf" ] || fail "headless wrote kept settings"

# Headless on the clock: pictures named by their minute's slot, the latest
# one under a fixed name, the log in today's (UTC) file; the old picture of
# the program goes, the foreign file and the link stay.
rm -rf "$folder/grabs" && mkdir "$folder/grabs"
touch -d '3 days ago' "$folder/grabs/20200101-0000.bmp" "$folder/grabs/notes.txt"
ln -s notes.txt "$folder/grabs/20200101-0010.bmp"
status=0
timeout 120 "$program" --headless --autosave "$folder/grabs" --utc --grab-minutes 1 \
  --latest latest.bmp --log "$folder/grabs/peaks-%Y%m%d.csv" --keep-days 1 \
  --mode 9 --centre 1000 --interval 8 --duration 8 2>"$folder/errors" || status=$?
[ "$status" -eq 0 ] || fail "--grab-minutes: exit status $status"
newest=$(ls "$folder/grabs" | grep '^[0-9]\{8\}-[0-9]\{4\}\(-[0-9]*\)\?\.bmp$' | grep -v '^2020' | tail -1)
[ -n "$newest" ] || fail "--grab-minutes: no picture named by its slot"
cmp -s "$folder/grabs/latest.bmp" "$folder/grabs/$newest" || fail "--latest is not $newest"
check_log "$folder/grabs/peaks-$(date -u +%Y%m%d).csv" 1000 10 "--log peaks-%Y%m%d.csv"
[ ! -e "$folder/grabs/20200101-0000.bmp" ] && [ -f "$folder/grabs/notes.txt" ] &&
  [ -L "$folder/grabs/20200101-0010.bmp" ] || fail "--keep-days removed the wrong files"
grep -q "tidied .*removed 1 files older than 1 days" "$folder/errors" ||
  fail "--keep-days: no line for the removal"

# Headless, ended by SIGTERM once the log has rows; a failing --on-save is
# told and harmless.
rm -f "$folder/peaks.csv"
rm -rf "$folder/pictures" && mkdir "$folder/pictures"
"$program" --headless --autosave "$folder/pictures" --log "$folder/peaks.csv" --mode 9 --interval 8 \
  --centre 1000 --on-save false 2>"$folder/errors" &
pid=$!
for i in $(seq 300); do
  [ -f "$folder/peaks.csv" ] && [ "$(wc -l <"$folder/peaks.csv")" -ge 4 ] && break
  sleep 0.1
done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "SIGTERM: exit status $status"
check_log "$folder/peaks.csv" 1000 10 "SIGTERM"
[ "$(ls "$folder/pictures" | wc -l)" -ge 1 ] || fail "SIGTERM: last picture not written"
grep -q "on-save false for $folder/pictures/.* ended with exit status 1" "$folder/errors" ||
  fail "SIGTERM: the failing --on-save was not told"

# Nothing to record in: a clear error, before anything starts.
status=0
"$program" --headless --mode 9 2>"$folder/errors" || status=$?
[ "$status" -eq 2 ] && grep -q -- "--headless needs --autosave DIR or --log FILE" "$folder/errors" ||
  fail "--headless alone: status $status"

# The card stops (its sound server ends): the line says what to check, not
# to choose a device in a Setup a station does not have.
rm -f "$folder/peaks.csv"
"$program" --headless --device vennopaced --log "$folder/peaks.csv" 2>"$folder/errors" &
station=$!
for i in $(seq 300); do
  [ -f "$folder/peaks.csv" ] && [ "$(wc -l <"$folder/peaks.csv")" -ge 3 ] && break
  sleep 0.1
done
stop_daemon
for i in $(seq 600); do
  grep -q "capture lost at" "$folder/errors" && break
  sleep 0.1
done
# ... and comes back: the capture resumes, the gap told in one line, and the
# log's rows go on in increasing time, the first after the gap later by at
# least the gap's length.
start_daemon
for i in $(seq 600); do
  grep -q "capture resumed at" "$folder/errors" && break
  sleep 0.1
done
rows=$(wc -l <"$folder/peaks.csv")
for i in $(seq 300); do
  [ "$(wc -l <"$folder/peaks.csv")" -ge $((rows + 3)) ] && break
  sleep 0.1
done
kill -TERM "$station"
wait "$station"
gap=$(sed -n 's/.*capture resumed at .* after a gap of \([0-9]*\) seconds$/\1/p' "$folder/errors")
[ -n "$gap" ] || fail "card back: no line of the gap"
check_log "$folder/peaks.csv" 1600 3200 "card back"
awk -F, -v gap="${gap:-0}" '
  NR > 1 { t = substr($1, 12, 2) * 3600 + substr($1, 15, 2) * 60 + substr($1, 18)
           if (NR > 2 && t < last) t += 86400
           if (NR > 2 && t - last > most) most = t - last
           last = t }
  END { if (most < gap) { print "largest step " most " s, gap " gap " s"; exit 1 } }' \
  "$folder/peaks.csv" || fail "card back: the gap is not in the rows' times"
grep -q "^vennoscope: capturing from 'vennopaced' (device [0-9]*) at 8000 Hz" "$folder/errors" ||
  fail "card stopped: no start line"
grep -q "SOUNDCARD: The input device has stopped recording: check that the card is still plugged in" "$folder/errors" &&
  ! grep -q "Setup" "$folder/errors" || fail "card stopped: not told what to check"

export ALSA_CONFIG_PATH="$tests/audio/vennotest.conf"
use_device vennotest

# The window (offscreen) on --demo --mode 9 starts at 10 Hz and keeps nothing.
window() { # LOG ARGS...
  log=$1
  shift
  rm -f "$log"
  status=0
  QT_QPA_PLATFORM=offscreen timeout 60 "$program" --log "$log" --duration 3 "$@" \
    2>"$folder/errors" || status=$?
  [ "$status" -eq 0 ] || fail "window $*: exit status $status"
}
# A short interval, so that 3 seconds of the real-time demo make columns.
window "$folder/demo.csv" --demo --mode 9 --interval 8
check_log "$folder/demo.csv" 1600 10 "window --demo --mode 9" any
[ ! -e "$folder/vennoscope.conf" ] || fail "--demo wrote kept settings"

# Kept tuning: a run on the sound card starts from it; the command line wins
# for its run and is not written back; the next run is on the kept tuning again.
printf 'scan_mode=9\ncentre_hz=1000\ntitle=Beacon\n' >"$folder/vennoscope.conf"
window "$folder/kept.csv"
check_log "$folder/kept.csv" 1000 10 "kept tuning" any
window "$folder/given.csv" --mode 8 --centre 1200
check_log "$folder/given.csv" 1200 20 "command line over kept tuning" any
grep -qx 'scan_mode=9' "$folder/vennoscope.conf" && grep -qx 'centre_hz=1000' "$folder/vennoscope.conf" &&
  grep -qx 'title=Beacon' "$folder/vennoscope.conf" || fail "command line written back"
window "$folder/again.csv"
check_log "$folder/again.csv" 1000 10 "kept tuning after a restart" any

# Garbage: its lines named, the defaults, the file kept aside as it was,
# VENNOS.INI untouched.
head -c 3000 /dev/urandom >"$folder/vennoscope.conf"
cp "$folder/vennoscope.conf" "$folder/garbage.conf"
window "$folder/garbage.csv"
check_log "$folder/garbage.csv" 1600 3200 "garbage kept settings" any
LC_ALL=C grep -aq "vennoscope.conf, line [0-9]*: .*; the line is skipped" "$folder/errors" ||
  fail "garbage: no message"
cmp -s "$folder/vennoscope.conf.bad" "$folder/garbage.conf" || fail "garbage not kept aside"
cmp -s "$folder/VENNOS.INI" "$folder/VENNOS.INI.expected" || fail "VENNOS.INI changed"
exit $failed
