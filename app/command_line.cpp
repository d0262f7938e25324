#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "app/option_combinations.h"
#include "app/option_suggestion.h"
#include "audio/wave_format.h"
#include "dsp/number_text.h"
#include "dsp/quoted_name.h"

namespace {

// An option's value refused by the option itself, with the message to show.
class Refusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// --help or --version was read: answered at once, whatever follows it.
struct HelpAsked {};
struct VersionAsked {};

// Decimal digits with an optional minus and nothing else: no "+", blank or
// base prefix.
std::optional<long long> WholeNumber(std::string_view text, long long low, long long high) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

long long WholeNumberOrRefuse(const std::string& text, long long low, long long high,
                              const std::string& refusal) {
  const std::optional<long long> value = WholeNumber(text, low, high);
  if (!value) throw Refusal(refusal + ", not " + QuotedText(text));
  return *value;
}

// The window shows the gain in dB, 10 dB a step; scripts written before
// --gain took dB pass the step count. The two never collide: steps are -6
// to 9, dB values are tens, and 0 means the same either way. A "dB" suffix
// asks for dB whatever the number.
std::optional<int> GainSteps(std::string_view text) {
  bool decibels = false;
  if (text.size() > 2) {
    const std::string_view suffix = text.substr(text.size() - 2);
    decibels = (suffix[0] == 'd' || suffix[0] == 'D') && (suffix[1] == 'b' || suffix[1] == 'B');
  }
  if (decibels) text.remove_suffix(2);
  const std::optional<long long> value = WholeNumber(text, -60, 90);
  if (!value) return std::nullopt;
  if (!decibels && *value >= -6 && *value <= 9) return static_cast<int>(*value);
  if (*value % 10 != 0) return std::nullopt;
  return static_cast<int>(*value / 10);
}

// The long names CLI11 knows, for suggestions.
std::vector<std::string> LongNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    const std::vector<std::string>& long_names = option->get_lnames();
    names.insert(names.end(), long_names.begin(), long_names.end());
  }
  return names;
}

std::string UnknownOptionMessage(const std::string& argument, const CLI::App& app) {
  const std::optional<std::string> meant = NearestOption(argument, LongNames(app));
  return "unknown option " + QuotedText(argument) +
         (meant ? " (did you mean " + *meant + "?)" : " (try --help)");
}

// Declares the options. Each acts as it is read, left to right: of a
// repeated option the last value stands, and the first fault on the line is
// the one reported. An option's value is the next argument whatever it looks
// like: a recording may well be named "-platform".
class OptionTable {
 public:
  explicit OptionTable(CLI::App& app) : app_(app) {}

  void flag(const std::string& names, std::function<void()> act) const {
    CLI::Option* option = app_.add_flag_callback(names, std::move(act))->trigger_on_parse();
    option->check([option](const std::string& value) -> std::string {
      if (value != "true") throw Refusal(option->get_name() + " takes no value");
      return {};
    });
  }
  void value(const std::string& name, std::function<void(const std::string&)> act) const {
    app_.add_option_function<std::string>(name, std::move(act))->trigger_on_parse();
  }

 private:
  CLI::App& app_;
};

// What to run and on what: the window, --headless, --render, the input.
void AddRunOptions(const OptionTable& o, CommandLine& c, bool& headless, bool& have_out) {
  o.flag("-h,--help", [] { throw HelpAsked(); });
  o.flag("--version", [] { throw VersionAsked(); });
  o.flag("--list-devices", [&c] { c.action = CommandLine::Action::ListDevices; });
  o.flag("--headless", [&headless] { headless = true; });
  o.flag("--demo", [&c] { c.demo = true; });
  o.value("--input", [&c](const std::string& v) { c.input_file = v; });
  o.value("--render", [&c](const std::string& v) {
    c.action = CommandLine::Action::Render;
    c.render_input = v;
  });
  o.value("--out", [&c, &have_out](const std::string& v) {
    c.out_prefix = v;
    have_out = true;
  });
}

