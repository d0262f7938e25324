#include "audio/recording_reader.h"

#include <fcntl.h>
#include <sndfile.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "audio/bare_samples.h"
#include "audio/wave_header.h"
#include "dsp/quoted_name.h"

namespace {

constexpr int kOutputRate = 8000;
constexpr int kMinFileRate = 1000;
constexpr int kMaxFileRate = 768000;
constexpr int kMaxChannels = 1024;
constexpr std::size_t kChunkFrames = 4096;
// Caps the interleaved read buffer, so a file of many channels reads in shorter chunks.
constexpr std::size_t kChunkSamples = 65536;

// Every sample is read as libsndfile's normalised double (exact for integer PCM up to
// 32 bits), scaled by 32768, rounded to nearest with ties to even, and saturated. For
// 8- and 16-bit files this is exact; deeper integers keep their top 16 bits, rounded.
std::int16_t ToSample(double v) {
  const double s = std::rint(v * 32768.0);
  if (!(s < 32767.0)) return 32767;
  if (!(s > -32768.0)) return -32768;
  return static_cast<std::int16_t>(s);
}

// libsndfile's texts read "Error : flac decoder lost sync."; the prefix and the full
// stop do not fit inside our own sentence.
std::string SndfileText(SNDFILE* file) {
  std::string text = sf_strerror(file);
  constexpr std::string_view kPrefix = "Error : ";
  if (text.starts_with(kPrefix)) text.erase(0, kPrefix.size());
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string RateError(const std::string& name, long long rate) {
  return name + " has a sample rate of " + std::to_string(rate) + " Hz, outside " +
         std::to_string(kMinFileRate) + " to " + std::to_string(kMaxFileRate) + " Hz";
}

std::string ChannelError(const std::string& name, long long channels) {
  if (channels <= 0) return name + " has no channels";
  return name + " has " + std::to_string(channels) + " channels, more than the " +
         std::to_string(kMaxChannels) + " that can be read";
}

bool RateInRange(long long rate) {
  return rate >= kMinFileRate && rate <= kMaxFileRate;
}

}  // namespace

struct RecordingReader::Impl {
  std::string path;
  // The path as messages show it.
  std::string name;
  int fd = -1;
  SNDFILE* file = nullptr;
  SF_INFO info{};
  // -1 when the file does not say how long it is.
  std::int64_t frames = -1;
  std::size_t chunk_frames = 0;
  // The channel read, from 0.
  std::size_t channel = 0;
  std::vector<double> interleaved;
  std::vector<double> mono;
  // 16-bit samples at the output rate are read as they are, without going
  // through doubles: the same values, for a small part of the cost.
  bool whole_samples = false;
  std::vector<std::int16_t> interleaved_samples;
  std::vector<std::int16_t> mono_samples;

  soxr_t resampler = nullptr;
  std::vector<double> resampled;
  std::size_t in_pos = 0;
  std::size_t in_len = 0;
  bool flushed = false;

  // Samples converted and not yet handed out: points into mono or resampled
  // (reading whole samples, they are in mono_samples).
  const double* ready = nullptr;
  std::size_t ready_pos = 0;
  std::size_t ready_len = 0;

  std::int64_t frames_read = 0;
  bool file_done = false;
  std::string error;
  std::string warning;
  // The data of an oversize WAV, read past libsndfile's view of its header.
  ByteRange oversize;

  ~Impl() {
    if (resampler) soxr_delete(resampler);
    if (file) sf_close(file);
    if (fd >= 0) close(fd);
    if (oversize.fd >= 0) close(oversize.fd);
  }

  // Reads the oversize data chunk as bare samples of the encoding the header
  // names; false when libsndfile cannot read that encoding bare.
  bool OpenOversize(std::int64_t bytes, const WaveHeader& header) {
    if (header.block_align == 0) return false;
    oversize.start = static_cast<sf_count_t>(header.data_offset);
    oversize.length = bytes - bytes % header.block_align;
    SF_INFO raw{};
    SNDFILE* whole = OpenBareSamples(oversize, info.format & SF_FORMAT_SUBMASK, info.samplerate,
                                     info.channels, raw);
    if (!whole) return false;
    sf_close(file);
    file = whole;
    info.frames = raw.frames;
    frames = raw.frames;
    return true;
  }

