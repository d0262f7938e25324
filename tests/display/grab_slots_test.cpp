// Auto-save's grabs on the clock: pictures cut at slot boundaries and named
// by them, the latest copy, and the stack of the last slots.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "display/grab_slot.h"
#include "dsp/spectrum_levels.h"
#include "tests/display/auto_save_fixture.h"
#include "tests/display/picture_text.h"

namespace {

namespace fs = std::filesystem;

LocalTime Plus(const LocalTime& t, std::int64_t ms) {
  return FromWallMilliseconds(WallMilliseconds(t) + ms);
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Names(const std::vector<fs::path>& files) {
  std::vector<std::string> names;
  for (const auto& file : files) names.push_back(file.filename().string());
  return names;
}

struct MinutesCase {
  long long minutes;
  bool valid;
};

TEST(GrabMinutes, OnlyDivisorsOfADayFrom1To1440) {
  const MinutesCase cases[] = {{1, true},   {5, true},     {10, true},   {7, false},
                               {90, true},  {100, false},  {720, true},  {1440, true},
                               {0, false},  {-10, false},  {1441, false}, {2880, false}};
  for (const MinutesCase& c : cases) EXPECT_EQ(ValidGrabMinutes(c.minutes), c.valid) << c.minutes;
}

struct SlotCase {
  LocalTime time;
  int minutes;
  const char* stem;
};

TEST(GrabSlot, StartsOnTheClockAndIsNamedByItsStart) {
  LocalTime new_year = At(0, 0);
  new_year.year = 2027;
  new_year.month = 1;
  new_year.day = 1;
  const SlotCase cases[] = {
      {At(7, 9, 59, 999), 10, "20261217-0700"}, {At(7, 10), 10, "20261217-0710"},
      {At(23, 59, 59), 15, "20261217-2345"},    {At(23, 59, 59), 1440, "20261217-0000"},
      {At(13, 29), 90, "20261217-1200"},        {At(0, 0, 30), 1, "20261217-0000"},
      {new_year, 60, "20270101-0000"},          {Plus(new_year, -1), 60, "20261231-2300"},
  };
  for (const SlotCase& c : cases) {
    const GrabSlot slot = SlotOf(c.time, c.minutes);
    EXPECT_EQ(SlotStem(slot), c.stem) << IsoTimeText(c.time) << " in " << c.minutes;
    EXPECT_EQ(slot.length_ms, c.minutes * 60'000LL);
  }
}

class GrabSlotsTest : public AutoSaveTest {};

// Ten-minute slots from 23:43:10 to 00:21:50: each picture holds exactly the
// columns of its slot, across midnight; the first and last say "(partial)".
TEST_F(GrabSlotsTest, EachPictureHoldsExactlyItsSlotsColumnsAcrossMidnight) {
  auto_save_->SetGrabs({10, "", 0});
  const LocalTime first = At(23, 43, 10);
  const int total = 38 * 3 + 3;  // every 20 s to 00:21:50
  std::vector<std::string> stems;
  for (int n = 0; n < total; ++n) {
    const LocalTime t = Plus(first, n * 20'000LL);
    stems.push_back(SlotStem(SlotOf(t, 10)));
    DrawColumnAt(n, t);
  }
  ASSERT_FALSE(auto_save_->Finish("Series"));

  const auto files = Files();
  EXPECT_EQ(Names(files),
            (std::vector<std::string>{"20261217-2340.bmp", "20261217-2350.bmp", "20261218-0000.bmp",
                                      "20261218-0010.bmp", "20261218-0020.bmp"}));
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string stem = file.stem().string();
    std::vector<int> expected;
    for (int n = 0; n < total; ++n) {
      if (stems[n] == stem) expected.push_back(n);
    }
    EXPECT_EQ(ColumnsOf(file), expected);
  }
  const auto shows = [&](int index, const char* text) {
    return ShowsTextAt(QImage(QString::fromStdString(files[index].string())), 3, 220, text);
  };
  EXPECT_TRUE(shows(0, "17/12/2026 23:40:00 to 23:50:00 (partial)  Centre 1600.00 Hz  "
                       "Width 3200 Hz  Series"));
  EXPECT_TRUE(shows(1, "17/12/2026 23:50:00 to 18/12/2026  Centre 1600.00 Hz  Width 3200 Hz  "
                       "Series"));
  EXPECT_TRUE(shows(2, "18/12/2026 to 00:10:00  Centre 1600.00 Hz  Width 3200 Hz  Series"));
  EXPECT_TRUE(shows(4, "18/12/2026 00:20:00 to 00:30:00 (partial)  Centre 1600.00 Hz  "
                       "Width 3200 Hz  Series"));
}

// A slot that outgrows one picture goes on under the next free name; a
// restart in the same slot never overwrites the earlier run's picture.
TEST_F(GrabSlotsTest, ASlotOfMoreThanAPicturesColumnsGoesOnUnderTheNextName) {
  auto_save_->SetGrabs({60, "", 0});
  std::ofstream(folder_ / "20261217-0700.bmp") << "earlier run";
  for (int n = 0; n < 792 + 8; ++n) DrawColumnAt(n, Plus(At(7, 0), n * 1'000LL));
  ASSERT_FALSE(auto_save_->Finish("Series"));
  EXPECT_EQ(Names(Files()), (std::vector<std::string>{"20261217-0700-2.bmp", "20261217-0700-3.bmp",
                                                      "20261217-0700.bmp"}));
  EXPECT_EQ(Bytes(folder_ / "20261217-0700.bmp"), "earlier run");
  EXPECT_EQ(ColumnsOf(folder_ / "20261217-0700-3.bmp").size(), 8u);
}

// The latest name always holds the newest picture, whole: a hard link here
// (same file system), replacing a link planted under the name rather than
// writing through it; a name of another form gets the picture in that form.
TEST_F(GrabSlotsTest, LatestHoldsTheNewestPictureAndItsPlot) {
  auto_save_->WritePlots(true);
  auto_save_->SetGrabs({10, "latest.bmp", 0});
  const fs::path victim = folder_ / "victim.txt";
  std::ofstream(victim) << "not to be written";
  fs::create_symlink(victim, folder_ / "latest.bmp");
  for (int n = 0; n < 40; ++n) {
    DrawColumnAt(n, Plus(At(7, 55), n * 30'000LL));
    if (auto_save_->PicturesWritten() == 0) continue;
    ASSERT_EQ(Bytes(folder_ / "latest.bmp"), Bytes(auto_save_->LastFile())) << n;
    ASSERT_EQ(Bytes(folder_ / "latest-plot.bmp").substr(0, 2), "BM");
  }
  ASSERT_FALSE(auto_save_->Finish("Series"));
  EXPECT_EQ(Bytes(victim), "not to be written");
  EXPECT_FALSE(fs::is_symlink(folder_ / "latest.bmp"));
  struct stat latest {}, newest {};
  ASSERT_EQ(::stat((folder_ / "latest.bmp").c_str(), &latest), 0);
  ASSERT_EQ(::stat(auto_save_->LastFile().c_str(), &newest), 0);
  EXPECT_EQ(latest.st_ino, newest.st_ino);
  const auto rgb = [](const std::string& file) {
    return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
  };
  EXPECT_EQ(rgb((folder_ / "latest-plot.bmp").string()), rgb(auto_save_->LastPlotFile()));
}

// A reader polling the latest name while slot after slot is saved only ever
// reads one of the pictures, whole: the hard link, and with a name of the
// other form the converted copy, are renamed into place.
TEST_F(GrabSlotsTest, APollingReaderNeverSeesAPartialLatestPicture) {
  for (const char* latest : {"latest.bmp", "latest.png"}) {
    SCOPED_TRACE(latest);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    auto_save_ = std::make_unique<AutoSave>(folder_.string(), false, rx_, view_, window_, locale_);
    auto_save_->SetGrabs({1, latest, 0});
    std::atomic<bool> done{false};
    std::vector<std::string> seen;
    std::thread reader([&] {
      while (!done) {
        std::string bytes = Bytes(folder_ / latest);
        if (!bytes.empty() && (seen.empty() || seen.back() != bytes)) seen.push_back(bytes);
      }
    });
    for (int n = 0; n < 30 * 6; ++n) DrawColumnAt(n, Plus(At(7, 0), n * 10'000LL));
    ASSERT_FALSE(auto_save_->Finish("Series"));
    done = true;
    reader.join();
    std::vector<QImage> pictures;
    for (const auto& file : Files()) {
      if (file.filename().string().rfind("latest", 0) != 0)
        pictures.push_back(
            QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32));
    }
    ASSERT_EQ(pictures.size(), 30u);
    for (const std::string& bytes : seen) {
      QImage image;
      ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                     int(bytes.size())));
      EXPECT_NE(std::find(pictures.begin(), pictures.end(),
                          image.convertToFormat(QImage::Format_RGB32)),
                pictures.end());
    }
  }
}

// A steady tone 6 dB under what one slot shows stands out of the mean of 8:
// "shows" meaning its pixel is darker than every noise pixel of its column in
// at least 90% of the columns, as a line the eye follows.
class SlotStackTest : public AutoSaveTest {
 protected:
  static constexpr int kToneIndex = 100;
  static constexpr int kColumnsPerSlot = 100;

  // Nine ten-minute slots of columns every 6 s from 07:00, noise of unit
  // power in every bin and a tone of this SNR in one, 20 dB up the grey scale.
  void Run(double snr_db) {
    auto_save_->SetGrabs({10, "", 8});
    std::mt19937 random(1217);
    std::normal_distribution<double> gauss(0, std::sqrt(0.5));
    const double amplitude = std::pow(10, snr_db / 20);
    for (int n = 0; n < 9 * kColumnsPerSlot; ++n) {
      for (int i = 0; i < kDisplayBins; ++i) {
        const double re = gauss(random) + (i == kToneIndex ? amplitude : 0);
        const double im = gauss(random);
        SetLevel(i, Extended(std::log10(re * re + im * im) + 2));
      }
      clock_.now = Plus(At(7, 0), n * 6'000LL);
      view_.DrawDopplerColumn();
      ASSERT_FALSE(auto_save_->ColumnDrawn(clock_.now, "Beacon"));
    }
    ASSERT_FALSE(auto_save_->Finish("Beacon"));
  }

  double ShownFraction(const std::string& name) {
    const QImage image(QString::fromStdString((folder_ / name).string()));
    EXPECT_FALSE(image.isNull()) << name;
    const int tone_row = kDisplayBins - 1 - kToneIndex;
    int shown = 0;
    for (int x = 0; x < kColumnsPerSlot; ++x) {
      int darkest_noise = 256;
      for (int row = 0; row < kDisplayBins; ++row) {
        if (row != tone_row) darkest_noise = std::min(darkest_noise, qGray(image.pixel(x, row)));
      }
      shown += qGray(image.pixel(x, tone_row)) < darkest_noise;
    }
    return double(shown) / kColumnsPerSlot;
  }
};

TEST_F(SlotStackTest, AToneOneSlotShowsIsShown) {
  Run(11);
  EXPECT_GE(ShownFraction("20261217-0820.bmp"), 0.9);
}

TEST_F(SlotStackTest, AToneSixDbWeakerIsLostInOneSlotAndShowsInAStackOfEight) {
  Run(5);
  EXPECT_LT(ShownFraction("20261217-0820.bmp"), 0.5);
  EXPECT_GE(ShownFraction("20261217-0820-stack.png"), 0.9);
  // The first slot of the run began part way: it never joins the stack.
  EXPECT_FALSE(fs::exists(folder_ / "20261217-0700-stack.png"));
  EXPECT_TRUE(ShowsTextAt(QImage(QString::fromStdString(
                              (folder_ / "20261217-0820-stack.png").string())),
                          3, 220,
                          "Mean of 8 slots: 17/12/2026 07:10:00 to 08:30:00  Centre 1600.00 Hz  "
                          "Width 3200 Hz  Beacon"));
}

}  // namespace
