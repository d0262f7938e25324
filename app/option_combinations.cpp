#include "app/option_combinations.h"

#include <string>

namespace {

// Which run the line asks for (the window, --headless or --render) and the
// options only one of them takes.
std::string RunProblem(const CommandLine& c, bool headless, bool have_out) {
  const bool render = c.action == CommandLine::Action::Render;
  if (render && headless) {
    return "choose one: --render or --headless";
  }
  if (render) {
    if (!have_out || c.out_prefix.empty()) {
      return "--render needs --out PREFIX";
    }
    if (c.demo || !c.input_file.empty()) {
      return "--render reads its own input; --demo and --input are for the window";
    }
    if (!c.log_file.empty()) {
      return "--log is for the window; --render writes PREFIX-peaks.csv in the same format";
    }
    if (c.duration_seconds) {
      return "--duration is for the window; --render ends with its recording";
    }
    // A render writes its pictures in a burst and ends: a script that runs
    // it can act on them afterwards.
    if (!c.on_save.empty()) {
      return "--on-save is for the window and --headless; a render's pictures are all in DIR "
             "when it ends";
    }
  } else if (have_out) {
    return "--out goes with --render";
  }
  if ((c.jobs || c.quiet || c.summary) && !render) {
    return std::string(c.jobs ? "--jobs" : c.quiet ? "--quiet" : "--summary") + " is for --render";
  }
  if (c.rate && !render && !headless) {
    return "--rate is for --render and --headless; the window's rate is set in Setup";
  }
  return {};
}

// Unattended recording: what it records, where, and what it runs after.
std::string RecordingProblem(const CommandLine& c, bool headless) {
  const bool render = c.action == CommandLine::Action::Render;
  // Where a headless run records is said on its own command line, not taken
  // from whatever the window last used.
  const bool counts_kept = !c.meteor.log_file.empty() || !c.meteor.counts_dir.empty();
  if (headless && c.meteor.on && !counts_kept) {
    return "--meteors on --headless needs --meteor-log FILE or --meteor-counts DIR (or both): "
           "its counts would go nowhere";
  }
  if (headless && c.autosave_dir.empty() && c.log_file.empty() && !c.meteor.on) {
    return "--headless needs --autosave DIR or --log FILE (or both): it would record nothing";
  }
  // The window may also auto-save into its kept folder or one chosen in its
  // menu; the counts files of --meteors are handed to the command too.
  if (headless && !c.on_save.empty() && c.autosave_dir.empty() && !c.meteor.on) {
    return "--on-save goes with --autosave DIR";
  }
  if (c.on_save_timeout && c.on_save.empty()) {
    return "--on-save-timeout goes with --on-save COMMAND";
  }
  if (c.autosave_png && c.autosave_dir.empty()) {
    return "--png goes with --autosave DIR";
  }
  if (c.plots && c.action != CommandLine::Action::Render && c.autosave_dir.empty()) {
    return "--plots goes with --render or --autosave DIR";
  }
  if (std::string problem = UnattendedOptionsProblem(c.unattended, !c.autosave_dir.empty(),
                                                     c.action == CommandLine::Action::Window);
      !problem.empty()) {
    return problem;
  }
  if (std::string problem = MeteorOptionsProblem(c.meteor); !problem.empty()) {
    return problem;
  }
  if (render && !c.meteor.log_file.empty()) {
    return "--meteor-log is for the window and --headless; --render writes PREFIX-meteors.csv";
  }
  return {};
}

// The input, the reference receiver and what the plots show.
std::string InputProblem(const CommandLine& c, bool headless) {
  const bool render = c.action == CommandLine::Action::Render;
  // The window's Export Dopplergram Plot takes it too.
  if (c.palette && !c.plots && (render || headless)) {
    return "--palette goes with --plots";
  }
  // Only the render's Doppler plot and the window's Doppler window show columns.
  if (c.min_snr_db && (render ? !c.plots : headless)) {
    return render ? "--min-snr goes with --plots" : "--min-snr is for --render and the window";
  }
  if (!c.device.empty() && (render || c.demo || !c.input_file.empty())) {
    return "--device chooses the sound card of the window and --headless; not with " +
           std::string(render   ? "--render"
                       : c.demo ? "--demo"
                                : "--input");
  }
  if (c.silence_seconds && render) {
    return "--silence-seconds is for the window and --headless";
  }
  if (c.demo && !c.input_file.empty()) {
    return "choose one input: --demo or --input FILE";
  }
  if (!c.reference_hz && (c.reference_mode || c.reference_offset)) {
    return std::string(c.reference_mode ? "--reference-width" : "--reference-offset") +
           " goes with --reference HZ";
  }
  if (c.reference_channel == 2 && c.demo) {
    return "--reference ...@2 needs a second channel; the demonstration signal has one";
  }
  return {};
}

}  // namespace

std::string OptionCombinationProblem(const CommandLine& c, bool headless, bool have_out) {
  if (std::string problem = RunProblem(c, headless, have_out); !problem.empty()) return problem;
  if (std::string problem = RecordingProblem(c, headless); !problem.empty()) return problem;
  return InputProblem(c, headless);
}