  // Reads the next chunk of the file into mono (or mono_samples); 0 once the
  // file is done. A fault ends the file there, keeping the good samples before
  // it.
  std::size_t ReadChunk() {
    if (file_done) return 0;
    const std::size_t channels = static_cast<std::size_t>(info.channels);
    const sf_count_t got = whole_samples
                               ? sf_readf_short(file, interleaved_samples.data(), chunk_frames)
                               : sf_readf_double(file, interleaved.data(), chunk_frames);
    const std::size_t count = got > 0 ? static_cast<std::size_t>(got) : 0;
    std::size_t good = 0;
    if (whole_samples) {
      for (; good < count; ++good)
        mono_samples[good] = interleaved_samples[good * channels + channel];
    }
    // Only doubles can be infinite or not a number.
    for (; !whole_samples && good < count; ++good) {
      const double v = interleaved[good * channels + channel];
      if (!std::isfinite(v)) {
        const std::int64_t where = frames_read + static_cast<std::int64_t>(good);
        error = name + ": sample " + std::to_string(where) +
                (std::isnan(v) ? " is not a number" : " is infinite");
        file_done = true;
        break;
      }
      mono[good] = v;
    }
    frames_read += static_cast<std::int64_t>(good);
    if (got <= 0 && !file_done) {
      file_done = true;
      const std::string counts =
          std::to_string(frames_read) + " of " + std::to_string(frames) + " frames read";
      // A recording cut short is read as far as it goes, with a word on how far.
      if (sf_error(file) != SF_ERR_NO_ERROR) {
        warning = name + " is damaged or truncated: " + counts + " (" + SndfileText(file) + ")";
      } else if (frames >= 0 && frames_read < frames) {
        warning = name + " is truncated: " + counts;
      }
    }
    return good;
  }

  // Makes the next run of output samples ready; false at the end of the stream.
  bool Refill() {
    ready_pos = ready_len = 0;
    for (;;) {
      if (!resampler) {
        const std::size_t got = ReadChunk();
        if (got == 0) return false;
        ready = mono.data();
        ready_len = got;
        return true;
      }
      if (flushed) return false;
      if (in_pos == in_len && !file_done) {
        in_len = ReadChunk();
        in_pos = 0;
        continue;
      }
      std::size_t made = 0;
      soxr_error_t fault;
      if (in_pos < in_len) {
        std::size_t used = 0;
        fault = soxr_process(resampler, mono.data() + in_pos, in_len - in_pos, &used,
                             resampled.data(), resampled.size(), &made);
        in_pos += used;
      } else {
        // The file is done: a null input asks soxr for the tail it still holds.
        fault =
            soxr_process(resampler, nullptr, 0, nullptr, resampled.data(), resampled.size(), &made);
        if (!fault && made == 0) flushed = true;
      }
      if (fault) {
        if (error.empty()) error = name + ": resampling failed: " + fault;
        file_done = true;
        flushed = true;
        return false;
      }
      if (made > 0) {
        ready = resampled.data();
        ready_len = made;
        return true;
      }
    }
  }
};

RecordingReader::RecordingReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

RecordingReader::~RecordingReader() = default;

std::unique_ptr<RecordingReader> RecordingReader::Open(const std::string& path, std::string& error,
                                                       int channel) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->name = QuotedName(path);
  const std::string& name = impl->name;

  // Non-blocking, so that a FIFO with no writer (or a device) cannot hold the
  // open; only a regular file is read, which never blocks.
  impl->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (impl->fd < 0 || fstat(impl->fd, &st) != 0) {
    error = "Cannot open " + name + ": " + std::strerror(errno);
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    error = "Cannot open " + name + ": " + std::strerror(EISDIR);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    error = name + " is not a regular file";
    return nullptr;
  }
  if (st.st_size == 0) {
    error = name + " is an empty file";
    return nullptr;
  }
  const WaveHeader header = PeekWaveHeader(impl->fd, static_cast<std::uint64_t>(st.st_size));

  const std::int64_t oversize_bytes =
      header.has_data
          ? OversizeDataBytes(header.data_bytes, header.data_offset, std::uint64_t(st.st_size))
          : -1;
  if (oversize_bytes >= 0) impl->oversize.fd = fcntl(impl->fd, F_DUPFD_CLOEXEC, 0);

  // libsndfile owns the descriptor from here: it closes it in sf_close, and also when
  // the open fails, whatever close_desc says.
  impl->file = sf_open_fd(impl->fd, SFM_READ, &impl->info, SF_TRUE);
  impl->fd = -1;
  if (!impl->file) {
    if (header.has_format && !RateInRange(header.rate)) {
      error = RateError(name, header.rate);
    } else if (header.has_format && (header.channels == 0 || header.channels > kMaxChannels)) {
      error = ChannelError(name, header.channels);
    } else if (sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT) {
      error = name + " is not a recording libsndfile can read";
    } else {
      error = name + " is not a recording libsndfile can read: " + SndfileText(nullptr);
    }
    return nullptr;
  }

