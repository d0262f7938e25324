#include "picture/published_copy.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "picture/replace_file.h"

namespace {

namespace fs = std::filesystem;

// A hard link to source under a fresh hidden name beside target: link()
// never replaces nor follows what stands under a name, so a name taken is
// simply tried again. 0 with the name in linked, or the errno that stopped it.
int LinkBeside(const fs::path& source, const fs::path& target, fs::path& linked) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device entropy;
  std::uniform_int_distribution<int> pick(0, int(sizeof kLetters) - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "." + target.filename().string().substr(0, 100) + ".";
    for (int i = 0; i < 8; ++i) name += kLetters[pick(entropy)];
    linked = target.has_parent_path() ? target.parent_path() / name : fs::path(name);
    if (::link(source.c_str(), linked.c_str()) == 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

std::optional<std::string> PublishCopy(const std::string& source, const std::string& target) {
  fs::path linked;
  const int link_error = LinkBeside(source, target, linked);
  if (link_error == 0) {
    if (::rename(linked.c_str(), target.c_str()) == 0) return std::nullopt;
    const int error = errno;
    ::unlink(linked.c_str());
    return WriteFailure(target, error);
  }
  // No hard links here (another file system, or one without them): a copy.
  std::ifstream in(source, std::ios::binary);
  if (!in) return WriteFailure(target, link_error);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return WriteFailure(target, EIO);
  if (const int error = ReplaceFile(target, bytes); error != 0) return WriteFailure(target, error);
  return std::nullopt;
}
