#!/bin/bash
# A Slurm job array of `vennoscope --render` calls, one recording per task.
# UNTESTED: written from Slurm's documentation; no cluster ran it here.
# Adapt the partition, time and paths to your site, then:
#
#   find /data/archive -name '*.wav' | sort > recordings.txt
#   sbatch --array=1-$(wc -l < recordings.txt)%50 render_array.sbatch recordings.txt
#
# Each task renders the recording on line SLURM_ARRAY_TASK_ID of the list,
# beside it under its stem (night.wav -> night-peaks.csv, ...), unless its
# files are already there and newer than it, so that resubmitting the array
# renders only what is missing. --render writes all its files or none, so a
# task killed at its time limit leaves nothing half written under their
# names. Gather the CSVs afterwards as render_archive.py's summary does.
#SBATCH --job-name=vennoscope-render
#SBATCH --cpus-per-task=2
#SBATCH --mem=1G
#SBATCH --time=01:00:00
#SBATCH --output=vennoscope-render-%A_%a.log
set -euo pipefail

list=$1
program=${VENNOSCOPE:-vennoscope}
# Render options for every file; --utc keeps the stations' times comparable.
options=(--mode 0 --centre 1600 --utc --quiet)

recording=$(sed -n "${SLURM_ARRAY_TASK_ID}p" "$list")
[ -n "$recording" ] || { echo "no line $SLURM_ARRAY_TASK_ID in $list" >&2; exit 2; }
prefix=${recording%.*}
complete=yes
dopplergram=-dopplergram.bmp
# A long recording's dopplergram is a series.
[ -e "$prefix$dopplergram" ] || dopplergram=-dopplergram-001.bmp
for suffix in -peaks.csv -spectrum.bmp "$dopplergram"; do
  [ "$prefix$suffix" -nt "$recording" ] || complete=no
done
if [ "$complete" = yes ]; then
  echo "done already: $recording"
  exit 0
fi
export QT_QPA_PLATFORM=offscreen
exec "$program" --render "$recording" --out "$prefix" --jobs "${SLURM_CPUS_PER_TASK:-1}" "${options[@]}"
