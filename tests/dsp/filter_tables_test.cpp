/*
 * Checks the stored filter taps in three ways: against the design rule worked out again here,
 * against listed sums and single taps, and by the frequency response they give. The main tables go
 * through the Kaiser window design, while the pre-filter is compared with a literal list. The
 * response tests share a chain of helpers, in which the amplitude at one frequency feeds the gain
 * in decibels and that feeds a search for the worst gain over a band.
 */
#include "dsp/filter_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace {

std::span<const Extended> MainTable(std::size_t t) {
  return {FilterTables[t], FilterTableLength(t)};
}

// The decimation ratio that goes with a main table: 2 for table 0, doubling up to 64 for table 5.
std::size_t Ratio(std::size_t t) {
  return std::size_t{2} << t;
}

// The design rule of the main tables, written out here on its own so that the
// stored decimals are checked against it and not against the generator.
struct KaiserDesign {
  double beta;
  double cutoff;
  bool scaled;  // divided by its peak over the 561-point grid
  double peak;  // that peak, as known to 12 decimals
  int peak_at;  // and its grid index
};

// The cutoff counts in units of half the input rate. Times half the decimation ratio it becomes a
// share of the output rate: 0.12 * 4 = 0.48 for table 2. All six land between 0.46 and 0.48,
// inside the gap from 0.4 to 0.6 that the response test leaves open.
constexpr KaiserDesign kDesigns[kFilterTableCount] = {
    {6.2, 0.47, true, 1.000595932260, 180}, {6.0, 0.24, true, 1.000793726919, 95},
    {6.2, 0.12, true, 1.000621620177, 48},  {6.2, 0.0575, false, 1.0, 0},
    {6.2, 0.02875, false, 1.0, 0},          {6.2, 0.0146875, false, 1.0, 0},
};

double BesselI0Series(double z) {
  // Small non-zero arguments were cut after the second term when the tables
  // were made; six taps depend on it.
  if (z > 0 && z < 0.67) return 1 + z * z / 4;
  double sum = 1;
  double term = 1;
  int j = 0;
  // Each term comes from the one before, and the last one added is the first not above 1e-5. This
  // stop belongs to the rule: a longer sum would move taps by more than the tolerance. For z = 0,
  // at the end taps, the first term is 0 and the result is 1.
  do {
    ++j;
    term = term * (z / 2) * (z / 2) / (j * j);
    sum += term;
  } while (term > 1e-5);
  return sum;
}

struct DesignedTable {
  std::vector<double> taps;
  double peak = 1;
  int peak_at = 0;
};

DesignedTable Design(std::size_t t) {
  const KaiserDesign& d = kDesigns[t];
  const int n_taps = int(FilterTableLength(t));
  const int m = (n_taps - 1) / 2;
  DesignedTable out;
  for (int k = 0; k < n_taps; ++k) {
    const double n = k - m;
    // The middle tap is the limit of the sine quotient, which would be 0 / 0 there.
    const double ideal =
        k == m ? d.cutoff : std::sin(std::numbers::pi * d.cutoff * n) / (std::numbers::pi * n);
    // The window argument runs from 0 at both ends, where n / m is -1 or 1, up to beta in the
    // middle. n is a double, so the quotient is not an integer division.
    const double z = d.beta * std::sqrt(1 - (n / m) * (n / m));
    out.taps.push_back(ideal * BesselI0Series(z) / BesselI0Series(d.beta));
  }
  if (d.scaled) {
    out.peak = -1;
    // The grid covers 0 to half the input rate in steps of 1/1120 cycles per sample, so peak_at
    // 180 means about 0.161. The taps are symmetric, so a sum of cosines about the middle is the
    // full response.
    for (int i = 0; i <= 560; ++i) {
      double a = 0;
      for (int k = 0; k < n_taps; ++k)
        a += out.taps[k] * std::cos(2 * std::numbers::pi * (i / 1120.0) * (k - m));
      if (a > out.peak) {
        out.peak = a;
        out.peak_at = i;
      }
    }
    // The division comes after the scan, since the peak has to be that of the unscaled taps.
    for (double& h : out.taps) h /= out.peak;
  }
  return out;
}