// The receiver's tuning, the title, the card and the reference receiver.
void AddTuningOptions(const OptionTable& o, CommandLine& c) {
  o.value("--mode", [&c](const std::string& v) {
    c.mode = static_cast<int>(
        WholeNumberOrRefuse(v, 0, 11, "--mode must be a whole number from 0 to 11"));
  });
  o.value("--centre", [&c](const std::string& v) {
    const std::optional<Extended> centre = ParseFloat(v, ".", false);
    if (!centre || !(*centre > 0 && *centre < 4000)) {
      throw Refusal("--centre must be a frequency in Hz above 0 and below 4000, not " +
                    QuotedText(v));
    }
    c.centre = *centre;
  });
  o.value("--gain", [&c](const std::string& v) {
    c.gain = GainSteps(v);
    if (!c.gain) {
      throw Refusal("--gain must be in dB from -60 to 90 in tens (or a step from -6 to 9), not " +
                    QuotedText(v));
    }
  });
  o.value("--interval", [&c](const std::string& v) {
    c.interval = static_cast<std::uint32_t>(WholeNumberOrRefuse(
        v, 1, 40960, "--interval must be a whole number of ticks from 1 to 40960"));
  });
  o.value("--title", [&c](const std::string& v) { c.title = v; });
  o.value("--rate", [&c](const std::string& v) {
    const std::optional<Extended> rate = ParseFloat(v, ".", false);
    // The bounds the settings file's rate keeps to.
    if (!rate || !(*rate >= kLowestSampleRate && *rate <= kHighestSampleRate)) {
      throw Refusal("--rate must be a sample rate from " + std::to_string(kLowestSampleRate) +
                    " to " + std::to_string(kHighestSampleRate) + " Hz, not " + QuotedText(v));
    }
    c.rate = *rate;
  });
  o.value("--device", [&c](const std::string& v) {
    if (v.empty()) throw Refusal("--device needs a device name or number (see --list-devices)");
    c.device = v;
  });
  o.value("--silence-seconds", [&c](const std::string& v) {
    c.silence_seconds = static_cast<int>(WholeNumberOrRefuse(
        v, 1, 86400, "--silence-seconds must be a whole number of seconds from 1 to 86400"));
  });
  o.value("--reference", [&c](const std::string& v) {
    const std::size_t at = v.rfind('@');
    const std::string frequency = v.substr(0, at);
    const std::optional<Extended> hz = ParseFloat(frequency, ".", false);
    if (!hz || !(*hz > 0 && *hz < 4000)) {
      throw Refusal(
          "--reference must be a frequency in Hz above 0 and below 4000, "
          "optionally followed by @1 or @2 for the channel, not " +
          QuotedText(v));
    }
    c.reference_channel = 1;
    if (at != std::string::npos) {
      c.reference_channel = static_cast<int>(WholeNumberOrRefuse(
          v.substr(at + 1), 1, 2, "--reference's channel after @ must be 1 or 2"));
    }
    c.reference_hz = *hz;
  });
  o.value("--reference-width", [&c](const std::string& v) {
    c.reference_mode = static_cast<int>(
        WholeNumberOrRefuse(v, 0, 11, "--reference-width must be a mode from 0 to 11"));
  });
  o.flag("--reference-offset", [&c] { c.reference_offset = true; });
}

// What is written, where and how: auto-save, logs, plots, the render's
// threads and lines, the echo counter and the station's options.
void AddOutputOptions(const OptionTable& o, CommandLine& c) {
  o.value("--on-save", [&c](const std::string& v) {
    if (SplitWords(v).empty()) throw Refusal("--on-save needs a program to run");
    c.on_save = v;
  });
  o.value("--on-save-timeout", [&c](const std::string& v) {
    c.on_save_timeout = static_cast<int>(WholeNumberOrRefuse(
        v, 1, 86400, "--on-save-timeout must be a whole number of seconds from 1 to 86400"));
  });
  o.value("--start", [&c](const std::string& v) {
    c.start = ParseStartTime(v);
    if (!c.start) {
      throw Refusal("--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not " +
                    QuotedText(v));
    }
  });
  o.value("--autosave", [&c](const std::string& v) {
    if (v.empty()) throw Refusal("--autosave needs a folder");
    c.autosave_dir = v;
  });
  o.flag("--png", [&c] { c.autosave_png = true; });
  o.flag("--plots", [&c] { c.plots = true; });
  o.value("--palette", [&c](const std::string& v) {
    c.palette = ColourMapNamed(v);
    if (!c.palette)
      throw Refusal(std::string("--palette must be ") + kColourMapNames + ", not " + QuotedText(v));
  });
  o.value("--log", [&c](const std::string& v) {
    if (v.empty()) throw Refusal("--log needs a file name");
    c.log_file = v;
  });
  o.flag("--utc", [&c] { c.utc = true; });
  o.value("--min-snr", [&c](const std::string& v) {
    const std::optional<Extended> db = ParseFloat(v, ".", false);
    if (!db || !std::isfinite(double(*db))) {
      throw Refusal("--min-snr must be a number of dB (such as 6 or 10.5), not " + QuotedText(v));
    }
    c.min_snr_db = double(*db);
  });
  o.value("--jobs", [&c](const std::string& v) {
    c.jobs = static_cast<int>(
        WholeNumberOrRefuse(v, 1, 256, "--jobs must be a whole number of threads from 1 to 256"));
  });
  o.flag("--quiet", [&c] { c.quiet = true; });
  o.flag("--summary", [&c] { c.summary = true; });
  o.value("--duration", [&c](const std::string& v) {
    const std::optional<Extended> parsed = ParseFloat(v, ".", false);
    // Checked as the double it is kept in: a tiny extended value is 0 there.
    const double seconds = parsed ? static_cast<double>(*parsed) : 0;
    if (!(seconds > 0) || seconds > 1e9) {
      throw Refusal("--duration must be a number of seconds above 0, not " + QuotedText(v));
    }
    c.duration_seconds = seconds;
  });
  o.flag("--meteors", [&c] { c.meteor.on = true; });
  for (const std::string_view name : kMeteorValueOptions) {
    o.value(std::string(name), [&c, name](const std::string& v) {
      if (std::string refusal = SetMeteorOption(c.meteor, name, v); !refusal.empty())
        throw Refusal(refusal);
    });
  }
  for (const std::string_view name : kUnattendedValueOptions) {
    o.value(std::string(name), [&c, name](const std::string& v) {
      if (std::string refusal = SetUnattendedOption(c.unattended, name, v); !refusal.empty())
        throw Refusal(refusal);
    });
  }
}

}  // namespace

