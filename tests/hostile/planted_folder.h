#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// A private folder for one hostile case: what the case plants in it, a
// record of every entry (kind, permissions, bytes or link target) to compare
// before and after the program ran, and small file systems mounted in it
// where the case needs a full or read-only disk.
class PlantedFolder {
 public:
  struct Entry {
    std::filesystem::file_type type = std::filesystem::file_type::none;
    mode_t mode = 0;
    std::string content;  // a file's bytes, a link's target
    bool operator==(const Entry&) const = default;
  };
  using Snapshot = std::map<std::string, Entry>;

  PlantedFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "venno-hostile-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
  }
  ~PlantedFolder() {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored)) {
      if (!entry.is_symlink())
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(root_, ignored);
  }
  PlantedFolder(const PlantedFolder&) = delete;
  PlantedFolder& operator=(const PlantedFolder&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::string Path(const std::string& name) const { return (root_ / name).string(); }

  // Every entry below the root, by its path relative to it.
  Snapshot Take() const {
    Snapshot snapshot;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root_, error), end; !error && it != end;
         it.increment(error)) {
      const std::filesystem::path& path = it->path();
      struct stat info {};
      if (::lstat(path.c_str(), &info) != 0) continue;
      Entry entry;
      entry.type = it->symlink_status().type();
      entry.mode = info.st_mode & 07777;
      if (S_ISLNK(info.st_mode)) {
        entry.content = std::filesystem::read_symlink(path).string();
      } else if (S_ISREG(info.st_mode) && info.st_size > kLargeFile) {
        // A program or a long recording: its size and time stand for its bytes.
        entry.content = std::to_string(info.st_size) + " bytes, modified " +
                        std::to_string(info.st_mtim.tv_sec) + "." +
                        std::to_string(info.st_mtim.tv_nsec);
      } else if (S_ISREG(info.st_mode)) {
        std::ifstream file(path, std::ios::binary);
        entry.content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      }
      // Lexically: a link's own name, never where it leads.
      snapshot[path.lexically_relative(root_).string()] = entry;
    }
    return snapshot;
  }

  // The entries added, removed or changed between two snapshots.
  static std::set<std::string> Changes(const Snapshot& before, const Snapshot& after) {
    std::set<std::string> changed;
    for (const auto& [name, entry] : before) {
      const auto found = after.find(name);
      if (found == after.end() || !(found->second == entry)) changed.insert(name);
    }
    for (const auto& [name, entry] : after)
      if (!before.contains(name)) changed.insert(name);
    return changed;
  }

  // A file system of its own at name, of size kilobytes: a full disk is one
  // the case fills, a read-only one takes nothing even from root. The reason
  // when none can be made here (mounting needs root).
  std::optional<std::string> MountSmall(const std::string& name, int kilobytes, bool read_only) {
    const std::string path = Path(name);
    std::filesystem::create_directories(path);
    const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
    if (::mount("venno-test", path.c_str(), "tmpfs", 0, options.c_str()) != 0)
      return "cannot mount a small file system here (" + std::string(std::strerror(errno)) + ")";
    mounts_.push_back(path);
    return read_only ? RemountReadOnly(name) : std::nullopt;
  }

  // Makes the file system mounted at name read-only.
  std::optional<std::string> RemountReadOnly(const std::string& name) {
    if (::mount(nullptr, Path(name).c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      return "cannot make a file system read-only here (" + std::string(std::strerror(errno)) +
             ")";
    return std::nullopt;
  }

  // A folder nothing can be written into: a read-only file system for root
  // (whom permission bits do not stop), a folder without write permission
  // for anyone else.
  std::optional<std::string> ReadOnlyFolder(const std::string& name) {
    if (::geteuid() == 0) return MountSmall(name, 64, true);
    std::filesystem::create_directories(Path(name));
    std::filesystem::permissions(Path(name), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
    return std::nullopt;
  }

  // A folder anyone may write, sticky as /tmp is.
  void StickyFolder(const std::string& name) {
    std::filesystem::create_directories(Path(name));
    std::filesystem::permissions(Path(name),
                                 std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  }

  // A link at name to target, as another user (nobody) would plant it. The
  // reason when it cannot be planted here (giving it away needs root).
  std::optional<std::string> ForeignLink(const std::string& target, const std::string& name) {
    std::filesystem::create_symlink(target, Path(name));
    if (::lchown(Path(name).c_str(), 65534, 65534) != 0)
      return "cannot give a link to another user here (" + std::string(std::strerror(errno)) + ")";
    return std::nullopt;
  }

  // The file at name made a mount point of itself: no rename can replace it.
  std::optional<std::string> MountOverItself(const std::string& name) {
    const std::string path = Path(name);
    if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
      return "cannot bind-mount a file here (" + std::string(std::strerror(errno)) + ")";
    mounts_.push_back(path);
    return std::nullopt;
  }

 private:
  static constexpr off_t kLargeFile = 1 << 20;

  std::filesystem::path root_;
  std::vector<std::string> mounts_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The process's time zone for the time of a case.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* zone) {
    if (zone == nullptr) return;
    active_ = true;
    if (const char* old = std::getenv("TZ")) previous_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneForTest() {
    if (!active_) return;
    if (previous_)
      ::setenv("TZ", previous_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  ZoneForTest(const ZoneForTest&) = delete;
  ZoneForTest& operator=(const ZoneForTest&) = delete;

 private:
  bool active_ = false;
  std::optional<std::string> previous_;
};

// Central European time, with its summer time from the last Sunday of March
// to the last Sunday of October: from the zone database when it is there.
inline const char* BerlinZone() {
  return std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin")
             ? "Europe/Berlin"
             : "CET-1CEST,M3.5.0,M10.5.0/3";
}
