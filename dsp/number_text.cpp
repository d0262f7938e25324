#include "dsp/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The decimal digits of |x| as printf gives them, correctly rounded to the
// number of significant digits asked for. With 101 they hold the exact
// expansion of any 64-bit mantissa of the magnitudes the window shows, so a
// tie is seen as a tie. value = d1.d2d3... * 10^exponent.
constexpr int kShortDigits = 24;
constexpr int kExactDigits = 101;

struct Decimal {
  char digits[104];
  int count = 0;
  int exponent = 0;  // of the first digit
  bool negative = false;
};

Decimal Decompose(Extended x, int significant) {
  Decimal d;
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%.*Le", significant - 1, x);
  const char* p = buffer;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; *p != 'e' && *p != '\0'; ++p) {
    if (*p >= '0' && *p <= '9') d.digits[d.count++] = *p;
  }
  if (*p == 'e') d.exponent = std::atoi(p + 1);
  return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the exact
// digits; a carry out of the first digit raises the exponent. keep may be 0 or
// negative (everything is dropped; only a first digit of 5 or more at position
// 0 survives as a carry).
void RoundTo(Decimal& d, int keep) {
  if (keep >= d.count) return;
  if (keep < 0) {
    d.count = 0;
    return;
  }
  const bool up = d.digits[keep] >= '5';
  d.count = keep;
  if (!up) return;
  int i = keep - 1;
  while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
  if (i >= 0) {
    ++d.digits[i];
  } else {
    // All nines (or nothing kept): becomes 1 followed by zeros, one place higher.
    for (int j = d.count; j > 0; --j) d.digits[j] = d.digits[j - 1];
    d.digits[0] = '1';
    ++d.count;
    ++d.exponent;
  }
}

// Rounding the short digits at position keep gives what rounding the exact
// value would, unless the digits there read 5000...0 (the exact value may lie
// just below the half) or the digits run out before keep.
bool NeedsExactDigits(const Decimal& d, int keep) {
  if (keep < 0) return false;
  if (keep >= d.count) return true;
  if (d.digits[keep] != '5') return false;
  for (int i = keep + 1; i < d.count; ++i) {
    if (d.digits[i] != '0') return false;
  }
  return true;
}

// Most values are decided by a short printf; the long exact one only where it matters.
Decimal DecomposeFor(Extended x, int (*keep_for)(const Decimal&, int), int arg) {
  Decimal d = Decompose(x, kShortDigits);
  if (NeedsExactDigits(d, keep_for(d, arg))) d = Decompose(x, kExactDigits);
  return d;
}

int FixedKeep(const Decimal& d, int decimals) {
  return d.exponent + 1 + decimals;
}
int GeneralKeep(const Decimal&, int digits) {
  return digits;
}

void TrimZeros(Decimal& d) {
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
}

char DigitAt(const Decimal& d, int position) {
  return position >= 0 && position < d.count ? d.digits[position] : '0';
}

std::string NotANumberText(Extended x) {
  if (std::isnan(x)) return "NAN";
  return x < 0 ? "-INF" : "INF";
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A decimal of few digits is converted here rather than by the C library,
// whose long double conversion is not correctly rounded everywhere (MinGW's
// is a unit in the last place off for "3999.99"): its digits as an integer
// and a power of ten both held exactly, one multiplication or division
// rounds once, which is the correct rounding.
constexpr int kMantissaBits = std::numeric_limits<Extended>::digits;
constexpr int kExactPowers = kMantissaBits >= 113 ? 48 : kMantissaBits >= 64 ? 27 : 22;

struct ExactPowersOfTen {
  Extended value[kExactPowers + 1];
  constexpr ExactPowersOfTen() : value() {
    value[0] = 1;
    for (int k = 1; k <= kExactPowers; ++k) value[k] = value[k - 1] * 10;
  }
};
constexpr ExactPowersOfTen kExactPowersOfTen;

// number: [-]digits[.digits][e[+-]digits], as ParseFloat rebuilds it.
std::optional<Extended> ExactlyConverted(const std::string& number) {
  std::uint64_t mantissa = 0;
  int significant = 0;
  int exponent = 0;
  bool after_point = false;
  std::size_t i = number[0] == '-' ? 1 : 0;
  for (; i < number.size() && number[i] != 'e'; ++i) {
    if (number[i] == '.') {
      after_point = true;
      continue;
    }
    if (mantissa == 0 && number[i] == '0') {
      if (after_point) --exponent;
      continue;
    }
    if (++significant > 19) return std::nullopt;
    mantissa = mantissa * 10 + std::uint64_t(number[i] - '0');
    if (after_point) --exponent;
  }
  if (i < number.size()) {
    const std::string_view digits(number.data() + i + 1, number.size() - i - 1);
    int written = 0;
    const auto [end, error] = std::from_chars(digits.data() + (digits[0] == '+'),
                                              digits.data() + digits.size(), written);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (written > 1000 || written < -1000) return std::nullopt;
    exponent += written;
  }
  if constexpr (kMantissaBits < 64) {
    if (mantissa >> kMantissaBits != 0) return std::nullopt;
  }
  if (exponent > kExactPowers || exponent < -kExactPowers) return std::nullopt;
  Extended value = static_cast<Extended>(mantissa);
  if (mantissa != 0) {
    value = exponent >= 0 ? value * kExactPowersOfTen.value[exponent]
                          : value / kExactPowersOfTen.value[-exponent];
  }
  return number[0] == '-' ? -value : value;
}

constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};

