#include <unistd.h>

#include <QGuiApplication>
#include <exception>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "app/display_check.h"
#include "app/headless.h"
#include "app/help_text.h"
#include "app/progress_line.h"
#include "app/renderer.h"
#include "app/toolkit_notes.h"
#include "audio/capture_device_names.h"
#include "audio/portaudio_backend.h"
#include "display/message_prefix.h"
#include "dsp/quoted_name.h"
#include "picture/qt_picture_font.h"

namespace {

// Renders and headless runs: no window and no display. The picture font
// (QFont and QPainter) needs a QGuiApplication; the offscreen platform gives
// one without an X server or Wayland.
int RunWithoutWindow(int argc, char** argv, const CommandLine& command) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Scripts read the renderer's standard error: one line on failure, nothing
  // else. Qt's own notes (an unset runtime folder and the like) stay out of it.
  InstallToolkitNoteHandler(ToolkitNotes::FatalOnly);
  QGuiApplication app(argc, argv);
  try {
    QtPictureFont font;
    SetPictureFont(&font);
    // Progress and the end line for a person watching, never into a log or
    // a pipe; there the end line only when --summary asks for it.
    std::optional<ProgressLine> progress_line;
    RenderProgress progress;
    CommandLine run = command;
    if (!command.quiet && ::isatty(STDERR_FILENO)) {
      run.summary = true;
      progress_line.emplace(std::cerr, kNominalRenderRate, TerminalWidth(STDERR_FILENO));
      progress = [&progress_line](std::int64_t samples, std::int64_t total, bool finished) {
        progress_line->Update(samples, total, finished);
      };
    }
    const int status = command.action == CommandLine::Action::Headless
                           ? RunHeadless(command, std::cerr)
                           : RunRender(run, std::cerr, progress);
    SetPictureFont(nullptr);
    return status;
  } catch (const std::exception& e) {
    // Library texts (a file system error's) carry the names they were given.
    std::cerr << kMessagePrefix << QuotedName(e.what()) << "\n";
    return 1;
  }
}

int ListCaptureDevices() {
  std::ostringstream list;
  PortAudioBackend sound_cards;
  PrintCaptureDevices(sound_cards.DeviceNames(), list);
  if (list.str().empty()) {
    std::cerr << kMessagePrefix << "no capture device found: " << kCaptureDeviceReasons << "\n";
    return 1;
  }
  std::cout << list.str();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  // The toolkit gets the program's name alone: every argument is ours, so
  // that a recording named "-platform" or "-style" is a file name.
  char fallback_name[] = "vennoscope";
  char* toolkit_argv[] = {argc > 0 && argv[0] ? argv[0] : fallback_name, nullptr};
  const int toolkit_argc = 1;
  std::string error;
  const auto command = ParseCommandLine(args, error);
  if (!command) {
    std::cerr << kMessagePrefix << error << "\n";
    return 2;
  }
  switch (command->action) {
    case CommandLine::Action::Help:
      std::cout << HelpText();
      return 0;
    case CommandLine::Action::Version:
      std::cout << VersionText();
      return 0;
    case CommandLine::Action::ListDevices:
      return ListCaptureDevices();
    case CommandLine::Action::Render:
    case CommandLine::Action::Headless:
      return RunWithoutWindow(toolkit_argc, toolkit_argv, *command);
    case CommandLine::Action::Window:
      break;
  }
  if (const std::optional<std::string> problem = MissingDisplay()) {
    std::cerr << kMessagePrefix << *problem << "\n";
    return 1;
  }
  return RunApplication(toolkit_argc, toolkit_argv, *command);
}
