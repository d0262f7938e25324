/*
 * Keeps Doppler points as they come up to a limit, then folds them into time bins of value
 * clusters from which the frequency range can still be estimated. Add updates the counts and the
 * time span before anything else, because Widen sizes the bins from that span. The first point
 * over the limit triggers Summarise, which fills the bins from the stored points and releases
 * those; later finite points go straight to AddToBin. The helpers at the top keep each bin's
 * clusters sorted and apart, which insertion relies on.
 */
#include "display/doppler_track.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Cluster = DopplerTrack::Cluster;
using Bin = DopplerTrack::Bin;
constexpr int kClusters = DopplerTrack::kClusters;

// Joins the clusters (sorted by their low ends) that overlap or touch, then
// the nearest neighbours until few enough remain; returns how many do.
int Reduce(Cluster* clusters, int n) {
  // Works in place: kept never passes i, so no cluster is overwritten before it is read. From
  // 1..4, 3..6 and 8..8 this pass leaves 1..6 and 8..8.
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (kept > 0 && clusters[i].low <= clusters[kept - 1].high) {
      Cluster& last = clusters[kept - 1];
      last.high = std::max(last.high, clusters[i].high);
      last.count += clusters[i].count;
    } else {
      clusters[kept++] = clusters[i];
    }
  }
  // Joining across the smallest gap leaves the widest gaps open, so distant strays stay separate
  // longest. On equal gaps the lowest pair is joined.
  while (kept > kClusters) {
    int nearest = 0;
    for (int i = 1; i + 1 < kept; ++i) {
      if (clusters[i + 1].low - clusters[i].high <
          clusters[nearest + 1].low - clusters[nearest].high)
        nearest = i;
    }
    clusters[nearest].high = clusters[nearest + 1].high;
    clusters[nearest].count += clusters[nearest + 1].count;
    std::copy(clusters + nearest + 2, clusters + kept, clusters + nearest + 1);
    --kept;
  }
  return kept;
}

void AddValue(Bin& bin, double hz) {
  for (int i = 0; i < bin.clusters; ++i) {
    Cluster& c = bin.cluster[i];
    if (c.low <= hz && hz <= c.high) {
      ++c.count;
      return;
    }
  }
  // One slot more than a bin holds, so the new value can go in at its sorted place before Reduce
  // brings the number back to kClusters.
  Cluster clusters[kClusters + 1];
  Cluster* end = std::copy_n(bin.cluster.begin(), bin.clusters, clusters);
  const Cluster* at =
      std::upper_bound(clusters, end, hz, [](double v, const Cluster& c) { return v < c.low; });
  const int index = int(at - clusters);
  std::copy_backward(clusters + index, clusters + bin.clusters, clusters + bin.clusters + 1);
  clusters[index] = {hz, hz, 1};
  bin.clusters = Reduce(clusters, bin.clusters + 1);
  std::copy_n(clusters, bin.clusters, bin.cluster.begin());
}

void MergeBin(Bin& into, const Bin& from) {
  if (from.clusters == 0) return;
  if (into.clusters == 0) {
    into = from;
    return;
  }
  into.first_ms = std::min(into.first_ms, from.first_ms);
  into.last_ms = std::max(into.last_ms, from.last_ms);
  // Room for two full bins; the sort restores the order by low end that Reduce needs.
  Cluster clusters[2 * kClusters];
  Cluster* end = std::copy_n(into.cluster.begin(), into.clusters, clusters);
  end = std::copy_n(from.cluster.begin(), from.clusters, end);
  std::sort(clusters, end, [](const Cluster& a, const Cluster& b) { return a.low < b.low; });
  into.clusters = Reduce(clusters, int(end - clusters));
  std::copy_n(clusters, into.clusters, into.cluster.begin());
}

}  // namespace

DopplerTrack::DopplerTrack(std::size_t exact_points) : exact_points_(exact_points) {}

void DopplerTrack::Add(const DopplerPoint& point) {
  first_ms_ = size_ == 0 ? point.wall_ms : std::min(first_ms_, point.wall_ms);
  last_ms_ = size_ == 0 ? point.wall_ms : std::max(last_ms_, point.wall_ms);
  ++size_;
  const bool finite = std::isfinite(point.hz);
  if (finite) ++finite_;
  if (Exact()) {
    if (points_.size() < exact_points_) {
      points_.push_back(point);
      return;
    }
    // This point is not in points_, so it still has to go into a bin below. Summarise makes bins_
    // non-empty, which is what turns Exact() false for good.
    Summarise();
  }
  if (finite) AddToBin(point);
}

