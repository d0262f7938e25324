#pragma once

#include <string>
#include <string_view>

// A CSV file that rows are added to, one whole row at a time: the peak log
// and the meteor event log. It is opened never truncating, never waiting (a
// pipe without a reader is refused) and never through another user's link in
// a sticky folder; a file whose first line is not the expected header is
// refused, so that rows never go under another program's columns.
class AppendedFile {
 public:
  AppendedFile() = default;
  AppendedFile(const AppendedFile&) = delete;
  AppendedFile& operator=(const AppendedFile&) = delete;
  ~AppendedFile();

  // Writes to fd, a new file of the caller's that stays open; messages call
  // it name.
  void Adopt(int fd, std::string name);
  // Opens the file at path for adding rows. A new or empty file gets the
  // header; a file whose first line is another is refused, the message
  // calling the header what ("the peak log's header"); a last line left
  // without its newline is ended first. False with a one-line message when
  // it cannot be used.
  // A file that begins with earlier (when given), the header an earlier
  // version wrote, is taken too, and took_earlier says so: its rows are then
  // the caller's to shape as that header says.
  bool Open(const std::string& path, const std::string& header, std::string_view what,
            std::string& error, const std::string& earlier = {}, bool* took_earlier = nullptr);
  bool IsOpen() const { return fd_ >= 0; }
  // Lines ("# ...\n") that a new or empty file gets before its header, for
  // Open. An existing file's leading lines that begin with # are passed over
  // before its header is checked, whatever they say: a station whose details
  // changed goes on adding to its own file.
  void SetPreamble(std::string lines) { preamble_ = std::move(lines); }

  // Writes the bytes. False when they could not all be written (a full
  // disk): in a file opened here, whatever part of them reached it is cut off
  // again, so that a later row is not glued to half of this one; Failure()
  // says why.
  bool Put(std::string_view bytes);
  // Closes a file opened here; false with Failure() when that failed.
  bool Close();
  // The latest failure, empty while all went well.
  const std::string& Failure() const { return failure_; }

 private:
  void Fail(int error);

  int fd_ = -1;
  bool own_fd_ = false;
  // Appending to a regular file: a failed write can be cut off again.
  bool can_cut_ = false;
  std::string name_;
  std::string failure_;
  std::string preamble_;
};
