#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "dsp/quoted_name.h"

// The input is the argument list with each argument ended by a NUL byte.
// Either a command line within the options' ranges, or a message with
// nothing in it that would act on a terminal.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (!current.empty()) args.push_back(current);

  std::string error;
  const std::optional<CommandLine> command = ParseCommandLine(args, error);
  if (!command) {
    if (error.empty() || QuotedName(error) != error) std::abort();
    return 0;
  }
  const CommandLine& c = *command;
  // --help is answered whatever else the line holds.
  if (c.action == CommandLine::Action::Help) return 0;
  // The tuning is absent unless given, and in range when given.
  if (c.mode && (*c.mode < 0 || *c.mode > 11)) std::abort();
  if (c.centre && !(*c.centre > 0 && *c.centre < 4000)) std::abort();
  if (c.gain && (*c.gain < -6 || *c.gain > 9)) std::abort();
  if (c.rate && !(*c.rate >= 4000 && *c.rate <= 16000)) std::abort();
  if (c.jobs && (*c.jobs < 1 || *c.jobs > 256)) std::abort();
  if (c.interval && (*c.interval < 1 || *c.interval > 40960)) std::abort();
  if (c.reference_hz && !(*c.reference_hz > 0 && *c.reference_hz < 4000)) std::abort();
  if (c.reference_channel != 1 && c.reference_channel != 2) std::abort();
  if (c.reference_mode && (*c.reference_mode < 0 || *c.reference_mode > 11)) std::abort();
  if (!c.reference_hz && (c.reference_mode || c.reference_offset)) std::abort();
  if (c.duration_seconds && !(*c.duration_seconds > 0)) std::abort();
  if (c.action == CommandLine::Action::Render && c.out_prefix.empty()) std::abort();
  if (c.autosave_png && c.autosave_dir.empty()) std::abort();
  return 0;
}
