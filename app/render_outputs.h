#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "picture/exclusive_file.h"
#include "picture/picture_file.h"

// The renderer's files, all or nothing: three (the dopplergram perhaps a
// series of pictures), and two plots more when asked for. Each is written to a new file of its own beside its name (never
// through a name or a link that stands there), and all are renamed into
// place together only once every one is complete; until then nothing under
// their names changes, and a failed or interrupted render removes its own
// temporaries and nothing else. Every name is checked before the render and
// again before the first rename; the earlier files stay under hidden names
// until the last new one is in place, and go back under their names if a
// rename fails. Only a crash between the renames can leave a mixed set,
// with the earlier files of those renamed beside them as .NAME.XXXXXX. Two
// renders into one prefix each write their own temporaries and put them in
// place one after the other, so that the files are always of one run.
class RenderOutputs {
 public:
  explicit RenderOutputs(const std::string& prefix, bool plots = false);

  // The dopplergram when it fits one picture; when it takes several,
  // picture number of them (from 1): PREFIX-dopplergram-001.bmp, ...
  const std::string& DopplergramPath() const { return dopplergram_path_; }
  std::string DopplergramPath(int number) const;
  const std::string& SpectrumPath() const { return spectrum_path_; }
  const std::string& CsvPath() const { return csv_path_; }
  // Empty without plots.
  const std::string& DopplergramPlotPath() const { return dopplergram_plot_path_; }
  const std::string& DopplerPlotPath() const { return doppler_plot_path_; }

  // With the echo counter: its event log, PREFIX-meteors.csv, joins the set.
  // Before Open.
  void AddMeteorLog() { meteor_log_path_ = prefix_ + "-meteors.csv"; }
  // Empty without it.
  const std::string& MeteorLogPath() const { return meteor_log_path_; }
  // Where its rows go while the render runs; null without it.
  ExclusiveFile* MeteorLog() { return meteor_log_.get(); }

  // Before the render: checks the prefix (no device) and every name (a
  // folder or a device under one, a read-only file, another user's entry in
  // a sticky folder, a name too long) and creates the CSV's temporary. The
  // message on failure.
  std::optional<std::string> Open();
  // Where the CSV's rows go while the render runs.
  int CsvFd() const;

  // For a view's save and the plots: the picture goes to a temporary for the
  // name it is saved under, one of the pictures' names, checked as Open
  // checks them (a series' names are known only as its pictures come).
  PictureWriter Writer();

  // Once the CSV's rows are all written: completes every file and renames
  // them all into place, or none. The message naming the file that failed.
  std::optional<std::string> Commit();
  // The paths Commit() put in place, empty until it has.
  const std::vector<std::string>& Placed() const { return placed_; }

 private:
  std::optional<std::string> NameProblem() const;
  // Undoes the renames done before one failed; failure, and what could not
  // be undone.
  static std::string PutBack(std::span<ExclusiveFile* const> placed, std::string failure);

  std::string prefix_;
  std::string folder_;
  std::string dopplergram_path_;
  std::string spectrum_path_;
  std::string csv_path_;
  std::string dopplergram_plot_path_;
  std::string doppler_plot_path_;
  std::string meteor_log_path_;
  std::unique_ptr<ExclusiveFile> csv_;
  std::unique_ptr<ExclusiveFile> meteor_log_;
  std::vector<std::unique_ptr<ExclusiveFile>> pictures_;
  std::vector<std::string> placed_;
};
