// The Python module's native part: the program's own render and receiver
// behind a few functions. Every number comes from the libraries the program
// links; this file only hands arguments in and results out.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <clocale>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/renderer.h"
#include "app/start_moment.h"
#include "app/stream_render.h"
#include "app/toolkit_notes.h"
#include "display/message_prefix.h"
#include "display/peak_log.h"
#include "dsp/quoted_name.h"
#include "dsp/spectrum_levels.h"
#include "picture/qt_picture_font.h"

namespace py = pybind11;

namespace {

std::mutex g_toolkit_mutex;
std::unique_ptr<QtPictureFont> g_font;

// The picture font is drawn by Qt, which needs a QGuiApplication: a process
// without one gets one on the offscreen platform, as the program's renders
// do, kept until the process ends (taking it down while Python still runs
// could pull the font from under a later render). Python's own locale is
// put back: the toolkit sets the C library's from the environment, which
// other modules of the interpreter do not expect.
void EnsureToolkit() {
  const std::lock_guard lock(g_toolkit_mutex);
  if (g_font) return;
  if (QCoreApplication::instance() == nullptr) {
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InstallToolkitNoteHandler(ToolkitNotes::FatalOnly);
    static int argc = 1;
    static char name[] = "vennoscope";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    std::setlocale(LC_ALL, locale.c_str());
  } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    throw std::runtime_error("the picture font needs a QGuiApplication, and this process has "
                             "another kind of Qt application");
  }
  g_font = std::make_unique<QtPictureFont>();
  SetPictureFont(g_font.get());
}

CommandLine ParsedOrRaise(const std::vector<std::string>& args) {
  std::string error;
  std::optional<CommandLine> command = ParseCommandLine(args, error);
  if (!command) throw py::value_error(error);
  if (command->action != CommandLine::Action::Render)
    throw py::value_error("the arguments ask for no render");
  return *command;
}

py::array_t<double> LevelsArray(std::vector<double>&& levels) {
  auto* owner = new std::vector<double>(std::move(levels));
  const py::capsule free(owner, [](void* p) { delete static_cast<std::vector<double>*>(p); });
  const auto rows = py::ssize_t(owner->size() / kDisplayBins);
  return py::array_t<double>({rows, py::ssize_t(kDisplayBins)}, owner->data(), free);
}

py::array_t<double> FrequencyArray(const StreamRender& stream) {
  const auto frequencies = stream.Frequencies();
  return py::array_t<double>(py::ssize_t(frequencies.size()), frequencies.data());
}

// Each column's levels in dB, taken off the render's display thread: the
// extended logarithms of 205 bins a column would otherwise lengthen its
// serial part by a third in the widest mode. The sink copies the column
// into a ring of slots made once; a thread of its own turns each into
// doubles, in order. A full ring makes the render wait.
class LevelsKeeper {
 public:
  LevelsKeeper() : slots_(kSlots), thread_([this] { Convert(); }) {}
  ~LevelsKeeper() { Finish(); }
  LevelsKeeper(const LevelsKeeper&) = delete;
  LevelsKeeper& operator=(const LevelsKeeper&) = delete;

  void Add(const SpectrumLevels& column) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queued_ < kSlots; });
    slots_[(first_ + queued_) % kSlots] = column;
    ++queued_;
    changed_.notify_all();
  }
  // Every column converted; the levels, columns x kDisplayBins.
  std::vector<double> Finish() {
    {
      const std::lock_guard lock(mutex_);
      finished_ = true;
      changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    return std::move(levels_);
  }

 private:
  static constexpr std::size_t kSlots = 256;

  void Convert() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return queued_ > 0 || finished_; });
      if (queued_ == 0) return;
      const SpectrumLevels& column = slots_[first_];
      lock.unlock();
      for (int i = 0; i < kDisplayBins; ++i)
        levels_.push_back(static_cast<double>(column.Level(i) * 10));
      lock.lock();
      first_ = (first_ + 1) % kSlots;
      --queued_;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SpectrumLevels> slots_;
  std::size_t first_ = 0;
  std::size_t queued_ = 0;
  bool finished_ = false;
  std::vector<double> levels_;
  std::thread thread_;
};

