#include "display/auto_save.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "display/dopplergram_plot.h"
#include "display/plot_texts.h"
#include "dsp/quoted_name.h"
#include "picture/exclusive_file.h"
#include "picture/picture_file.h"

std::string AutoSaveName(const LocalTime& t) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return name;
}

std::optional<std::string> AutoSaveFolderProblem(const std::string& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return QuotedName(folder) + " is not a folder";
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return QuotedName(folder) + " cannot be written into: " + std::strerror(errno);
  return std::nullopt;
}

AutoSave::AutoSave(std::string folder, bool png, Receiver& receiver, const DopplergramView& shown,
                   const DisplayWindow& window, const LocaleTexts& locale)
    : folder_(std::move(folder)),
      png_(png),
      receiver_(receiver),
      shown_(shown),
      locale_(locale),
      window_(window),
      view_(receiver, window_, clock_, locale) {
  // The view's next column is compared with its last one; the series'
  // first with the same, so that both get the same marks from here on.
  view_.SetLastColumnTime(shown.LastColumnTime());
  view_.Clear();
}

void AutoSave::WritePlots(bool utc, ColourMap colours) {
  plots_ = true;
  utc_ = utc;
  colours_ = colours;
}

std::optional<std::string> AutoSave::ColumnDrawn(const LocalTime& time, std::string_view title) {
  // A picture holds the columns of one setting: its caption and its plot's
  // scales are then true of every one of them.
  std::optional<std::string> failure;
  const ColumnTimes& columns = view_.Columns();
  const ColumnSettings settings = ColumnSettingsOf(receiver_, shown_.Contrast());
  if (!columns.Empty() && !(columns.Newest().settings == settings)) failure = Write(title);
  view_.SetContrast(shown_.Contrast());
  clock_.now = time;
  view_.DrawDopplerColumn();
  if (view_.ColumnX() < DopplergramView::kViewWidth) return failure;
  std::optional<std::string> full = Write(title);
  return failure ? failure : full;
}

std::optional<std::string> AutoSave::Finish(std::string_view title) {
  if (view_.ColumnX() == 0) return std::nullopt;
  return Write(title);
}

std::optional<std::string> AutoSave::Write(std::string_view title) {
  namespace fs = std::filesystem;
  const ColumnTimes& columns = view_.Columns();
  const ColumnSettings& settings = columns.At(0).settings;
  const std::string stem = (fs::path(folder_) / AutoSaveName(columns.At(0).time)).string();
  const char* extension = png_ ? ".png" : ".bmp";
  std::optional<IndexedBitmap> plot;
  if (plots_) {
    plot = DopplergramPlot(view_.Picture(), columns, settings, title, utc_,
                           locale_.DecimalSeparator());
    ShowPlotLevelsIn(*plot, colours_);
  }
  std::string taken_stem = stem;
  std::string path = stem + extension;
  // The picture goes to a temporary of its own and then takes the first free
  // name: a clock set back (or the hour repeated at the end of summer time)
  // must not overwrite an earlier picture of the series, and whatever else
  // stands under a name, a link too, is left as it is. A name whose plot's
  // name is taken is passed over, so that the two keep one stem.
  const auto write_new = [&](const IndexedBitmap& picture, const std::string& name) {
    std::string bytes;
    if (std::optional<std::string> failure = EncodePictureFile(picture, name, bytes))
      return failure;
    ExclusiveFile file{fs::path(name)};
    file.Write(bytes);
    for (int n = 2;; ++n) {
      std::error_code error;
      if (!plots_ || !fs::exists(fs::symlink_status(taken_stem + kPlotSuffix, error))) {
        if (file.TakeName(path)) break;
        if (file.Error() != 0) return std::optional<std::string>(WriteFailure(path, file.Error()));
      }
      taken_stem = stem + "-" + std::to_string(n);
      path = taken_stem + extension;
    }
    return std::optional<std::string>();
  };
  const std::string annotation =
      SpanAnnotation(locale_, columns.At(0).time, columns.Newest().time, settings, title);
  std::optional<std::string> failure = view_.SaveAnnotated(path, annotation, write_new);
  if (!failure) {
    ++pictures_written_;
    last_file_ = path;
    last_plot_.clear();
    if (plot) {
      failure = WritePlot(*plot, taken_stem + kPlotSuffix);
      if (!failure) last_plot_ = taken_stem + kPlotSuffix;
    }
  }
  // Even after a failed write the series starts afresh: a picture that
  // cannot be written is reported and lost, the run goes on.
  view_.Clear();
  return failure;
}

std::optional<std::string> AutoSave::WritePlot(const IndexedBitmap& plot, const std::string& path) {
  std::string bytes;
  if (std::optional<std::string> failure = EncodePictureFile(plot, path, bytes)) return failure;
  ExclusiveFile file{std::filesystem::path(path)};
  file.Write(bytes);
  // Taken since its picture's name was chosen: the plot is the one lost.
  if (!file.TakeName(path)) return WriteFailure(path, file.Error() != 0 ? file.Error() : EEXIST);
  return std::nullopt;
}
