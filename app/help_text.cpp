#include "app/help_text.h"

#include <cfloat>

#include "dsp/extended.h"

std::string HelpText() {
  return R"(Usage:
  vennoscope [--demo | --input FILE] [OPTIONS]
                           the window, on the sound card, a generated signal
                           or a recording replayed in real time
  vennoscope --headless (--autosave DIR | --log FILE) [OPTIONS]
                           a station: capture without a window or a display
  vennoscope --render INPUT --out PREFIX [OPTIONS]
                           a recording to pictures and a CSV, at full speed
  vennoscope --list-devices
                           the capture devices, as NUMBER: NAME
  vennoscope --help | --version

Options on the command line win for that run and are not kept. Exit status:
0 done, 1 a run that failed, 2 a command line, input or output refused.
"man vennoscope" explains the outputs, their columns and the rules.

Tuning (the window, --headless and --render):
  --mode N               scan width 0 to 11: 3200, 1600, 800, 400, 200, 100,
                         80, 40, 20, 10, 5 or 2.5 Hz
  --centre HZ            centre frequency, above 0 and below 4000
  --gain DB              display gain, -60 to 90 dB in tens ("20" or "20dB")
  --interval N           display ticks of 32 ms per column, 1 to 40960
  --title TEXT           the dopplergram's title (the Comments box)
  --utc                  times, picture names and logs in UTC, not local time

Rendering (--render INPUT --out PREFIX):
  --render INPUT         the recording: WAV, FLAC, ...; any rate, channel 1
  --out PREFIX           write PREFIX-dopplergram.bmp, PREFIX-spectrum.bmp
                         and PREFIX-peaks.csv; a folder takes the input's name
  --start T              local time of the first sample, YYYY-MM-DDTHH:MM:SS
  --rate HZ              (also --headless) the calibrated sample rate, 4000
                         to 16000 (default 8000, or Setup's for --headless)
  --jobs N               threads, 1 to 256 (default: the cores); same output
  --quiet                no progress line and no end line
  --summary              the end line also where standard error is no terminal

Stations and unattended runs (the window and --headless):
  --headless             no window and no display
  --demo                 a generated demonstration signal, not the sound card
  --input FILE           replay a recording in real time
  --duration S           end after S seconds, as Quit does
  --autosave DIR         (also --render) save the dopplergram every 792
                         columns as DIR/YYYYMMDD-HHMMSS.bmp
  --png                  auto-saved pictures as PNG instead of BMP
  --log FILE             add a row per column to FILE, as PREFIX-peaks.csv
  --on-save COMMAND      run COMMAND (no shell) on each auto-saved picture
  --on-save-timeout S    stop an --on-save command after S s (default 300)

Reference carrier (the window, --headless and --render):
  --reference HZ[@CHANNEL]
                         correct each column's refined peak by a carrier
                         known to be at HZ; @2 takes it from channel 2
  --reference-width N    its scan width, as --mode (default: the main one's)
  --reference-offset     correct by true - measured, not true / measured

Pictures and plots:
  --plots                a plot beside each auto-saved picture; with --render
                         also PREFIX-dopplergram-plot.png, -doppler-plot.png
  --min-snr DB           leave columns under DB of SNR out of the Doppler plot
                         and the Doppler window (never out of the CSV)

Meteor echoes (--render ... --meteors ...):
  PREFIX-meteors.csv      (with --meteors) one row per echo event:
      start_utc,end_utc,duration_s,peak_utc,peak_hz,peak_db,snr_db,
      noise_floor_db,kind; and, with a station code (--station-file), the
      month's counts CODE_MMYYYYrmob.TXT and chart CODE_MMYYYY.png in
      --meteor-counts DIR (default: beside the CSV)
)";
}

std::string VersionText() {
  const std::string arithmetic =
      kExtendedIs80Bit ? "signal chain in 80-bit extended precision"
                       : "signal chain in long double of " + std::to_string(LDBL_MANT_DIG) +
                             " mantissa bits, not the 80-bit extended format: results differ "
                             "in the last digits";
  return "vennoscope " VENNO_VERSION " (" + arithmetic + ")\n";
}
