/*
 * Renders a recording from start to end without a live window. RunRender checks the command and
 * opens the outputs, then links receiver, views and window so that samples fed to the receiver
 * drive the ticks, the ticks draw columns, and the window passes each column to the log, the
 * series and the plots. Time comes from a clock that moves with the samples fed, not from the
 * system. Samples go through a parallel chain or a plain loop; afterwards the pictures and logs
 * are completed and committed together. Signals and picture failures end the feeding early.
 */
#include "app/renderer.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/centre_note.h"
#include "app/output_prefix.h"
#include "app/parallel_chain.h"
#include "app/render_meteors.h"
#include "app/render_outputs.h"
#include "app/render_summary.h"
#include "app/render_window.h"
#include "app/start_moment.h"
#include "audio/recording_reader.h"
#include "display/auto_save.h"
#include "display/display_tick.h"
#include "display/doppler_columns.h"
#include "display/doppler_plot.h"
#include "display/doppler_track.h"
#include "display/message_prefix.h"
#include "display/meteor_watch.h"
#include "display/dopplergram_overview.h"
#include "display/dopplergram_plot.h"
#include "display/dopplergram_series.h"
#include "display/dopplergram_view.h"
#include "display/peak_log.h"
#include "display/plot_texts.h"
#include "display/qt_locale_texts.h"
#include "display/recording_clock.h"
#include "display/spectrum_view.h"
#include "dsp/control_texts.h"
#include "dsp/receiver.h"

namespace {

// A volatile sig_atomic_t is what a signal handler may portably write, so the handler stores the
// number and leaves the rest to the render.
volatile std::sig_atomic_t g_stop_signal = 0;

void OnStopSignal(int signal) {
  g_stop_signal = signal;
}

// While it exists, SIGTERM, SIGHUP and SIGINT (unless ignored, as in a
// background job) stop the render between two blocks of samples, so that it
// can remove its temporaries before it ends.
class StopOnSignals {
 public:
  StopOnSignals() {
    // Cleared first, so a signal that stopped an earlier render in this process does not stop this
    // one.
    g_stop_signal = 0;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      ::sigaction(kSignals[i], nullptr, &previous_[i]);
      // The old action is read before it is replaced, because an ignored signal must stay ignored.
      if (previous_[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &action, nullptr);
    }
  }
  ~StopOnSignals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
      ::sigaction(kSignals[i], &previous_[i], nullptr);
  }
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

 private:
  static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
  struct sigaction previous_[std::size(kSignals)]{};
};

}  // namespace

