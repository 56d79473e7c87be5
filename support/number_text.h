#ifndef PV_SUPPORT_NUMBER_TEXT_H_
#define PV_SUPPORT_NUMBER_TEXT_H_

// Number texts: integer and fixed-point texts of numbers, and the tolerant
// conversions from text to numbers. Numbers travel between the programs and
// the files as these texts. None of them fails: a bad number text gives a
// defined value.

#include <cmath>
#include <cstdint>
#include <string_view>

#include "support/pstr.h"

namespace pv {

// 10^k for k from 0 to 19, every power of ten of 64 bits.
inline constexpr uint64_t kPow10[20] = {1ull,
                                        10ull,
                                        100ull,
                                        1000ull,
                                        10000ull,
                                        100000ull,
                                        1000000ull,
                                        10000000ull,
                                        100000000ull,
                                        1000000000ull,
                                        10000000000ull,
                                        100000000000ull,
                                        1000000000000ull,
                                        10000000000000ull,
                                        100000000000000ull,
                                        1000000000000000ull,
                                        10000000000000000ull,
                                        100000000000000000ull,
                                        1000000000000000000ull,
                                        10000000000000000000ull};

// "00" to "99", two characters each: the digits of v at kDigitPairs + 2 * v.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Decimal text of v ("-" in front when negative), blanks in front up to w.
// A longer text is not cut.
PStr IntToText(int32_t v, int w);
// Digits of v into the zero-terminated buffer `buf`: w > 0 right-aligns
// with blanks in w places, w < 0 fills with zeros to |w| digits, the minus
// sign in front of the filling.
void IntToDigits(int32_t v, int w, char* buf);

// x rounded to 40 significant bits (1 leading + 39 fraction bits), half
// away from zero; magnitudes below 2^-128 and negative zero become +0.
double NarrowTo40Bits(double x);
// Fixed-point text of x with d decimals: 18 significant digits rounded to
// nearest, then rounded half away from zero at the d-th decimal; "-" when
// the sign bit is set (also for a value that rounds to zero); blanks in
// front up to w.
PStr RealToText(double x, int w, int d);

// A plain number text "[-]digits[.digits]" given by its parts, for storing
// a number into a field without making its text: `digits` is the value of
// all its digits read as one integer, `int_digits` (at least 1) of them
// stand before the point and `decimals` after it (0: no point), at most 19
// in all; `negative` says whether "-" leads. (Small enough to be passed
// in registers.)
struct PlainNumber {
  uint64_t digits = 0;
  uint8_t int_digits = 1;
  uint8_t decimals = 0;
  bool negative = false;
  friend bool operator==(const PlainNumber&, const PlainNumber&) = default;
};
// The parts of IntToText(v, 0).
void IntToPlainNumber(int32_t v, PlainNumber* number);
// The parts of RealToText(x, 0, d) where that text is plain: x finite, d
// from 0 to 17 and |x| below 10^(18 - d). False, leaving *number alone, for
// every other x and d; the caller then makes the text.
bool RealToPlainNumber(double x, int d, PlainNumber* number);
// RealToPlainNumber(x, 2, number) in a few operations, for the amounts
// of the suite: made where |x| is below 2^31 and 100 |x| lies within a
// quarter of a whole number, as sums of amounts in hundredths do. False,
// leaving *number alone, for every other x; the caller then takes
// RealToPlainNumber.
bool QuickHundredths(double x, PlainNumber* number);
// The same for the digits alone: *hundredths := the digits of the number.
inline bool QuickHundredths(double x, uint64_t* hundredths) {
  // 100 |x| rounded once is within 2^-15 of the exact value (below 2^38),
  // and the 18 significant digits of |x| (at most ten of them whole) lie
  // within 10^-8 of |x|. So when 100 |x| is within a quarter of the whole
  // number c, the digits lie less than half a hundredth from c / 100: c is
  // the hundredths rounded half away from zero.
  const double ax = std::fabs(x);
  if (!(ax < 2147483648.0)) return false;  // also NaN
  const double scaled = ax * 100.0;
  const uint64_t c = static_cast<uint64_t>(scaled + 0.5);
  if (std::fabs(scaled - static_cast<double>(c)) > 0.25) return false;
  *hundredths = c;
  return true;
}
// The significant digits RealToText rounds x to, made once for the plain
// numbers of several decimals.
class RealDigits {
 public:
  explicit RealDigits(double x);
  // RealToPlainNumber(x, d, number).
  bool ToPlainNumber(int d, PlainNumber* number) const;

 private:
  double x_;
  uint64_t n_ = 0;  // 18 significant digits of |x| when |x| is below 10^18
  int s_ = 0;       // how many of them are decimals
};
// The text a PlainNumber stands for.
PStr PlainNumberText(const PlainNumber& number);

// Result of a tolerant conversion: the value, and the 1-based position of
// the first invalid byte (0 when the text is valid).
struct IntParse {
  int32_t value;
  int error_pos;
};
struct RealParse {
  double value;
  int error_pos;
};
// Decimal with optional sign, or hexadecimal after "$", "x", "X", "0x",
// "0X"; leading blanks skipped.
IntParse TextToInt(const PStr& s);
// Optional sign, digits, optional "." digits, optional exponent.
RealParse TextToReal(const PStr& s);

// The value of the number text made of `digits` with the point before its
// last `decimals` of them (TextToReal of that text, without its sign),
// where one division gives it exactly: `digits` at most 2^53 and
// `decimals` at most 22, so that both the whole number and the power of
// ten are exact doubles and the one correctly rounded division is the
// nearest double to the text. False, leaving *value alone, otherwise.
bool ScaledToReal(uint64_t digits, int decimals, double* value);

// The start of a decimal integer text: leading blanks, an optional "+" or
// "-", then the digits that follow.
struct DecimalPrefix {
  uint32_t magnitude = 0;  // the value of the digits read, without the sign
  bool negative = false;   // a "-" was read
  int digits = 0;          // how many digits were read
  int end = 0;             // the index of the first byte not read
};
// Reads the digits as far as they go, but stops before a digit that would
// take the magnitude past the largest 32-bit value of its sign (2147483648
// after "-", 2147483647 otherwise). With `wrap`, no digit stops it and the
// magnitude keeps the low 32 bits of the value of all of them.
DecimalPrefix ReadDecimalPrefix(std::string_view s, bool wrap = false);
// True when s is a decimal integer text that fits 32 bits signed: leading
// blanks, an optional sign, at least one digit and nothing after them;
// *value receives it. TextToInt without its hexadecimal forms.
bool DecimalTextToInt(std::string_view s, int32_t* value);

}  // namespace pv

#endif  // PV_SUPPORT_NUMBER_TEXT_H_