// One render at a time in a process: a render takes every core it is given
// and holds the stop signals' handlers while it runs.
std::mutex g_render_mutex;

// --render with these arguments; the files go where they say. Returns the
// exit status, what went to standard error, each column's levels and the
// bins' frequencies.
py::tuple Render(const std::vector<std::string>& args) {
  const CommandLine command = ParsedOrRaise(args);
  EnsureToolkit();
  std::ostringstream err;
  std::vector<double> levels;
  int status = 1;
  {
    const py::gil_scoped_release release;
    const std::lock_guard lock(g_render_mutex);
    LevelsKeeper keeper;
    const RenderColumnLevels keep = [&keeper](const SpectrumLevels& column) {
      keeper.Add(column);
    };
    try {
      status = RunRender(command, err, nullptr, false, 0, keep);
    } catch (const std::exception& e) {
      err << kMessagePrefix << QuotedName(e.what()) << "\n";
    }
    levels = keeper.Finish();
  }
  const StreamRender tuning(command, QDateTime::currentDateTimeUtc());
  return py::make_tuple(status, err.str(), LevelsArray(std::move(levels)),
                        FrequencyArray(tuning));
}

QDateTime StreamStart(const CommandLine& command) {
  if (command.start) {
    std::ostringstream err;
    const std::optional<QDateTime> moment = StartMoment(*command.start, command.utc, err);
    if (!moment) throw py::value_error(err.str());
    return *moment;
  }
  QDateTime now = command.utc ? QDateTime::currentDateTimeUtc() : QDateTime::currentDateTime();
  return now.addMSecs(-now.time().msec());
}

// The receiver fed by the caller, its render options given as --render's.
class Stream {
 public:
  explicit Stream(const std::vector<std::string>& args) : command_(ParsedOrRaise(args)) {
    EnsureToolkit();
    stream_ = std::make_unique<StreamRender>(command_, StreamStart(command_));
  }

  // The rows and levels of the columns these samples completed.
  py::tuple Feed(const py::array& samples) {
    if (!samples.dtype().is(py::dtype::of<std::int16_t>()))
      throw py::type_error("samples must be a numpy array of int16, not " +
                           std::string(py::str(samples.dtype())));
    if (samples.ndim() != 1) throw py::value_error("samples must be a one-dimensional array");
    const auto contiguous = py::array_t<std::int16_t, py::array::c_style>::ensure(samples);
    std::vector<std::string> rows;
    std::vector<double> levels;
    {
      const py::gil_scoped_release release;
      const std::lock_guard lock(mutex_);
      stream_->Feed(std::span(contiguous.data(), std::size_t(contiguous.size())));
      rows = stream_->TakeRows();
      levels = stream_->TakeLevels();
    }
    return py::make_tuple(rows, LevelsArray(std::move(levels)));
  }

  py::array_t<double> Frequencies() const { return FrequencyArray(*stream_); }
  std::optional<std::string> CentreNote() const { return stream_->CentreNote(); }

 private:
  CommandLine command_;
  std::mutex mutex_;
  std::unique_ptr<StreamRender> stream_;
};

}  // namespace

PYBIND11_MODULE(_vennoscope, m) {
  m.doc() = "The native part of vennoscope: the program's render and receiver.";
  m.attr("message_prefix") = kMessagePrefix;
  m.attr("peak_header") = PeakLog::Header(false);
  m.def("run_render", &Render, py::arg("args"));
  py::class_<Stream>(m, "Stream")
      .def(py::init<const std::vector<std::string>&>(), py::arg("args"))
      .def("feed", &Stream::Feed, py::arg("samples"))
      .def("frequencies", &Stream::Frequencies)
      .def("centre_note", &Stream::CentreNote);
}
