#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "display/clock.h"
#include "display/display_window.h"
#include "display/dopplergram_view.h"
#include "display/locale_texts.h"
#include "picture/colour_map.h"

// Auto-save: a series of dopplergram pictures in which every column drawn
// appears exactly once. The series keeps a picture of its own, drawn column
// for column with the view, so that clearing or scrolling the view loses
// nothing from it: each time 792 columns are in it, when the centre, width,
// gain or interval changes, and once more at the end, it is written to the
// folder as YYYYMMDD-HHMMSS.bmp (or .png), named by the time of its first
// column. Its annotation states the span it covers and the settings all its
// columns were drawn with.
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

  std::optional<std::string> Write(std::string_view title);
  std::optional<std::string> WritePlot(const IndexedBitmap& plot, const std::string& path);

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
};

// Why auto-save cannot write into folder (missing, not a folder, read-only);
// nothing when it can.
std::optional<std::string> AutoSaveFolderProblem(const std::string& folder);

// What follows a picture's stem in the name of its plot.
inline constexpr const char* kPlotSuffix = "-plot.png";

// "20261217-070000" for 2026-12-17 07:00:00.
std::string AutoSaveName(const LocalTime& time);
