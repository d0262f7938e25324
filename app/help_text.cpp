/*
 * Builds the two texts a command line can ask for instead of a run: the page of options and the
 * line naming the version. Both functions take no input, keep no state and hand back a finished
 * string ending in a newline. The page is one fixed literal, the same on each build. The version
 * line varies with the build, because its wording is chosen from compile-time facts about long
 * double.
 */
#include "app/help_text.h"

#include <cfloat>

#include "dsp/extended.h"

// Nothing in the page is computed, so its ranges and defaults have to be kept in step by hand. The
// 300 seconds of --on-save-timeout and the 60 of --silence-seconds are typed into the text, while
// RunHeadless takes them from kDefaultOnSaveTimeoutSeconds and kDefaultSilenceSeconds: a change to
// either constant must be repeated here. The scan widths are listed in the order of their mode
// numbers, counted from 0, so mode 5 reads as 100 Hz and mode 6 as 80 Hz.
std::string HelpText() {
  // A raw string: line breaks, quotes and leading spaces are printed as they stand, so indenting
  // these lines to match the code would shift the page. Usage follows the opening parenthesis
  // directly, or the page would start with an empty line. A closing parenthesis followed at once
  // by a double quote ends the literal; ("20" or "20dB") is fine because there the quote comes
  // first. The percent signs of %Y%m%d are plain characters, which holds as long as the text is
  // not passed on as a printf format.
  return R"(Usage:
  vennoscope [--demo | --input FILE] [OPTIONS]
                           the window, on the sound card, a generated signal
                           or a recording replayed in real time
  vennoscope --headless (--autosave DIR | --log FILE | --meteors ...) [OPTIONS]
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
The dopplergram is the whole recording (past 16000 columns a series -001,
-002, ...). PREFIX-peaks.csv and --log have a row per column:
  time, utc_time         the tick that drew it (local, UTC): the END of the
                         samples its spectrum analysed
  peak_hz, peak_db       the strongest bin: its centre, two decimals (in the
                         narrow widths fine_peak_hz is the refined value, four)
  centre_hz, scan_width_hz, fine_peak_hz, noise_floor_db
                         the tuning, the refined peak, the median bin level;
                         -9990.00 dB: no power (silence, or no history yet)
  mid_utc_time           the UTC time of the MIDDLE of the analysed samples:
                         fit frequencies against it, not against time
  snr_db                 peak_db - noise_floor_db; empty for silence
  warm_up                1 while the spectrum reaches before the first sample
With station details (station_* in vennoscope.conf, or --station-file) each
CSV, --log's, --meteor-log's and a render's, begins with "# KEY: VALUE"
lines, one per key set, before its header (pandas: read_csv(FILE,
comment='#')); a file begun so is added to, whatever its lines say.

Stations and unattended runs (the window and --headless):
  --headless             no window and no display
  --device NAME|INDEX    the sound card for this run: the first whose name
                         contains NAME (any case), or a number as
                         --list-devices prints it; not kept (Setup's is)
  --silence-seconds S    tell an input of digital silence after S s of it
                         (default 60), and when it ends
  --demo                 a generated demonstration signal, not the sound card
  --input FILE           replay a recording in real time
  --duration S           end after S seconds, as Quit does
  --autosave DIR         (also --render) save the dopplergram every 792
                         columns as DIR/YYYYMMDD-HHMMSS.bmp
  --png                  auto-saved pictures as PNG instead of BMP
  --grab-minutes N       (also --render) a picture per N minutes of the
                         clock (N from 1 to 1440, dividing 1440: 5, 10, 15,
                         30, 60, 90, ...) as DIR/YYYYMMDD-HHMM.bmp, named by
                         its slot's start; the first and last partial
  --latest NAME          after each picture, NAME (.png or .bmp, in DIR unless
                         absolute) replaced by it whole; NAME-plot, NAME-stack
  --stack N              with --grab-minutes: also STEM-stack.png, the mean of
                         the last N (2 to 288) slots' pictures in levels
  --log FILE             add a row per column to FILE, as PREFIX-peaks.csv;
                         %Y %m %d in its name (peaks-%Y%m%d.csv): a file per
                         day (UTC with --utc, else local), each with its header
  --keep-days N          remove this program's pictures, plots and daily logs
                         in DIR older than N days, checked once an hour
  --keep-free MB         also the oldest of them while DIR's disk has under
                         MB megabytes free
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
  --palette MAP          the plots' levels in grey (the default), viridis, magma
                         or cividis; the BMP pictures stay grey

Meteor echoes (METEORS), for the window, headless runs and renders:
  --meteors      count the echoes that stand out of the noise at every tick
  --meteor-band LOW:HIGH   the signal window in Hz (default: the whole band)
  --meteor-threshold DB    over the median level outside the window (10)
  --meteor-min-duration S  shorter is no echo (0.1)
  --meteor-gap S           parts this close are one echo (0.5)
  --meteor-longest S       longer is kind long, not counted (60)
  --meteor-dead-time S     after a counted echo, none counted (0)
  --meteor-noise-jump DB   a floor rising more is kind noise_jump (3)
  --meteor-coverage PERCENT  an hour covered less shows ??? (90)
  --meteor-log FILE        (window, headless) the event log, rows added; with
                           %Y %m %d a file per UTC day of the events' starts;
                           a render writes PREFIX-meteors.csv
  --meteor-counts DIR      the monthly counts file CODE_MMYYYYrmob.TXT and its
                           chart CODE_MMYYYY.png (default: beside the log),
                           rewritten as each UTC hour turns and at the end
  --station-file FILE      the station: code=..., observer=..., ... (window,
                           headless: default the station_* keys of
                           vennoscope.conf; a render takes it only from here)
The event log's columns: start_utc,end_utc,duration_s,peak_utc,peak_hz,
peak_db,snr_db,noise_floor_db,kind. Kinds: meteor, counted in the hour it
started; long, longer than --meteor-longest (an aircraft, a fireball);
broadband, most of the band over the threshold at once for a few ticks
(lightning, a click); noise_jump, the noise floor itself rose by more than
--meteor-noise-jump (interference). Only meteors are counted. An hour of
which capture covered less than --meteor-coverage per cent shows ??? in the
counts file.
The meteor_* keys of vennoscope.conf (meteor_threshold=10, ...) set the same
settings for the window and headless runs, the command line winning; a
render takes its settings and station from the command line alone, and
refuses --meteor-counts without a station code. --headless
with --meteors needs --meteor-log or --meteor-counts; --on-save then also
gets the chart and the counts file after each rewrite. On a headless
--input run, --start sets the recording's time line as for a render.
)";
}

