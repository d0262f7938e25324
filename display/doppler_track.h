#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "display/doppler_plot.h"

// The points of a Doppler plot in a bounded amount of memory, however long
// the recording. The first points are kept as they come, and while they all
// are the plot is drawn from them, dot for dot. Past that the track becomes
// a summary: time is cut into a fixed number of bins (of 2^k milliseconds,
// doubled in pairs as the span grows, so several fall on each pixel column
// of the plot), and each bin keeps its frequencies as a few clusters (lowest
// and highest value, count); a new value that would make one too many joins
// its nearest neighbour. A clean track stays a thin cluster per bin and
// strays stay points of their own, which is what a dot per column showed.
class DopplerTrack {
 public:
  static constexpr std::size_t kExactPoints = std::size_t{1} << 16;
  static constexpr int kBins = 4096;
  static constexpr int kClusters = 12;

  struct Cluster {
    double low = 0;
    double high = 0;
    std::uint32_t count = 0;
  };
  struct Bin {
    std::int64_t first_ms = 0;
    std::int64_t last_ms = 0;
    int clusters = 0;  // none: the bin is empty
    std::array<Cluster, kClusters> cluster{};
  };

  // exact_points: how many are kept as they come (kExactPoints; tests make
  // it small).
  explicit DopplerTrack(std::size_t exact_points);

  void Add(const DopplerPoint& point);

  // Points added, those with no finite frequency included.
  std::int64_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // True while every point is kept as it came; Points() then holds them.
  bool Exact() const { return bins_.empty(); }
  std::span<const DopplerPoint> Points() const { return points_; }
  // The summary's bins in time order, empty ones included.
  std::span<const Bin> Bins() const { return bins_; }
  // The earliest and latest time of any point.
  std::int64_t FirstMs() const { return first_ms_; }
  std::int64_t LastMs() const { return last_ms_; }
  // As TrackFrequencyRange of all the points; exact while they are kept,
  // from the clusters (each spread evenly between its ends) after.
  FrequencyRange Range() const;
  // Values held: the points, or the clusters of the summary; bounded.
  std::size_t StoredValues() const;

 private:
  void Summarise();
  // Coarser bins until first_ms_ to last_ms_ fills at most half of them.
  void Widen();
  void AddToBin(const DopplerPoint& point);
  // The value with this rank (from 0) among the finite ones.
  double ValueOfRank(std::int64_t rank) const;

  std::size_t exact_points_;
  std::vector<DopplerPoint> points_;
  std::vector<Bin> bins_;
  int shift_ = 0;            // a bin is 2^shift_ ms
  std::int64_t origin_ = 0;  // the absolute number of bins_[0]
  std::int64_t size_ = 0;
  std::int64_t finite_ = 0;
  std::int64_t first_ms_ = 0;
  std::int64_t last_ms_ = 0;
};
