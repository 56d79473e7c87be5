// The number texts of support/number_text.h against the straightforward
// way of making them: the decimal expansion of a double digit by digit, and
// the C library's reading of a number text. Every fast path must give the
// same bytes and the same values on a large random sample, ties and
// extremes included.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/number_text.h"
#include "support/text.h"

namespace pv {
namespace {

// --- The straightforward versions -----------------------------------------

PStr ReferenceAlign(const char* buf, int len, int w) {
  // Blanks come first and the text after them. A text already w long gets none, and the size check
  // ends the filling at the capacity of a PStr, so a width of 300 cannot ask for more blanks than
  // it holds.
  PStr r;
  for (int i = len; i < w && r.size() < PStr::kMaxCapacity; ++i) r.Append(' ');
  r.Append(std::string_view(buf, len));
  return r;
}

PStr ReferenceIntToText(int32_t v, int w) {
  // The longest text, "-2147483648", takes 11 characters and the terminator.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", v);
  return ReferenceAlign(buf, static_cast<int>(std::strlen(buf)), w);
}

// The exact decimal digits of a finite |x| below 2^127 (integer digits, at
// least one, then decimals up to `want` digits in all).
int ReferenceExactDigits(double ax, int want, char* d, int* int_digits, bool* sticky) {
  using u128 = unsigned __int128;
  int exp;
  // frexp splits ax into frac * 2^exp with frac from 0.5 up to 1, so the test on exp below catches
  // every value under 2^-58.
  double frac = std::frexp(ax, &exp);
  if (ax == 0.0 || exp <= -58) {
    // The leading "0" counts as one of the 18 digits, which leaves 17 decimals. 2^-58 is about
    // 3.5e-18, less than half a unit of the 17th decimal (5e-18), so such a value rounds to zero
    // anyway. Returning here also keeps the shift k small enough for 128 bits.
    d[0] = '0';
    *int_digits = 1;
    *sticky = ax != 0.0;
    return 1;
  }
  // A double has 53 significant bits, so this scaling gives a whole number without loss, and ax is
  // exactly mant * 2^e.
  uint64_t mant = static_cast<uint64_t>(std::ldexp(frac, 53));
  int e = exp - 53;
  u128 ip, fp = 0;
  int k = 0;
  if (e >= 0) {
    // The value is whole. mant is below 2^53 and e at most 74 for ax below 2^127, so the shift
    // loses no bits; fp and k stay 0 and the loop for the decimals does not run.
    ip = static_cast<u128>(mant) << e;
  } else {
    k = -e;
    // Shifting a 64-bit value by 64 or more is undefined, hence the separate case; mant has only
    // 53 bits, so the whole part is 0 there.
    ip = k >= 64 ? 0 : static_cast<u128>(mant >> k);
    // The low k bits of mant are the fraction, in units of 2^-k. k is at most 110 here, because
    // smaller values have returned above.
    fp = static_cast<u128>(mant) & ((static_cast<u128>(1) << k) - 1);
  }
  // Room for the 39 digits a 128-bit number can have, collected from the last to the first.
  char rev[40];
  int nr = 0;
  // Tests after the first round, so that a whole part of 0 still gives its one digit.
  do {
    rev[nr++] = static_cast<char>('0' + static_cast<int>(ip % 10));
    ip /= 10;
  } while (ip != 0);
  int n = 0;
  while (nr > 0) d[n++] = rev[--nr];
  *int_digits = n;
  const u128 one = static_cast<u128>(1) << k;
  // Each round moves one decimal above bit k, takes it off and keeps the remainder: 0.125 gives 1
  // (0.25 left), 2 (0.5 left) and 5 (nothing left). fp stays below 2^110, so times ten still fits.
  // The loop ends early when the expansion is complete, and n may then be less than `want`.
  while (n < want && fp != 0) {
    fp *= 10;
    d[n++] = static_cast<char>('0' + static_cast<int>(fp >> k));
    fp &= one - 1;
  }
  *sticky = fp != 0;
  return n;
}

// Adds one to the decimal number in d[0..i], carrying to the left: "199" becomes "200" and gives
// false. True means that all digits were 9 and are now 0; the caller must then put the "1" in
// front.
bool ReferenceIncrement(char* d, int i) {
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

// 18 significant digits rounded to nearest (a half to even), then half
// away from zero at the d-th decimal.
PStr ReferenceRealToText(double x, int w, int d) {
  // The sign bit, not x < 0, decides the "-", so that -0.0 has one too.
  const bool negative = std::signbit(x);
  const double ax = std::fabs(x);
  constexpr int kSignificant = 18;
  // Longer than the digits themselves, for the zeros filled in up to the d-th decimal and the
  // leading "1" of a carry.
  char dig[kSignificant + 1 + 40 + 300];
  int int_digits;
  bool sticky;
  // One digit more than is kept: the 19th decides the rounding, and `sticky` tells whether
  // anything but zeros follows the digits made.
  int n = ReferenceExactDigits(ax, kSignificant + 1, dig, &int_digits, &sticky);
  // With 18 digits or fewer nothing is dropped, and this first rounding has nothing to do.
  if (n > kSignificant) {
    const char first_dropped = dig[kSignificant];
    bool rest = sticky;
    // A whole part longer than 19 digits is written out in full, so its further digits count as
    // well as `sticky`.
    for (int i = kSignificant + 1; i < n; ++i) rest = rest || dig[i] != '0';
    // Exactly half goes up only when the last kept digit is odd; anything after the 5 makes it
    // more than half.
    bool up = first_dropped > '5' ||
              (first_dropped == '5' && (rest || (dig[kSignificant - 1] - '0') % 2 == 1));
    // Dropped digits of the whole part must keep their places as zeros: 2^60 = 1152921504606846976
    // has 19 digits, the last 6 rounds the 7 before it up, and the text is 1152921504606846980.
    for (int i = kSignificant; i < n; ++i) dig[i] = '0';
    n = int_digits > kSignificant ? int_digits : kSignificant;
    // A carry out of the first digit makes the number one digit longer, and the new digit belongs
    // to the whole part.
    if (up && ReferenceIncrement(dig, kSignificant - 1)) {
      std::memmove(dig + 1, dig, static_cast<size_t>(n));
      dig[0] = '1';
      ++n;
      ++int_digits;
    }
  }
  while (n < int_digits + d + 1) dig[n++] = '0';
  // Index of the first digit after the d-th decimal. The filling above makes sure that it exists.
  const int cut = int_digits + d;
  // One digit is enough for half away from zero. 0.125 with d = 2 has the digits 0125 and cut = 3;
  // the 5 there makes 0.13. The double 2.675 is slightly less than its text, its digits start
  // 2674, and it gives 2.67.
  if (dig[cut] >= '5' && ReferenceIncrement(dig, cut - 1)) {
    // Only the digits before `cut` are still needed. 9.5 with d = 0 has cut = 1: the 9 turns to 0,
    // and the "1" in front makes 10.
    std::memmove(dig + 1, dig, static_cast<size_t>(cut));
    dig[0] = '1';
    ++int_digits;
  }
  char out[PStr::kMaxCapacity + 64];
  int len = 0;
  if (negative) out[len++] = '-';
  for (int i = 0; i < int_digits; ++i) out[len++] = dig[i];
  if (d > 0) {
    out[len++] = '.';
    for (int i = 0; i < d; ++i) out[len++] = dig[int_digits + i];
  }
  return ReferenceAlign(out, len, w);
}

// The value of a valid number text as the C library reads it.
double ReferenceTextToReal(const PStr& s) {
  std::string t(s.view());
  const size_t first = t.find_first_not_of(' ');
  // An empty or blank text counts as zero.
  if (first == std::string::npos) return 0.0;
  t = t.substr(first);
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    t = t.substr(1);
  }
  // Without a digit before the exponent letter strtod would find no number, so the text counts as
  // a zero with its sign. Where there is no such letter, the second search gives npos, which is
  // greater than any position.
  if (t.find_first_of("0123456789") == std::string::npos ||
      t.find_first_of("0123456789") > t.find_first_of("eE")) {
    return negative ? -0.0 : 0.0;  // no mantissa digit
  }
  const double v = std::strtod(t.c_str(), nullptr);
  return negative ? -v : v;
}

// --- Samples ------------------------------------------------------------------

// Amounts as the system has them (hundredths, thousandths, whole units),
// halves at every decimal, values next to them, powers of two and ten, and
// doubles of any bit pattern below 10^18.
double SampleAmount(std::mt19937_64& rng) {
  std::uniform_int_distribution<int> kind(0, 7);
  std::uniform_int_distribution<int64_t> big(-999999999999999999LL, 999999999999999999LL);
  switch (kind(rng)) {
    // The remainder keeps the sign of the number drawn, so negative amounts come up as well.
    case 0: return static_cast<double>(big(rng) % 10000000000) / 100.0;
    case 1: return (static_cast<double>(big(rng) % 100000000) + 0.5) / 100.0;  // ties
    case 2:
      return std::nextafter((static_cast<double>(big(rng) % 1000000) + 0.5) / 100.0,
                            (rng() & 1) ? 0.0 : 1e300);
    case 3: return static_cast<double>(big(rng)) / std::pow(10.0, static_cast<double>(rng() % 19));
    // 2^-120 to 2^59, reaching well below the 2^-58 under which a value has no digits left.
    case 4: return std::ldexp(1.0, static_cast<int>(rng() % 180) - 120) * ((rng() & 1) ? 1 : -1);
    case 5: return std::pow(10.0, static_cast<double>(rng() % 36) - 17) * ((rng() & 1) ? 1 : -1);
    case 6: {
      // Without the top exponent bit the pattern can be neither infinite nor NaN, and its
      // magnitude is below 2. The scaling by at most 2^59 then keeps it below 2^60, within the
      // range of the reference.
      uint64_t bits = rng() & ~(uint64_t{1} << 62);  // below 2^1
      double x;
      std::memcpy(&x, &bits, sizeof x);
      return std::ldexp(x, static_cast<int>(rng() % 70) - 10);
    }
    default: return NarrowTo40Bits(static_cast<double>(big(rng) % 100000000000) / 100.0);
  }
}

TEST(FastNumberText, RealToTextGivesTheTextOfTheDigitByDigitExpansion) {
  // The fixed seed repeats the same sample at each run, so a failure can be reproduced.
  std::mt19937_64 rng(1211);
  const double extremes[] = {0.0,
                             -0.0,
                             0.005,
                             -0.005,
                             0.125,
                             2.675,
                             0.5,
                             -0.5,
                             9.5,
                             0.0049999999999999999,
                             999999999999999.5,
                             1e17,
                             1e18,
                             9.9999999999999999e17,
                             99999999999999.995,
                             1e-300,
                             std::numeric_limits<double>::denorm_min(),
                             4.9e-324 * 3,
                             0x1p-58,
                             0x1p-57,
                             0x1p52 + 1,
                             0x1p53,
                             0x1p60,
                             123456789.125};
  // An ASSERT leaves only the lambda, so the loops go on with the next value after a failure. The
  // hexadecimal form in the message identifies the exact double.
  auto check = [](double x, int w, int d) {
    ASSERT_EQ(RealToText(x, w, d), ReferenceRealToText(x, w, d))
        << std::hexfloat << x << std::defaultfloat << " (" << x << ") width " << w << " decimals "
        << d;
  };
  for (double x : extremes) {
    // 18 and 20 go past the 17 decimals that the 18 digits of a value below 10 can fill.
    for (int d : {0, 1, 2, 3, 5, 10, 16, 17, 18, 20}) {
      check(x, 12, d);
      check(-x, 0, d);
    }
  }
  for (int i = 0; i < 400000; i++) {
    const double x = SampleAmount(rng);
    // A quarter of the values get 0 to 18 decimals, a quarter get 2 and half get none.
    const int d = i % 4 == 0 ? static_cast<int>(rng() % 19) : (i % 2 == 0 ? 2 : 0);
    check(x, static_cast<int>(rng() % 20), d);
  }
  // Widths up to and past the capacity.
  check(-12.5, 255, 2);
  check(7.0, 300, 0);
}

// Reals at the edges of the plain form: either side of 10^(18 - d), the
// ties of the 40-bit narrowing, and values no plain text has.
std::vector<double> PlainNumberEdges() {
  std::vector<double> edges = {0.0,
                               -0.0,
                               0.005,
                               -0.005,
                               0.125,
                               -2.5,
                               0.5,
                               2.675,
                               1e-300,
                               std::numeric_limits<double>::denorm_min(),
                               0x1p-58,
                               1e20,
                               -1e300,
                               std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
  // For d decimals the plain form ends at 10^(18 - d), so the powers and their nearest neighbours
  // test both sides of that limit for every d.
  for (int k = 0; k <= 18; k++) {
    const double limit = std::pow(10.0, k);
    for (double x : {limit, std::nextafter(limit, 0.0), std::nextafter(limit, 1e300)}) {
      edges.push_back(x);
      edges.push_back(-x);
    }
  }
  // A double whose 13 lowest fraction bits are exactly half of what the
  // narrowing drops, at several magnitudes.
  for (int e : {-20, -1, 0, 10, 36, 40, 52, 59}) {
    uint64_t bits;
    const double base = std::ldexp(1.0, e) * 1.2345;
    std::memcpy(&bits, &base, sizeof bits);
    // The narrowing keeps 39 of the 52 fraction bits and drops 13. 0x1FFF covers those 13, and
    // 0x1000 = 4096 is half of their range of 8192.
    bits = (bits & ~uint64_t{0x1FFF}) | 0x1000;
    double tie;
    std::memcpy(&tie, &bits, sizeof tie);
    edges.push_back(tie);
    edges.push_back(-tie);
  }
  return edges;
}

TEST(FastNumberText, PlainNumbersSpellTheRealTextsTheyStandFor) {
  std::mt19937_64 rng(4120);
  auto check = [](double x, int d) {
    // The condition promised for RealToPlainNumber, stated on its own. The limit itself is
    // outside: with d = 2, x must be below 10^16. NaN fails the comparison and so counts as not
    // plain.
    const bool plain_text = d >= 0 && d <= 17 && std::fabs(x) < std::pow(10.0, 18 - d);
    PlainNumber number;
    ASSERT_EQ(RealToPlainNumber(x, d, &number), plain_text)
        << std::hexfloat << x << std::defaultfloat << " (" << x << ") decimals " << d;
    // On false the number was left alone, and there are no parts to compare.
    if (!plain_text) return;
    ASSERT_EQ(PlainNumberText(number), RealToText(x, 0, d))
        << std::hexfloat << x << std::defaultfloat << " (" << x << ") decimals " << d;
    // At most 18 - d whole digits and d decimals make 18, and a carry in the rounding can add one
    // more. 19 digits still fit the 64 bits of `digits`.
    ASSERT_LE(number.int_digits + number.decimals, 19) << x << " decimals " << d;
    // The digits made once serve every number of decimals.
    PlainNumber again;
    ASSERT_TRUE(RealDigits(x).ToPlainNumber(d, &again));
    ASSERT_EQ(again, number) << x << " decimals " << d;
  };
  for (double x : PlainNumberEdges()) {
    // -1 and 18 lie just outside the decimals that have a plain form and must be refused for every
    // value.
    for (int d : {-1, 0, 1, 2, 3, 5, 16, 17, 18}) {
      check(x, d);
      check(NarrowTo40Bits(x), d);
    }
  }
  for (int i = 0; i < 400000; i++) {
    double x = SampleAmount(rng);
    if (i % 2 == 0) x = NarrowTo40Bits(x);
    const int d = i % 4 == 0 ? static_cast<int>(rng() % 19) : (i % 2 == 0 ? 2 : 0);
    check(x, d);
  }
}

// Sums of amounts in hundredths, as line totals add them, and any amount:
// wherever the quick way answers, it gives the parts of two decimals.
TEST(FastNumberText, QuickHundredthsGiveThePlainNumberOfTwoDecimals) {
  std::mt19937_64 rng(2412);
  std::uniform_int_distribution<int64_t> cents(-99999999999LL, 99999999999LL);
  int quick = 0;
  for (int i = 0; i < 300000; i++) {
    double x = SampleAmount(rng);
    if (i % 2 == 0) {
      x = 0;
      // One to seven amounts, each up to nearly 10^9, so some sums exceed 2^31 and must be
      // refused. The others carry the small errors of binary addition: 0.1 + 0.2 is slightly more
      // than 0.3, but times 100 it is still close to 30.
      for (int k = 0; k < 1 + i % 7; k++) x += static_cast<double>(cents(rng)) / 100.0;
    }
    PlainNumber fast;
    uint64_t hundredths = 0;
    const bool answered = QuickHundredths(x, &fast);
    // Both overloads must accept and refuse the same values.
    ASSERT_EQ(QuickHundredths(x, &hundredths), answered) << x;
    // Refusing is allowed, as the caller then takes the full way: 0.125 gives 12.5, half a unit
    // from 13, and is refused.
    if (!answered) continue;
    quick++;
    PlainNumber number;
    ASSERT_TRUE(RealToPlainNumber(x, 2, &number)) << x;
    ASSERT_EQ(fast, number) << std::hexfloat << x;
    ASSERT_EQ(hundredths, number.digits) << x;
  }
  // Without this the test would pass even if the quick way refused everything; it must answer more
  // than a third of the samples.
  EXPECT_GT(quick, 100000);
}

TEST(FastNumberText, PlainNumbersSpellTheIntegerTextsTheyStandFor) {
  std::mt19937 rng(12);
  auto check = [](int32_t v) {
    PlainNumber number;
    IntToPlainNumber(v, &number);
    ASSERT_EQ(PlainNumberText(number), IntToText(v, 0)) << v;
  };
  // The smallest value is written as a difference because 2147483648 does not fit an int. Its
  // magnitude does not fit either, which makes it the critical case for taking off the sign.
  for (int32_t v :
       {0, 1, -1, 9, 10, -10, 99, 100, 999999999, 1000000000, 2147483647, -2147483647 - 1}) {
    check(v);
  }
  // The random shift spreads the values over all lengths; unshifted ones would nearly all have
  // nine or ten digits.
  for (int i = 0; i < 200000; i++) check(static_cast<int32_t>(rng()) >> (rng() % 31));
}

TEST(FastNumberText, IntToTextAsPrintf) {
  std::mt19937 rng(7);
  for (int32_t v : {0, 1, -1, 9, 10, 99, 100, -100, 2147483647, -2147483647 - 1}) {
    for (int w : {0, 1, 2, 6, 11, 12, 255, 300}) {
      EXPECT_EQ(IntToText(v, w), ReferenceIntToText(v, w)) << v << " width " << w;
    }
  }
  for (int i = 0; i < 200000; i++) {
    const int32_t v = static_cast<int32_t>(rng()) >> (rng() % 31);
    // Widths 0 to 13 lie on both sides of 11, the length of the longest text.
    const int w = static_cast<int>(rng() % 14);
    ASSERT_EQ(IntToText(v, w), ReferenceIntToText(v, w)) << v << " width " << w;
  }
}

TEST(FastNumberText, TextToRealReadsWhatTheCLibraryReads) {
  std::mt19937_64 rng(3);
  // Among these, 9007199254740993 is 2^53 + 1, halfway between two doubles, so it shows whether
  // the rounding is right.
  const char* texts[] = {"0",
                         "-0",
                         "-0.00",
                         "12.",
                         ".5",
                         "+.5",
                         "0.1",
                         "2.675",
                         "9007199254740993",
                         "9007199254740992",
                         "12345678901234567.89",
                         "0.30000000000000004",
                         "1.7976931348623157E308",
                         "4.9e-324",
                         "   -1234.50",
                         "000000000000000000000001.5",
                         "1e5",
                         "1.5E2",
                         "99999999999999999999",
                         "0.0000000000000000000001",
                         "0.00000000000000000000001",
                         "123456789012345678.5"};
  for (const char* t : texts) {
    const RealParse r = TextToReal(t);
    EXPECT_EQ(r.error_pos, 0) << t;
    // -0.0 and 0.0 compare equal, so the sign needs its own check.
    EXPECT_EQ(std::signbit(r.value), std::signbit(ReferenceTextToReal(t))) << t;
    EXPECT_EQ(r.value, ReferenceTextToReal(t)) << t;
  }
  for (int i = 0; i < 400000; i++) {
    // The texts the codec makes of decimal fields, and longer ones.
    const double x = SampleAmount(rng);
    // 0 to 22 decimals, the whole range for which ScaledToReal has an exact power of ten.
    const PStr t = TrimBlanks(RealToText(x, 0, static_cast<int>(rng() % 23)));
    const RealParse r = TextToReal(t);
    ASSERT_EQ(r.error_pos, 0) << t.str();
    ASSERT_EQ(r.value, ReferenceTextToReal(t)) << t.str();
    ASSERT_EQ(std::signbit(r.value), std::signbit(ReferenceTextToReal(t))) << t.str();
  }
}

TEST(FastNumberText, InvalidTextsKeepTheirPositionAndDigitValue) {
  struct Case {
    const char* text;
    double value;
    int pos;
  };
  // On an error the value is that of the mantissa digits read so far, without regard to the point
  // or an exponent: "12.5x" gives 125 and "1E5x" gives 1. A text that ends too early has its error
  // one past its last byte, so "1.5E" gives 5 and the empty text 1. Blanks are skipped only in
  // front; the one after the 7 is an error.
  for (const Case& c : std::initializer_list<Case>{{"12.5x", 125, 5},
                                                   {"-", 0, 2},
                                                   {"", 0, 1},
                                                   {"1.2.3", 12, 4},
                                                   {"1.5E", 15, 5},
                                                   {"1E5x", 1, 4},
                                                   {"..", 0, 2},
                                                   {"  7 ", 7, 4}}) {
    const RealParse r = TextToReal(c.text);
    EXPECT_EQ(r.value, c.value) << c.text;
    EXPECT_EQ(r.error_pos, c.pos) << c.text;
  }
}

}  // namespace
}  // namespace pv
