/*
 * Checks WriteBmpFile, which returns nothing on success and a message on failure, using real files
 * in a scratch folder made for each test. Written pictures are read back twice: the header fields
 * straight from the bytes, the palette and pixels through Qt's BMP reader. The other tests look at
 * what surrounds the write: replaced files, bad paths, links, pipes, a write that fails half-way
 * and missing permissions. Several compare a listing of the folder, so that a stray scratch file
 * shows.
 */
#include "picture/bmp_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Stream buffer iterators skip no white space, so every byte arrives. A file that cannot be opened
// gives an empty vector.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file when
// this returns.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads a little-endian number of up to four bytes, highest byte first: 28 00 00 00 in hex gives
// 40. at() throws if the file is too short.
std::uint32_t Le(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes.at(at + i);
  return value;
}

// Goes down into subfolders and gives relative names, so a file in a folder appears as
// "real/picture.bmp" beside "real".
std::set<std::string> Listing(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(directory))
    names.insert(entry.path().lexically_relative(directory).string());
  return names;
}

std::string Message(const fs::path& path, int error) {
  return "Cannot write " + path.string() + ": " + std::strerror(error);
}

class BmpFile : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X characters in place, so it needs a string that can
    // be changed.
    std::string pattern = (fs::temp_directory_path() / "bmp_file_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // Entries can be removed only from a writable folder, so the owner's permissions come back
    // first. Errors are swallowed to keep clean-up from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }

  fs::path dir_;
};

// Each pixel holds a palette index that depends on its place, so that a
// flipped, shifted or mis-packed row shows.
IndexedBitmap Patterned(IndexedBitmap picture) {
  // The x * y term makes the step between neighbours differ by row, 7 in row 0 and 8 in row 1, so
  // rows cannot be mistaken for shifted copies of each other.
  const int colours = int(picture.Palette().size());
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      picture.SetPixel(x, y, picture.Palette()[(x * 7 + y * 3 + x * y) % colours]);
  return picture;
}

TEST_F(BmpFile, PicturesReadBackWithTheirDepthPaletteAndEveryPixel) {
  const struct {
    IndexedBitmap picture;
    // Rows are padded to four bytes: 205 pixels at 4 bits take 103 bytes, stored as 104; 794 at 8
    // bits are stored as 796; 3 at 4 bits take 2, stored as 4. The offset is 14 bytes of file
    // header, 40 of picture header and 4 for each colour.
    std::uint32_t bits, colours, offset, stride;
  } cases[] = {
      {Patterned(IndexedBitmap::SpectrumPicture()), 4, 16, 14 + 40 + 64, 104},
      {Patterned(IndexedBitmap::DopplergramPicture()), 8, 256, 14 + 40 + 1024, 796},
      {Patterned(IndexedBitmap(3, 2, {kBlack, 0x123456, kWhite})), 4, 3, 14 + 40 + 12, 4},
  };
  for (const auto& c : cases) {
    const IndexedBitmap& picture = c.picture;
    SCOPED_TRACE(picture.Width());
    const fs::path path = dir_ / "picture.bmp";
    ASSERT_EQ(WriteBmpFile(picture, path.string()), std::nullopt);

    const std::vector<std::uint8_t> raw = ReadBytes(path);
    const std::uint32_t height = std::uint32_t(picture.Height());
    ASSERT_EQ(raw.size(), c.offset + c.stride * height);
    EXPECT_EQ(raw[0], 'B');
    EXPECT_EQ(raw[1], 'M');
    EXPECT_EQ(Le(raw, 2, 4), raw.size());
    EXPECT_EQ(Le(raw, 10, 4), c.offset);
    EXPECT_EQ(Le(raw, 14, 4), 40u);
    EXPECT_EQ(Le(raw, 18, 4), std::uint32_t(picture.Width()));
    EXPECT_EQ(Le(raw, 22, 4), height);  // positive: bottom-up
    EXPECT_EQ(Le(raw, 26, 2), 1u);
    EXPECT_EQ(Le(raw, 28, 2), c.bits);
    EXPECT_EQ(Le(raw, 30, 4), 0u);
    EXPECT_EQ(Le(raw, 34, 4), c.stride * height);
    // A BMP may hold 0 here to mean a full palette; the writer must give the number itself, such
    // as 3 for the smallest picture.
    EXPECT_EQ(Le(raw, 46, 4), c.colours);

    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(path.string()), "BMP"));
    ASSERT_EQ(image.width(), picture.Width());
    ASSERT_EQ(image.height(), picture.Height());
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    ASSERT_EQ(image.colorCount(), int(c.colours));
    // Qt's colours carry an alpha byte, which is masked off before comparing.
    for (int i = 0; i < image.colorCount(); ++i)
      EXPECT_EQ(image.color(i) & 0xFFFFFF, picture.Palette()[i]) << i;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x)
        ASSERT_EQ(image.pixelIndex(x, y), picture.IndexAt(x, y)) << x << "," << y;
  }
}