  const SF_INFO& info = impl->info;
  if (!RateInRange(info.samplerate)) {
    error = RateError(name, info.samplerate);
    return nullptr;
  }
  if (info.channels <= 0 || info.channels > kMaxChannels) {
    error = ChannelError(name, info.channels);
    return nullptr;
  }
  if (channel < 1 || channel > info.channels) {
    error = name +
            (info.channels == 1 ? " has one channel"
                                : " has " + std::to_string(info.channels) + " channels") +
            ": there is no channel " + std::to_string(channel);
    return nullptr;
  }
  impl->channel = static_cast<std::size_t>(channel - 1);
  const int major = info.format & SF_FORMAT_TYPEMASK;
  if (oversize_bytes >= 0 && (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) &&
      !impl->OpenOversize(oversize_bytes, header)) {
    const std::int64_t stated = header.data_bytes;
    impl->warning = name + " holds " + std::to_string(oversize_bytes) +
                    " bytes of samples, more than its header can state; " +
                    std::to_string(oversize_bytes - stated) + " bytes after the first " +
                    std::to_string(stated) + " cannot be read";
  }
  if (info.frames >= 0 && info.frames < SF_COUNT_MAX) impl->frames = info.frames;
  if (impl->frames >= 0 && (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX)) {
    impl->frames = std::max(impl->frames, ClaimedFrames(header));
  }
  if (impl->frames == 0) {
    error = name + " holds no samples";
    return nullptr;
  }
  if (info.frames == 0) {
    error = name + " is truncated: 0 of " + std::to_string(impl->frames) + " frames read";
    return nullptr;
  }

  const std::size_t channels = static_cast<std::size_t>(info.channels);
  impl->chunk_frames = std::clamp<std::size_t>(kChunkSamples / channels, 1, kChunkFrames);
  impl->whole_samples =
      (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 && info.samplerate == kOutputRate;
  if (impl->whole_samples) {
    impl->interleaved_samples.assign(impl->chunk_frames * channels, 0);
    impl->mono_samples.assign(impl->chunk_frames, 0);
  } else {
    impl->interleaved.assign(impl->chunk_frames * channels, 0.0);
    impl->mono.assign(impl->chunk_frames, 0.0);
  }

  if (info.samplerate != kOutputRate) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t fault = nullptr;
    impl->resampler = soxr_create(info.samplerate, kOutputRate, 1, &fault, &io, &quality, &runtime);
    if (!impl->resampler || fault) {
      error = name + ": cannot resample from " + std::to_string(info.samplerate) +
              " Hz: " + (fault ? fault : "unknown error");
      return nullptr;
    }
    // Room for one chunk's worth of output with some slack; soxr is called again for
    // whatever input a call leaves unused.
    const std::size_t per_chunk =
        impl->chunk_frames * static_cast<std::size_t>(kOutputRate) / info.samplerate;
    impl->resampled.assign(per_chunk + 256, 0.0);
  }

  error.clear();
  return std::unique_ptr<RecordingReader>(new RecordingReader(std::move(impl)));
}

std::size_t RecordingReader::Read(std::int16_t* out, std::size_t count) {
  Impl& d = *impl_;
  std::size_t n = 0;
  while (n < count) {
    if (d.ready_pos == d.ready_len && !d.Refill()) break;
    const std::size_t take = std::min(count - n, d.ready_len - d.ready_pos);
    if (d.whole_samples) {
      std::copy_n(d.mono_samples.data() + d.ready_pos, take, out + n);
    } else {
      const double* src = d.ready + d.ready_pos;
      for (std::size_t i = 0; i < take; ++i) out[n + i] = ToSample(src[i]);
    }
    d.ready_pos += take;
    n += take;
  }
  return n;
}

std::size_t RecordingReader::ReadFully(std::int16_t* out, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const std::size_t n = Read(out + got, count - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

void RecordingReader::ReadInStep(std::int16_t* out, std::size_t count) {
  const std::size_t got = ReadFully(out, count);
  std::fill(out + got, out + count, std::int16_t(0));
}

const std::string& RecordingReader::Error() const {
  return impl_->error;
}

const std::string& RecordingReader::Warning() const {
  return impl_->warning;
}

int RecordingReader::FileRate() const {
  return impl_->info.samplerate;
}

int RecordingReader::FileChannels() const {
  return impl_->info.channels;
}

std::int64_t RecordingReader::FileFrames() const {
  return impl_->frames;
}

double RecordingReader::DurationSeconds() const {
  if (impl_->frames < 0) return -1.0;
  return static_cast<double>(impl_->frames) / impl_->info.samplerate;
}
