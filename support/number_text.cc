// Number texts: reading integers and reals from text and writing them back
// with the suite's widths, decimals and cuts. One file on purpose: the
// exact digit paths (integer, scaled decimal, shortest real) share their
// tables and helpers and are tested as one unit; split, each part would
// need the others' internals.

#include "support/number_text.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace pv {

namespace {

constexpr char kBlank = ' ';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Puts blanks in front of the text in buf[0..len) until it is w long and
// returns it as a PStr (a longer text is not cut).
PStr AlignRight(const char* buf, int len, int w) {
  static const std::string kBlanks(PStr::kMaxCapacity, kBlank);
  PStr r;
  if (w > len) r.Append(std::string_view(kBlanks).substr(0, static_cast<size_t>(w - len)));
  r.Append(std::string_view(buf, len));
  return r;
}

// Writes the decimal digits of v (at least one) to the left of `end`;
// returns where they begin.
char* DigitsBefore(char* end, uint64_t v) {
  while (v >= 100) {
    const uint64_t q = v / 100;
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (v - q * 100), 2);
    v = q;
  }
  if (v >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * v, 2);
  } else {
    *--end = static_cast<char>('0' + v);
  }
  return end;
}

// A text ending at `end` with blanks put in front up to w characters, as a
// PStr (a longer text is not cut; a text past 255 characters is). There
// must be room for up to 255 blanks in front.
PStr AlignedBefore(char* begin, char* end, int w) {
  const int len = static_cast<int>(end - begin);
  if (w > len) {
    const int blanks = w - len < PStr::kMaxCapacity ? w - len : PStr::kMaxCapacity;
    begin -= blanks;
    std::memset(begin, kBlank, static_cast<size_t>(blanks));
  }
  return PStr(std::string_view(begin, static_cast<size_t>(end - begin)));
}

}  // namespace

PStr IntToText(int32_t v, int w) {
  char buf[PStr::kMaxCapacity + 16];
  char* const end = buf + sizeof buf;
  const int64_t m = v;
  char* begin = DigitsBefore(end, static_cast<uint64_t>(m < 0 ? -m : m));
  if (v < 0) *--begin = '-';
  return AlignedBefore(begin, end, w);
}

