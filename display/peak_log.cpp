#include "display/peak_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>

#include "display/display_tick.h"
#include "display/spectrum_view.h"
#include "dsp/number_text.h"
#include "dsp/peak_estimate.h"
#include "dsp/quoted_name.h"
#include "dsp/receiver.h"
#include "picture/replace_file.h"
#include "picture/sticky_folder.h"

PeakLogEntry ColumnEntry(const LocalTime& time, const Receiver& receiver,
                         const SpectrumView& spectrum) {
  PeakLogEntry e;
  e.time = time;
  e.peak_hz = spectrum.PeakFreq();
  e.peak_db = spectrum.PeakLevel() * 10;
  e.centre_hz = receiver.CentreFreq();
  e.scan_width_hz = receiver.OutputRate() * 0.8L;
  const int length = TickTransformLength(receiver.Interval(), receiver.OutputRate());
  e.fine_peak_hz = FinePeakFrequency(receiver, spectrum.PeakIndex(), length);
  e.noise_floor_db = DisplayedNoiseFloor(receiver) * 10;
  e.mid_utc_time = UtcTimeBefore(time, receiver.SpectrumMiddleLag(length), receiver.SampleRate());
  e.warm_up = receiver.SpectrumWarmingUp(length);
  return e;
}

LocalTime UtcTimeBefore(const LocalTime& time, Extended samples, Extended rate) {
  // As the capture clock counts when it has no rate.
  if (!(rate > 0)) rate = 8000;
  // The time is whole milliseconds: taking whole ones off rounds down.
  const Extended milliseconds = samples * 1000 / rate;
  return FromWallMilliseconds(WallMilliseconds(ToUtc(time)) -
                              static_cast<std::int64_t>(std::ceil(milliseconds)));
}

std::optional<Extended> SignalToNoise(const PeakLogEntry& e) {
  if (e.peak_db == kSilenceDb || e.noise_floor_db == kSilenceDb) return std::nullopt;
  return e.peak_db - e.noise_floor_db;
}

ReferenceReading AddReference(PeakLogEntry& entry, const Receiver& main,
                              ReferenceReceiver& reference) {
  const ReferenceReading reading = reference.Read(ReferenceTransformLength(main, reference));
  const ReferenceCorrection correction = reference.Settings().correction;
  entry.correction_kind = correction;
  entry.ref_peak_hz = reading.peak_hz;
  entry.rate_correction.reset();
  entry.corrected_peak_hz.reset();
  if (reading.held) {
    entry.rate_correction = reading.correction;
    entry.corrected_peak_hz = CorrectedFrequency(entry.fine_peak_hz, reading, correction);
  }
  return reading;
}

std::string PeakLogRow(const PeakLogEntry& e, bool reference_columns, PeakLogLayout layout) {
  // Two decimals where the window shows two; four where narrow scans resolve
  // hundredths of a hertz and less.
  std::string row = IsoTimeText(e.time) + "," + FormatFixed(e.peak_hz, 2) + "," +
                    FormatFixed(e.peak_db, 2) + "," + IsoTimeText(ToUtc(e.time)) + "," +
                    FormatFixed(e.centre_hz, 4) + "," + FormatGeneral(e.scan_width_hz) + "," +
                    FormatFixed(e.fine_peak_hz, 4) + "," + FormatFixed(e.noise_floor_db, 2);
  if (layout == PeakLogLayout::Current) {
    const std::optional<Extended> snr = SignalToNoise(e);
    row += "," + IsoTimeText(e.mid_utc_time) + "," + (snr ? FormatFixed(*snr, 2) : "") +
           (e.warm_up ? ",1" : ",0");
  }
  if (!reference_columns) return row;
  const auto optional = [](const std::optional<Extended>& value, int decimals) {
    return value ? FormatFixed(*value, decimals) : std::string();
  };
  // A ratio differs from 1 by parts per million: ten decimals keep a
  // thousandth of one; an offset is in hertz, as the frequencies.
  const int correction_decimals = e.correction_kind == ReferenceCorrection::Ratio ? 10 : 4;
  return row + "," + optional(e.ref_peak_hz, 4) + "," +
         optional(e.rate_correction, correction_decimals) + "," + optional(e.corrected_peak_hz, 4);
}

namespace {

// The renderer's rows go to the file in writes of about this size.
constexpr std::size_t kBufferBytes = 1 << 16;

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(std::size_t(written));
  }
  return 0;
}

// Whether the text begins with the header line (also when nothing follows it).
bool BeginsWithLine(std::string_view text, const std::string& header) {
  const std::string_view after = text.substr(std::min(text.size(), header.size()));
  return text.starts_with(header) &&
         (after.empty() || after.starts_with('\n') || after.starts_with("\r\n"));
}

