#include "app/command_line.h"

#include <charconv>
#include <cmath>

#include "dsp/number_text.h"

namespace {

bool ParseInteger(const std::string& text, long long low, long long high, long long& value) {
  long long parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return false;
  if (parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<LocalTime> ParseStartTime(const std::string& text) {
  // YYYY-MM-DDTHH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  auto field = [&](int at, int width, int low, int high, int& out) {
    long long value = 0;
    if (!ParseInteger(text.substr(at, width), low, high, value)) return false;
    out = static_cast<int>(value);
    return true;
  };
  LocalTime t;
  if (!field(0, 4, 1, 9999, t.year) || !field(5, 2, 1, 12, t.month) || !field(8, 2, 1, 31, t.day) ||
      !field(11, 2, 0, 23, t.hour) || !field(14, 2, 0, 59, t.minute) ||
      !field(17, 2, 0, 59, t.second)) {
    return std::nullopt;
  }
  if (t.day > DaysInMonth(t.year, t.month)) return std::nullopt;
  return t;
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
  CommandLine c;
  bool have_out = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) {
        error = option + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    long long number = 0;
    if (option == "--help" || option == "-h") {
      c.action = CommandLine::Action::Help;
      return c;
    } else if (option == "--list-devices") {
      c.action = CommandLine::Action::ListDevices;
    } else if (option == "--demo") {
      c.demo = true;
    } else if (option == "--input") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      c.input_file = *v;
    } else if (option == "--render") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      c.action = CommandLine::Action::Render;
      c.render_input = *v;
    } else if (option == "--out") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      c.out_prefix = *v;
      have_out = true;
    } else if (option == "--mode") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      if (!ParseInteger(*v, 0, 11, number)) {
        error = "--mode must be a whole number from 0 to 11, not '" + *v + "'";
        return std::nullopt;
      }
      c.mode = static_cast<int>(number);
    } else if (option == "--centre") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      const std::optional<Extended> centre = ParseFloat(*v, ".", false);
      if (!centre || !(*centre > 0 && *centre < 4000)) {
        error = "--centre must be a frequency in Hz above 0 and below 4000, not '" + *v + "'";
        return std::nullopt;
      }
      c.centre = *centre;
    } else if (option == "--gain") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      if (!ParseInteger(*v, -6, 9, number)) {
        error = "--gain must be a whole number from -6 to 9, not '" + *v + "'";
        return std::nullopt;
      }
      c.gain = static_cast<int>(number);
    } else if (option == "--interval") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      if (!ParseInteger(*v, 1, 40960, number)) {
        error = "--interval must be a whole number of ticks from 1 to 40960, not '" + *v + "'";
        return std::nullopt;
      }
      c.interval = static_cast<std::uint32_t>(number);
    } else if (option == "--start") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      c.start = ParseStartTime(*v);
      if (!c.start) {
        error = "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not '" + *v + "'";
        return std::nullopt;
      }
    } else if (option == "--autosave") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = "--autosave needs a folder";
        return std::nullopt;
      }
      c.autosave_dir = *v;
    } else if (option == "--png") {
      c.autosave_png = true;
    } else if (option == "--log") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = "--log needs a file name";
        return std::nullopt;
      }
      c.log_file = *v;
    } else if (option == "--utc") {
      c.utc = true;
    } else if (option == "--duration") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      const std::optional<Extended> parsed = ParseFloat(*v, ".", false);
      // Checked as the double it is kept in: a tiny extended value is 0 there.
      const double seconds = parsed ? static_cast<double>(*parsed) : 0;
      if (!(seconds > 0) || seconds > 1e9) {
        error = "--duration must be a number of seconds above 0, not '" + *v + "'";
        return std::nullopt;
      }
      c.duration_seconds = seconds;
    } else {
      error = "unknown option '" + option + "' (try --help)";
      return std::nullopt;
    }
  }
  if (c.action == CommandLine::Action::Render) {
    if (!have_out || c.out_prefix.empty()) {
      error = "--render needs --out PREFIX";
      return std::nullopt;
    }
    if (c.demo || !c.input_file.empty()) {
      error = "--render reads its own input; --demo and --input are for the window";
      return std::nullopt;
    }
    if (!c.log_file.empty()) {
      error = "--log is for the window; --render writes PREFIX-peaks.csv in the same format";
      return std::nullopt;
    }
    if (c.duration_seconds) {
      error = "--duration is for the window; --render ends with its recording";
      return std::nullopt;
    }
  } else if (have_out) {
    error = "--out goes with --render";
    return std::nullopt;
  }
  if (c.autosave_png && c.autosave_dir.empty()) {
    error = "--png goes with --autosave DIR";
    return std::nullopt;
  }
  if (c.demo && !c.input_file.empty()) {
    error = "choose one input: --demo or --input FILE";
    return std::nullopt;
  }
  return c;
}

