#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "display/auto_save.h"
#include "tests/display/display_fakes.h"

// Every column carries its own number in its spectrum rows (grey levels of
// rows 0..2 as three base-256 digits), so a picture tells which columns it holds.
class AutoSaveTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    folder_ = UniqueTestFolder("venno_autosave");
    view_.SetLastColumnTime(TimeOfDay(clock_.now));
    view_.StartupClear();
    auto_save_ = std::make_unique<AutoSave>(folder_.string(), false, rx_, view_, window_, locale_);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    ViewTest::TearDown();
  }

  // Levels whose grey in rows 0..2 spell the number n (greys 255 - level)
  // at the gain in force.
  void EncodeColumn(int n) {
    SetAllLevels(-999);
    const int digits[3] = {n / 65536 % 256, n / 256 % 256, n % 256};
    for (int row = 0; row < 3; ++row) {
      // Row r shows display index 204 - r; v = (P + gain) * 42.7 rounds to the digit.
      SetLevel(204 - row, Extended(digits[row]) / 42.7L - Settings().Gain);
    }
  }
  static int DecodeColumn(const QImage& image, int x) {
    int n = 0;
    for (int row = 0; row < 3; ++row) n = n * 256 + (255 - qGray(image.pixel(x, row)));
    return n;
  }

  // Column n at 07:00:00 + 2n s, drawn by the view and handed to the series.
  void DrawColumn(int n) {
    const int seconds = n * 2;
    DrawColumnAt(n, At(7 + seconds / 3600, seconds / 60 % 60, seconds % 60));
  }
  // Column n at this time.
  void DrawColumnAt(int n, const LocalTime& time) {
    EncodeColumn(n + 1);  // 0 is left for white, undrawn columns
    clock_.now = time;
    view_.DrawDopplerColumn();
    if (auto failure = auto_save_->ColumnDrawn(clock_.now, "Series")) FAIL() << *failure;
  }

  std::vector<int> ColumnsOf(const std::filesystem::path& file) {
    QImage image(QString::fromStdString(file.string()));
    EXPECT_EQ(image.size(), QSize(794, 237)) << file;
    std::vector<int> columns;
    for (int x = 0; x < 792; ++x) {
      const int n = DecodeColumn(image, x);
      if (n > 0) columns.push_back(n - 1);
    }
    return columns;
  }

  std::vector<std::filesystem::path> Files() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  std::filesystem::path folder_;
  DopplergramView view_{rx_, window_, clock_, locale_};
  std::unique_ptr<AutoSave> auto_save_;
};

