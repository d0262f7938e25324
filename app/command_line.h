#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/meteor_options.h"
#include "app/unattended_options.h"
#include "display/clock.h"
#include "dsp/extended.h"
#include "dsp/reference_receiver.h"
#include "picture/colour_map.h"

// What the program was asked to do on its command line. Scripts call the
// renderer, so its options and their meanings stay as they are.
struct CommandLine {
  enum class Action { Window, Headless, Render, ListDevices, Help, Version };
  Action action = Action::Window;

  // The window's (or --headless run's) input instead of the sound card.
  bool demo = false;
  std::string input_file;

  // --render INPUT --out PREFIX.
  std::string render_input;
  std::string out_prefix;
  std::optional<LocalTime> start;  // the file's time line when absent

  // The tuning and title; each absent unless given, so that the window's
  // kept values stand for what the line does not say.
  std::optional<int> mode;
  std::optional<Extended> centre;
  std::optional<int> gain;
  std::optional<std::uint32_t> interval;
  std::optional<std::string> title;
  // --device NAME|INDEX (window and headless): the sound card for this run,
  // never kept; empty for the one chosen in Setup.
  std::string device;
  // --silence-seconds S: how long the input must be silent to be told.
  std::optional<int> silence_seconds;
  // --rate HZ (render and headless): the calibrated sample rate.
  std::optional<Extended> rate;

  // Unattended observation, all off unless asked for.
  std::string autosave_dir;                // --autosave DIR (window and renderer)
  bool autosave_png = false;               // --png: auto-saved pictures as PNG
  bool plots = false;                      // --plots: plots beside the render's and
                                           // auto-save's pictures
  std::string log_file;                    // --log FILE (window)
  bool utc = false;                        // --utc: every time in UTC
  std::optional<double> duration_seconds;  // --duration SECONDS (window, headless)
  std::string on_save;                     // --on-save PROGRAM: run after each auto-saved picture
  std::optional<int> on_save_timeout;      // --on-save-timeout SECONDS: its time limit
  std::optional<double> min_snr_db;        // --min-snr DB: weaker columns left out of the
                                           // Doppler plot and the Doppler window
  std::optional<ColourMap> palette;        // --palette MAP: the dopplergram plots' colours

  // --reference HZ[@CHANNEL], --reference-width MODE, --reference-offset: a
  // second receiver on a carrier of known frequency corrects the peaks.
  std::optional<Extended> reference_hz;
  int reference_channel = 1;
  std::optional<int> reference_mode;
  bool reference_offset = false;

  // --render: threads for the chain (absent: the cores available); --quiet:
  // no progress line and no end line; --summary: the end line (what was
  // written, the span, the time taken) even where no one watches.
  std::optional<int> jobs;
  bool quiet = false;
  bool summary = false;

  // --meteors and its settings: the echo counter.
  MeteorOptions meteor;
  // --grab-minutes, --latest, --stack, --keep-days, --keep-free.
  UnattendedOptions unattended;
};

// Parses the arguments after the program name. On a bad command line returns
// nothing and sets error to one line that names the option.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);

// The reference receiver --reference asks for, if any.
std::optional<ReferenceSettings> ReferenceOf(const CommandLine& command);

// How long a silent input goes untold without --silence-seconds.
inline constexpr int kDefaultSilenceSeconds = 60;

// The time limit of an --on-save command without --on-save-timeout.
inline constexpr int kDefaultOnSaveTimeoutSeconds = 300;

// --on-save's words: split at blanks and tabs, nothing else (no quotes, no
// variables, no shell).
std::vector<std::string> SplitWords(std::string_view text);

// "YYYY-MM-DDTHH:MM:SS", a real date and time.
std::optional<LocalTime> ParseStartTime(const std::string& text);