TEST(FilterTables, MainTablesFollowTheKaiserDesignWithinOneUnitOfTheTwelfthDecimal) {
  constexpr double kUnit = 1e-12;
  for (std::size_t t = 0; t < kFilterTableCount; ++t) {
    SCOPED_TRACE("table " + std::to_string(t));
    const DesignedTable designed = Design(t);
    EXPECT_NEAR(designed.peak, kDesigns[t].peak, kUnit / 2);
    EXPECT_EQ(designed.peak_at, kDesigns[t].peak_at);

    const std::span<const Extended> stored = MainTable(t);
    int off_rule = 0;
    int off_grid = 0;
    for (std::size_t k = 0; k < stored.size(); ++k) {
      const long double diff = stored[k] - designed.taps[k];
      // The slack of a millionth of a unit absorbs rounding in the comparison, so a tap that is
      // off by exactly one unit still passes.
      if (std::fabs(diff) > kUnit * (1 + 1e-6)) {
        // Reports the first bad tap in full and just counts the others, so a wrong table does not
        // flood the output.
        if (off_rule++ == 0) ADD_FAILURE() << "tap " << k << " is " << double(diff) << " off";
      }
      // Twelve decimals exactly: a digit too many or too few shows here.
      const long double units = stored[k] * 1e12L;
      if (std::fabs(units - std::round(units)) > 1e-3L) {
        if (off_grid++ == 0) ADD_FAILURE() << "tap " << k << " is not a 12-decimal value";
      }
    }
    EXPECT_EQ(off_rule, 0);
    EXPECT_EQ(off_grid, 0);
  }
}

struct TableFacts {
  const char* name;
  std::span<const Extended> taps;
  std::size_t length;
  Extended centre;  // both middle taps of the even-length pre-filter
  Extended first;
  Extended sum;
  long double sum_tolerance;  // well below one unit of the last stored decimal
};

void PrintTo(const TableFacts& facts, std::ostream* os) {
  *os << facts.name;
}

const TableFacts kFacts[] = {
    {"PreTaps", PreTaps, 128, 0.015812L, 0.000226L, 1.000004L, 1e-9L},
    {"Table0", MainTable(0), 31, 0.469720078651L, -0.000041101971L, 0.999565218187L, 1e-14L},
    {"Table1", MainTable(1), 63, 0.239809656620L, -0.000149896257L, 0.999411715450L, 1e-14L},
    {"Table2", MainTable(2), 127, 0.119925451920L, -0.000061448074L, 0.999528378342L, 1e-14L},
    {"Table3", MainTable(3), 255, 0.0575L, -0.000025263408L, 1.000317286504L, 1e-14L},
    {"Table4", MainTable(4), 511, 0.02875L, -0.000013341883L, 1.000324573096L, 1e-14L},
    {"Table5", MainTable(5), 1023, 0.0146875L, -0.000007716117L, 1.000243891648L, 1e-14L},
};

class FilterTableShape : public testing::TestWithParam<TableFacts> {};

TEST_P(FilterTableShape, HasItsLengthCentreEndsAndSum) {
  const TableFacts& f = GetParam();
  const std::span<const Extended> h = f.taps;
  ASSERT_EQ(h.size(), f.length);
  // For odd lengths both indices name the same tap, 15 of 31. For the 128 pre-filter taps they are
  // 63 and 64, the two in the middle.
  EXPECT_EQ(h[(f.length - 1) / 2], f.centre);
  EXPECT_EQ(h[f.length / 2], f.centre);
  EXPECT_EQ(h.front(), f.first);
  EXPECT_EQ(h.back(), f.first);
  long double sum = 0;
  for (Extended v : h) sum += v;
  EXPECT_NEAR(sum, f.sum, f.sum_tolerance);
}

TEST_P(FilterTableShape, EqualsItsMirrorImage) {
  const std::span<const Extended> h = GetParam().taps;
  for (std::size_t k = 0; k < h.size(); ++k) ASSERT_EQ(h[k], h[h.size() - 1 - k]) << "tap " << k;
}

INSTANTIATE_TEST_SUITE_P(AllTables, FilterTableShape, testing::ValuesIn(kFacts),
                         [](const auto& info) { return std::string(info.param.name); });

// The lengths grow with the ratio, from 16 * 2 - 1 = 31 to 16 * 64 - 1 = 1023, so each filter
// spans nearly 16 output samples.
TEST(FilterTables, MainLengthsFollowTheDecimationRatio) {
  for (std::size_t t = 0; t < kFilterTableCount; ++t)
    EXPECT_EQ(FilterTableLength(t), 16 * Ratio(t) - 1) << "table " << t;
}

TEST(FilterTables, EndTapsAreNegativeAndPreTapsPositive) {
  for (std::size_t t = 0; t < kFilterTableCount; ++t)
    EXPECT_LT(MainTable(t).front(), 0) << "table " << t;
  EXPECT_TRUE(std::all_of(PreTaps.begin(), PreTaps.end(), [](Extended v) { return v > 0; }));
}