// FormatFixed in integers, for the values the window and the logs show: the
// 80-bit value is m * 2^e exactly, so m * 10^decimals * 2^e rounded half away
// from zero is the whole number the text shows, found with one shift and the
// bits it drops. False where it does not apply (not the 80-bit format, more
// than 9 decimals, a subnormal, a result of 2^64 or more): printf's digits
// decide those.
bool FormatFixedInIntegers(Extended x, int decimals, std::string_view separator,
                           std::string& text) {
  if (!kExtendedIs80Bit || decimals < 0 || decimals > 9) return false;
  std::uint64_t mantissa;
  std::uint16_t sign_exponent;
  std::memcpy(&mantissa, &x, 8);
  std::memcpy(&sign_exponent, reinterpret_cast<const char*>(&x) + 8, 2);
  const int biased = sign_exponent & 0x7FFF;
  if (biased == 0 && mantissa != 0) return false;
  const int exponent = biased - 16383 - 63;
  using Wide = unsigned __int128;
  Wide scaled = Wide{mantissa} * kPowersOfTen[decimals];
  if (exponent >= 0) {
    if (exponent > 30) return false;
    scaled <<= exponent;
  } else if (exponent <= -127) {
    // Below 2^94 * 2^-127: far under half a unit of the last decimal.
    scaled = 0;
  } else {
    const int shift = -exponent;
    const Wide dropped = scaled & ((Wide{1} << shift) - 1);
    scaled >>= shift;
    if (dropped >= Wide{1} << (shift - 1)) ++scaled;
  }
  if (scaled >> 64 != 0) return false;
  const auto units = static_cast<std::uint64_t>(scaled);
  char digits[24];
  const auto whole = std::to_chars(digits, digits + sizeof digits, units / kPowersOfTen[decimals]);
  text.clear();
  if ((sign_exponent & 0x8000) != 0 && units != 0) text += '-';
  text.append(digits, whole.ptr);
  if (decimals > 0) {
    text += separator;
    auto fraction = units % kPowersOfTen[decimals];
    char fraction_digits[9];
    for (int k = decimals - 1; k >= 0; --k) {
      fraction_digits[k] = char('0' + fraction % 10);
      fraction /= 10;
    }
    text.append(fraction_digits, std::size_t(decimals));
  }
  return true;
}

}  // namespace

std::string FormatFixed(Extended x, int decimals, std::string_view separator) {
  if (!std::isfinite(x)) return NotANumberText(x);
  if (std::string text; FormatFixedInIntegers(x, decimals, separator, text)) return text;
  Decimal d = DecomposeFor(x, FixedKeep, decimals);
  RoundTo(d, FixedKeep(d, decimals));
  TrimZeros(d);
  std::string text;
  if (d.negative && d.count > 0) text += '-';
  if (d.count == 0) d.exponent = 0;
  // Digit position p stands for 10^(exponent - p).
  if (d.exponent < 0) {
    text += '0';
  } else {
    for (int p = 0; p <= d.exponent; ++p) text += DigitAt(d, p);
  }
  if (decimals > 0) {
    text += separator;
    for (int k = 1; k <= decimals; ++k) text += DigitAt(d, d.exponent + k);
  }
  return text;
}

std::string FormatGeneral(Extended x, std::string_view separator) {
  if (!std::isfinite(x)) return NotANumberText(x);
  // Whole numbers of up to 15 digits, such as the usual scan widths, are
  // their digits: no need for the exact decimal expansion of each log row.
  if (std::fabs(x) < 1e15L && x == std::trunc(x)) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(x));
    return std::string(digits, end.ptr);
  }
  Decimal d = DecomposeFor(x, GeneralKeep, 15);
  RoundTo(d, 15);
  TrimZeros(d);
  if (d.count == 0) return "0";
  std::string text;
  if (d.negative) text += '-';
  if (d.exponent >= 15 || d.exponent < -5) {
    text += d.digits[0];
    if (d.count > 1) {
      text += separator;
      text.append(d.digits + 1, d.count - 1);
    }
    text += 'E';
    text += std::to_string(d.exponent);
    return text;
  }
  if (d.exponent < 0) {
    text += '0';
    text += separator;
    text.append(std::size_t(-d.exponent - 1), '0');
    text.append(d.digits, d.count);
    return text;
  }
  for (int p = 0; p <= d.exponent; ++p) text += DigitAt(d, p);
  if (d.count > d.exponent + 1) {
    text += separator;
    text.append(d.digits + d.exponent + 1, d.count - d.exponent - 1);
  }
  return text;
}

std::optional<Extended> ParseFloat(std::string_view text, std::string_view separator,
                                   bool blanks_allowed) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (blanks_allowed)
    while (i < n && text[i] == ' ') ++i;

  // The number is rebuilt with a point, so that the conversion itself never
  // depends on the process's locale.
  std::string number;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  std::size_t digits = 0;
  while (i < n && IsDigit(text[i])) {
    number += text[i++];
    ++digits;
  }
  if (!separator.empty() && text.substr(i).starts_with(separator)) {
    i += separator.size();
    number += '.';
    while (i < n && IsDigit(text[i])) {
      number += text[i++];
      ++digits;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    number += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) number += text[i++];
    std::size_t exponent_digits = 0;
    while (i < n && IsDigit(text[i])) {
      number += text[i++];
      ++exponent_digits;
    }
    if (exponent_digits == 0) return std::nullopt;
  }
  if (blanks_allowed)
    while (i < n && text[i] == ' ') ++i;
  if (i != n) return std::nullopt;

  if (const std::optional<Extended> exact = ExactlyConverted(number)) return exact;
  Extended value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}