// Exactly one of the three branches fills in the arithmetic, and each tests constants fixed at
// compile time, so a given binary gives the same line on whatever machine it runs. That makes the
// line enough to tell two builds apart when their last digits disagree.
std::string VersionText() {
  // What Extended is on this build: the results agree with the x87 PC's
  // only where it is the 80-bit format.
  std::string arithmetic;
  // This test has to come first. The x87 format has a 64-bit mantissa, so without it such a build
  // would fall through to the last branch and be described as 64 mantissa bits, not the 80-bit
  // extended format, which is untrue.
  if (kExtendedIs80Bit) {
    arithmetic = "signal chain in 80-bit extended precision";
  } else if (LDBL_MANT_DIG == 113) {
    // The 113 bits are the 112 stored fraction bits of binary128 and its implied leading one. That
    // is more precision than the 64 bits of x87, yet rounding happens at another place, so the
    // last digits still differ.
    arithmetic = "signal chain in IEEE binary128 long double, 113 mantissa bits computed in "
                 "software, not the 80-bit extended format: results differ in the last digits";
  } else {
    // Whatever remains is described by its own bit count. Where long double is the same as double,
    // LDBL_MANT_DIG is 53 and the text reads long double of 53 mantissa bits; a double-double
    // format gives 106. A new format therefore needs no branch of its own to be named correctly.
    arithmetic = "signal chain in long double of " + std::to_string(LDBL_MANT_DIG) +
                 " mantissa bits, not the 80-bit extended format: results differ in the last "
                 "digits";
  }
  // VENNO_VERSION must expand to a string literal: it is joined to its neighbours by the compiler,
  // before the first plus sign is applied, and a number or a std::string there would not compile.
  // The arithmetic goes in parentheses after the version, and the newline is included, so whoever
  // prints this adds none.
  return "vennoscope " VENNO_VERSION " (" + arithmetic + ")\n";
}
