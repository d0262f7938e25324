/*
 * Runs argument lists through ParseCommandLine and compares either the resulting CommandLine or
 * the exact error text. One table holds lines that are accepted, each with the changes it makes to
 * a default CommandLine; the other holds lines that are refused, each with its message. Smaller
 * tests cover the defaults, VersionText, SplitWords and MergedMeteorSettings, which joins the
 * parsed meteor options with kept settings. The parser takes its words as a vector without a
 * program name, so the list may be empty, and an empty list asks for the window with its defaults.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/help_text.h"

namespace {

// Turns an argument list into one line for the failure trace. The quotes make empty arguments and
// blanks visible: {"--demo", ""} becomes '--demo' '', and " 1" can be told from "1". Quotes inside
// an argument are not escaped, so the result is for reading, not for a shell.
std::string Joined(const std::vector<std::string>& args) {
  std::string line;
  // An empty line marks the first argument, which gets no blank before it. This holds even if that
  // argument is itself empty, because its two quotes have already made the line non-empty when the
  // second one comes.
  for (const std::string& arg : args) line += (line.empty() ? "'" : " '") + arg + "'";
  return line;
}

// Every field: a row then also shows that its options set nothing else.
void ExpectSameCommandLine(const CommandLine& got, const CommandLine& want) {
  // The fields are compared one by one, so that a failure names the field that differs. The checks
  // are EXPECT where the next ones can still run, and one row therefore reports all its
  // differences at once. A field added to CommandLine needs a line here before the table can
  // notice it.
  EXPECT_EQ(got.action, want.action);
  EXPECT_EQ(got.demo, want.demo);
  EXPECT_EQ(got.input_file, want.input_file);
  EXPECT_EQ(got.render_input, want.render_input);
  EXPECT_EQ(got.out_prefix, want.out_prefix);
  EXPECT_EQ(got.mode, want.mode);
  // The comparison is exact, without a tolerance. The expected values must therefore be written in
  // the precision the parser keeps, which is why the rows use literals such as 1000.25L.
  EXPECT_EQ(got.centre, want.centre);
  EXPECT_EQ(got.gain, want.gain);
  EXPECT_EQ(got.interval, want.interval);
  EXPECT_EQ(got.min_snr_db, want.min_snr_db);
  // This one has to be an ASSERT: the block below dereferences both starts, which is undefined if
  // one of them is empty. An ASSERT returns from the function it stands in, so it ends this
  // comparison alone, and the table's loop goes on to its next row.
  ASSERT_EQ(got.start.has_value(), want.start.has_value());
  // After the check above, a wanted start means that there is a parsed one too. When neither is
  // set there is nothing more to compare.
  if (want.start) {
    EXPECT_EQ(got.start->year, want.start->year);
    EXPECT_EQ(got.start->month, want.start->month);
    EXPECT_EQ(got.start->day, want.start->day);
    EXPECT_EQ(got.start->hour, want.start->hour);
    EXPECT_EQ(got.start->minute, want.start->minute);
    EXPECT_EQ(got.start->second, want.start->second);
    // The form YYYY-MM-DDTHH:MM:SS has neither a fraction nor a zone, so both fields must be 0
    // whatever the row says. They are compared with the constant rather than with the wanted time,
    // which Time() does not fill in here.
    EXPECT_EQ(got.start->millisecond, 0);
    EXPECT_EQ(got.start->utc_offset_seconds, 0);
  }
  EXPECT_EQ(got.autosave_dir, want.autosave_dir);
  EXPECT_EQ(got.autosave_png, want.autosave_png);
  EXPECT_EQ(got.plots, want.plots);
  EXPECT_EQ(got.log_file, want.log_file);
  EXPECT_EQ(got.utc, want.utc);
  EXPECT_EQ(got.duration_seconds, want.duration_seconds);
  EXPECT_EQ(got.title, want.title);
  EXPECT_EQ(got.rate, want.rate);
  EXPECT_EQ(got.device, want.device);
  EXPECT_EQ(got.silence_seconds, want.silence_seconds);
  EXPECT_EQ(got.on_save, want.on_save);
  EXPECT_EQ(got.on_save_timeout, want.on_save_timeout);
  EXPECT_EQ(got.jobs, want.jobs);
  EXPECT_EQ(got.quiet, want.quiet);
  EXPECT_EQ(got.summary, want.summary);
  EXPECT_EQ(got.reference_hz, want.reference_hz);
  EXPECT_EQ(got.reference_channel, want.reference_channel);
  EXPECT_EQ(got.reference_mode, want.reference_mode);
  EXPECT_EQ(got.reference_offset, want.reference_offset);
  // The settings for unattended runs are a nested struct and are compared by member, as are the
  // meteor settings below.
  EXPECT_EQ(got.unattended.grab_minutes, want.unattended.grab_minutes);
  EXPECT_EQ(got.unattended.latest, want.unattended.latest);
  EXPECT_EQ(got.unattended.stack, want.unattended.stack);
  EXPECT_EQ(got.unattended.keep_days, want.unattended.keep_days);
  EXPECT_EQ(got.unattended.keep_free_mb, want.unattended.keep_free_mb);
  EXPECT_EQ(got.meteor.on, want.meteor.on);
  // These hold for rows without a meteor option as well: there both sides must still have the
  // defaults, so a parser that touched a setting by mistake would be caught.
  EXPECT_EQ(got.meteor.settings.band_low_hz, want.meteor.settings.band_low_hz);
  EXPECT_EQ(got.meteor.settings.band_high_hz, want.meteor.settings.band_high_hz);
  EXPECT_EQ(got.meteor.settings.threshold_db, want.meteor.settings.threshold_db);
  EXPECT_EQ(got.meteor.settings.least_duration_s, want.meteor.settings.least_duration_s);
  EXPECT_EQ(got.meteor.settings.join_gap_s, want.meteor.settings.join_gap_s);
  EXPECT_EQ(got.meteor.settings.longest_meteor_s, want.meteor.settings.longest_meteor_s);
  EXPECT_EQ(got.meteor.settings.dead_time_s, want.meteor.settings.dead_time_s);
  EXPECT_EQ(got.meteor.settings.noise_jump_db, want.meteor.settings.noise_jump_db);
  EXPECT_EQ(got.meteor.settings.coverage_percent, want.meteor.settings.coverage_percent);
  EXPECT_EQ(got.meteor.log_file, want.meteor.log_file);
  EXPECT_EQ(got.meteor.counts_dir, want.meteor.counts_dir);
  EXPECT_EQ(got.meteor.station_file, want.meteor.station_file);
}

// Makes the wanted start of a row from its six numbers, in the order they have in the option's
// text. It checks no ranges, so a row must give a real date itself. Milliseconds and the UTC
// offset keep the defaults of LocalTime.
LocalTime Time(int year, int month, int day, int hour, int minute, int second) {
  LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return t;
}

using Action = CommandLine::Action;

// Each row pairs a command line with a function that changes a default CommandLine into the wanted
// one. Rows for single options come first, then combinations and the ends of the allowed ranges.
// The refused counterparts are in the table of RefusedLinesGetTheirOwnMessage: --mode 11 and
// --jobs 256 pass here, --mode 12 and --jobs 257 fail there. A changed limit has to be changed in
// both tables.
TEST(CommandLine, EachOptionTakesItsValueAndSetsNothingElse) {
  const struct {
    std::vector<std::string> args;
    // A function rather than a finished struct, so that a row names only what its options change
    // and the defaults stay in one place. The lambdas all have different types; std::function lets
    // one array hold them.
    std::function<void(CommandLine&)> expected;  // applied to the defaults
  } cases[] = {
      {{}, [](CommandLine&) {}},
      {{"--demo"}, [](CommandLine& c) { c.demo = true; }},
      {{"--input", "rec.wav"}, [](CommandLine& c) { c.input_file = "rec.wav"; }},
      // A recording named like an option is a file name.
      {{"--input", "-style"}, [](CommandLine& c) { c.input_file = "-style"; }},
      {{"--input", "--help"}, [](CommandLine& c) { c.input_file = "--help"; }},
      {{"--list-devices"}, [](CommandLine& c) { c.action = Action::ListDevices; }},
      {{"--help"}, [](CommandLine& c) { c.action = Action::Help; }},
      {{"-h"}, [](CommandLine& c) { c.action = Action::Help; }},
      {{"--version", "--mode", "12"}, [](CommandLine& c) { c.action = Action::Version; }},
      // --help is answered whatever follows it.
      {{"--help", "--frobnicate", "--mode", "12"}, [](CommandLine& c) { c.action = Action::Help; }},
      {{"--mode", "3", "--help"},
       [](CommandLine& c) {
         // Reading stops at --help, but what came before it has already been taken, so mode 3
         // stays. For the same reason a fault before --help is still reported, as --frobnicate
         // --help shows in the refused table, while one after it is not.
         c.action = Action::Help;
         c.mode = 3;
       }},
      {{"--autosave", "obs/night"}, [](CommandLine& c) { c.autosave_dir = "obs/night"; }},
      {{"--device", "USB Audio"}, [](CommandLine& c) { c.device = "USB Audio"; }},
      {{"--headless", "--log", "p.csv", "--device", "2", "--silence-seconds", "300"},
       [](CommandLine& c) {
         // A device may be a name or a number, and the number is kept as text: "2" here, "USB
         // Audio" in the row above.
         c.action = Action::Headless;
         c.log_file = "p.csv";
         c.device = "2";
         c.silence_seconds = 300;
       }},
      {{"--autosave", "obs", "--png"},
       [](CommandLine& c) {
         // This row and the next give the same options in both orders. Whether --png has its
         // --autosave can therefore be judged only after the whole line has been read, not when
         // --png is met.
         c.autosave_dir = "obs";
         c.autosave_png = true;
       }},
      {{"--png", "--autosave", "obs"},
       [](CommandLine& c) {
         c.autosave_dir = "obs";
         c.autosave_png = true;
       }},
      {{"--autosave", "obs", "--plots"},
       [](CommandLine& c) {
         // With --plots either --autosave or --render will do. Without both of them the option is
         // refused.
         c.autosave_dir = "obs";
         c.plots = true;
       }},
      // The window's Doppler window, or a render's Doppler plot.
      {{"--min-snr", "6"}, [](CommandLine& c) { c.min_snr_db = 6; }},
      // The window's exported plots, or a render's or auto-save's.
      {{"--palette", "magma"}, [](CommandLine& c) { c.palette = ColourMap::Magma; }},
      {{"--render", "a.wav", "--out", "p", "--plots", "--palette", "cividis"},
       [](CommandLine& c) {
         c.action = Action::Render;
         c.render_input = "a.wav";
         c.out_prefix = "p";
         c.plots = true;
         c.palette = ColourMap::Cividis;
       }},
      {{"--render", "a.wav", "--out", "p", "--plots", "--min-snr", "-2.5e0"},
       [](CommandLine& c) {
         // The value starts with a minus sign and has an exponent. The word after an option that
         // needs a value is taken as that value, so "-2.5e0" is not looked up as an option, and it
         // reads as -2.5.
         c.action = Action::Render;
         c.render_input = "a.wav";
         c.out_prefix = "p";
         c.plots = true;
         c.min_snr_db = -2.5;
       }},
      {{"--plots", "--render", "a.wav", "--out", "p"},
       [](CommandLine& c) {
         // The same rule for order as with --png: --plots may stand before the --render that it
         // needs.
         c.action = Action::Render;
         c.render_input = "a.wav";
         c.out_prefix = "p";
         c.plots = true;
       }},
      {{"--log", "obs/peaks.csv"}, [](CommandLine& c) { c.log_file = "obs/peaks.csv"; }},
      {{"--utc"}, [](CommandLine& c) { c.utc = true; }},
      {{"--duration", "32400"}, [](CommandLine& c) { c.duration_seconds = 32400.0; }},
      {{"--duration", "0.25"}, [](CommandLine& c) { c.duration_seconds = 0.25; }},
      {{"--duration", "1e9"}, [](CommandLine& c) { c.duration_seconds = 1000000000.0; }},
      {{"--mode", "9"}, [](CommandLine& c) { c.mode = 9; }},
      {{"--mode", "11"}, [](CommandLine& c) { c.mode = 11; }},
      {{"--mode", "0"}, [](CommandLine& c) { c.mode = 0; }},
      // Of a repeated option the last value stands.
      {{"--mode", "3", "--mode", "4"}, [](CommandLine& c) { c.mode = 4; }},
      {{"--mode=7"}, [](CommandLine& c) { c.mode = 7; }},
      {{"--centre", "1000.25"}, [](CommandLine& c) { c.centre = 1000.25L; }},
      {{"--centre", "1e3"}, [](CommandLine& c) { c.centre = 1000; }},
      {{"--centre", "0.5"}, [](CommandLine& c) { c.centre = 0.5L; }},
      {{"--centre", "3999.75"}, [](CommandLine& c) { c.centre = 3999.75L; }},
      // The gain in dB as the window shows it, kept as steps of 10 dB; the
      // step counts scripts already pass still mean what they meant.
      {{"--gain", "-6"}, [](CommandLine& c) { c.gain = -6; }},
      {{"--gain", "9"}, [](CommandLine& c) { c.gain = 9; }},
      {{"--gain", "0"}, [](CommandLine& c) { c.gain = 0; }},
      {{"--gain", "20"}, [](CommandLine& c) { c.gain = 2; }},
      {{"--gain", "10"}, [](CommandLine& c) { c.gain = 1; }},
      {{"--gain", "-10"}, [](CommandLine& c) { c.gain = -1; }},
      {{"--gain", "-60"}, [](CommandLine& c) { c.gain = -6; }},
      {{"--gain", "90"}, [](CommandLine& c) { c.gain = 9; }},
      {{"--gain", "20dB"}, [](CommandLine& c) { c.gain = 2; }},
      {{"--gain", "-30db"}, [](CommandLine& c) { c.gain = -3; }},
      {{"--gain", "0dB"}, [](CommandLine& c) { c.gain = 0; }},
      {{"--interval", "1"}, [](CommandLine& c) { c.interval = 1u; }},
      {{"--interval", "40960"}, [](CommandLine& c) { c.interval = 40960u; }},
      {{"--start", "2024-02-29T23:59:59"},
       [](CommandLine& c) { c.start = Time(2024, 2, 29, 23, 59, 59); }},
      // 2000 is a leap year: divisible by 400.
      {{"--start", "2000-02-29T00:00:00"},
       [](CommandLine& c) { c.start = Time(2000, 2, 29, 0, 0, 0); }},
      {{"--start", "0001-01-01T00:00:00"},
       [](CommandLine& c) { c.start = Time(1, 1, 1, 0, 0, 0); }},
      {{"--start", "9999-12-31T23:59:59"},
       [](CommandLine& c) { c.start = Time(9999, 12, 31, 23, 59, 59); }},
      {{"--render", "night.wav", "--out", "out/night"},
       [](CommandLine& c) {
         // --out takes a prefix, not a file name. A render's own files add their endings to it,
         // such as PREFIX-peaks.csv and PREFIX-meteors.csv, which the refusals of --log and
         // --meteor-log name.
         c.action = Action::Render;
         c.render_input = "night.wav";
         c.out_prefix = "out/night";
       }},
      {{"--render", "-platform", "--out", "-geometry"},
       [](CommandLine& c) {
         // Words that look like options are plain values after --render and --out. On its own,
         // -platform is an unknown option, as the refused table shows, so it is the position that
         // decides and not the dash.
         c.action = Action::Render;
         c.render_input = "-platform";
         c.out_prefix = "-geometry";
       }},
      {{"--render", "a.flac", "--mode", "11", "--centre", "1000.25", "--gain", "-6", "--interval",
        "40960", "--start", "2024-02-29T23:59:59", "--out", "p", "--autosave", "obs", "--png",
        "--utc"},
       [](CommandLine& c) {
         // A render may also save pictures to a folder, and --png then refers to those. The one
         // companion of --autosave that a render refuses is --on-save, because the pictures are
         // all there when it ends.
         c.action = Action::Render;
         c.render_input = "a.flac";
         c.out_prefix = "p";
         c.mode = 11;
         // The tuning values here are the same as in the single rows above. Seeing them together
         // shows that --render accepts them all and that none overwrites another: gain -6 is a
         // step count, equal to -60 dB, and the interval 40960 is the largest allowed.
         c.centre = 1000.25L;
         c.gain = -6;
         c.interval = 40960u;
         c.start = Time(2024, 2, 29, 23, 59, 59);
         c.autosave_dir = "obs";
         c.autosave_png = true;
         c.utc = true;
       }},
      {{"--title", "Beacon  \"DK0WCY\""}, [](CommandLine& c) { c.title = "Beacon  \"DK0WCY\""; }},
      {{"--title", ""}, [](CommandLine& c) { c.title = ""; }},
      {{"--headless", "--log", "p.csv"},
       [](CommandLine& c) {
         // A headless run needs at least one place for its results. The log alone is enough here,
         // and the folder alone in the next row; with neither, the line is refused, even with
         // --demo.
         c.action = Action::Headless;
         c.log_file = "p.csv";
       }},
      {{"--headless", "--autosave", "obs", "--rate", "8000.3", "--on-save", "rsync -a", "--demo"},
       [](CommandLine& c) {
         c.action = Action::Headless;
         c.autosave_dir = "obs";
         // The L matters: 8000.3 has no exact binary form, so where long double is wider than
         // double, a double literal would differ from the parsed value and the exact comparison
         // would fail.
         c.rate = 8000.3L;
         // The command is kept as one string with its blanks. SplitWords is what cuts such a
         // string into program and arguments, and OnSaveSplitsAtBlanksOnly tests it separately.
         c.on_save = "rsync -a";
         c.demo = true;
       }},
      {{"--render", "a.wav", "--out", "p", "--rate", "4000"},
       [](CommandLine& c) {
         c.action = Action::Render;
         c.render_input = "a.wav";
         c.out_prefix = "p";
         // 4000 is the lowest rate allowed, and the limit belongs to the range. Above 16000 and
         // below 4000 the refused table has 16000.5 and 3999.99, so fractions are compared with
         // the limits before any rounding.
         c.rate = 4000;
       }},
      {{"--render", "a.wav", "--out", "p", "--jobs", "256", "--quiet", "--summary"},
       [](CommandLine& c) {
         c.action = Action::Render;
         c.render_input = "a.wav";
         c.out_prefix = "p";
         // The highest number of threads allowed; 0 and 257 are refused. --jobs, --quiet and
         // --summary go together here because all three are for --render only.
         c.jobs = 256;
         c.quiet = true;
         c.summary = true;
       }},
      {{"--render", "a.wav", "--out", "p", "--meteors", "--meteor-band", "950:1050",
        "--meteor-threshold", "8", "--meteor-min-duration", "0.2", "--meteor-gap", "1",
        "--meteor-longest", "30", "--meteor-dead-time", "2", "--meteor-noise-jump", "4.5",
        "--meteor-coverage", "75", "--meteor-counts", "rmob", "--station-file", "station.txt"},
       [](CommandLine& c) {
         // One row for the meteor settings, each with a value of its own kind, so that two options
         // stored in each other's place would show. Only 2, 1, 30 and 8 are whole numbers of
         // similar size, and they differ from one another for that reason.
         c.action = Action::Render;
         c.render_input = "a.wav";
         c.out_prefix = "p";
         c.meteor.on = true;
         c.meteor.any_setting = true;
         // "950:1050" is cut at the colon into the lower and the upper edge. The lower one must be
         // below the upper: "1050:950" is refused, and so is a single number without a colon.
         c.meteor.settings.band_low_hz = 950;
         c.meteor.settings.band_high_hz = 1050;
         c.meteor.settings.threshold_db = 8;
         // 0.2 has no exact binary form either, so it needs the L, whereas 4.5 below would be
         // exact as a double too.
         c.meteor.settings.least_duration_s = 0.2L;
         c.meteor.settings.join_gap_s = 1;
         c.meteor.settings.longest_meteor_s = 30;
         c.meteor.settings.dead_time_s = 2;
         c.meteor.settings.noise_jump_db = 4.5L;
         c.meteor.settings.coverage_percent = 75;
         c.meteor.counts_dir = "rmob";
         c.meteor.station_file = "station.txt";
       }},
      {{"--headless", "--log", "p.csv", "--meteors", "--meteor-log", "m.csv"},
       [](CommandLine& c) {
         // --log records the peaks and does not count as a place for the echoes. With --meteors a
         // headless run needs --meteor-log or --meteor-counts as well, and without them the same
         // line is refused.
         c.action = Action::Headless;
         c.log_file = "p.csv";
         c.meteor.on = true;
         c.meteor.log_file = "m.csv";
       }},
      // The counts files alone are a headless run's record, handed to --on-save.
      {{"--headless", "--meteors", "--meteor-counts", "rmob", "--on-save", "up"},
       [](CommandLine& c) {
         c.action = Action::Headless;
         c.meteor.on = true;
         c.meteor.counts_dir = "rmob";
         c.on_save = "up";
       }},
      {{"--on-save", "upload"}, [](CommandLine& c) { c.on_save = "upload"; }},
      {{"--on-save-timeout", "86400", "--on-save", "upload"},
       [](CommandLine& c) {
         // The timeout comes before the command it belongs to, which is allowed as with the other
         // pairs. 86400 seconds, one day, is the longest allowed.
         c.on_save = "upload";
         c.on_save_timeout = 86400;
       }},
      {{"--reference", "1000"}, [](CommandLine& c) { c.reference_hz = 1000; }},
      {{"--reference", "999.5@1"}, [](CommandLine& c) { c.reference_hz = 999.5L; }},
      {{"--render", "a.wav", "--out", "p", "--reference", "1000.25@2", "--reference-width", "11",
        "--reference-offset"},
       [](CommandLine& c) {
         // "1000.25@2" is cut at the @ into the frequency and the channel. In the row above,
         // "999.5@1" gives the same channel as no suffix at all. The width is a mode from 0 to 11,
         // like that of --mode, and 11 is its upper end.
         c.action = Action::Render;
         c.render_input = "a.wav";
         c.out_prefix = "p";
         c.reference_hz = 1000.25L;
         c.reference_channel = 2;
         c.reference_mode = 11;
         c.reference_offset = true;
       }},
      {{"--reference", "1000@2", "--reference", "1001"},
       [](CommandLine& c) { c.reference_hz = 1001; }},
      {{"--headless", "--log", "p.csv", "--reference", "1000", "--reference-width", "0"},
       [](CommandLine& c) {
         // The lower end of the width's range: 0 is a mode like the others and must not be taken
         // for a missing value. In the row before this one, a second --reference without a suffix
         // replaces the whole of the first, so channel 2 does not linger.
         c.action = Action::Headless;
         c.log_file = "p.csv";
         c.reference_hz = 1000;
         c.reference_mode = 0;
       }},
      {{"--headless", "--autosave", "obs", "--grab-minutes", "90", "--latest", "web/Latest.PNG",
        "--stack", "288"},
       [](CommandLine& c) {
         // 90 minutes divide the day of 1440 into 16 slots, whereas 7 would leave a rest and is
         // refused. 288 is the largest stack; with slots of 90 minutes it covers 18 days.
         c.action = Action::Headless;
         c.autosave_dir = "obs";
         c.unattended.grab_minutes = 90;
         // The ending is accepted in capitals, and the path is kept as it was written.
         c.unattended.latest = "web/Latest.PNG";
         c.unattended.stack = 288;
       }},
      {{"--headless", "--autosave", "obs", "--keep-days", "1", "--keep-free", "500"},
       [](CommandLine& c) {
         // One day is the shortest time to keep pictures, 0 being refused. Both limits may be
         // given together, and both need --autosave.
         c.action = Action::Headless;
         c.autosave_dir = "obs";
         c.unattended.keep_days = 1;
         c.unattended.keep_free_mb = 500;
       }},
      // The window's auto-save may be started from its menu.
      {{"--grab-minutes", "1440", "--latest", "/srv/www/latest.bmp"},
       [](CommandLine& c) {
         // No --autosave here, and the line still passes because it is for the window. With
         // --headless the same options are refused without a folder, since nobody could choose one
         // later. 1440 minutes is the longest slot, a whole day.
         c.unattended.grab_minutes = 1440;
         c.unattended.latest = "/srv/www/latest.bmp";
       }},
      {{"--demo", "--mode", "9", "--centre", "1000", "--autosave", "obs", "--log", "p.csv", "--utc",
        "--duration", "60"},
       [](CommandLine& c) {
         // No action is set, so the run stays a window. Its options need no partner here:
         // --duration and --log belong to the window, and --demo is its only input, as --input
         // beside it would be refused.
         c.demo = true;
         c.mode = 9;
         c.centre = 1000;
         c.autosave_dir = "obs";
         c.log_file = "p.csv";
         c.utc = true;
         c.duration_seconds = 60.0;
       }},
  };
  // Each row is parsed afresh, with its own error string and its own wanted struct, so nothing
  // carries over from one row to the next.
  for (const auto& row : cases) {
    // Adds the row's command line to each failure below, including those inside
    // ExpectSameCommandLine, whose own line numbers would not tell which row it was.
    SCOPED_TRACE(Joined(row.args));
    std::string error;
    const std::optional<CommandLine> got = ParseCommandLine(row.args, error);
    // An ASSERT, because got is dereferenced below. Unlike the one in ExpectSameCommandLine, it
    // stands in the test itself, so a line refused by mistake ends the whole table; the parser's
    // message is printed to say why.
    ASSERT_TRUE(got) << error;
    // Starts from the defaults, and the row's function then changes only what its options should
    // change. Whatever it leaves alone must have its default in the parsed result too.
    CommandLine want;
    row.expected(want);
    ExpectSameCommandLine(*got, want);
  }
}

// A CommandLine made without the parser. The empty row of the table above compares the parser's
// result with these defaults, but it would not notice if the defaults themselves changed; this
// test does.
TEST(CommandLine, DefaultsLeaveTheTuningToStartUp) {
  const CommandLine c;
  EXPECT_EQ(c.action, Action::Window);
  // These have to be absent, not merely 0 or empty, because 0 is a real mode and a real gain, and
  // an empty title can be given on purpose. Start-up can then tell a value that was given from one
  // it has to choose.
  EXPECT_FALSE(c.mode || c.centre || c.gain || c.interval || c.title || c.rate);
  // For the command, empty text means that none was given. The parser can rely on this, as it
  // refuses an --on-save that holds only blanks.
  EXPECT_TRUE(c.on_save.empty());
  EXPECT_FALSE(c.start);
  EXPECT_FALSE(c.duration_seconds);
  EXPECT_FALSE(c.demo || c.autosave_png || c.plots || c.utc);
}

TEST(CommandLine, VersionNamesTheChainsArithmetic) {
  const std::string text = VersionText();
  EXPECT_TRUE(text.starts_with("vennoscope ")) << text;
  // Compares two truths rather than asking for the words: the text must name the 80-bit format
  // where kExtendedIs80Bit is true and must not name it elsewhere. The test thus holds on
  // platforms with either kind of long double.
  EXPECT_EQ(text.find("80-bit extended") != std::string::npos, kExtendedIs80Bit) << text;
  // The text holds exactly one newline.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

// The splitting is by blanks and nothing else, with no shell's rules. A program path or an
// argument that contains a blank can therefore not be written by quoting it.
TEST(CommandLine, OnSaveSplitsAtBlanksOnly) {
  EXPECT_EQ(SplitWords("upload"), std::vector<std::string>{"upload"});
  // Blanks at either end and several in a row, tabs included, make no empty words. The extra
  // parentheses around the expected vector keep the commas in its braces from being read as
  // further macro arguments.
  EXPECT_EQ(SplitWords("  rsync\t-a  host:obs/ "),
            (std::vector<std::string>{"rsync", "-a", "host:obs/"}));
  // Quotes, variables and shell operators are plain characters of a word.
  EXPECT_EQ(SplitWords("a 'b c' $HOME;rm"),
            (std::vector<std::string>{"a", "'b", "c'", "$HOME;rm"}));
  // Text of blanks alone gives no words, hence no program to run. This agrees with the parser,
  // which refuses --on-save " \t " with a message of its own.
  EXPECT_TRUE(SplitWords(" \t").empty());
}

// Each row is a line that must be refused, with the full message. There are two kinds of fault.
// Unknown names, missing values and bad values are reported in the order of the words, so --gain
// 15 --mode 12 names the gain. Options that do not go together show only once the line has been
// read, and there the order of the checks decides: --headless --demo --png is told about the
// missing place for results, not about --png. A new check put before the others can change which
// message such a row gets.
TEST(CommandLine, RefusedLinesGetTheirOwnMessage) {
  // For a numeric option the rows try values just outside its range and text that is not strictly
  // a number: a sign, a blank, a suffix, a hex prefix. The gain has two readings, which its rows
  // keep apart. Bare numbers from -6 to 9 are steps of 10 dB, and tens from -60 to 90 are dB, so 9
  // means 90 dB and 10 means one step. 15 fits neither, and 5dB is refused although a bare 5 is a
  // step.
  const struct {
    std::vector<std::string> args;
    // The whole text, compared letter by letter, so rewording a message in the parser means
    // changing its rows here. Messages quote the value or the word as it was typed, with its
    // blanks, and '' stands for an empty one. An empty value can also mean something else:
    // "--mode=" is reported as a missing value, while --mode followed by an empty word is a value
    // that is no number.
    const char* message;
  } cases[] = {
      // Options that go only with others.
      {{"--png"}, "--png goes with --autosave DIR"},
      {{"--render", "a.wav", "--out", "p", "--palette", "viridis"}, "--palette goes with --plots"},
      {{"--headless", "--autosave", "obs", "--palette", "viridis"}, "--palette goes with --plots"},
      {{"--palette", "jet"}, "--palette must be grey, viridis, magma or cividis, not 'jet'"},
      {{"--palette", "Viridis"},
       "--palette must be grey, viridis, magma or cividis, not 'Viridis'"},
      {{"--headless"},
       "--headless needs --autosave DIR or --log FILE (or both): it would record nothing"},
      {{"--headless", "--demo", "--png"},
       "--headless needs --autosave DIR or --log FILE (or both): it would record nothing"},
      {{"--headless", "--demo", "--log", "p.csv", "--meteors"},
       "--meteors on --headless needs --meteor-log FILE or --meteor-counts DIR (or both): its "
       "counts would go nowhere"},
      {{"--headless", "--render", "a.wav", "--out", "p"}, "choose one: --render or --headless"},
      {{"--rate", "8000"},
       "--rate is for --render and --headless; the window's rate is set in Setup"},
      {{"--headless", "--log", "p.csv", "--rate", "3999.99"},
       "--rate must be a sample rate from 4000 to 16000 Hz, not '3999.99'"},
      {{"--headless", "--log", "p.csv", "--rate", "16000.5"},
       "--rate must be a sample rate from 4000 to 16000 Hz, not '16000.5'"},
      {{"--headless", "--log", "p.csv", "--rate", "8e3x"},
       "--rate must be a sample rate from 4000 to 16000 Hz, not '8e3x'"},
      {{"--headless", "--log", "p.csv", "--on-save", "up"}, "--on-save goes with --autosave DIR"},
      // A render would write its pictures and end before the commands ran.
      {{"--render", "a.wav", "--out", "p", "--autosave", "obs", "--on-save", "up"},
       "--on-save is for the window and --headless; a render's pictures are all in DIR when it "
       "ends"},
      // Grabs on the clock.
      {{"--headless", "--log", "p.csv", "--grab-minutes", "10"},
       "--grab-minutes goes with --autosave DIR"},
      {{"--headless", "--log", "p.csv", "--latest", "latest.png"},
       "--latest goes with --autosave DIR"},
      {{"--autosave", "obs", "--stack", "4"}, "--stack goes with --grab-minutes N"},
      {{"--autosave", "obs", "--grab-minutes", "7"},
       "--grab-minutes must be a whole number of minutes from 1 to 1440 that divides a day "
       "(1440), such as 5, 10, 15, 30, 60 or 90, not '7'"},
      {{"--autosave", "obs", "--grab-minutes", "2880"},
       "--grab-minutes must be a whole number of minutes from 1 to 1440 that divides a day "
       "(1440), such as 5, 10, 15, 30, 60 or 90, not '2880'"},
      {{"--autosave", "obs", "--latest", "latest.jpg"},
       "--latest must name a .png or .bmp file, not 'latest.jpg'"},
      {{"--autosave", "obs", "--latest", "web/"}, "--latest must name a .png or .bmp file, not 'web/'"},
      {{"--autosave", "obs", "--grab-minutes", "10", "--stack", "1"},
       "--stack must be a whole number of slots from 2 to 288, not '1'"},
      {{"--headless", "--log", "p.csv", "--keep-days", "7"}, "--keep-days goes with --autosave DIR"},
      {{"--keep-free", "100"}, "--keep-free goes with --autosave DIR"},
      {{"--autosave", "obs", "--keep-days", "0"},
       "--keep-days must be a whole number of days from 1 to 36500, not '0'"},
      {{"--autosave", "obs", "--keep-free", "-5"},
       "--keep-free must be a whole number of megabytes above 0, not '-5'"},
      {{"--on-save-timeout", "300"}, "--on-save-timeout goes with --on-save COMMAND"},
      {{"--device", ""}, "--device needs a device name or number (see --list-devices)"},
      {{"--demo", "--device", "usb"},
       "--device chooses the sound card of the window and --headless; not with --demo"},
      {{"--input", "a.wav", "--device", "1"},
       "--device chooses the sound card of the window and --headless; not with --input"},
      {{"--render", "a.wav", "--out", "p", "--device", "1"},
       "--device chooses the sound card of the window and --headless; not with --render"},
      {{"--silence-seconds", "0"},
       "--silence-seconds must be a whole number of seconds from 1 to 86400, not '0'"},
      {{"--render", "a.wav", "--out", "p", "--silence-seconds", "5"},
       "--silence-seconds is for the window and --headless"},
      {{"--on-save", "up", "--on-save-timeout", "0"},
       "--on-save-timeout must be a whole number of seconds from 1 to 86400, not '0'"},
      {{"--on-save", "up", "--on-save-timeout", "1.5"},
       "--on-save-timeout must be a whole number of seconds from 1 to 86400, not '1.5'"},
      {{"--on-save", " \t "}, "--on-save needs a program to run"},
      {{"--render", "a.wav", "--out", "p", "--jobs", "0"},
       "--jobs must be a whole number of threads from 1 to 256, not '0'"},
      {{"--render", "a.wav", "--out", "p", "--jobs", "257"},
       "--jobs must be a whole number of threads from 1 to 256, not '257'"},
      {{"--demo", "--jobs", "2"}, "--jobs is for --render"},
      {{"--reference", "0"},
       "--reference must be a frequency in Hz above 0 and below 4000, optionally followed by @1 "
       "or @2 for the channel, not '0'"},
      {{"--reference", "4000@2"},
       "--reference must be a frequency in Hz above 0 and below 4000, optionally followed by @1 "
       "or @2 for the channel, not '4000@2'"},
      {{"--reference", "@2"},
       "--reference must be a frequency in Hz above 0 and below 4000, optionally followed by @1 "
       "or @2 for the channel, not '@2'"},
      {{"--reference", "1000@3"}, "--reference's channel after @ must be 1 or 2, not '3'"},
      {{"--reference", "1000@"}, "--reference's channel after @ must be 1 or 2, not ''"},
      {{"--reference-width", "9"}, "--reference-width goes with --reference HZ"},
      {{"--reference-offset"}, "--reference-offset goes with --reference HZ"},
      {{"--reference", "1000", "--reference-width", "12"},
       "--reference-width must be a mode from 0 to 11, not '12'"},
      {{"--demo", "--reference", "1000@2"},
       "--reference ...@2 needs a second channel; the demonstration signal has one"},
      {{"--headless", "--log", "p.csv", "--quiet"}, "--quiet is for --render"},
      {{"--demo", "--summary"}, "--summary is for --render"},
      // The echo counter's settings, each in its range, and only with it.
      {{"--meteor-threshold", "8"}, "the --meteor-... settings go with --meteors"},
      {{"--meteor-counts", "rmob"}, "--meteor-counts goes with --meteors"},
      {{"--meteors", "--meteor-threshold", "0.5"},
       "--meteor-threshold: meteor threshold 0.5 dB is out of range (1 to 60 dB)"},
      {{"--meteors", "--meteor-threshold", "ten"},
       "--meteor-threshold must be a number in dB, not 'ten'"},
      {{"--meteors", "--meteor-band", "1050:950"},
       "--meteor-band: meteor band 1050:950 must have LOW below HIGH"},
      {{"--meteors", "--meteor-band", "1000"},
       "--meteor-band: meteor band '1000' is not LOW:HIGH in Hz (e.g. 950:1050)"},
      {{"--meteors", "--meteor-min-duration", "20"},
       "--meteor-min-duration: meteor least duration 20 s is out of range (0.03 to 10 s)"},
      {{"--meteors", "--meteor-dead-time", "-1"},
       "--meteor-dead-time: meteor dead time -1 s is out of range (0 to 60 s)"},
      {{"--meteors", "--meteor-noise-jump", "0.5"},
       "--meteor-noise-jump: meteor noise jump 0.5 dB is out of range (1 to 30 dB)"},
      {{"--meteors", "--meteor-noise-jump", "3dB"},
       "--meteor-noise-jump must be a number in dB, not '3dB'"},
      {{"--meteors", "--meteor-coverage", "0"},
       "--meteor-coverage: meteor coverage 0 % is out of range (1 to 100 %)"},
      {{"--meteors", "--meteor-coverage", "101"},
       "--meteor-coverage: meteor coverage 101 % is out of range (1 to 100 %)"},
      {{"--meteors", "--meteor-coverage", "90%"},
       "--meteor-coverage must be a number in per cent of an hour, not '90%'"},
      {{"--meteor-coverage", "80"}, "the --meteor-... settings go with --meteors"},
      {{"--render", "a.wav", "--out", "p", "--meteors", "--meteor-log", "m.csv"},
       "--meteor-log is for the window and --headless; --render writes PREFIX-meteors.csv"},
      {{"--demo", "--png", "--utc"}, "--png goes with --autosave DIR"},
      {{"--render", "a.wav", "--out", "p", "--png"}, "--png goes with --autosave DIR"},
      {{"--plots"}, "--plots goes with --render or --autosave DIR"},
      {{"--render", "a.wav", "--out", "p", "--min-snr", "6"}, "--min-snr goes with --plots"},
      {{"--headless", "--log", "p.csv", "--min-snr", "6"},
       "--min-snr is for --render and the window"},
      {{"--min-snr", "6dB"}, "--min-snr must be a number of dB (such as 6 or 10.5), not '6dB'"},
      {{"--min-snr", "1e999"},
       "--min-snr must be a number of dB (such as 6 or 10.5), not '1e999'"},
      {{"--demo", "--plots", "--log", "p.csv"}, "--plots goes with --render or --autosave DIR"},
      {{"--plots=yes", "--autosave", "obs"}, "--plots takes no value"},
      {{"--out", "p"}, "--out goes with --render"},
      {{"--demo", "--out", "p"}, "--out goes with --render"},
      {{"--render", "a.wav"}, "--render needs --out PREFIX"},
      {{"--render", "a.wav", "--out", ""}, "--render needs --out PREFIX"},
      {{"--render", "a.wav", "--out", "p", "--log", "x.csv"},
       "--log is for the window; --render writes PREFIX-peaks.csv in the same format"},
      {{"--render", "a.wav", "--out", "p", "--duration", "60"},
       "--duration is for the window; --render ends with its recording"},
      {{"--render", "a.wav", "--out", "p", "--demo"},
       "--render reads its own input; --demo and --input are for the window"},
      {{"--input", "x.wav", "--render", "a.wav", "--out", "p"},
       "--render reads its own input; --demo and --input are for the window"},
      {{"--demo", "--input", "x.wav"}, "choose one input: --demo or --input FILE"},
      {{"--autosave", ""}, "--autosave needs a folder"},
      {{"--log", ""}, "--log needs a file name"},
      // Values missing at the end of the line.
      {{"--render"}, "--render needs a value"},
      {{"--render", "a.wav", "--out"}, "--out needs a value"},
      {{"--demo", "--input"}, "--input needs a value"},
      {{"--mode"}, "--mode needs a value"},
      {{"--mode="}, "--mode needs a value"},
      {{"--centre"}, "--centre needs a value"},
      {{"--gain"}, "--gain needs a value"},
      {{"--interval"}, "--interval needs a value"},
      {{"--start"}, "--start needs a value"},
      {{"--autosave"}, "--autosave needs a value"},
      {{"--log"}, "--log needs a value"},
      {{"--duration"}, "--duration needs a value"},
      {{"--mode", "3", "--mode"}, "--mode needs a value"},
      // Numbers out of range or not strictly decimal.
      {{"--mode", "12"}, "--mode must be a whole number from 0 to 11, not '12'"},
      {{"--mode", "-1"}, "--mode must be a whole number from 0 to 11, not '-1'"},
      {{"--mode", "1x"}, "--mode must be a whole number from 0 to 11, not '1x'"},
      {{"--mode", "+1"}, "--mode must be a whole number from 0 to 11, not '+1'"},
      {{"--mode", " 1"}, "--mode must be a whole number from 0 to 11, not ' 1'"},
      {{"--mode", "0x1"}, "--mode must be a whole number from 0 to 11, not '0x1'"},
      {{"--mode", "1.0"}, "--mode must be a whole number from 0 to 11, not '1.0'"},
      {{"--mode", ""}, "--mode must be a whole number from 0 to 11, not ''"},
      {{"--gain", "-7"},
       "--gain must be in dB from -60 to 90 in tens (or a step from -6 to 9), not '-7'"},
      {{"--gain", "15"},
       "--gain must be in dB from -60 to 90 in tens (or a step from -6 to 9), not '15'"},
      {{"--gain", "100"},
       "--gain must be in dB from -60 to 90 in tens (or a step from -6 to 9), not '100'"},
      {{"--gain", "-70"},
       "--gain must be in dB from -60 to 90 in tens (or a step from -6 to 9), not '-70'"},
      // A "dB" suffix means dB: 5 dB is no step of the control.
      {{"--gain", "5dB"},
       "--gain must be in dB from -60 to 90 in tens (or a step from -6 to 9), not '5dB'"},
      {{"--gain", "20 dB"},
       "--gain must be in dB from -60 to 90 in tens (or a step from -6 to 9), not '20 dB'"},
      {{"--gain", "dB"},
       "--gain must be in dB from -60 to 90 in tens (or a step from -6 to 9), not 'dB'"},
      {{"--gain", "2e1"},
       "--gain must be in dB from -60 to 90 in tens (or a step from -6 to 9), not '2e1'"},
      {{"--interval", "0"}, "--interval must be a whole number of ticks from 1 to 40960, not '0'"},
      {{"--interval", "40961"},
       "--interval must be a whole number of ticks from 1 to 40960, not '40961'"},
      {{"--interval", "99999999999999999999"},
       "--interval must be a whole number of ticks from 1 to 40960, not '99999999999999999999'"},
      {{"--centre", "abc"}, "--centre must be a frequency in Hz above 0 and below 4000, not 'abc'"},
      {{"--centre", "1600,5"},
       "--centre must be a frequency in Hz above 0 and below 4000, not '1600,5'"},
      {{"--centre", "0"}, "--centre must be a frequency in Hz above 0 and below 4000, not '0'"},
      {{"--centre", "4000"},
       "--centre must be a frequency in Hz above 0 and below 4000, not '4000'"},
      {{"--centre", "-1"}, "--centre must be a frequency in Hz above 0 and below 4000, not '-1'"},
      {{"--centre", "nan"}, "--centre must be a frequency in Hz above 0 and below 4000, not 'nan'"},
      {{"--centre", " 1000"},
       "--centre must be a frequency in Hz above 0 and below 4000, not ' 1000'"},
      {{"--duration", "0"}, "--duration must be a number of seconds above 0, not '0'"},
      {{"--duration", "-5"}, "--duration must be a number of seconds above 0, not '-5'"},
      // Above 0 in extended precision, 0 as the double the duration is kept in.
      {{"--duration", "17e-773"}, "--duration must be a number of seconds above 0, not '17e-773'"},
      {{"--duration", "2e9"}, "--duration must be a number of seconds above 0, not '2e9'"},
      {{"--duration", "1h"}, "--duration must be a number of seconds above 0, not '1h'"},
      // Dates that are not real, or not in the one form.
      {{"--start", "2023-02-29T00:00:00"},
       "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not '2023-02-29T00:00:00'"},
      {{"--start", "2100-02-29T00:00:00"},
       "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not '2100-02-29T00:00:00'"},
      {{"--start", "2026-04-31T00:00:00"},
       "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not '2026-04-31T00:00:00'"},
      {{"--start", "2026-13-01T00:00:00"},
       "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not '2026-13-01T00:00:00'"},
      {{"--start", "2026-00-01T00:00:00"},
       "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not '2026-00-01T00:00:00'"},
      {{"--start", "2026-12-00T00:00:00"},
       "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not '2026-12-00T00:00:00'"},
      {{"--start", "0000-01-01T00:00:00"},
       "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not '0000-01-01T00:00:00'"},
      {{"--start", "2026-12-17T24:00:00"},
       "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not '2026-12-17T24:00:00'"},
      {{"--start", "2026-12-17T07:60:00"},
       "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not '2026-12-17T07:60:00'"},
      {{"--start", "2026-12-17T07:00:60"},
       "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not '2026-12-17T07:00:60'"},
      {{"--start", "2026-12-17 07:00:00"},
       "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not '2026-12-17 07:00:00'"},
      {{"--start", "2026-12-17T07:00"},
       "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not '2026-12-17T07:00'"},
      {{"--start", "2026-12-17T07:00:00Z"},
       "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not '2026-12-17T07:00:00Z'"},
      {{"--start", "2026-1-17T07:00:00"},
       "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not '2026-1-17T07:00:00'"},
      {{"--start", "+026-12-17T07:00:00"},
       "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not '+026-12-17T07:00:00'"},
      {{"--start", "2026-12-17T07:00:0 "},
       "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not '2026-12-17T07:00:0 '"},
      {{"--start", ""}, "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not ''"},
      // Arguments that are no option of ours.
      {{"--frobnicate"}, "unknown option '--frobnicate' (try --help)"},
      {{"-platform", "offscreen"}, "unknown option '-platform' (try --help)"},
      {{"night.wav"}, "unknown option 'night.wav' (try --help)"},
      {{"--demo", ""}, "unknown option '' (try --help)"},
      {{"-"}, "unknown option '-' (try --help)"},
      {{"--"}, "unknown option '--' (try --help)"},
      {{"--", "--demo"}, "unknown option '--' (try --help)"},
      {{"-d"}, "unknown option '-d' (try --help)"},
      // A name a slip or two from one of ours is suggested; the start of the
      // message stays the same for scripts that match it.
      {{"--center", "1000"}, "unknown option '--center' (did you mean --centre?)"},
      {{"--center=1000"}, "unknown option '--center=1000' (did you mean --centre?)"},
      {{"-centre", "1000"}, "unknown option '-centre' (did you mean --centre?)"},
      {{"--Mode", "3"}, "unknown option '--Mode' (did you mean --mode?)"},
      {{"--mod", "3"}, "unknown option '--mod' (did you mean --mode?)"},
      {{"--list-device"}, "unknown option '--list-device' (did you mean --list-devices?)"},
      {{"--refrence-widht", "9"},
       "unknown option '--refrence-widht' (did you mean --reference-width?)"},
      {{"--on-save-timout", "60"},
       "unknown option '--on-save-timout' (did you mean --on-save-timeout?)"},
      // Short names need a closer match: "--lug" is --log, "--pix" is not --png.
      {{"--lug", "p.csv"}, "unknown option '--lug' (did you mean --log?)"},
      {{"--pix"}, "unknown option '--pix' (try --help)"},
      {{"--mode", "3", "--guin", "20"}, "unknown option '--guin' (did you mean --gain?)"},
      {{"--png=yes", "--autosave", "obs"}, "--png takes no value"},
      // The first fault on the line is the one reported.
      {{"--frobnicate", "--mode", "12"}, "unknown option '--frobnicate' (try --help)"},
      {{"--mode", "12", "--frobnicate"}, "--mode must be a whole number from 0 to 11, not '12'"},
      {{"--frobnicate", "--help"}, "unknown option '--frobnicate' (try --help)"},
      {{"--frobnicate", "--mode"}, "unknown option '--frobnicate' (try --help)"},
      {{"--gain", "15", "--mode", "12"},
       "--gain must be in dB from -60 to 90 in tens (or a step from -6 to 9), not '15'"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(Joined(row.args));
    // A fresh string for each row, so that a refusal without a message cannot pass on the text of
    // the row before.
    std::string error;
    // EXPECT is enough here, as nothing is dereferenced. A line that is accepted by mistake fails
    // its own row, and the rows after it still run.
    EXPECT_FALSE(ParseCommandLine(row.args, error));
    // error is a std::string, so this compares the characters and not the pointers.
    EXPECT_EQ(error, row.message);
  }
}

// The settings of vennoscope.conf stand where the command line gives none;
// a pair that does not go together is named with both sources.
TEST(CommandLine, MeteorSettingsGivenWinOverTheKeptOnes) {
  // Stands for the settings read from vennoscope.conf; the test fills them by hand and needs no
  // file. Each value set here is either replaced by the command line or expected back unchanged.
  MeteorSettings kept;
  kept.threshold_db = 12;
  kept.band_low_hz = 950;
  kept.band_high_hz = 1050;
  // Short on purpose. It fits the least duration of the first merge, which succeeds, but not the 1
  // s given in the second.
  kept.longest_meteor_s = 0.5L;
  std::string error;
  // Gives one setting only. The threshold is the one that must win; the others have to come from
  // the kept settings.
  auto command = ParseCommandLine({"--meteors", "--meteor-threshold", "8"}, error);
  ASSERT_TRUE(command) << error;
  // Parsing and merging are separate steps: the parser sees only the words, and this call brings
  // in the kept settings and checks the result as a whole. It returns nothing and fills error when
  // the two do not fit.
  std::optional<MeteorSettings> merged = MergedMeteorSettings(command->meteor, kept, error);
  ASSERT_TRUE(merged) << error;
  // 8 from the command line, not the kept 12. The two checks after it show that the kept band and
  // the longest duration survive, so one meteor option does not reset the others to their
  // defaults.
  EXPECT_EQ(merged->threshold_db, 8);
  EXPECT_EQ(merged->band_low_hz, 950);
  EXPECT_EQ(merged->longest_meteor_s, 0.5L);

  // 1 s is within the option's own range of 0.03 to 10 s, so the parser accepts the line. The
  // conflict with the kept 0.5 s appears only in the merge.
  command = ParseCommandLine({"--meteors", "--meteor-min-duration", "1"}, error);
  ASSERT_TRUE(command) << error;
  // The merge refuses the pair instead of adjusting one of the two values to fit.
  EXPECT_FALSE(MergedMeteorSettings(command->meteor, kept, error));
  // The message names the option that was typed and also the file the other value came from.
  // Without the file's name, the user would be told of a 0.5 s that is nowhere on the command
  // line.
  EXPECT_EQ(error,
            "--meteor-min-duration: meteor longest 0.5 s is below the least duration 1 s (with "
            "the meteor settings of vennoscope.conf)");
}

}  // namespace