void IntToDigits(int32_t v, int w, char* buf) {
  const bool blank_fill = w > 0;
  int remaining = w < 0 ? -w : w;
  const bool negative = v < 0;
  int64_t m = v;
  if (negative) m = -m;
  // Digits are produced from the right; build them reversed, then turn.
  char tmp[300];
  int n = 0;
  while ((m > 0 || remaining > 0) && n < static_cast<int>(sizeof(tmp)) - 2) {
    char digit = static_cast<char>('0' + m % 10);
    if (m == 0 && blank_fill && n > 0) digit = kBlank;
    m /= 10;
    tmp[n++] = digit;
    if (remaining > 0) --remaining;
  }
  if (n == 0) tmp[n++] = '0';
  if (negative) tmp[n++] = '-';
  for (int i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
  buf[n] = '\0';
}

double NarrowTo40Bits(double x) {
  if (std::isnan(x) || std::isinf(x)) return x;
  if (std::fabs(x) < 0x1p-128) return 0.0;  // also turns -0 into +0
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  // 52 fraction bits of which 39 stay: the 13 lowest go, the highest of them
  // rounds the magnitude up; a carry runs into the exponent by itself.
  constexpr int kDropped = 52 - 39;
  bits += uint64_t{1} << (kDropped - 1);
  bits &= ~((uint64_t{1} << kDropped) - 1);
  std::memcpy(&x, &bits, sizeof bits);
  return x;
}

namespace {

// Exact decimal digits of a finite |x| below 2^127: the integer digits (at
// least one), then fraction digits until `want` digits in all are present.
// Returns the digit count; *int_digits receives the number of integer
// digits, *sticky whether any nonzero digit follows the ones returned.
int ExactDigits(double ax, int want, char* d, int* int_digits, bool* sticky) {
  using u128 = unsigned __int128;
  int exp;
  double frac = std::frexp(ax, &exp);  // ax = frac * 2^exp, 0.5 <= frac < 1
  // Below 2^-58 every digit up to the 17th decimal is zero and the value is
  // under half a unit of the 17th (5e-18); above it at most 110 fraction
  // bits remain, and ten times them fit 128 bits.
  if (ax == 0.0 || exp <= -58) {
    d[0] = '0';
    *int_digits = 1;
    *sticky = ax != 0.0;
    return 1;
  }
  uint64_t mant = static_cast<uint64_t>(std::ldexp(frac, 53));  // exact
  int e = exp - 53;                                             // ax = mant * 2^e
  u128 ip, fp = 0;
  int k = 0;  // fraction bits
  if (e >= 0) {
    ip = static_cast<u128>(mant) << e;
  } else {
    k = -e;
    ip = k >= 64 ? 0 : static_cast<u128>(mant >> k);
    fp = static_cast<u128>(mant) & ((static_cast<u128>(1) << k) - 1);
  }
  char rev[40];
  int nr = 0;
  do {
    rev[nr++] = static_cast<char>('0' + static_cast<int>(ip % 10));
    ip /= 10;
  } while (ip != 0);
  int n = 0;
  while (nr > 0) d[n++] = rev[--nr];
  *int_digits = n;
  const u128 one = static_cast<u128>(1) << k;
  while (n < want && fp != 0) {
    fp *= 10;
    d[n++] = static_cast<char>('0' + static_cast<int>(fp >> k));
    fp &= one - 1;
  }
  *sticky = fp != 0;
  return n;
}

// The powers of ten that are exact doubles, 10^0 to 10^22.
constexpr std::array<double, 23> kExactPow10 = [] {
  std::array<double, 23> t{};
  for (size_t k = 0; k < t.size(); k++) {
    t[k] = k < 20 ? static_cast<double>(kPow10[k]) : t[k - 1] * 10;
  }
  return t;
}();

// n / 10^k for k from 0 to 19: every branch divides by a constant, which
// takes a multiplication instead of a division instruction.
uint64_t DivideByPow10(uint64_t n, int k) {
  switch (k) {
    case 0: return n;
    case 1: return n / 10u;
    case 2: return n / 100u;
    case 3: return n / 1000u;
    case 4: return n / 10000u;
    case 5: return n / 100000u;
    case 6: return n / 1000000u;
    case 7: return n / 10000000u;
    case 8: return n / 100000000u;
    case 9: return n / 1000000000u;
    case 10: return n / 10000000000u;
    case 11: return n / 100000000000u;
    case 12: return n / 1000000000000u;
    case 13: return n / 10000000000000u;
    case 14: return n / 100000000000000u;
    case 15: return n / 1000000000000000u;
    case 16: return n / 10000000000000000u;
    case 17: return n / 100000000000000000u;
    case 18: return n / 1000000000000000000u;
    case 19: return n / 10000000000000000000u;
    default: return 0;
  }
}

// The number of decimal digits of v (at least 1): about log10(2) times its
// bits, corrected by one comparison.
int DigitCount(uint64_t v) {
  if (v < 10) return 1;
  const int estimate = (std::bit_width(v) * 1233) >> 12;  // the count or one less
  return estimate + (estimate < 20 && v >= kPow10[estimate] ? 1 : 0);
}

// The 18 significant digits of a finite |x| below 10^18, by integer
// arithmetic: |x| is m * 2^e exactly, and the digits are m * 10^s * 2^e
// rounded to nearest (an exact half to even), s (returned in *s) being 18
// less the number of integer digits.
uint64_t SignificantDigits(double x, int* s_out) {
  using u128 = unsigned __int128;
  const double ax = std::fabs(x);
  const int int_digits = DigitCount(static_cast<uint64_t>(ax));
  const int s = 18 - int_digits;
  *s_out = s;
  uint64_t bits;
  std::memcpy(&bits, &ax, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= uint64_t{1} << 52;
    e = biased - 1075;
  }
  if (e >= 0) return (m << e) * kPow10[s];
  if (-e >= 128) return 0;  // far below half a unit of the 18th digit
  const int k = -e;
  const u128 p = static_cast<u128>(m) * kPow10[s];
  const u128 rest = p & ((static_cast<u128>(1) << k) - 1);
  const u128 half = static_cast<u128>(1) << (k - 1);
  uint64_t n = static_cast<uint64_t>(p >> k);
  if (rest > half || (rest == half && (n & 1) != 0)) ++n;
  return n;
}

// The significant digits n, s of them decimals, rounded half away from zero
// at the d-th decimal (d at most s), as the integer of the digits kept.
uint64_t RoundDigits(uint64_t n, int s, int d) {
  const uint64_t unit = kPow10[s - d];
  uint64_t r = DivideByPow10(n, s - d);
  if (unit > 1 && n - r * unit >= unit / 2) ++r;
  return r;
}

// The fixed-point value of a finite x with |x| below 10^(18 - d), d at
// most 17, as the integer of its digits (|x| * 10^d rounded): its 18
// significant digits rounded at the d-th decimal.
uint64_t FixedDigits(double x, int d) {
  int s;
  const uint64_t n = SignificantDigits(x, &s);
  return RoundDigits(n, s, d);
}

// True where RealToText takes the fixed-point way.
bool IsFixed(double ax, int d) { return d <= 17 && ax < static_cast<double>(kPow10[18 - d]); }

// The fixed-point text of x (see FixedDigits).
PStr FixedText(double x, int w, int d) {
  uint64_t r = FixedDigits(x, d);
  char buf[PStr::kMaxCapacity + 32];
  char* const end = buf + sizeof buf;
  char* begin = end;
  if (d > 0) {
    const uint64_t scale = kPow10[d];
    const uint64_t fraction = r % scale;
    r /= scale;
    begin = DigitsBefore(end, fraction);
    while (end - begin < d) *--begin = '0';
    *--begin = '.';
  }
  begin = DigitsBefore(begin, r);
  if (std::signbit(x)) *--begin = '-';
  return AlignedBefore(begin, end, w);
}

// Adds one unit at digit index i of d[0..n), carrying to the left. Returns
// true when the carry ran out of the first digit (a leading 1 is needed).
bool IncrementAt(char* d, int i) {
  for (; i >= 0; --i) {
    if (d[i] == '9') {
      d[i] = '0';
    } else {
      ++d[i];
      return false;
    }
  }
  return true;
}

}  // namespace

PStr RealToText(double x, int w, int d) {
  if (d < 0) d = 0;
  if (d > PStr::kMaxCapacity) d = PStr::kMaxCapacity;
  const bool negative = std::signbit(x);
  const double ax = std::fabs(x);
  if (IsFixed(ax, d)) return FixedText(x, w, d);
  if (!(ax < 0x1p127)) {
    // Out of the range of any amount: scientific form.
    char buf[64];
    int len = std::snprintf(buf, sizeof buf, "%.17E", x);
    return AlignRight(buf, len < 0 ? 0 : len, w);
  }

  constexpr int kSignificant = 18;
  // Digits: integer digits then decimals; room for 39 + 255 + carries.
  char dig[kSignificant + 1 + 40 + 300];
  int int_digits;
  bool sticky;
  int n = ExactDigits(ax, kSignificant + 1, dig, &int_digits, &sticky);

  // 18 digits from the first one (the units digit below 10), the last
  // rounded to nearest; an exact half goes to the even digit.
  if (n > kSignificant) {
    const char first_dropped = dig[kSignificant];
    bool rest = sticky;
    for (int i = kSignificant + 1; i < n; ++i) rest = rest || dig[i] != '0';
    bool up = first_dropped > '5' ||
              (first_dropped == '5' && (rest || (dig[kSignificant - 1] - '0') % 2 == 1));
    for (int i = kSignificant; i < n; ++i) dig[i] = '0';
    n = int_digits > kSignificant ? int_digits : kSignificant;
    if (up && IncrementAt(dig, kSignificant - 1)) {
      std::memmove(dig + 1, dig, static_cast<size_t>(n));
      dig[0] = '1';
      ++n;
      ++int_digits;
    }
  }
  // Now dig[0..n) is the 18-digit value; digits past n are zeros.
  while (n < int_digits + d + 1) dig[n++] = '0';

  // Half away from zero at the d-th decimal.
  const int cut = int_digits + d;  // index of the first dropped digit
  if (dig[cut] >= '5' && IncrementAt(dig, cut - 1)) {
    std::memmove(dig + 1, dig, static_cast<size_t>(cut));
    dig[0] = '1';
    ++int_digits;
  }

  char out[PStr::kMaxCapacity + 64];
  int len = 0;
  const int out_room = static_cast<int>(sizeof out);
  if (negative) out[len++] = '-';
  for (int i = 0; i < int_digits && len < out_room; ++i) out[len++] = dig[i];
  if (d > 0) {
    if (len < out_room) out[len++] = '.';
    for (int i = 0; i < d && len < out_room; ++i) out[len++] = dig[int_digits + i];
  }
  return AlignRight(out, len, w);
}

void IntToPlainNumber(int32_t v, PlainNumber* number) {
  const int64_t m = v;
  number->digits = static_cast<uint64_t>(m < 0 ? -m : m);
  number->int_digits = static_cast<uint8_t>(DigitCount(number->digits));
  number->decimals = 0;
  number->negative = v < 0;
}

RealDigits::RealDigits(double x) : x_(x) {
  // NaN and the infinities fail the comparison.
  if (IsFixed(std::fabs(x), 0)) n_ = SignificantDigits(x, &s_);
}

bool RealDigits::ToPlainNumber(int d, PlainNumber* number) const {
  if (d < 0 || !IsFixed(std::fabs(x_), d)) return false;
  number->digits = RoundDigits(n_, s_, d);
  // The integer part has at least one digit, "0" when it is 0.
  const int count = DigitCount(number->digits);
  number->int_digits = static_cast<uint8_t>(count > d ? count - d : 1);
  number->decimals = static_cast<uint8_t>(d);
  number->negative = std::signbit(x_);
  return true;
}

bool QuickHundredths(double x, PlainNumber* number) {
  uint64_t c;
  if (!QuickHundredths(x, &c)) return false;
  number->digits = c;
  const int count = DigitCount(c);
  number->int_digits = static_cast<uint8_t>(count > 2 ? count - 2 : 1);
  number->decimals = 2;
  number->negative = std::signbit(x);
  return true;
}

bool RealToPlainNumber(double x, int d, PlainNumber* number) {
  return RealDigits(x).ToPlainNumber(d, number);
}

PStr PlainNumberText(const PlainNumber& number) {
  char buf[48];
  char* const end = buf + sizeof buf;
  char* begin = DigitsBefore(end, number.digits);
  // Leading zeros up to the digits the parts count.
  const int count = number.int_digits + number.decimals;
  while (end - begin < count && begin > buf + 2) *--begin = '0';
  if (number.decimals > 0) {
    begin--;
    std::memmove(begin, begin + 1, static_cast<size_t>(number.int_digits));
    begin[number.int_digits] = '.';
  }
  if (number.negative) *--begin = '-';
  return PStr(std::string_view(begin, static_cast<size_t>(end - begin)));
}

DecimalPrefix ReadDecimalPrefix(std::string_view s, bool wrap) {
  DecimalPrefix r;
  const size_t n = s.size();
  size_t i = 0;
  while (i < n && s[i] == kBlank) ++i;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    r.negative = s[i] == '-';
    ++i;
  }
  const uint64_t limit = r.negative ? 2147483648u : 2147483647u;
  for (; i < n && IsDigit(s[i]); ++i, ++r.digits) {
    const uint64_t next = uint64_t{r.magnitude} * 10 + static_cast<uint64_t>(s[i] - '0');
    if (next > limit && !wrap) break;
    r.magnitude = static_cast<uint32_t>(next);
  }
  r.end = static_cast<int>(i);
  return r;
}

