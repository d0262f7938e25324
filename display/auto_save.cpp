#include "display/auto_save.h"

#include <unistd.h>

#include <cctype>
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
#include "picture/published_copy.h"
#include "picture/replace_file.h"

namespace {

bool SameExtension(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::string x = a.extension().string();
  std::string y = b.extension().string();
  for (std::string* s : {&x, &y}) {
    for (char& c : *s) c = char(std::tolower(static_cast<unsigned char>(c)));
  }
  return x == y;
}

}  // namespace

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

void AutoSave::SetGrabs(GrabOptions options) {
  grabs_ = std::move(options);
  if (grabs_.minutes > 0 && grabs_.stack > 1) stack_.emplace(grabs_.stack);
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
  const bool grabs = grabs_.minutes > 0;
  // The shown view marked a gap in the capture before this column: the
  // series marks it too, in the same picture as the column.
  const bool gap = shown_.LastColumnFollowsGap();
  if (!columns.Empty() && grabs && !(SlotOf(time, grabs_.minutes) == slot_))
    failure = Write(title, true);
  else if (!columns.Empty() && !(columns.Newest().settings == settings))
    failure = Write(title);
  else if (gap && view_.ColumnX() + 2 > DopplergramView::kViewWidth)
    failure = Write(title);
  if (grabs && columns.Empty()) {
    slot_ = SlotOf(time, grabs_.minutes);
    begins_slot_ = next_begins_slot_;
  }
  view_.SetContrast(shown_.Contrast());
  clock_.now = time;
  if (gap) view_.DrawGapColumn();
  view_.DrawDopplerColumn();
  if (view_.ColumnX() < DopplergramView::kViewWidth) return failure;
  std::optional<std::string> full = Write(title);
  return failure ? failure : full;
}

std::optional<std::string> AutoSave::Finish(std::string_view title) {
  if (view_.ColumnX() == 0) return std::nullopt;
  return Write(title);
}

std::optional<std::string> AutoSave::Write(std::string_view title, bool ends_slot) {
  namespace fs = std::filesystem;
  const ColumnTimes& columns = view_.Columns();
  const ColumnSettings settings = columns.At(0).settings;
  const bool grabs = grabs_.minutes > 0;
  const bool whole_slot = grabs && begins_slot_ && ends_slot;
  next_begins_slot_ = ends_slot;
  const std::string stem =
      (fs::path(folder_) / (grabs ? SlotStem(slot_) : AutoSaveName(columns.At(0).time))).string();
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
  // or stack's name is taken is passed over, so that they keep one stem.
  const auto write_new = [&](const IndexedBitmap& picture, const std::string& name) {
    std::string bytes;
    if (std::optional<std::string> failure = EncodePictureFile(picture, name, bytes))
      return failure;
    ExclusiveFile file{fs::path(name)};
    file.Write(bytes);
    for (int n = 2;; ++n) {
      std::error_code error;
      const auto free = [&](const char* suffix) {
        return !fs::exists(fs::symlink_status(taken_stem + suffix, error));
      };
      if ((!plots_ || free(kPlotSuffix)) && (!stack_ || free(kStackSuffix))) {
        if (file.TakeName(path)) break;
        if (file.Error() != 0) return std::optional<std::string>(WriteFailure(path, file.Error()));
      }
      taken_stem = stem + "-" + std::to_string(n);
      path = taken_stem + extension;
    }
    return std::optional<std::string>();
  };
  const std::string annotation =
      grabs ? SlotAnnotation(locale_, slot_, !whole_slot, settings, title)
            : SpanAnnotation(locale_, columns.At(0).time, columns.Newest().time, settings, title);
  std::optional<std::string> failure = view_.SaveAnnotated(path, annotation, write_new);
  // Later outputs of the picture are tried even when an earlier one failed;
  // the first failure is the one told.
  const auto note = [&failure](std::optional<std::string> next) {
    if (!failure) failure = std::move(next);
  };
  if (!failure) {
    ++pictures_written_;
    last_file_ = path;
    last_plot_.clear();
    note(Publish(view_.Picture(), path, ""));
    if (plot) {
      std::optional<std::string> plot_failure = WritePlot(*plot, taken_stem + kPlotSuffix);
      if (!plot_failure) {
        last_plot_ = taken_stem + kPlotSuffix;
        plot_failure = Publish(*plot, last_plot_, "-plot");
      }
      note(std::move(plot_failure));
    }
    // A slot the run began part way into is left out: its columns do not
    // line up with the others' moments.
    if (stack_ && begins_slot_) note(WriteStack(settings, taken_stem, title));
  }
  // Even after a failed write the series starts afresh: a picture that
  // cannot be written is reported and lost, the run goes on.
  view_.Clear();
  return failure;
}

std::optional<std::string> AutoSave::WriteStack(const ColumnSettings& settings,
                                               const std::string& stem, std::string_view title) {
  stack_->Add(view_.Picture(), view_.ColumnX(), settings);
  if (stack_->Slots() == 1) stacked_slots_.clear();
  stacked_slots_.push_back(slot_);
  while (int(stacked_slots_.size()) > stack_->Slots()) stacked_slots_.pop_front();
  IndexedBitmap mean = stack_->Mean(view_.Picture());
  const GrabSlot span{stacked_slots_.front().start_ms,
                      slot_.start_ms + slot_.length_ms - stacked_slots_.front().start_ms};
  DopplergramView::Annotate(
      mean, "Mean of " + std::to_string(stack_->Slots()) +
                (stack_->Slots() == 1 ? " slot: " : " slots: ") +
                SlotAnnotation(locale_, span, false, settings, title));
  const std::string path = stem + kStackSuffix;
  if (std::optional<std::string> failure = WritePlot(mean, path)) return failure;
  return Publish(mean, path, "-stack");
}

std::optional<std::string> AutoSave::Publish(const IndexedBitmap& picture, const std::string& file,
                                             std::string_view suffix) const {
  namespace fs = std::filesystem;
  if (grabs_.latest.empty()) return std::nullopt;
  const fs::path latest = fs::path(folder_) / grabs_.latest;
  const fs::path target = latest.parent_path() / (latest.stem().string() + std::string(suffix) +
                                                  latest.extension().string());
  // The same form: the file itself. Another (a .png name for BMP pictures):
  // the picture encoded for that name, put in place whole all the same.
  if (SameExtension(fs::path(file), target)) return PublishCopy(file, target.string());
  std::string bytes;
  if (std::optional<std::string> failure = EncodePictureFile(picture, target.string(), bytes))
    return failure;
  if (const int error = ReplaceFile(target, bytes); error != 0)
    return WriteFailure(target.string(), error);
  return std::nullopt;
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
