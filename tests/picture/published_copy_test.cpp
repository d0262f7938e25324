#include "picture/published_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

ino_t Inode(const fs::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

fs::path Folder(const fs::path& base, const char* name) {
  const fs::path folder = base / (std::string(name) + "_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// On one file system the latest name becomes a hard link to the picture;
// across two (no link possible) a copy; either way what stood there is
// replaced, a link under the name too, never written through, and no
// scratch file is left.
TEST(PublishCopy, AHardLinkWhereTheFolderAllowsElseACopy) {
  const fs::path here = Folder(fs::temp_directory_path(), "venno_publish");
  std::ofstream(here / "20261217-0700.png") << "picture one";
  std::ofstream(here / "victim") << "untouched";
  fs::create_symlink("victim", here / "latest.png");
  ASSERT_FALSE(PublishCopy((here / "20261217-0700.png").string(), (here / "latest.png").string()));
  EXPECT_EQ(Bytes(here / "latest.png"), "picture one");
  EXPECT_EQ(Inode(here / "latest.png"), Inode(here / "20261217-0700.png"));
  EXPECT_EQ(Bytes(here / "victim"), "untouched");

  if (fs::is_directory("/dev/shm")) {
    struct stat a {}, b {};
    const fs::path there = Folder("/dev/shm", "venno_publish");
    if (::stat(there.c_str(), &a) == 0 && ::stat(here.c_str(), &b) == 0 && a.st_dev != b.st_dev) {
      std::ofstream(there / "20261217-0710.png") << "picture two";
      ASSERT_FALSE(
          PublishCopy((there / "20261217-0710.png").string(), (here / "latest.png").string()));
      EXPECT_EQ(Bytes(here / "latest.png"), "picture two");
      EXPECT_NE(Inode(here / "latest.png"), Inode(there / "20261217-0710.png"));
    }
    fs::remove_all(there);
  }
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(here)) ++entries;
  EXPECT_EQ(entries, 3) << "the picture, the victim and latest.png, nothing else";
  // A source that is gone: a message naming the latest name, nothing replaced.
  const std::optional<std::string> failure =
      PublishCopy((here / "gone.png").string(), (here / "latest.png").string());
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("latest.png"), std::string::npos) << *failure;
  fs::remove_all(here);
}

}  // namespace