// The file's first bytes, enough for any header and its line end, and
// whether its last byte ends a line. false with the errno in error when it
// cannot be read.
bool ReadEnds(const std::string& path, const struct stat& file, std::string& first,
              bool& ends_with_newline, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    error = errno;
    if (fd >= 0) ::close(fd);
    return false;
  }
  char head[256] = {};
  static_assert(sizeof head >= std::char_traits<char>::length(PeakLog::kHeader) +
                                   std::char_traits<char>::length(PeakLog::kReferenceColumns) + 2);
  char last = '\n';
  const ssize_t got = ::pread(fd, head, sizeof head, 0);
  const bool read = got >= 0 && ::pread(fd, &last, 1, file.st_size - 1) == 1;
  error = errno;
  ::close(fd);
  // Another name for the same file is what was opened for writing.
  if (info.st_dev != file.st_dev || info.st_ino != file.st_ino) {
    error = EAGAIN;
    return false;
  }
  if (!read) return false;
  first.assign(head, std::size_t(got));
  ends_with_newline = last == '\n';
  return true;
}

// Opens path to add to it, creating it if need be; a link there is followed
// only when ForeignEntryProblem trusts it. O_NONBLOCK: opening a pipe that
// nobody reads fails at once instead of waiting for a reader. The
// descriptor, or -1 with errno or refusal set.
int OpenToAppend(const std::string& path, std::optional<std::string>& refusal) {
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC;
  const int fd = ::open(path.c_str(), kFlags | O_NOFOLLOW, 0666);
  if (fd >= 0) return fd;
  // A link is refused with ELOOP, or with EACCES by some kernels.
  const int error = errno;
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
    errno = error;
    return -1;
  }
  // A trusted link cannot be swapped by another user in between: a sticky
  // folder lets only its owner and the link's remove it.
  refusal = ForeignEntryProblem(path, link);
  return refusal ? -1 : ::open(path.c_str(), kFlags, 0666);
}

}  // namespace

PeakLog::~PeakLog() {
  if (own_fd_ && fd_ >= 0) ::close(fd_);
}

void PeakLog::Create(int fd, std::string name) {
  fd_ = fd;
  own_fd_ = false;
  buffered_ = true;
  name_ = std::move(name);
  buffer_ = Header(reference_columns_) + "\n";
}

bool PeakLog::Append(const std::string& path, std::string& error) {
  name_ = path;
  std::optional<std::string> refusal;
  fd_ = OpenToAppend(path, refusal);
  if (fd_ < 0) {
    error = refusal ? *refusal : WriteFailure(path, errno);
    return false;
  }
  own_fd_ = true;
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0) {
    error = WriteFailure(path, errno);
    return false;
  }
  const std::string header = Header(reference_columns_);
  std::string start = header + "\n";
  if (S_ISREG(info.st_mode)) {
    can_cut_ = true;
    if (info.st_size > 0) {
      std::string first;
      bool ends_with_newline = false;
      int read_error = 0;
      if (!ReadEnds(path, info, first, ends_with_newline, read_error)) {
        error = "Cannot read " + QuotedName(path) + ": " + std::strerror(read_error);
        return false;
      }
      // Scripts read such a file by its own header: its rows keep that shape.
      if (!BeginsWithLine(first, header) &&
          BeginsWithLine(first, Header(reference_columns_, PeakLogLayout::Earlier))) {
        layout_ = PeakLogLayout::Earlier;
        notice_ = QuotedName(path) +
                  " keeps its earlier columns (no mid_utc_time, snr_db or warm_up); a new log "
                  "file gets them";
      } else if (!BeginsWithLine(first, header)) {
        error = "Cannot add rows to " + QuotedName(path) +
                ": its first line is not the peak log's header " + header;
        return false;
      }
      // A row cut short by a crash keeps its own line.
      start = ends_with_newline ? "" : "\n";
    }
  }
  if (!start.empty() && !Put(start)) {
    error = failure_;
    return false;
  }
  return true;
}

bool PeakLog::Put(const std::string& bytes) {
  struct stat before {};
  if (can_cut_ && ::fstat(fd_, &before) != 0) {
    Fail(errno);
    return false;
  }
  const int error = WriteAll(fd_, bytes);
  if (error == 0) return true;
  if (can_cut_) {
    // Whole rows only: a later row must not be glued to the half of this one.
    const int cut = ::ftruncate(fd_, before.st_size);
    static_cast<void>(cut);
  }
  Fail(error);
  return false;
}

bool PeakLog::Flush() {
  const int error = WriteAll(fd_, buffer_);
  buffer_.clear();
  if (error != 0) Fail(error);
  return error == 0;
}

void PeakLog::Fail(int error) {
  failure_ = WriteFailure(name_, error);
}

bool PeakLog::Row(const PeakLogEntry& entry) {
  if (fd_ < 0) return false;
  const std::string row = PeakLogRow(entry, reference_columns_, layout_) + "\n";
  if (buffered_) {
    // The renderer's file is incomplete after a failure; it is not kept.
    if (!failure_.empty()) return false;
    buffer_ += row;
    return buffer_.size() < kBufferBytes || Flush();
  }
  if (Put(row)) return true;
  ++rows_lost_;
  return false;
}

bool PeakLog::Close(std::string& error) {
  bool closed = true;
  if (fd_ >= 0) {
    if (buffered_ && failure_.empty()) closed = Flush();
    if (own_fd_ && ::close(fd_) != 0) {
      Fail(errno);
      closed = false;
    }
    fd_ = -1;
  }
  // The renderer's file is whole or worthless; a log's lost rows were told
  // as they were lost.
  if (buffered_ && !failure_.empty()) closed = false;
  if (!closed) error = failure_;
  return closed;
}
