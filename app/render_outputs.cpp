#include "app/render_outputs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "picture/replace_file.h"

namespace {

// While it exists, no other render puts its files into the folder. A lock on
// the folder itself: no lock file is left behind. Renames take milliseconds,
// so a lock held longer than a minute is no render's, and is not waited for.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0 && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

}  // namespace

RenderOutputs::RenderOutputs(const std::string& prefix, bool plots)
    : dopplergram_path_(prefix + "-dopplergram.bmp"),
      spectrum_path_(prefix + "-spectrum.bmp"),
      csv_path_(prefix + "-peaks.csv") {
  if (plots) {
    dopplergram_plot_path_ = prefix + "-dopplergram-plot.png";
    doppler_plot_path_ = prefix + "-doppler-plot.png";
  }
  const std::filesystem::path parent = std::filesystem::path(csv_path_).parent_path();
  folder_ = parent.empty() ? "." : parent.string();
}

std::optional<std::string> RenderOutputs::Open() {
  for (const std::string* path : {&dopplergram_path_, &spectrum_path_, &csv_path_,
                                  &dopplergram_plot_path_, &doppler_plot_path_}) {
    if (path->empty()) continue;
    if (std::optional<std::string> problem = OutputNameProblem(*path, LinkAtName::Replace))
      return problem;
  }
  csv_ = std::make_unique<ExclusiveFile>(csv_path_);
  if (csv_->Error() != 0) return WriteFailure(csv_path_, csv_->Error());
  return std::nullopt;
}

int RenderOutputs::CsvFd() const {
  return csv_ ? csv_->Fd() : -1;
}

PictureWriter RenderOutputs::Writer() {
  return [this](const IndexedBitmap& picture, const std::string& path) {
    std::string bytes;
    if (std::optional<std::string> failure = EncodePictureFile(picture, path, bytes))
      return failure;
    auto file = std::make_unique<ExclusiveFile>(path);
    file->Write(bytes);
    file->Finish();
    if (file->Error() != 0) return std::optional<std::string>(WriteFailure(path, file->Error()));
    pictures_.push_back(std::move(file));
    return std::optional<std::string>();
  };
}

std::optional<std::string> RenderOutputs::Commit() {
  if (!csv_) return WriteFailure(csv_path_, EBADF);
  if (!csv_->Finish()) return WriteFailure(csv_path_, csv_->Error());
  const FolderLock lock(folder_);
  for (const auto& file : pictures_) {
    if (!file->Replace()) return WriteFailure(file->Target().string(), file->Error());
  }
  if (!csv_->Replace()) return WriteFailure(csv_path_, csv_->Error());
  return std::nullopt;
}