bool DecimalTextToInt(std::string_view s, int32_t* value) {
  const DecimalPrefix r = ReadDecimalPrefix(s);
  if (r.digits == 0 || static_cast<size_t>(r.end) != s.size()) return false;
  *value = static_cast<int32_t>(r.negative ? 0u - r.magnitude : r.magnitude);
  return true;
}

IntParse TextToInt(const PStr& s) {
  const int n = s.size();
  const char* p = s.data();
  int i = 0;
  while (i < n && p[i] == kBlank) ++i;
  // Hexadecimal after "$", "x", "X", "0x" or "0X"; decimal otherwise.
  if (i < n && (p[i] == '$' || p[i] == 'x' || p[i] == 'X')) {
    ++i;
  } else if (i + 1 < n && p[i] == '0' && (p[i + 1] == 'x' || p[i + 1] == 'X')) {
    i += 2;
  } else {
    const DecimalPrefix r = ReadDecimalPrefix(s.view());
    if (r.end < n || r.digits == 0) return IntParse{static_cast<int32_t>(r.magnitude), r.end + 1};
    return IntParse{static_cast<int32_t>(r.negative ? 0u - r.magnitude : r.magnitude), 0};
  }
  uint32_t value = 0;
  int digits = 0;
  for (; i < n; ++i, ++digits) {
    const int h = HexValue(p[i]);
    if (h < 0 || value > 0x0FFFFFFFu) break;
    value = value << 4 | static_cast<uint32_t>(h);
  }
  return IntParse{static_cast<int32_t>(value), i < n || digits == 0 ? i + 1 : 0};
}