TEST(FilterTables, KnownSingleTapsNextToTheCentreAndWhereTheSeriesIsCut) {
  struct KnownTap {
    std::size_t table;
    std::size_t tap;
    Extended value;
  };
  // The last six entries are the taps with the shortened series. In table 4, tap 1 has z of about
  // 0.549, below the cut at 0.67, and tap 2 about 0.775, above it. Taps 1 and 509 are mirror
  // images, as 510 - 1 = 509.
  const KnownTap known[] = {
      {0, 16, 0.312735393178L},    {0, 17, 0.028332865973L},   {0, 12, -0.090808565667L},
      {0, 18, -0.090808565667L},   {3, 128, 0.057177731994L},  {5, 512, 0.014682129150L},
      {4, 1, -0.000013581921L},    {4, 509, -0.000013581921L}, {5, 1, -0.000008019392L},
      {5, 1021, -0.000008019392L}, {5, 2, -0.000008305394L},   {5, 1020, -0.000008305394L},
  };
  for (const KnownTap& k : known)
    EXPECT_EQ(MainTable(k.table)[k.tap], k.value) << "table " << k.table << " tap " << k.tap;

  const std::span<const Extended> t0 = MainTable(0);
  EXPECT_EQ(*std::min_element(t0.begin(), t0.end()), -0.090808565667L);
}

TEST(FilterTables, PreTapsAreTheListedValues) {
  // Half of the symmetric table, from the outer end to the middle; the loop checks each value at k
  // and again at 127 - k.
  constexpr Extended kListed[64] = {
      0.000226L, 0.000344L, 0.000383L, 0.000607L, 0.000623L, 0.000765L, 0.000965L, 0.000894L,
      0.001114L, 0.001265L, 0.001395L, 0.001578L, 0.001672L, 0.001975L, 0.002148L, 0.002365L,
      0.002638L, 0.002732L, 0.003094L, 0.003378L, 0.003701L, 0.003899L, 0.004195L, 0.004561L,
      0.004724L, 0.005066L, 0.005647L, 0.005795L, 0.006099L, 0.006570L, 0.006865L, 0.007218L,
      0.007671L, 0.008144L, 0.008393L, 0.008766L, 0.009112L, 0.009445L, 0.010001L, 0.010345L,
      0.010608L, 0.011061L, 0.011434L, 0.011725L, 0.012085L, 0.012421L, 0.012731L, 0.013066L,
      0.013324L, 0.013593L, 0.013870L, 0.014134L, 0.014504L, 0.014499L, 0.014929L, 0.015047L,
      0.015304L, 0.015425L, 0.015412L, 0.015537L, 0.015672L, 0.015639L, 0.015792L, 0.015812L};
  for (std::size_t k = 0; k < 64; ++k) {
    EXPECT_EQ(PreTaps[k], kListed[k]) << "tap " << k;
    EXPECT_EQ(PreTaps[127 - k], kListed[k]) << "tap " << 127 - k;
  }
}

// Amplitude response about the table's centre, f in cycles per input sample.
// The cosines come from the three-term recurrence, exact enough in 80 bits
// for a thousand taps and fast enough for a fine scan.
long double Amplitude(std::span<const Extended> h, long double f) {
  const long double step = 2 * std::numbers::pi_v<long double> * f;
  // Half a tap for even lengths: 63.5 for the 128 pre-filter taps, which puts the centre between
  // the two middle ones.
  const long double centre = (h.size() - 1) / 2.0L;
  const long double twice_cos_step = 2 * std::cos(step);
  // The recurrence needs two cosines to start with, so this one belongs to the place just before
  // the first tap. From then on cos((n + 1)s) = 2 cos(s) cos(ns) - cos((n - 1)s).
  long double before = std::cos(-step * (centre + 1));
  long double now = std::cos(-step * centre);
  long double sum = 0;
  for (Extended tap : h) {
    sum += tap * now;
    const long double next = twice_cos_step * now - before;
    before = now;
    now = next;
  }
  return sum;
}

// The amplitude can be negative in a sidelobe, so its magnitude is taken. An exact zero gives
// minus infinity, which the search for the largest gain passes over.
double GainDb(std::span<const Extended> h, long double f) {
  return 20 * std::log10(double(std::fabs(Amplitude(h, f))));
}

struct Peak {
  long double f;
  double db;
};

