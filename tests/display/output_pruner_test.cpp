// --keep-days and --keep-free remove the program's own old outputs from the
// auto-save folder and never anything else.

#include "display/output_pruner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/display/display_fakes.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::hours;

class OutputPrunerTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = UniqueTestFolder("venno_pruner"); }
  void TearDown() override { fs::remove_all(folder_); }

  // A file of size bytes last written age ago.
  void Plant(const fs::path& path, hours age, std::size_t size = 10) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << std::string(size, 'x');
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
  }
  std::set<std::string> Left() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder_))
      names.insert(entry.path().lexically_relative(folder_).string());
    return names;
  }
  OutputPruner Pruner(OutputPruner::Rules rules, hours clock_ahead = hours(0),
                      OutputPruner::FreeSpace free = [](const fs::path&) {
                        return std::optional<std::uintmax_t>();
                      }) {
    return OutputPruner(
        folder_, {(folder_ / "peaks-%Y%m%d.csv").string(), "elsewhere/meteors-%Y%m%d.csv"},
        rules, [clock_ahead] { return std::chrono::system_clock::now() + clock_ahead; },
        std::move(free));
  }

  fs::path folder_;
};

TEST_F(OutputPrunerTest, OldOutputsGoAndForeignFilesLinksAndFoldersStay) {
  const hours old(72);
  const std::vector<std::string> ours = {
      "20261214-070000.bmp",   "20261214-070000-plot.png", "20261214-070000-2.png",
      "20261214-0710.png",     "20261214-0710-plot.png",   "20261214-0710-stack.png",
      "20261214-0710-3.bmp",   "peaks-20261214.csv",       "peaks-20261215.csv"};
  for (const std::string& name : ours) Plant(folder_ / name, old);
  const std::set<std::string> kept = {
      // Foreign names, however old.
      "notes.txt", "20261214-070000.jpg", "20261214-070000.bmp.bak", "x20261214-0710.png",
      "20261214-071.png", "peaks-2026121.csv", "peaks-20261214.csv.gz", "latest.png",
      "meteors-20261214.csv", ".20261214-0710.png.Ab12Cd",
      // Ours, but new.
      "20261217-0700.png", "peaks-20261217.csv",
      // Inside a folder (named like a picture, too).
      "20261213-0700.png", "20261213-0700.png/20261213-0710.png", "sub", "sub/20261213-0700.bmp",
      // A link named like a picture, and the old file it points to.
      "20261212-0700.png", "target.dat"};
  for (const char* name : {"notes.txt", "20261214-070000.jpg", "20261214-070000.bmp.bak",
                           "x20261214-0710.png", "20261214-071.png", "peaks-2026121.csv",
                           "peaks-20261214.csv.gz", "latest.png", "meteors-20261214.csv",
                           ".20261214-0710.png.Ab12Cd", "20261213-0700.png/20261213-0710.png",
                           "sub/20261213-0700.bmp", "target.dat"})
    Plant(folder_ / name, old);
  Plant(folder_ / "20261217-0700.png", hours(1));
  Plant(folder_ / "peaks-20261217.csv", hours(1));
  fs::create_symlink("target.dat", folder_ / "20261212-0700.png");
  fs::last_write_time(folder_ / "20261213-0700.png", fs::file_time_type::clock::now() - old);

  OutputPruner pruner = Pruner({.keep_days = 1, .keep_free_bytes = std::nullopt});
  const std::optional<std::string> line = pruner.Tidy();
  ASSERT_TRUE(line);
  EXPECT_NE(line->find("removed 9 files older than 1 days"), std::string::npos) << *line;
  EXPECT_EQ(line->find('\n'), std::string::npos);
  EXPECT_EQ(Left(), kept);
  EXPECT_FALSE(pruner.Tidy()) << "nothing left to remove says nothing";
}

// The injected clock is what "older" is measured against: a day later,
// yesterday's outputs go.
TEST_F(OutputPrunerTest, AgeIsCountedOnTheInjectedClock) {
  Plant(folder_ / "20261217-0700.png", hours(2));
  Plant(folder_ / "peaks-20261216.csv", hours(20));
  Plant(folder_ / "peaks-20261217.csv", hours(10));
  EXPECT_FALSE(Pruner({.keep_days = 1, .keep_free_bytes = std::nullopt}).Tidy());
  ASSERT_TRUE(Pruner({.keep_days = 1, .keep_free_bytes = std::nullopt}, hours(5)).Tidy());
  EXPECT_EQ(Left(), (std::set<std::string>{"20261217-0700.png", "peaks-20261217.csv"}));
}

// Below --keep-free, the oldest of ours go first, one at a time, until there
// is enough room again; nothing foreign goes however full the disk is.
TEST_F(OutputPrunerTest, TheOldestGoFirstUntilThereIsRoomAgain) {
  std::uintmax_t free = 1000;
  const auto free_space = [&free](const fs::path&) { return std::optional<std::uintmax_t>(free); };
  Plant(folder_ / "20261217-0700.png", hours(5), 400);
  Plant(folder_ / "20261217-0710.png", hours(4), 400);
  Plant(folder_ / "20261217-0720.png", hours(3), 400);
  Plant(folder_ / "20261217-0730.png", hours(2), 400);
  Plant(folder_ / "notes.txt", hours(9), 400);
  // The day's log being added to is the oldest here, and yet stays.
  Plant(folder_ / "peaks-20261217.csv", hours(8), 400);
  // Each removal gives back its size.
  OutputPruner pruner(folder_, {(folder_ / "peaks-%Y%m%d.csv").string()}, {.keep_days = std::nullopt, .keep_free_bytes = 1700},
                      [] { return std::chrono::system_clock::now(); },
                      [&](const fs::path& path) {
                        std::uintmax_t ours = 0;
                        for (const auto& e : fs::directory_iterator(path))
                          if (e.path().extension() == ".png") ours += e.file_size();
                        free = 2600 - ours;
                        return free_space(path);
                      });
  const std::optional<std::string> line = pruner.Tidy();
  ASSERT_TRUE(line);
  EXPECT_NE(line->find("the 2 oldest files for --keep-free"), std::string::npos) << *line;
  EXPECT_EQ(Left(), (std::set<std::string>{"20261217-0720.png", "20261217-0730.png", "notes.txt",
                                           "peaks-20261217.csv"}));
}

}  // namespace