std::string HelpText() {
  return R"(Usage:
  vennoscope                     the window, on the sound card
  vennoscope --demo              the window, on a generated demonstration signal
  vennoscope --input FILE        the window, replaying a recording in real time
  vennoscope --list-devices      list the capture devices as NUMBER: NAME
  vennoscope --render INPUT --out PREFIX [--mode 0..11] [--centre HZ]
             [--gain -6..9] [--interval TICKS] [--start YYYY-MM-DDTHH:MM:SS]
             [--autosave DIR [--png]] [--utc]
  vennoscope --help

Unattended observation (each off unless asked for; with the window too):
  --autosave DIR   every 792 new dopplergram columns, and once more at the end,
                   save the dopplergram, annotated, as DIR/YYYYMMDD-HHMMSS.bmp,
                   named by the time of its first column; every column drawn
                   is in exactly one picture, whatever is cleared or paused
  --png            auto-saved pictures as .png instead of .bmp
  --log FILE       (window) add a row per dopplergram column to FILE, in the
                   format of PREFIX-peaks.csv below; never truncated, flushed
                   row by row
  --utc            the caption clock, time marks, hour labels, annotations,
                   auto-save names and the log in UTC instead of local time
                   (and --start is then UTC)
  --duration S     (window) end the program after S seconds, as Quit does

Rendering feeds a recording (WAV, FLAC and other formats libsndfile reads; any
sample format and rate, the first channel) through the receiver as fast as it
can, exactly as the window would show it, and writes:
  PREFIX-dopplergram.bmp  the dopplergram, annotated as Save Dopplergram does,
                          titled with the input file's name
  PREFIX-spectrum.bmp     the last spectrum, as Save Spectrum writes it
  PREFIX-peaks.csv        one row per dopplergram column:
      time            the column's local time, YYYY-MM-DDTHH:MM:SS.mmm
      peak_hz         the strongest displayed bin's frequency
      peak_db         its level in dB
      utc_time        the column's time in UTC
      centre_hz       the centre frequency
      scan_width_hz   the scan width
      fine_peak_hz    the peak refined between bins: a parabola through the
                      log powers of the peak bin and its two neighbours (the
                      Gaussian estimator for the Hann window)
      noise_floor_db  the median level of the 205 displayed bins

  --mode N       scan width: 0 = 3200 Hz, 1 = 1600, 2 = 800, 3 = 400, 4 = 200,
                 5 = 100, 6 = 80, 7 = 40, 8 = 20, 9 = 10, 10 = 5, 11 = 2.5 Hz
                 (default 0)
  --centre HZ    centre frequency, above 0 and below 4000, with a point
                 (default 1600; raised to the mode's floor of 0.4 x its rate)
  --gain N       display gain in steps of 10 dB (default 0)
  --interval N   display ticks (256 samples, 32 ms) per dopplergram column
                 (default: the mode's own)
  --start T      local time of the first sample (default: the file's
                 modification time less its duration); marks, labels, the
                 annotation and the CSV follow the recording's own time line

Exit status 0 on success; on bad input one line on standard error, a non-zero
status, and no output files.
)";
}
