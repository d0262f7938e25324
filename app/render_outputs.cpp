/*
 * Collects a render's output under temporary names and moves the set into place in one step, or
 * puts back what stood there. The constructor derives the names from the prefix, Open checks them
 * and creates the CSV's temporary, and the writer adds one finished picture per call. Commit then
 * takes the folder lock, checks the names again and places the files one by one; when one fails,
 * PutBack undoes those already placed. Open must come before Commit, and pictures must be written
 * before Commit, which takes the list as it stands.
 */
#include "app/render_outputs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "dsp/quoted_name.h"
#include "picture/replace_file.h"

namespace {

// While it exists, no other render puts its files into the folder. A lock on
// the folder itself: no lock file is left behind. Renames take milliseconds,
// so a lock held longer than a minute is no render's, and is not waited for.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // A folder that cannot be opened gives no lock, and the render goes on without one.
    if (fd_ < 0) return;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // LOCK_NB makes each try return at once, so the deadline can be checked between tries; a plain
    // flock could block without end.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0 && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~FolderLock() {
    // Closing the descriptor also releases the flock, as no copy of it is made here.
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

}  // namespace

RenderOutputs::RenderOutputs(const std::string& prefix, bool plots)
    : prefix_(prefix),
      dopplergram_path_(prefix + "-dopplergram.bmp"),
      spectrum_path_(prefix + "-spectrum.bmp"),
      csv_path_(prefix + "-peaks.csv") {
  if (plots) {
    dopplergram_plot_path_ = prefix + "-dopplergram-plot.png";
    doppler_plot_path_ = prefix + "-doppler-plot.png";
  }
  // The names share the prefix, so the CSV's folder is the folder of them all, and one lock covers
  // the set. "out/night" gives "out"; "night" has no parent and gives ".".
  const std::filesystem::path parent = std::filesystem::path(csv_path_).parent_path();
  folder_ = parent.empty() ? "." : parent.string();
}

std::string RenderOutputs::DopplergramPath(int number) const {
  char suffix[32];
  // 7 gives "-dopplergram-007.bmp". Three digits are a minimum, so 1000 is written in full, and
  // the longest int still fits the 32 bytes.
  std::snprintf(suffix, sizeof suffix, "-dopplergram-%03d.bmp", number);
  return prefix_ + suffix;
}

std::optional<std::string> RenderOutputs::NameProblem() const {
  for (const std::string* path : {&dopplergram_path_, &spectrum_path_, &csv_path_,
                                  &dopplergram_plot_path_, &doppler_plot_path_,
                                  &meteor_log_path_}) {
    // A name is empty when its output was not asked for: the plots or the meteor log.
    if (path->empty()) continue;
    if (std::optional<std::string> problem = OutputNameProblem(*path, LinkAtName::Replace))
      return problem;
  }
  for (const auto& picture : pictures_) {
    if (std::optional<std::string> problem =
            OutputNameProblem(picture->Target().string(), LinkAtName::Replace))
      return problem;
  }
  return std::nullopt;
}

std::optional<std::string> RenderOutputs::Open() {
  // --out /dev/null asks for no files at all; taken as a prefix it would put
  // them into /dev.
  struct stat named {};
  // A prefix that names nothing makes stat fail and passes, as do a regular file and a folder.
  if (::stat(prefix_.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode)) {
    const bool device = S_ISCHR(named.st_mode) || S_ISBLK(named.st_mode);
    return "--out " + QuotedName(prefix_) + " is " + (device ? "a device" : "a pipe or a socket") +
           ", not a prefix for file names";
  }
  if (std::optional<std::string> problem = NameProblem()) return problem;
  csv_ = std::make_unique<ExclusiveFile>(csv_path_);
  if (csv_->Error() != 0) return WriteFailure(csv_path_, csv_->Error());
  if (!meteor_log_path_.empty()) {
    meteor_log_ = std::make_unique<ExclusiveFile>(meteor_log_path_);
    if (meteor_log_->Error() != 0) return WriteFailure(meteor_log_path_, meteor_log_->Error());
  }
  return std::nullopt;
}

int RenderOutputs::CsvFd() const {
  return csv_ ? csv_->Fd() : -1;
}

PictureWriter RenderOutputs::Writer() {
  return [this](const IndexedBitmap& picture, const std::string& path) {
    std::string bytes;
    // Encoded before the temporary is created, so a picture that cannot be encoded leaves no file.
    if (std::optional<std::string> failure = EncodePictureFile(picture, path, bytes))
      return failure;
    if (std::optional<std::string> problem = OutputNameProblem(path, LinkAtName::Replace))
      return problem;
    auto file = std::make_unique<ExclusiveFile>(path);
    file->Write(bytes);
    file->Finish();
    if (file->Error() != 0) return std::optional<std::string>(WriteFailure(path, file->Error()));
    // Kept open-ended until Commit: only a picture written without error joins the set.
    pictures_.push_back(std::move(file));
    return std::optional<std::string>();
  };
}

std::optional<std::string> RenderOutputs::Commit() {
  // Without Open there is no CSV to finish, reported as a bad descriptor.
  if (!csv_) return WriteFailure(csv_path_, EBADF);
  if (!csv_->Finish()) return WriteFailure(csv_path_, csv_->Error());
  const FolderLock lock(folder_);
  // Again: the folder may have changed in the hours the render took.
  if (std::optional<std::string> problem = NameProblem()) return problem;
  std::vector<ExclusiveFile*> files;
  for (const auto& file : pictures_) files.push_back(file.get());
  files.push_back(csv_.get());
  if (meteor_log_) {
    if (meteor_log_->Error() != 0) return WriteFailure(meteor_log_path_, meteor_log_->Error());
    files.push_back(meteor_log_.get());
  }
  for (std::size_t placed = 0; placed < files.size(); ++placed) {
    if (files[placed]->Place()) continue;
    return PutBack(std::span(files).first(placed),
                   WriteFailure(files[placed]->Target().string(), files[placed]->Error()));
  }
  for (ExclusiveFile* file : files) {
    // Only after the last file is placed, since PutBack needs the earlier files until then.
    file->DropEarlier();
    placed_.push_back(file->Target().string());
  }
  return std::nullopt;
}

std::string RenderOutputs::PutBack(std::span<ExclusiveFile* const> placed, std::string failure) {
  // Undone in reverse order, the last rename first. One that cannot be undone adds to the message
  // and the rest are still tried.
  for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
    ExclusiveFile& file = **it;
    if (file.PutBack()) continue;
    // Said on the same line: the one place a user learns where it went.
    const std::string name = QuotedName(file.Target().string());
    failure += file.Earlier().empty()
                   ? "; " + name + " is this render's and could not be removed"
                   : "; the earlier " + name + " could not be put back and is kept as " +
                         QuotedName(file.Earlier().string());
  }
  return failure;
}