TEST_F(BmpFile, ReplacesAnExistingFileUnderTheNameExactlyAsGiven) {
  const fs::path path = dir_ / "no extension";
  WriteBytes(path, "an older picture");
  // The umask belongs to the whole process, so the result is stored and the mask put back before
  // the assertion can leave the test.
  const mode_t old_mask = ::umask(022);
  const auto result = WriteBmpFile(IndexedBitmap::SpectrumPicture(), path.string());
  ::umask(old_mask);
  ASSERT_EQ(result, std::nullopt);

  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"no extension"}));
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(path.string()), "BMP"));
  EXPECT_EQ(image.size(), QSize(205, 166));
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, kWhite);

  // A fresh file gets the usual permissions, not those of a private scratch file.
  const fs::path fresh = dir_ / "fresh.bmp";
  ::umask(022);
  ASSERT_EQ(WriteBmpFile(IndexedBitmap::SpectrumPicture(), fresh.string()), std::nullopt);
  ::umask(old_mask);
  struct stat info {};
  ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
  // 0666 less the mask 022 is 0644; a file made by mkstemp would show 0600.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(BmpFile, UnwritablePathsAreReportedAndTouchNothing) {
  fs::create_directory(dir_ / "folder");
  WriteBytes(dir_ / "plain", "not a folder");
  const std::set<std::string> before = Listing(dir_);
  const struct {
    fs::path path;
    int error;
  } cases[] = {
      {dir_ / "missing" / "x.bmp", ENOENT},
      {dir_ / "plain" / "x.bmp", ENOTDIR},
      {dir_ / "folder", EISDIR},
      {dir_.string() + "/folder/", EISDIR},
      {"", ENOENT},
  };
  for (const auto& c : cases) {
    // The message must repeat the path as given, trailing slash included.
    EXPECT_EQ(WriteBmpFile(IndexedBitmap::SpectrumPicture(), c.path.string()),
              Message(c.path, c.error));
  }
  EXPECT_EQ(Listing(dir_), before);
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
  EXPECT_EQ(ReadBytes(dir_ / "plain").size(), std::string("not a folder").size());
}

TEST_F(BmpFile, WritesThroughALinkAndRefusesPipes) {
  fs::create_directory(dir_ / "real");
  WriteBytes(dir_ / "real" / "picture.bmp", "older");
  fs::create_symlink(fs::path("real") / "picture.bmp", dir_ / "link.bmp");
  ASSERT_EQ(WriteBmpFile(IndexedBitmap::SpectrumPicture(), (dir_ / "link.bmp").string()),
            std::nullopt);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.bmp"));
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"link.bmp", "real", "real/picture.bmp"}));
  EXPECT_TRUE(QImage(QString::fromStdString((dir_ / "real" / "picture.bmp").string())).size() ==
              QSize(205, 166));

  const fs::path pipe = dir_ / "pipe";
  // Opening a pipe for writing normally waits for a reader, and there is none here, so the refusal
  // has to come without such a wait.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(WriteBmpFile(IndexedBitmap::SpectrumPicture(), pipe.string()),
            "Cannot write " + pipe.string() + ": not a regular file");
  EXPECT_TRUE(fs::is_fifo(pipe));
}

// A file size limit makes the write itself fail, even for root: the older
// picture must survive and the half-written scratch file must go.
TEST_F(BmpFile, FailedWriteKeepsTheOlderPictureAndLeavesNoScratchFile) {
  const fs::path path = dir_ / "old.bmp";
  const std::string older(300, 'x');
  WriteBytes(path, older);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // The picture needs 1078 + 796 * 237 = 189730 bytes, so the write stops within the first few
  // rows. Only the soft limit is lowered, which lets the saved one be restored without privileges.
  small.rlim_cur = 4096;
  // Going over the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
  // the write fails with EFBIG instead.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto result = WriteBmpFile(IndexedBitmap::DopplergramPicture(), path.string());
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);

  EXPECT_EQ(result, Message(path, EFBIG));
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"old.bmp"}));
  const std::vector<std::uint8_t> kept = ReadBytes(path);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), older);
}

TEST_F(BmpFile, RespectsReadOnlyFilesAndFolders) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  const fs::path locked = dir_ / "locked.bmp";
  WriteBytes(locked, "keep me");
  // The folder stays writable, so renaming a new file over this one would succeed; the refusal has
  // to come from the file's own permission bits.
  fs::permissions(locked, fs::perms::owner_read);
  EXPECT_EQ(WriteBmpFile(IndexedBitmap::SpectrumPicture(), locked.string()),
            Message(locked, EACCES));
  const std::vector<std::uint8_t> kept = ReadBytes(locked);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");

  const fs::path shut = dir_ / "shut";
  fs::create_directory(shut);
  // Read and execute allow the folder to be listed and entered, but nothing to be created in it.
  fs::permissions(shut, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(WriteBmpFile(IndexedBitmap::SpectrumPicture(), (shut / "x.bmp").string()),
            Message(shut / "x.bmp", EACCES));
  // TearDown widens the permissions of dir_ alone, so this folder's are put back here.
  fs::permissions(shut, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(shut));
}

}  // namespace