// Returns 0 on success, 2 for a problem found before the render begins and 1 for a failure after
// that. A signal gives 128 plus its number, so SIGTERM, 15, gives 143. A 1 does not always mean
// that no output was placed: auto-save and the end of the meteor counting are judged after Commit.
int RunRender(const CommandLine& c, std::ostream& err, const RenderProgress& progress,
              bool every_spectrum, std::int64_t segment_ticks,
              const RenderColumnLevels& column_levels) {
  const auto began = std::chrono::steady_clock::now();
  std::string error;
  std::unique_ptr<RecordingReader> reader = RecordingReader::Open(c.render_input, error);
  if (!reader) {
    err << kMessagePrefix << error << "\n";
    return 2;
  }
  const std::optional<ReferenceSettings> reference_settings = ReferenceOf(c);
  // The reference's own channel is read alongside, from the same file.
  std::unique_ptr<RecordingReader> reference_reader;
  if (reference_settings && reference_settings->second_channel) {
    reference_reader = RecordingReader::Open(c.render_input, error, 2);
    if (!reference_reader) {
      err << kMessagePrefix << "--reference: " << error << "\n";
      return 2;
    }
  }

  const QFileInfo input_info(QString::fromStdString(c.render_input));
  QDateTime start;
  if (c.start) {
    const std::optional<QDateTime> moment = StartMoment(*c.start, c.utc, err);
    if (!moment) return 2;
    start = *moment;
  } else {
    // Without a given start, the file's last change is taken as the end of the recording, and the
    // start lies its duration earlier. The 0.5 rounds to the nearest millisecond: 12.3456 s
    // becomes 12346 ms.
    const QDateTime modified =
        c.utc ? input_info.lastModified().toUTC() : input_info.lastModified();
    start = modified.addMSecs(-static_cast<qint64>(reader->DurationSeconds() * 1000 + 0.5));
  }
  // An hour of work must not end in a folder that takes no pictures.
  if (!c.autosave_dir.empty()) {
    if (const std::optional<std::string> problem = AutoSaveFolderProblem(c.autosave_dir)) {
      err << kMessagePrefix << "--autosave " << *problem << "\n";
      return 2;
    }
  }

  const std::string prefix = OutputPrefix(c.out_prefix, c.render_input);
  RenderOutputs outputs(prefix, c.plots);
  MeteorCounting meteors;
  // Comes before outputs.Open, which creates the event log's temporary only if its name is set by
  // then.
  if (c.meteor.on) {
    if (std::string refusal = PrepareMeteorCounting(c.meteor, prefix, outputs, meteors);
        !refusal.empty()) {
      err << kMessagePrefix << refusal << "\n";
      return 2;
    }
  }
  if (const std::optional<std::string> problem = outputs.Open()) {
    err << kMessagePrefix << *problem << "\n";
    return 2;
  }
  // Needs Open to have succeeded: until then outputs.MeteorLog() is null.
  if (c.meteor.on) StartMeteorCounting(c.meteor, outputs, meteors);
  PeakLog log;
  log.SetReferenceColumns(reference_settings.has_value());
  log.SetStationLines(StationCommentLines(meteors.station));
  // The rows go through the descriptor of the CSV's temporary, so nothing appears under the CSV's
  // name before Commit.
  log.Create(outputs.CsvFd(), outputs.CsvPath());

  RecordingClock clock(start);
  QtLocaleTexts locale;
  Receiver receiver;
  receiver.SetDecimalSeparator(locale.DecimalSeparator());
  const std::string title =
      StationTitle(meteors.station.code, c.title.value_or(input_info.fileName().toStdString()));
  RenderWindow window(&log, title);
  if (column_levels) {
    window.SetColumnSink(
        [&column_levels](const PeakLogEntry&, const SpectrumLevels& levels) { column_levels(levels); });
  }
  SpectrumView spectrum(receiver, window);
  DopplergramView dopplergram(receiver, window, clock, locale);
  // Set before StartReceiver, so that the text of the centre frequency set there can reach the
  // window.
  receiver.SetSetterTextSink(&window);
  StartReceiver(c, receiver, dopplergram, clock);
  if (const std::optional<std::string> note = CentreMovedNote(c, receiver))
    err << kMessagePrefix << *note << "\n";
  std::unique_ptr<AutoSave> auto_save;
  if (!c.autosave_dir.empty()) {
    auto_save = std::make_unique<AutoSave>(c.autosave_dir, c.autosave_png, receiver, dopplergram,
                                           window, locale);
    if (c.plots) auto_save->WritePlots(c.utc, c.palette.value_or(ColourMap::Grey));
    auto_save->SetGrabs(GrabsOf(c.unattended));
  }
  if (c.plots) window.KeepPoints(c.utc, c.min_snr_db);
  std::optional<ReferenceReceiver> reference;
  if (reference_settings) reference.emplace(receiver, *reference_settings);
  // Must come before the first sample is fed: the window uses receiver, spectrum and dopplergram
  // without a null check when a column is drawn. Auto-save and reference may be null.
  window.Attach(&receiver, &spectrum, &dopplergram, auto_save.get(),
                reference ? &*reference : nullptr);
  const PictureWriter into_temporary = outputs.Writer();
  DopplergramSeries series(locale, title);
  const auto overview = c.plots ? std::make_unique<DopplergramOverview>() : nullptr;
  // Number 0 stands for a dopplergram that fits one picture and takes the plain name; 2 gives
  // "-dopplergram-002.bmp".
  const DopplergramSeries::PictureSink into_series = [&](const IndexedBitmap& picture,
                                                         int number) {
    return into_temporary(
        picture, number == 0 ? outputs.DopplergramPath() : outputs.DopplergramPath(number));
  };
  window.KeepColumns(&series, into_series, overview.get());
  DisplayTick tick(receiver, spectrum, dopplergram, window, clock, locale);
  tick.SetSpectrumOnlyForColumns(!every_spectrum);
  tick.SetTickSpectrumSink(meteors.watch.get());
  tick.Install();
  const StopOnSignals stop_on_signals;

  // Serves the progress report only; a negative duration counts as none.
  const std::int64_t total_samples =
      std::llround(std::max(0.0, reader->DurationSeconds()) * kNominalRenderRate);
  const auto report = [&](std::int64_t fed, bool finished) {
    if (progress) progress(fed, total_samples, finished);
  };
  const int jobs = c.jobs.value_or(AvailableCores());
  // Declared out here because the chain must outlive its run: it is released only after the last
  // spectrum is drawn.
  std::unique_ptr<ParallelChain> chain;
  // The samples after the last whole tick are held back until the input
  // ends, so that the last tick's history is still there for its spectrum.
  std::array<std::int16_t, 4096> samples;
  // The reference's channel, when it has one of its own.
  std::array<std::int16_t, 4096> reference_samples;
  std::size_t held = 0;
  std::int64_t fed = 0;
  // The tick reads the clock: each block given to the receiver ends where a
  // tick falls, or where the samples do.
  const auto feed = [&](std::size_t count) {
    // Without a channel of its own, the reference works on the same samples as the receiver.
    const std::array<std::int16_t, 4096>& own = reference_reader ? reference_samples : samples;
    for (std::size_t i = 0; i < count;) {
      // The distance to the next tick boundary. If a tick were 100 samples, 250 samples from
      // position 50 would go in as blocks of 50, 100 and 100.
      const std::size_t to_tick = kTickSamples - std::size_t(fed % kTickSamples);
      const std::size_t block = std::min(count - i, to_tick);
      fed += std::int64_t(block);
      // Moved to the block's end before the block is processed, as a tick that falls there reads
      // the clock during the call.
      clock.SetSamplesFed(fed);
      if (reference) {
        reference->ProcessBlocks(std::span(samples.data() + i, block),
                                 std::span(own.data() + i, block));
      } else {
        receiver.ProcessSamples(std::span(samples.data() + i, block));
      }
      i += block;
    }
  };
  // The chain is used only when spectra are needed for the columns alone; with every spectrum
  // wanted, the plain loop runs whatever the number of jobs.
  if (jobs > 1 && !every_spectrum) {
    chain = std::make_unique<ParallelChain>(receiver, reference ? &*reference : nullptr, jobs,
                                            segment_ticks, meteors.watch != nullptr);
    fed = chain->Run(
        *reader, reference_reader.get(), tick,
        [&clock](std::int64_t samples_fed) { clock.SetSamplesFed(samples_fed); },
        [&](std::int64_t samples_fed) {
          // Reports progress and then answers whether to stop, on the same two conditions as the
          // loop below.
          report(samples_fed, false);
          return g_stop_signal != 0 || window.SeriesFailure();
        });
  } else {
    while (g_stop_signal == 0 && !window.SeriesFailure()) {
      // Appends to the samples held from the last round. The held part is shorter than a tick, so
      // there is room as long as a tick is no longer than the buffer; a full buffer would ask for
      // zero samples and end the loop.
      const std::size_t count = reader->Read(samples.data() + held, samples.size() - held);
      // Ends the loop for the end of the input and for a failed read alike; the reader's Error()
      // is looked at further down.
      if (count == 0) break;
      if (reference_reader) reference_reader->ReadInStep(reference_samples.data() + held, count);
      const std::size_t total = held + count;
      const std::size_t whole_ticks = total - total % kTickSamples;
      feed(whole_ticks);
      held = total - whole_ticks;
      // The rest moves to the front, in both channels, so that the two stay aligned for the next
      // read.
      std::copy(samples.begin() + whole_ticks, samples.begin() + total, samples.begin());
      if (reference_reader) {
        std::copy(reference_samples.begin() + whole_ticks, reference_samples.begin() + total,
                  reference_samples.begin());
      }
      report(fed, false);
    }
  }
  report(fed + std::int64_t(held), true);
  // The window is destroyed before the receiver, which must not keep a pointer to it. The returns
  // after the sink was set all come below this line.
  receiver.SetSetterTextSink(nullptr);
  if (const std::optional<std::string>& failure = window.SeriesFailure()) {
    err << kMessagePrefix << *failure << "\n";
    return 1;
  }
  // Whatever stops the render, the temporaries of the outputs go with it.
  if (const int signal = g_stop_signal; signal != 0) {
    err << kMessagePrefix << "stopped by a signal (" << ::strsignal(signal)
        << ") before the end of the recording; no output written\n";
    return 128 + signal;
  }
  tick.DrawLastSpectrum();
  // The part of a tick at the end moves the clock, as it would the chain.
  if (chain) {
    clock.SetSamplesFed(fed);
    chain.reset();
  } else {
    // Adds the held samples to fed, so the recording's length below includes them.
    feed(held);
  }

  auto fail = [&](const std::string& message) {
    err << kMessagePrefix << message << "\n";
    return 1;
  };
  // Checked before anything is completed, so a read error leaves the earlier outputs as they were.
  if (!reader->Error().empty()) return fail(reader->Error());
  if (reference_reader && !reference_reader->Error().empty())
    return fail(reference_reader->Error());
  // A recording cut short is rendered as far as it goes.
  if (!reader->Warning().empty()) err << kMessagePrefix << reader->Warning() << "\n";
  // A failure here is only noted, and reported after the main outputs are in place.
  if (auto_save) window.NoteAutoSave(auto_save->Finish(title));

  // Each output stands alone: the main three do not depend on the pictures
  // auto-save could write.
  if (auto failure = series.Finish(into_series)) return fail(*failure);
  if (auto failure = spectrum.Save(outputs.SpectrumPath(), into_temporary)) return fail(*failure);
  if (c.plots) {
    const std::string separator = locale.DecimalSeparator();
    // The overview exists exactly when plots were asked for, so it is not null here.
    IndexedBitmap dopplergram_plot =
        DopplergramPlot(*overview, ColumnSettingsOf(receiver), title, c.utc, separator);
    ShowPlotLevelsIn(dopplergram_plot, c.palette.value_or(ColourMap::Grey));
    if (auto failure = into_temporary(dopplergram_plot, outputs.DopplergramPlotPath()))
      return fail(*failure);
    const IndexedBitmap doppler_plot =
        DopplerTrackPlot(window.Track(), title, c.utc, separator, window.Selection());
    if (auto failure = into_temporary(doppler_plot, outputs.DopplerPlotPath()))
      return fail(*failure);
  }
  // Closed before Commit completes the CSV's file; a failure returns with no output placed.
  if (!log.Close(error)) return fail(error);
  if (meteors.watch) {
    meteors.watch->Finish();
    if (!meteors.log->Flush())
      return fail(WriteFailure(outputs.MeteorLogPath(), outputs.MeteorLog()->Error()));
  }
  if (auto failure = outputs.Commit()) return fail(*failure);
  // The outputs are already in place here, so a failure changes the exit status but does not take
  // them back.
  if (meteors.watch) {
    if (auto failure = FinishMeteorCounting(meteors, err)) return fail(*failure);
  }
  const double recording_seconds = double(fed) / kNominalRenderRate;
  if (window.Drawn().count == 0) {
    err << kMessagePrefix
        << ShortRecordingNote(outputs.CsvPath(), recording_seconds,
                              receiver.Interval() * kTickSamples / kNominalRenderRate)
        << "\n";
  }
  if (const std::optional<std::string>& failure = window.AutoSaveFailure()) {
    const int lost = window.AutoSaveFailures();
    // One lost picture is told by its own message. With three, the first failure is shown,
    // followed by "(3 auto-saved pictures could not be written)". Either way the summary is left
    // out.
    if (lost == 1) return fail(*failure);
    return fail(*failure + " (" + std::to_string(lost) +
                " auto-saved pictures could not be written)");
  }
  if (c.summary) {
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - began;
    err << kMessagePrefix
        << RenderSummary(outputs.Placed(), window.Drawn(), recording_seconds, taken.count())
        << "\n";
  }
  return 0;
}
