#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "display/clock.h"
#include "display/display_window.h"
#include "display/dopplergram_view.h"
#include "display/grab_slot.h"
#include "display/locale_texts.h"
#include "display/slot_stack.h"
#include "picture/colour_map.h"

// Auto-save: a series of dopplergram pictures in which every column drawn
// appears exactly once. The series keeps a picture of its own, drawn column
// for column with the view, so that clearing or scrolling the view loses
// nothing from it: each time 792 columns are in it, when the centre, width,
// gain or interval changes, and once more at the end, it is written to the
// folder as YYYYMMDD-HHMMSS.bmp (or .png), named by the time of its first
// column. Its annotation states the span it covers and the settings all its
// columns were drawn with.
//
// With grabs on the clock (GrabOptions::minutes), a picture is cut wherever
// the columns' time enters another slot of that many minutes instead, and is
// named by its slot's start, YYYYMMDD-HHMM; its annotation gives the slot's
// span and says "(partial)" when it holds only part of it: the first slot of
// a run, the last, and a slot cut by a change of settings or continued past
// 792 columns (then under the next free name, YYYYMMDD-HHMM-2).
struct GrabOptions {
  int minutes = 0;  // 0: every 792 columns as without grabs
  // After each picture, a copy of it under this name (relative names in the
  // folder), and of its plot and stack under the name with -plot and -stack
  // before its extension; empty: none.
  std::string latest;
  // The mean of the last this many slots' pictures, STEM-stack.png, beside
  // each slot's picture (SlotStack); below 2: none. Only with minutes.
  int stack = 0;
};

class AutoSave {
 public:
  // The series draws the receiver's spectra as the shown view does, with the
  // same marks from the shown view's last column on and under its contrast;
  // window gives the centre-frequency text of the annotations.
  AutoSave(std::string folder, bool png, Receiver& receiver, const DopplergramView& shown,
           const DisplayWindow& window, const LocaleTexts& locale);

  const std::string& Folder() const { return folder_; }

  // Beside each picture, its plot (DopplergramPlot) as STEM-plot.png, the
  // stem being the picture's name without its extension; times in UTC when
  // utc is set, levels in colours.
  void WritePlots(bool utc, ColourMap colours = ColourMap::Grey);
  // Before the first column.
  void SetGrabs(GrabOptions options);

  // After the view has drawn a column at this time (from the same spectrum).
  // Writes a picture when it completes one, or first the one before when
  // this column's settings (contrast included) differ from its; returns the message of a failed
  // write (that picture is lost, the series goes on).
  std::optional<std::string> ColumnDrawn(const LocalTime& time, std::string_view title);

  // Writes the columns not yet saved, if any.
  std::optional<std::string> Finish(std::string_view title);

  int PendingColumns() const { return view_.ColumnX(); }
  // The files written so far, in order.
  int PicturesWritten() const { return pictures_written_; }
  const std::string& LastFile() const { return last_file_; }
  // The plot written beside the last picture; empty when none was.
  const std::string& LastPlotFile() const { return last_plot_; }

 private:
  class FixedClock : public Clock {
   public:
    LocalTime Now() const override { return now; }
    LocalTime now;
  };
  class SeriesWindow : public DisplayWindow {
   public:
    explicit SeriesWindow(const DisplayWindow& main) : main_(main) {}
    void DisplayText(DisplayControl, std::string_view) override {}
    bool ShowsTexts() const override { return false; }
    void SetReadoutsEnabled(bool) override {}
    void SetGauge(int, Rgb) override {}
    bool Frozen() const override { return false; }
    std::string CentreFrequencyText() const override { return main_.CentreFrequencyText(); }
    void Beep() override {}
    void PicturesChanged(bool, bool) override {}

   private:
    const DisplayWindow& main_;
  };

  // ends_slot: the picture is cut because its slot is over.
  std::optional<std::string> Write(std::string_view title, bool ends_slot = false);
  std::optional<std::string> WritePlot(const IndexedBitmap& plot, const std::string& path);
  std::optional<std::string> WriteStack(const ColumnSettings& settings, const std::string& stem,
                                        std::string_view title);
  // The latest copy of a file just written, under the latest name with this
  // suffix before its extension.
  std::optional<std::string> Publish(const IndexedBitmap& picture, const std::string& file,
                                     std::string_view suffix) const;

  std::string folder_;
  bool png_;
  bool plots_ = false;
  std::string last_plot_;
  bool utc_ = false;
  ColourMap colours_ = ColourMap::Grey;
  const Receiver& receiver_;
  const DopplergramView& shown_;
  const LocaleTexts& locale_;
  FixedClock clock_;
  SeriesWindow window_;
  DopplergramView view_;
  int pictures_written_ = 0;
  std::string last_file_;
  GrabOptions grabs_;
  GrabSlot slot_;              // the slot of the picture's columns
  bool begins_slot_ = false;   // its first column opened the slot
  bool next_begins_slot_ = false;
  std::optional<SlotStack> stack_;
  std::deque<GrabSlot> stacked_slots_;
};

// Why auto-save cannot write into folder (missing, not a folder, read-only);
// nothing when it can.
std::optional<std::string> AutoSaveFolderProblem(const std::string& folder);

// What follows a picture's stem in the name of its plot.
inline constexpr const char* kPlotSuffix = "-plot.png";
// And in the name of its slot stack.
inline constexpr const char* kStackSuffix = "-stack.png";

// "20261217-070000" for 2026-12-17 07:00:00.
std::string AutoSaveName(const LocalTime& time);