void DopplerTrack::Summarise() {
  Widen();
  for (const DopplerPoint& p : points_) {
    if (std::isfinite(p.hz)) AddToBin(p);
  }
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<DopplerPoint>().swap(points_);
}

void DopplerTrack::Widen() {
  // Starts from the present width, so bins never get finer. An hour from time 0 ends at shift 11:
  // 3,600,000 >> 11 is 1757, below 2048, while shift 10 gives 3515.
  int shift = shift_;
  // A clock set back (local time at the end of summer) moves the start too.
  while ((last_ms_ >> shift) - (first_ms_ >> shift) >= kBins / 2) ++shift;
  const std::int64_t origin = first_ms_ >> shift;
  std::vector<Bin> wider(kBins);
  for (std::size_t i = 0; i < bins_.size(); ++i) {
    if (bins_[i].clusters == 0) continue;
    // Shifting a bin's absolute number gives its number at the coarser width. With origin_ 100 and
    // one more shift, bins 4 and 5 (numbers 104 and 105) both become 52, index 2 from the new
    // origin 50.
    const std::int64_t at = (origin_ + std::int64_t(i)) >> (shift - shift_);
    MergeBin(wider[std::size_t(at - origin)], bins_[i]);
  }
  bins_.swap(wider);
  shift_ = shift;
  origin_ = origin;
}

void DopplerTrack::AddToBin(const DopplerPoint& point) {
  // The point's time must already be within first_ms_ to last_ms_, or Widen would not make room
  // for it. Widen replaces the bins, the shift and the origin, so the index is worked out again
  // and the bin reference taken only afterwards.
  std::int64_t at = (point.wall_ms >> shift_) - origin_;
  if (at < 0 || at >= kBins) {
    Widen();
    at = (point.wall_ms >> shift_) - origin_;
  }
  Bin& bin = bins_[std::size_t(at)];
  if (bin.clusters == 0) {
    bin.first_ms = bin.last_ms = point.wall_ms;
  } else {
    bin.first_ms = std::min(bin.first_ms, point.wall_ms);
    bin.last_ms = std::max(bin.last_ms, point.wall_ms);
  }
  AddValue(bin, point.hz);
}

double DopplerTrack::ValueOfRank(std::int64_t rank) const {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const Bin& bin : bins_) {
    for (int i = 0; i < bin.clusters; ++i) {
      low = std::min(low, bin.cluster[i].low);
      high = std::max(high, bin.cluster[i].high);
    }
  }
  // A cluster's ends are values of its own; the rest lie evenly between.
  const auto at_or_below = [this](double hz) {
    double n = 0;
    for (const Bin& bin : bins_) {
      for (int i = 0; i < bin.clusters; ++i) {
        const Cluster& c = bin.cluster[i];
        // A single value has equal ends and is caught here, which keeps the division below from
        // being by zero. For a cluster 10..20 of 6 values, 15 counts 1 + 4 * 0.5 = 3.
        if (hz >= c.high) {
          n += c.count;
        } else if (hz >= c.low) {
          n += 1 + double(c.count - 2) * (hz - c.low) / (c.high - c.low);
        }
      }
    }
    return n;
  };
  const double wanted = double(rank) + 1;
  if (at_or_below(low) >= wanted) return low;
  // Fewer than wanted at or below low, enough at or below high: where they
  // are all single values this ends on the very value of that rank.
  for (int i = 0; i < 200; ++i) {
    const double middle = low + (high - low) / 2;
    // No double lies between the two ends any more, so high is the smallest value that reaches the
    // wanted count.
    if (middle <= low || middle >= high) break;
    (at_or_below(middle) >= wanted ? high : low) = middle;
  }
  return high;
}

FrequencyRange DopplerTrack::Range() const {
  if (Exact()) return TrackFrequencyRange(points_);
  // With no finite value ValueOfRank would search between infinities, so the default range is
  // returned.
  if (finite_ == 0) return {};
  // The shares apply to the highest rank, not the count: 201 values give ranks 2 and 198.
  const double last = double(finite_ - 1);
  return RangeAround(ValueOfRank(std::int64_t(kStrayShare * last)),
                     ValueOfRank(std::int64_t((1 - kStrayShare) * last)));
}

std::size_t DopplerTrack::StoredValues() const {
  if (Exact()) return points_.size();
  std::size_t n = 0;
  for (const Bin& bin : bins_) n += std::size_t(bin.clusters);
  return n;
}
