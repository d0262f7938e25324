#pragma once

#include <filesystem>
#include <string_view>

// A new file of this run's own, beside the file it is meant to become: created
// with O_CREAT | O_EXCL under a fresh, unpredictable hidden name in the
// target's folder (as mkstemp does), so that nothing planted there, a file or
// a symbolic link, can redirect what is written. Put in place by a rename,
// which replaces a link under the target's name, never the file it points
// to. Removed again unless put in place: a failure leaves nothing behind.
class ExclusiveFile {
 public:
  // Creates the temporary for target; check Error() (an errno, 0 when it was made).
  explicit ExclusiveFile(const std::filesystem::path& target);
  ~ExclusiveFile();
  ExclusiveFile(const ExclusiveFile&) = delete;
  ExclusiveFile& operator=(const ExclusiveFile&) = delete;

  // 0 while all went well, else the errno of the first step that failed.
  int Error() const { return error_; }
  int Fd() const { return fd_; }
  const std::filesystem::path& Target() const { return target_; }

  // Appends the bytes; false (and Error() set) when they could not all be written.
  bool Write(std::string_view bytes);
  // Gives the file the permissions a new file gets (the umask's), syncs and
  // closes it. False with Error() set on failure.
  bool Finish();
  // Finish, then rename onto the target, replacing what stands under its name.
  bool Replace();
  // Finish, then take the name only if nothing stands under it: false with
  // EEXIST when something does, and the temporary stays for another name.
  bool TakeName(const std::filesystem::path& name);
  // Removes the temporary if it was not put in place.
  void Discard();

  // For files put in place as a set, all or nothing: Finish, then take the
  // target's name, keeping the file that stood there under a hidden name
  // beside it (Earlier()) until DropEarlier or PutBack. A folder under the
  // name is never moved. False with Error() set; nothing has changed then.
  bool Place();
  // Undoes Place: the earlier file back under its name, or the name free
  // again if there was none; the new file is gone. False when that failed,
  // the earlier file then left under Earlier().
  bool PutBack();
  // Removes the earlier file once the whole set is in place.
  void DropEarlier();
  const std::filesystem::path& Earlier() const { return earlier_; }

 private:
  int SwapIn();

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::filesystem::path earlier_;
  int fd_ = -1;
  int error_ = 0;
  bool finished_ = false;
  bool placed_ = false;
};

// Renames from to to unless something stands under to (then EEXIST), in one
// step where the file system can, never replacing what was there. 0 or an errno.
int RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);