// Largest gain over [from, to]: a scan of 20000 steps, then finer scans
// around the best point so that a narrow lobe's top is not missed.
Peak WorstGain(std::span<const Extended> h, long double from, long double to) {
  constexpr int kSteps = 20000;
  constexpr int kFine = 200;
  Peak best{from, GainDb(h, from)};
  long double step = (to - from) / kSteps;
  for (int i = 1; i <= kSteps; ++i) {
    const long double f = from + (to - from) * i / kSteps;
    if (const double db = GainDb(h, f); db > best.db) best = {f, db};
  }
  for (int round = 0; round < 3; ++round) {
    // Looks one step to either side of the best point, but not outside the band asked for. Each
    // round makes the step at least a hundred times smaller, so three rounds narrow it to a
    // millionth or less.
    const long double lo = std::max(from, best.f - step);
    const long double hi = std::min(to, best.f + step);
    for (int i = 0; i <= kFine; ++i) {
      const long double f = lo + (hi - lo) * i / kFine;
      if (const double db = GainDb(h, f); db > best.db) best = {f, db};
    }
    step = (hi - lo) / kFine;
  }
  return best;
}

struct MainResponse {
  std::size_t table;
  double band_edge_db;  // at 0.4 of the output rate
  double stopband_db;   // worst from 0.6 of the output rate to half the input rate
};

void PrintTo(const MainResponse& r, std::ostream* os) {
  *os << "table " << r.table;
}

class MainFilterResponse : public testing::TestWithParam<MainResponse> {};

TEST_P(MainFilterResponse, PassesTheDisplayedBandAndStopsWhatFoldsIntoIt) {
  const MainResponse& r = GetParam();
  const std::span<const Extended> h = MainTable(r.table);
  // In cycles per input sample. For table 0 it is 0.5, so the band ends at 0.2 and the stopband
  // starts at 0.3.
  const long double out_rate = 1.0L / Ratio(r.table);

  EXPECT_NEAR(GainDb(h, 0.4L * out_rate), r.band_edge_db, 0.01);

  // low starts at 0 dB and high far below any gain in the band, so the scan can move both. The
  // small allowance on high covers tables not scaled to a peak of 1: the taps of table 3 add up to
  // 1.000317, about 0.003 dB.
  double low = 0;
  double high = -999;
  for (int i = 0; i <= 2000; ++i) {
    const double db = GainDb(h, 0.4L * out_rate * i / 2000);
    low = std::min(low, db);
    high = std::max(high, db);
  }
  EXPECT_LE(high, 0.006);
  EXPECT_GE(low, r.band_edge_db - 0.01);

  // What lies at 0.6 of the output rate folds to 0.4, the edge of the displayed band, so the gain
  // has to be down from there on.
  const Peak worst = WorstGain(h, 0.6L * out_rate, 0.5L);
  EXPECT_NEAR(worst.db, r.stopband_db, 0.1) << "at " << double(worst.f / out_rate) << " f_out";
}

INSTANTIATE_TEST_SUITE_P(
    AllMainTables, MainFilterResponse,
    testing::Values(MainResponse{0, -0.815, -60.0}, MainResponse{1, -0.45, -55.0},
                    MainResponse{2, -0.45, -53.7}, MainResponse{3, -1.04, -65.6},
                    MainResponse{4, -1.03, -65.8},
                    // First sidelobe, just above 0.6 of the output rate.
                    MainResponse{5, -0.67, -65.9}),
    [](const auto& info) { return "Table" + std::to_string(info.param.table); });

TEST(FilterTables, PreFilterPassesFortyHertzAndStopsWhatFoldsIntoIt) {
  constexpr long double kInputRate = 8000;
  const std::span<const Extended> h = PreTaps;

  struct Point {
    long double hz;
    double db;
  };
  for (const Point& p : {Point{20, -0.6}, Point{40, -2.5}, Point{44, -3}, Point{61, -6}})
    EXPECT_NEAR(GainDb(h, p.hz / kInputRate), p.db, 0.1) << p.hz << " Hz";

  // The pre-filter's output rate is 8000 / 40 = 200 Hz, so 140 Hz folds to 60 Hz. This checks the
  // whole band from there up to 4000 Hz, with a looser limit than the single points below.
  const Peak worst = WorstGain(h, 140 / kInputRate, 0.5L);
  EXPECT_LE(worst.db, -48.3) << "at " << double(worst.f * kInputRate) << " Hz";

  // After decimation by 40 these land inside +-40 Hz of the centre.
  for (int j = 1; 200 * j - 40 <= 4000; ++j) {
    // For j = 1 these are 160 and 240 Hz, which fold to -40 and 40 Hz. At j = 20 the upper one,
    // 4040 Hz, is past half the input rate and mirrors 3960 Hz, so it is left out.
    for (const int hz : {200 * j - 40, 200 * j + 40}) {
      if (hz > 4000) continue;
      EXPECT_LE(GainDb(h, hz / kInputRate), -50.4) << hz << " Hz";
    }
  }
}

}  // namespace
