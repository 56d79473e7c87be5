#ifndef PV_SUPPORT_TEXT_H_
#define PV_SUPPORT_TEXT_H_

// The small text operations of the system: cutting and filling, ASCII
// upper-casing, stripping and replacing at the ends of a text, tokens,
// integer and fixed-point number text, and the tolerant conversions from
// text to numbers. None of them knows the code page: a letter is a..z or
// A..Z, a blank is byte 32. None of them fails; cuts are silent and a bad
// number text gives a defined value.

#include <cstdint>

#include "support/pstr.h"

namespace pv {

// s cut to n, then c appended until the length is n.
PStr PadRight(const PStr& s, int n, char c);
// s cut to its first n bytes, then c put in front until the length is n.
PStr PadLeft(const PStr& s, int n, char c);
// The first n bytes of s, or s blank-filled on the right up to n.
PStr LeftPart(int n, const PStr& s);
// The last n bytes of s, or s blank-filled on the left up to n.
PStr RightPart(int n, const PStr& s);
// s with a..z replaced by A..Z; other bytes unchanged.
PStr UpperAscii(const PStr& s);
// s without the c bytes at the place the mode names: 'L' leading, 'R'
// trailing, 'B' both, 'A' all (either case); any other mode: unchanged.
PStr StripChar(char mode, char c, const PStr& s);
// s with the `from` bytes at the place the mode names ('L', 'R', 'B', 'A',
// upper case) replaced by `to`; the length does not change.
PStr ReplaceRun(char mode, char from, char to, const PStr& s);
// Takes the token off the front of s: leading blanks removed, then the bytes
// up to the first sep; s loses the token and the separator.
PStr NextToken(PStr& s, char sep);
// s without leading and trailing blanks.
PStr TrimBlanks(const PStr& s);
// n blanks; empty for n <= 0.
PStr Spaces(int n);

// Decimal text of v ("-" in front when negative), blanks in front up to w.
// A longer text is not cut.
PStr IntToText(int32_t v, int w);
// Digits of v into the zero-terminated buffer `buf`: w > 0 right-aligns
// with blanks in w places, w < 0 fills with zeros to |w| digits, the minus
// sign in front of the filling.
void IntToDigits(int32_t v, int w, char* buf);
// Inserts zero-terminated src into zero-terminated dst before position p
// (1-based; past the end appends). The caller provides the room.
void InsertText(const char* src, char* dst, int p);
// Removes k bytes of zero-terminated s from position p (1-based).
void DeleteText(char* s, int p, int k);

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

}  // namespace pv

#endif  // PV_SUPPORT_TEXT_H_
