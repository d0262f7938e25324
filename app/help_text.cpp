#include "app/help_text.h"

#include <cfloat>

#include "dsp/extended.h"

std::string HelpText() {
  return R"(Usage:
  vennoscope [TUNING]            the window, on the sound card
  vennoscope --demo [TUNING]     the window, on a generated demonstration signal
  vennoscope --input FILE [TUNING]
                                 the window, replaying a recording in real time
  (each of these, headless runs and renders also take [REFERENCE], below)
  vennoscope --headless (--autosave DIR | --log FILE) [TUNING] [--rate HZ]
             [--demo | --input FILE] [--duration S] [--plots]
             [--on-save COMMAND [--on-save-timeout S]]
                                 capture without a window or a display
  vennoscope --list-devices      list the capture devices as NUMBER: NAME
  vennoscope --render INPUT --out PREFIX [TUNING] [--rate HZ]
             [--start YYYY-MM-DDTHH:MM:SS] [--autosave DIR [--png]]
             [--plots [--min-snr DB]] [--utc] [--jobs N] [--quiet] [--summary]
             [--meteors ...]
  vennoscope --help
  vennoscope --version           the version, and the signal chain's arithmetic

Tuning (TUNING), for the window, headless runs and renders:
  --mode N       scan width: 0 = 3200 Hz, 1 = 1600, 2 = 800, 3 = 400, 4 = 200,
                 5 = 100, 6 = 80, 7 = 40, 8 = 20, 9 = 10, 10 = 5, 11 = 2.5 Hz
  --centre HZ    centre frequency, above 0 and below 4000, with a point
  --gain DB      display gain in dB, as the window shows it: -60 to 90 in
                 tens ("20" or "20dB"). A number from -6 to 9 without "dB"
                 is a count of 10 dB steps, as before (0 is 0 dB either way)
  --interval N   display ticks (256 samples, 32 ms) per dopplergram column,
                 1 to 40960 (default: the mode's own)
  --title TEXT   the dopplergram's title, as typed under Comments
The window and headless runs start as if these were set in this order after
start-up, over the values kept from the window's last run; a render starts
from 1600 Hz, gain 0, mode 0 and its file's name as the title, and raises the
centre to the mode's floor of 0.4 x its rate (and says so on standard error).

Reference (REFERENCE), for the window, headless runs and renders:
  --reference HZ[@CHANNEL]
                 run a second receiver on a carrier whose frequency HZ is
                 known (a GPS-disciplined tone, a known station) and correct
                 each column's refined peak by it: a sound card's clock error
                 scales every audio frequency alike. @1 (the default) takes
                 it from the channel the main receiver hears; @2 from the
                 second channel of a stereo sound card or recording
  --reference-width N
                 its scan width, as --mode (default: the main receiver's)
  --reference-offset
                 correct by adding true - measured instead of multiplying by
                 true / measured: for a reference that shares the receiver's
                 local oscillator error rather than the sound card's clock
The log and PREFIX-peaks.csv then end with three more columns: ref_peak_hz,
rate_correction and corrected_peak_hz (below). The reference is lost for a
column, and those two left empty, when its strongest bin is less than 10 dB
above every bin outside its own main lobe (another carrier), less than 20 dB
above its noise floor, at an edge of its band, or more than 1 dB from its
level at the column before (a carrier that starts or stops within a
spectrum's span pulls the refined peak aside).

Kept between runs of the window: the tuning, the title, the auto-save folder
and format, the peak log and --utc, in vennoscope.conf beside VENNOS.INI.
A line of it that cannot be read is named and skipped, the others still
count; the window keeps the file as it was as vennoscope.conf.bad before it
writes its own.
Options given on the command line win for that run and are not kept; --demo
and --input runs keep nothing. Headless runs use the kept tuning, title and
--utc, and keep nothing.

Unattended observation (each off unless asked for, or kept by the window):
  --autosave DIR   every 792 new dopplergram columns, and once more at the end,
                   save the dopplergram, annotated, as DIR/YYYYMMDD-HHMMSS.bmp,
                   named by the time of its first column; every column drawn
                   is in exactly one picture, whatever is cleared or paused
  --png            auto-saved pictures as .png instead of .bmp
  --plots          beside each auto-saved picture, its plot as
                   DIR/YYYYMMDD-HHMMSS-plot.png (same name as the picture's,
                   -plot.png for its extension): frequency scale in Hz, time
                   strip, grey bar in dB and a title with the span covered;
                   with --render also PREFIX-dopplergram-plot.png and
                   PREFIX-doppler-plot.png, below
  --palette MAP    the dopplergram plots' levels in grey (the default),
                   viridis, magma or cividis (full-colour PNG, the weakest
                   levels dark); the BMP pictures stay grey
  --log FILE       (window, headless) add a row per dopplergram column to
                   FILE, in the format of PREFIX-peaks.csv below; never
                   truncated, flushed row by row. A file begun before
                   mid_utc_time, snr_db and warm_up were logged keeps its
                   columns (standard error says so once)
  --utc            the caption clock, time marks, hour labels, annotations,
                   auto-save names and the log in UTC instead of local time
                   (and --start is then UTC)
  --duration S     (window, headless) end the program after S seconds, as
                   Quit does. A run with --duration, --autosave or --log
                   whose input never opened ends with exit status 1
  --on-save COMMAND
                   after each auto-saved picture run COMMAND with the
                   picture's path added as its last argument (with --plots,
                   the plot's path just before it). COMMAND is
                   split at blanks into the program and its first arguments:
                   no shell, quotes or variables (put anything more in a
                   script). The program is looked up in PATH. The capture
                   never waits for it; a failure or a non-zero exit status is
                   told on standard error. Each command runs in a process
                   group of its own: one still running after its time limit
                   is stopped with the programs it started (SIGTERM to the
                   group, SIGKILL 5 seconds later), and told once. At the end
                   the program waits up to 10 seconds (or the time limit, if
                   shorter) for commands still running and stops the rest
                   alike. Not for --render: its pictures are all in DIR when
                   it ends
  --on-save-timeout S
                   the time limit of each --on-save command, 1 to 86400
                   seconds (default 300)

Headless runs (--headless) need no display: the receiver runs on the sound
card chosen in Setup (or --demo, or --input FILE) with the kept tuning, title
and --utc, and records through --autosave and/or --log given on its command
line. SIGTERM, SIGINT, SIGHUP and --duration end it cleanly, the last
partial picture written. Once a minute it writes a status line on standard
error: the time, the refined peak, its level, the noise floor, the pictures
saved and the input samples lost. A sound card that stops is said so once and
opened again every 5 seconds for 2 minutes, then once a minute, silently (the
sound libraries' messages too); the gap is told when the capture resumes. A
recording given with --input ends the run when it has played, as --duration
would. The exit status is 1 when a picture or a log row could not be written,
or when the input never opened.
  --rate HZ      (headless, render) the calibrated sample rate, 4000 to 16000:
                 what the card's nominal 8000 samples a second really are
                 (default: the rate entered in Setup for headless runs, 8000
                 for renders)

Rendering feeds a recording (WAV, FLAC and other formats libsndfile reads; any
sample format and rate, the first channel) through the receiver as fast as it
can, exactly as the window would show it, and writes the files below. A
PREFIX that ends with "/" or names a folder puts them in that folder under
the input's name without its extension: --out out/ for night.wav writes
out/night-peaks.csv and so on.
  PREFIX-dopplergram.bmp  the whole dopplergram, a pixel column per CSV row,
                          annotated with its span, the settings and --title
                          or the input file's name; past 16000 columns a
                          series PREFIX-dopplergram-001.bmp, -002, ... of
                          16000 columns each, each with its own span
  PREFIX-spectrum.bmp     the last spectrum, as Save Spectrum writes it
  PREFIX-dopplergram-plot.png  (with --plots) the whole recording as a plot
                          to share, with its scales, grey bar and title; a
                          pixel shows the strongest level of its columns
  PREFIX-doppler-plot.png      (with --plots) the refined peak frequency of
                          every column against time, with axes: a dot at
                          the middle of what each column analysed, the dots
                          of consecutive columns joined; warm-up columns left
                          out, and the title says how many
  --min-snr DB   (with --plots, or the window) leave columns whose snr_db is
                 under DB out of the Doppler plot and the Doppler window
                 (never out of the CSV); the plot's title says so
  PREFIX-meteors.csv      (with --meteors) one row per echo event:
      start_utc,end_utc,duration_s,peak_utc,peak_hz,peak_db,snr_db,
      noise_floor_db,kind; and, with a station code (--station-file), the
      month's counts CODE_MMYYYYrmob.TXT and chart CODE_MMYYYY.png in
      --meteor-counts DIR (default: beside the CSV)
  PREFIX-peaks.csv        one row per dopplergram column:
      time            the column's local time, YYYY-MM-DDTHH:MM:SS.mmm
      peak_hz         the strongest displayed bin's frequency: the bin's
                      centre, to two decimals (in the narrow widths
                      fine_peak_hz is the refined value, to four)
      peak_db         its level in dB; -9990.00 (here and in noise_floor_db)
                      when the spectrum holds no power: digital silence, or
                      the history still empty
      utc_time        the column's time in UTC
      centre_hz       the centre frequency
      scan_width_hz   the scan width
      fine_peak_hz    the peak refined between bins for the Hann window: the
                      offset at which the window's own response gives the
                      ratio of the peak bin to its larger neighbour, exact
                      for a clean tone (within a thousandth of a bin)
      noise_floor_db  the median level of the 205 displayed bins
      mid_utc_time    the UTC time of the middle of the samples the column's
                      spectrum analysed (at the calibrated rate): time is the
                      end of them, up to half the spectrum's span later (~50 s
                      at 2.5 Hz wide); fit a drift against this one
      snr_db          peak_db - noise_floor_db; empty for silence
      warm_up         1 while the spectrum reaches back before the first
                      sample (the history still filling; again after a change
                      of scan width), else 0. The Doppler plot leaves these out
    with --reference, also:
      ref_peak_hz        the reference's refined peak, as fine_peak_hz
      rate_correction    the reference's true / measured frequency (ten
                         decimals), or true - measured in Hz with
                         --reference-offset; empty while it is lost
      corrected_peak_hz  fine_peak_hz corrected by it; empty while it is lost
  --start T      local time of the first sample (default: the file's
                 modification time less its duration); marks, labels, the
                 annotation and the CSV follow the recording's own time line.
                 A local time the clocks skip at a daylight-saving change is
                 refused; one they show twice is taken as the first of the
                 two, and standard error says so
  --jobs N       run the receiver on N threads, 1 to 256 (default: the cores
                 this process may use). The recording is cut into segments
                 that start from the exact state one receiver would have
                 there; the outputs are the same, byte for byte, whatever N
  --quiet        no progress line and no end line. Without it, on standard
                 error when that is a terminal, a render that takes more than
                 a few seconds shows how much of the recording is done, its
                 speed as a multiple of real time and the time left (as much
                 as the terminal's width holds), and every render ends with
                 one line: the files written, the first and last column's
                 times, the number of columns, the time taken and the speed
  --summary      that end line also when standard error is no terminal (a
                 script's log), and with --quiet: then it is the only line of
                 a render that went well. Warnings and errors are told
                 whatever --quiet says

A recording shorter than one dopplergram column is written all the same
(the CSV with its header only, the pictures without a column), with one line
on standard error saying so, and exit status 0.

A recording that ends before its header says (a recorder that stopped
mid-file) is rendered as far as it goes, with one warning line on standard
error saying how much was read of how much its header claims, and exit status
0.

Exit status 0 on success; on bad input one line on standard error, a non-zero
status, and no output files.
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
