#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Reads a recording (WAV, FLAC and whatever else libsndfile reads) as the
// receiver wants it: one channel (the first, or the one asked for), signed 16-bit (saturated), at
// 8000 samples a second (converted with libsoxr when the file has another rate).
class RecordingReader {
 public:
  ~RecordingReader();
  RecordingReader(const RecordingReader&) = delete;
  RecordingReader& operator=(const RecordingReader&) = delete;

  // Opens path; on failure returns null and sets error to one clear line
  // ("Cannot open rec.wav: No such file or directory", "rec.txt is not a
  // recording libsndfile can read", "rec.wav holds no samples", ...). Only a
  // regular file is read: a FIFO or a device, which could keep the caller
  // waiting, is refused at once ("feed is not a regular file").
  // channel 1 reads the first channel, 2 the second ("rec.wav has one
  // channel: there is no channel 2").
  static std::unique_ptr<RecordingReader> Open(const std::string& path, std::string& error,
                                               int channel = 1);

  // Fills up to count samples at 8000 Hz; returns how many, 0 at the end.
  // A read error after a good start ends the stream and sets Error().
  std::size_t Read(std::int16_t* out, std::size_t count);
  // Read until count samples are there or the recording ends; returns how many.
  std::size_t ReadFully(std::int16_t* out, std::size_t count);
  // Exactly count samples: another channel of a file read alongside its first,
  // as long as that one's read unless it failed, and then silence.
  void ReadInStep(std::int16_t* out, std::size_t count);

  // Empty unless reading failed part-way ("rec.wav: sample 1234 is not a number", frames
  // counted from 0 at the file's rate). The good samples before the fault are still
  // delivered; then Read returns 0.
  const std::string& Error() const;
  // Empty unless the recording ended before its header said (the state a recorder
  // that crashed leaves it in: "rec.wav is truncated: 5999 of 8000 frames read"), or
  // holds data that could not be read. Every sample that was there has been delivered.
  const std::string& Warning() const;

  // What the file says of itself.
  int FileRate() const;
  int FileChannels() const;
  // Frames in the file at its own rate as its header claims (so a truncated file claims
  // more than can be read), and the duration in seconds; -1 for both if it does not say.
  // A WAV holding more than 4 GB of data, which its 32-bit sizes cannot state, claims
  // what the file holds.
  std::int64_t FileFrames() const;
  double DurationSeconds() const;

 private:
  struct Impl;
  explicit RecordingReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