std::optional<ReferenceSettings> ReferenceOf(const CommandLine& c) {
  if (!c.reference_hz) return std::nullopt;
  ReferenceSettings settings;
  settings.frequency_hz = *c.reference_hz;
  settings.second_channel = c.reference_channel == 2;
  if (c.reference_mode) settings.mode = static_cast<std::uint8_t>(*c.reference_mode);
  settings.correction =
      c.reference_offset ? ReferenceCorrection::Offset : ReferenceCorrection::Ratio;
  return settings;
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
    words.emplace_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

std::optional<LocalTime> ParseStartTime(const std::string& text) {
  // A digit wherever the pattern has a 0: no sign, blank or short field.
  constexpr std::string_view kPattern = "0000-00-00T00:00:00";
  if (text.size() != kPattern.size()) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kPattern[i] == '0' ? !digit : text[i] != kPattern[i]) return std::nullopt;
  }
  const auto field = [&text](std::size_t at, std::size_t width) {
    int value = 0;
    std::from_chars(text.data() + at, text.data() + at + width, value);
    return value;
  };
  LocalTime t;
  t.year = field(0, 4);
  t.month = field(5, 2);
  t.day = field(8, 2);
  t.hour = field(11, 2);
  t.minute = field(14, 2);
  t.second = field(17, 2);
  const std::chrono::year_month_day date{std::chrono::year(t.year),
                                         std::chrono::month(static_cast<unsigned>(t.month)),
                                         std::chrono::day(static_cast<unsigned>(t.day))};
  if (t.year < 1 || !date.ok() || t.hour > 23 || t.minute > 59 || t.second > 59) {
    return std::nullopt;
  }
  return t;
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
  CommandLine c;
  bool have_out = false;

  CLI::App app;
  app.set_help_flag();  // HelpText() is the help

  const OptionTable options(app);
  bool headless = false;
  AddRunOptions(options, c, headless, have_out);
  AddTuningOptions(options, c);
  AddOutputOptions(options, c);

  bool help = false;
  bool version = false;
  std::string fault;
  try {
    app.parse(std::vector<std::string>(args.rbegin(), args.rend()));  // CLI11 pops from the back
  } catch (const HelpAsked&) {
    help = true;
  } catch (const VersionAsked&) {
    version = true;
  } catch (const Refusal& refusal) {
    fault = refusal.what();
  } catch (const CLI::ArgumentMismatch&) {
    // Every option takes the next argument, so only the last one can lack its value.
    const std::string& last = args.back();
    fault = last.substr(0, last.find('=')) + " needs a value";
  } catch (const CLI::Error& other) {
    // Its texts may hold the argument as it was given.
    fault = QuotedName(other.what());
  }
  // CLI11 sets an argument it does not know aside and reports it only at the
  // end of the line; one set aside before a fault or --help came first.
  if (const std::vector<std::string> unknown = app.remaining(); !unknown.empty()) {
    error = UnknownOptionMessage(unknown.front(), app);
    return std::nullopt;
  }
  if (!fault.empty()) {
    error = fault;
    return std::nullopt;
  }
  if (help || version) {
    c.action = help ? CommandLine::Action::Help : CommandLine::Action::Version;
    return c;
  }

  if (headless && c.action == CommandLine::Action::Window) c.action = CommandLine::Action::Headless;
  if (std::string problem = OptionCombinationProblem(c, headless, have_out); !problem.empty()) {
    error = problem;
    return std::nullopt;
  }
  return c;
}
