#include "app/output_prefix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/display/display_fakes.h"

namespace {

namespace fs = std::filesystem;

TEST(OutputPrefix, AFolderTakesTheRecordingsNameAndAnythingElseIsKept) {
  const fs::path folder = UniqueTestFolder("venno_prefix");
  fs::create_directory(folder / "out");
  std::ofstream(folder / "notes.txt") << "notes\n";
  const std::string root = folder.string();
  const struct {
    std::string out;
    std::string input;
    std::string prefix;
  } cases[] = {
      {root + "/night", "/data/night.wav", root + "/night"},
      {root + "/out/", "/data/night.wav", root + "/out/night"},
      {root + "/out", "/data/night.wav", root + "/out/night"},
      // A missing folder is the outputs' check to tell, by the full name.
      {root + "/missing/", "night.wav", root + "/missing/night"},
      {root + "/notes.txt", "night.wav", root + "/notes.txt"},
      // Only the last extension goes; a name without one stays whole.
      {root + "/out/", "night.2026-12-17.flac", root + "/out/night.2026-12-17"},
      {root + "/out/", "rec/night", root + "/out/night"},
      {".", "night.wav", "./night"},
      {"/", "night.wav", "/night"},
  };
  for (const auto& c : cases) EXPECT_EQ(OutputPrefix(c.out, c.input), c.prefix) << c.out;
  fs::remove_all(folder);
}

}  // namespace
