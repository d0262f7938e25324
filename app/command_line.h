#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dsp/extended.h"
#include "display/clock.h"

// What the program was asked to do on its command line. Scripts call the
// renderer, so its options and their meanings stay as they are.
struct CommandLine {
  enum class Action { Window, Render, ListDevices, Help };
  Action action = Action::Window;

  // The window's input instead of the sound card.
  bool demo = false;
  std::string input_file;

  // --render INPUT --out PREFIX and its settings.
  std::string render_input;
  std::string out_prefix;
  int mode = 0;
  Extended centre = 1600;
  int gain = 0;
  std::optional<std::uint32_t> interval;  // the mode's own when absent
  std::optional<LocalTime> start;         // the file's time line when absent

  // Unattended observation, all off unless asked for.
  std::string autosave_dir;                // --autosave DIR (window and renderer)
  bool autosave_png = false;               // --png: auto-saved pictures as PNG
  std::string log_file;                    // --log FILE (window)
  bool utc = false;                        // --utc: every time in UTC
  std::optional<double> duration_seconds;  // --duration SECONDS (window)
};

// Parses the arguments after the program name. On a bad command line returns
// nothing and sets error to one line that names the option.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);

// "YYYY-MM-DDTHH:MM:SS", a real date and time.
std::optional<LocalTime> ParseStartTime(const std::string& text);

std::string HelpText();