RealParse TextToReal(const PStr& s) {
  const int n = s.size();
  const char* p = s.data();
  int i = 0;
  while (i < n && p[i] == kBlank) ++i;
  bool negative = false;
  if (i < n && (p[i] == '+' || p[i] == '-')) {
    negative = p[i] == '-';
    ++i;
  }
  const int start = i;
  int mantissa_end = n;  // where the exponent begins
  // The value of an invalid text: every mantissa digit accepted before
  // `pos`, read as one whole number.
  auto fail = [&](int pos) {
    double whole = 0.0;
    for (int k = start; k < pos && k < mantissa_end; ++k) {
      if (IsDigit(p[k])) whole = whole * 10 + (p[k] - '0');
    }
    return RealParse{whole, pos + 1};
  };
  if (i >= n) return fail(i);  // nothing after the sign (or empty text)
  // The mantissa digits as a whole number while they fit (`significant`
  // counts them from the first non-zero one), and the decimals among them.
  uint64_t mantissa = 0;
  int significant = 0;
  int decimals = 0;
  bool mantissa_digits = false;
  for (bool fraction = false; i < n; ++i) {
    if (IsDigit(p[i])) {
      mantissa_digits = true;
      if (significant > 0 || p[i] != '0') {
        if (++significant <= 19) mantissa = mantissa * 10 + static_cast<uint64_t>(p[i] - '0');
      }
      if (fraction) ++decimals;
    } else if (p[i] == '.' && !fraction) {
      fraction = true;
    } else {
      break;
    }
  }
  bool exponent = false;
  if (i < n && (p[i] == 'E' || p[i] == 'e')) {
    exponent = true;
    mantissa_end = i;
    ++i;
    if (i < n && (p[i] == '+' || p[i] == '-')) ++i;
    if (i >= n || !IsDigit(p[i])) return fail(i);
    while (i < n && IsDigit(p[i])) ++i;
  }
  if (i < n) return fail(i);

  double value = 0.0;
  // Where one division gives the nearest double to the text, as the general
  // conversion does, it is taken.
  if ((exponent || significant > 19 || !ScaledToReal(mantissa, decimals, &value)) &&
      mantissa_digits) {
    // The text from the first digit on is a valid strtod form; parse a
    // zero-terminated copy of it (at most 255 bytes, on the stack).
    char buf[PStr::kMaxCapacity + 1];
    const int len = n - start;
    std::memcpy(buf, p + start, static_cast<size_t>(len));
    buf[len] = '\0';
    value = std::strtod(buf, nullptr);
  }
  return RealParse{negative ? -value : value, 0};
}

bool ScaledToReal(uint64_t digits, int decimals, double* value) {
  if (digits > (uint64_t{1} << 53) || decimals > 22) return false;
  double v = static_cast<double>(digits);
  if (decimals > 0) v /= kExactPow10[static_cast<size_t>(decimals)];
  *value = v;
  return true;
}

}  // namespace pv
