#!/usr/bin/env bash
# The program's CPU use live: the demo input at 8000 samples a second, both
# views drawing every tick at Interval 1, in a real window under Xvfb. After
# a few seconds to settle, the process's CPU time (user and system, from
# /proc) over SECONDS of wall time, as a share of one core.
#   tools/live_cpu.sh [PROGRAM] [SECONDS]
# Needs the packages xvfb and xauth.
set -euo pipefail
program=${1:-build/vennoscope}
seconds=${2:-60}

xvfb-run -a -s "-screen 0 1024x768x24" "$program" --demo &
runner=$!
trap 'kill $runner 2>/dev/null; wait $runner 2>/dev/null || true' EXIT
pid=
for _ in $(seq 50); do
  pid=$(pgrep -n -f -x "$program --demo" || true)
  [ -n "$pid" ] && break
  sleep 0.2
done
[ -n "$pid" ] || { echo "live_cpu: the program did not start" >&2; exit 1; }
sleep 5

ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
kill "$pid"
awk -v used=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "%.2f s of CPU in %d s: %.2f%% of one core\n", used / hz, s, 100 * used / hz / s }'
