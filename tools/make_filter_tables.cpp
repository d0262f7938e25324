// Writes dsp/filter_tables.cpp: the six Kaiser-windowed sinc low-passes of the
// main decimator, rounded to 12 decimals, and the listed pre-filter taps.
// Not part of the build; run it by hand when the design changes:
//   g++ -std=c++20 -O2 -o make_filter_tables tools/make_filter_tables.cpp
//   ./make_filter_tables > dsp/filter_tables.cpp && clang-format -i dsp/filter_tables.cpp
// The design is evaluated in double precision, which gives every tap of the
// tables in use to within one unit of its twelfth decimal (see StoredHead).

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// Values in units of the twelfth decimal.
using Units = long long;

struct Design {
  int taps;
  int ratio;
  double beta;
  double hc;
  bool normalise;
  Units centre;  // of the tables in use
  Units sum;     // of the tables in use
};

constexpr std::array<Design, 6> kDesigns{{
    {31, 2, 6.2, 0.47, true, 469720078651, 999565218187},
    {63, 4, 6.0, 0.24, true, 239809656620, 999411715450},
    {127, 8, 6.2, 0.12, true, 119925451920, 999528378342},
    {255, 16, 6.2, 0.0575, false, 57500000000, 1000317286504},
    {511, 32, 6.2, 0.02875, false, 28750000000, 1000324573096},
    {1023, 64, 6.2, 0.0146875, false, 14687500000, 1000243891648},
}};

// Series of I0, stopped after the first term not above 1e-5. Small non-zero
// arguments keep only two terms: the tables in use were made that way.
double BesselSeries(double z) {
  if (z > 0.0 && z < 0.67) return 1.0 + z * z / 4.0;
  double sum = 1.0;
  double term = 1.0;
  for (int j = 1;; ++j) {
    term *= (z / 2.0) * (z / 2.0) / (double(j) * double(j));
    sum += term;
    if (term <= 1e-5) return sum;
  }
}

std::vector<double> RawTaps(const Design& d) {
  const int m = (d.taps - 1) / 2;
  std::vector<double> r(d.taps);
  for (int k = 0; k < d.taps; ++k) {
    const int n = k - m;
    const double ideal =
        n == 0 ? d.hc : std::sin(std::numbers::pi * d.hc * n) / (std::numbers::pi * n);
    const double x = double(n) / m;
    const double z = d.beta * std::sqrt(1.0 - x * x);
    r[k] = ideal * BesselSeries(z) / BesselSeries(d.beta);
  }
  return r;
}

// Peak of the amplitude response over 561 frequencies from 0 to half the input rate.
double PeakGain(const std::vector<double>& r) {
  const int m = int(r.size() - 1) / 2;
  double best = 0.0;
  for (int i = 0; i <= 560; ++i) {
    const double f = i / 1120.0;
    double a = 0.0;
    for (int k = 0; k < int(r.size()); ++k)
      a += r[k] * std::cos(2.0 * std::numbers::pi * f * (k - m));
    if (i == 0 || a > best) best = a;
  }
  return best;
}

Units RoundToUnits(double h) {
  char text[40];
  std::snprintf(text, sizeof text, "%.12f", h);
  const char* point = std::strchr(text, '.');
  const Units whole = std::llabs(std::strtoll(text, nullptr, 10));
  const Units units = whole * 1'000'000'000'000 + std::strtoll(point + 1, nullptr, 10);
  return text[0] == '-' ? -units : units;
}

// The first half of the table, centre included, in units of the twelfth
// decimal. The tables in use came from an evaluation that differs from this
// one in the last digit of a few taps; their centre taps and sums are known.
// So the centre is taken as known, and the rest of the sum's difference goes
// to the taps that lie nearest to the rounding boundary on the side it needs,
// one unit each: every tap stays within one unit of this evaluation.
std::vector<Units> StoredHead(const Design& d, const std::vector<double>& h) {
  const int half = (d.taps + 1) / 2;
  std::vector<Units> head(half);
  for (int k = 0; k < half; ++k) head[k] = RoundToUnits(h[k]);
  auto excess = [&](int k) { return h[k] * 1e12 - double(head[k]); };

  if (std::llabs(d.centre - head[half - 1]) > 1 ||
      std::fabs(h[half - 1] * 1e12 - double(d.centre)) >= 1.0) {
    std::fprintf(stderr, "D = %d: the known centre tap is off by more than one unit\n", d.ratio);
    std::exit(1);
  }
  head[half - 1] = d.centre;

  Units sum = head[half - 1];
  for (int k = 0; k + 1 < half; ++k) sum += 2 * head[k];
  if ((d.sum - sum) % 2 != 0) {
    std::fprintf(stderr, "D = %d: the known sum cannot be reached symmetrically\n", d.ratio);
    std::exit(1);
  }
  const Units step = d.sum > sum ? 1 : -1;
  for (Units left = (d.sum - sum) / 2 * step; left > 0; --left) {
    int best = -1;
    for (int k = 1; k + 1 < half; ++k) {
      if (step * excess(k) <= 0.0) continue;
      if (best < 0 || step * excess(k) > step * excess(best)) best = k;
    }
    if (best < 0) {
      std::fprintf(stderr, "D = %d: the known sum is out of reach\n", d.ratio);
      std::exit(1);
    }
    head[best] += step;
    std::fprintf(stderr, "D = %d: tap %d set to %+lld units off the rounded value\n", d.ratio, best,
                 step);
  }
  return head;
}

void PrintUnits(Units u) {
  std::printf("%s0.%012lldL", u < 0 ? "-" : "", std::llabs(u));
}

constexpr std::array<const char*, 64> kPreTaps{
    "0.000226", "0.000344", "0.000383", "0.000607", "0.000623", "0.000765", "0.000965", "0.000894",
    "0.001114", "0.001265", "0.001395", "0.001578", "0.001672", "0.001975", "0.002148", "0.002365",
    "0.002638", "0.002732", "0.003094", "0.003378", "0.003701", "0.003899", "0.004195", "0.004561",
    "0.004724", "0.005066", "0.005647", "0.005795", "0.006099", "0.006570", "0.006865", "0.007218",
    "0.007671", "0.008144", "0.008393", "0.008766", "0.009112", "0.009445", "0.010001", "0.010345",
    "0.010608", "0.011061", "0.011434", "0.011725", "0.012085", "0.012421", "0.012731", "0.013066",
    "0.013324", "0.013593", "0.013870", "0.014134", "0.014504", "0.014499", "0.014929", "0.015047",
    "0.015304", "0.015425", "0.015412", "0.015537", "0.015672", "0.015639", "0.015792", "0.015812"};

}  // namespace

int main() {
  std::printf(
      "// Generated by tools/make_filter_tables.cpp; edit the generator, not this file.\n"
      "// Only the first half of each table is written out, up to and including the\n"
      "// centre; the rest is its mirror image, so symmetry cannot be lost in an edit.\n"
      "\n"
      "#include \"dsp/filter_tables.h\"\n"
      "\n"
      "#include <cstddef>\n"
      "\n"
      "namespace {\n"
      "\n"
      "template <std::size_t N, std::size_t H>\n"
      "constexpr std::array<Extended, N> Mirrored(const std::array<Extended, H>& head) {\n"
      "  static_assert(H == (N + 1) / 2);\n"
      "  std::array<Extended, N> taps{};\n"
      "  for (std::size_t k = 0; k < H; ++k) taps[k] = taps[N - 1 - k] = head[k];\n"
      "  return taps;\n"
      "}\n\n");

  for (std::size_t t = 0; t < kDesigns.size(); ++t) {
    const Design& d = kDesigns[t];
    std::vector<double> h = RawTaps(d);
    const double g = d.normalise ? PeakGain(h) : 1.0;
    for (double& v : h) v /= g;
    const std::vector<Units> head = StoredHead(d, h);
    const int half = int(head.size());
    std::printf("// D = %d, %d taps: Kaiser beta %.1f, cut-off %g cycles per input sample", d.ratio,
                d.taps, d.beta, d.hc);
    if (d.normalise)
      std::printf(",\n// scaled to a peak gain of 1\n");
    else
      std::printf("\n");
    std::printf("constexpr std::array<Extended, %d> kTable%zuHead{\n", half, t);
    for (int k = 0; k < half; ++k) {
      std::printf(k % 4 == 0 ? "    " : " ");
      PrintUnits(head[k]);
      std::printf("%s", k == half - 1 ? "\n" : k % 4 == 3 ? ",\n" : ",");
    }
    std::printf("};\nconstexpr auto kTable%zu = Mirrored<%d>(kTable%zuHead);\n\n", t, d.taps, t);
  }

  std::printf(
      "// The pre-filter is data, not a design: the values are used as listed.\n"
      "constexpr std::array<Extended, 64> kPreTapsHead{\n");
  for (std::size_t k = 0; k < kPreTaps.size(); ++k)
    std::printf("%s%sL%s", k % 4 == 0 ? "    " : " ", kPreTaps[k],
                k == kPreTaps.size() - 1 ? "\n"
                : k % 4 == 3             ? ",\n"
                                         : ",");
  std::printf(
      "};\n"
      "\n"
      "}  // namespace\n"
      "\n"
      "constexpr std::array<Extended, 128> PreTaps = Mirrored<128>(kPreTapsHead);\n"
      "\n"
      "constexpr std::array<const Extended*, kFilterTableCount> FilterTables = {\n"
      "    kTable0.data(), kTable1.data(), kTable2.data(),\n"
      "    kTable3.data(), kTable4.data(), kTable5.data(),\n"
      "};\n");
}
