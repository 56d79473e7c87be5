/*
 * Checks how numbers become text and how text becomes numbers, with a table of cases in each test
 * and a loop that runs its rows. The writers are held to exact characters, including fill, sign
 * and width. The readers are held to the value and, where they report one, to the position at
 * which reading stopped. Many rows sit on either side of a limit, such as the ends of the 32-bit
 * range or an exact half, so a slip of one digit or one rounding step shows. The tests share no
 * state, and the loops stream their inputs so that a failure names its row.
 */
#include "support/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>

namespace pv {

// Shows a failing text as its bytes.
[[maybe_unused]] static void PrintTo(const PStr& s, std::ostream* os) {
  *os << '"' << s.view() << '"';
}

namespace {

// The width is a minimum: -5 in width 3 gets one blank, while 123456 in width 2 keeps its six
// digits. The sign counts towards the width here, unlike in IntToDigits. The smallest int32_t has
// a row because its magnitude, 2147483648, does not fit int32_t, so a plain negation would
// overflow.
TEST(IntToText, RightAlignsWithoutCutting) {
  struct Case {
    int32_t v;
    int w;
    const char* text;
  };
  for (const Case& k :
       std::initializer_list<Case>{{7, 0, "7"},
                                   {-5, 3, " -5"},
                                   {123456, 2, "123456"},
                                   {0, 2, " 0"},
                                   {std::numeric_limits<int32_t>::min(), 0, "-2147483648"}}) {
    EXPECT_EQ(IntToText(k.v, k.w), k.text) << k.v << " w" << k.w;
  }
}

// The width counts places for digits and leaves the sign out: -5 with width 3 gives the sign and
// then a field of three, four characters in all. The sign of the width picks the fill and its size
// the number of places. Zero still yields one digit at width 0, and 123 in width 2 is not cut.
TEST(IntToDigits, BlankFillsForPositiveWidthZeroFillsForNegative) {
  struct Case {
    int32_t v;
    int w;
    const char* text;
  };
  for (const Case& k :
       std::initializer_list<Case>{{5, 3, "  5"},
                                   {5, -3, "005"},
                                   {-5, 3, "-  5"},
                                   {-5, -3, "-005"},
                                   {0, 3, "  0"},
                                   {0, 0, "0"},
                                   {123, 2, "123"},
                                   {0, -2, "00"},
                                   {std::numeric_limits<int32_t>::min(), 0, "-2147483648"}}) {
    char buf[32];
    // The filler is not zero, so a terminator that was not written would leave z after the digits
    // and fail the comparison.
    std::memset(buf, 'z', sizeof buf);
    IntToDigits(k.v, k.w, buf);
    EXPECT_STREQ(buf, k.text) << k.v << " w" << k.w;
  }
}

// Neighbours with 40 significant bits lie 2^-39 apart in [1, 2), so adding 2^-40 to 1.0 lands
// exactly on a half. The last two rows mark the bottom of the range: 2^-128 is kept and 2^-129
// becomes zero.
TEST(NarrowTo40Bits, RoundsToFortySignificantBitsHalfAwayFromZero) {
  const double ulp = std::ldexp(1.0, -39);  // last kept bit of a value in [1, 2)
  struct Case {
    double x;
    double out;
  };
  for (const Case& k : std::initializer_list<Case>{
           {1.0, 1.0},
           {1.0 + ulp / 2, 1.0 + ulp},                            // first dropped bit set
           {1.0 + ulp / 2 - std::ldexp(1.0, -52), 1.0},           // just below half
           {-(1.0 + ulp / 2), -(1.0 + ulp)},                      // away from zero
           {2.0 - ulp / 2, 2.0},                                  // carry into the exponent
           {0.1, 0.1000000000000227373675443232059478759765625},  // 879609302221 * 2^-43
           {std::ldexp(1.0, -129), 0.0},
           {std::ldexp(1.0, -128), std::ldexp(1.0, -128)}}) {
    EXPECT_EQ(NarrowTo40Bits(k.x), k.out) << k.x;
  }
  // -0.0 compares equal to 0.0, so EXPECT_EQ could not show that the sign is dropped; signbit can.
  EXPECT_FALSE(std::signbit(NarrowTo40Bits(-0.0)));
}

// A half is judged on the digits of the stored double, not on the literal in the source. 2.675 is
// stored as 2.67499999999999982..., so it gives 2.67, while 0.125 is stored exactly and goes up to
// 0.13. A carry may add an integer digit, as when 9.999 becomes 10.00. The width is again a
// minimum: 12345.678 in width 3 stays whole.
TEST(RealToText, RoundsHalfAwayFromZeroAtTheLastDecimal) {
  struct Case {
    double x;
    int w, d;
    const char* text;
  };
  for (const Case& k : std::initializer_list<Case>{{1234.5, 12, 2, "     1234.50"},
                                                   {1234.5, 10, 0, "      1235"},
                                                   {-2.5, 0, 0, "-3"},
                                                   {0.125, 0, 2, "0.13"},
                                                   {2.675, 0, 2, "2.67"},
                                                   {0.005, 10, 2, "      0.01"},
                                                   {1.005, 0, 2, "1.00"},
                                                   {0.5, 0, 0, "1"},
                                                   {0.49, 0, 0, "0"},
                                                   {99.995, 0, 2, "100.00"},
                                                   {9.999, 0, 2, "10.00"},
                                                   {123.0, 0, 3, "123.000"},
                                                   {-1234567.891, 0, 2, "-1234567.89"},
                                                   {1e20, 0, 2, "100000000000000000000.00"},
                                                   {12345.678, 3, 1, "12345.7"}}) {
    EXPECT_EQ(RealToText(k.x, k.w, k.d), k.text) << k.x << " w" << k.w << " d" << k.d;
  }
}

// The sign comes from the value before rounding, so -0.004 prints as "-0.00" and even -0.0 keeps
// its minus. A value that went through NarrowTo40Bits has lost the sign of zero already and prints
// without it.
TEST(RealToText, NegativeValuesThatRoundToZeroKeepTheirSign) {
  struct Case {
    double x;
    int w, d;
    const char* text;
  };
  for (const Case& k : std::initializer_list<Case>{{-0.004, 0, 2, "-0.00"},
                                                   {-0.4, 0, 0, "-0"},
                                                   {-0.0, 4, 2, "-0.00"},
                                                   {NarrowTo40Bits(-0.0), 4, 2, "0.00"},
                                                   {0.0, 0, 0, "0"}}) {
    EXPECT_EQ(RealToText(k.x, k.w, k.d), k.text) << k.x << " w" << k.w << " d" << k.d;
  }
}

// Rounding happens twice, and the order decides the result. In the first row a single rounding of
// the exact value would give 0.00; rounding to 17 decimals first produces an exact half, which
// then goes up to 0.01. Replacing the two steps by one would change the printed text.
TEST(RealToText, RoundsTheEighteenDigitFormNotTheExactValue) {
  // Digits beyond the 18th (or the 17th decimal below 10) are rounded first;
  // the second rounding then works on that form.
  struct Case {
    double x;
    int d;
    const char* text;
  };
  // In the third row thirteen integer digits leave five decimals, so .2449951171875 becomes .24500
  // and then .25. In the last row .375 is a tie between .37 and .38 at the 18th digit, and the
  // even digit wins.
  for (const Case& k : std::initializer_list<Case>{
           // 0.00499999999999999923672...: 17 decimals give 0.00500000000000000
           {std::nextafter(0.005, 0.0), 2, "0.01"},
           // 1000000000.00499999523...: ten integer digits leave eight decimals
           {1000000000.005, 2, "1000000000.01"},
           {1000000000000.245, 2, "1000000000000.25"},  // ...0.2449951171875
           // 1000000000000000.125 is an exact half at the 18th digit: it goes
           // to the even digit, .12, and stays there
           {1000000000000000.125, 2, "1000000000000000.12"},
           {1000000000000000.375, 2, "1000000000000000.38"}}) {
    EXPECT_EQ(RealToText(k.x, 0, k.d), k.text) << k.x << " d" << k.d;
  }
}

// An error_pos of 0 means that the whole text was read. Leading blanks are skipped, and "$", "x"
// and "0x" in either case introduce hexadecimal. Hexadecimal digits fill the 32 bits as a pattern,
// so 0XFFFFFFFF reads as -1 instead of failing as too large.
TEST(TextToInt, ReadsDecimalAndHexadecimalText) {
  struct Case {
    const char* s;
    int32_t value;
    int error_pos;
  };
  for (const Case& k :
       std::initializer_list<Case>{{" -12", -12, 0},
                                   {"+7", 7, 0},
                                   {"0", 0, 0},
                                   {"2147483647", 2147483647, 0},
                                   {"-2147483648", std::numeric_limits<int32_t>::min(), 0},
                                   {"$1F", 31, 0},
                                   {"x10", 16, 0},
                                   {"X10", 16, 0},
                                   {"0x1f", 31, 0},
                                   {"0XFFFFFFFF", -1, 0},
                                   {"  $ff", 255, 0},
                                   {"00012", 12, 0}}) {
    const IntParse r = TextToInt(k.s);
    EXPECT_EQ(r.value, k.value) << "'" << k.s << "'";
    EXPECT_EQ(r.error_pos, k.error_pos) << "'" << k.s << "'";
  }
}

// Positions count from 1, and a text that ends too early reports its length plus one: "" gives 1
// and "-" gives 2. The value left after an error carries no sign, so "-12a" gives 12. For
// "2147483648" the tenth digit would overflow, hence position 10 and the nine digits before it. A
// sign cannot precede "$", and a trailing blank is an error.
TEST(TextToInt, InvalidTextGivesTheOffendingPositionAndTheDigitsBeforeIt) {
  struct Case {
    const char* s;
    int32_t value;
    int error_pos;
  };
  for (const Case& k : std::initializer_list<Case>{{"12 ", 12, 3},
                                                   {"-12a", 12, 4},
                                                   {"", 0, 1},
                                                   {"   ", 0, 4},
                                                   {"-", 0, 2},
                                                   {"+", 0, 2},
                                                   {"1.5", 1, 2},
                                                   {"2147483648", 214748364, 10},
                                                   {"-2147483649", 214748364, 11},
                                                   {"$100000000", 0x10000000, 10},
                                                   {"$", 0, 2},
                                                   {"0x", 0, 3},
                                                   {"-$10", 0, 2},
                                                   {"$1g", 1, 3}}) {
    const IntParse r = TextToInt(k.s);
    EXPECT_EQ(r.value, k.value) << "'" << k.s << "'";
    EXPECT_EQ(r.error_pos, k.error_pos) << "'" << k.s << "'";
  }
}

// Digits may be absent on one side of the point, as in "12." and ".5". The comparison is exact, so
// each result must be the same double that the compiler makes of the literal.
TEST(TextToReal, ReadsTheValidForms) {
  struct Case {
    const char* s;
    double value;
  };
  for (const Case& k : std::initializer_list<Case>{{"1.5E2", 150.0},
                                                   {"12.", 12.0},
                                                   {".5", 0.5},
                                                   {"  -3.25", -3.25},
                                                   {"+7", 7.0},
                                                   {"1e-2", 0.01},
                                                   {"2.5e+1", 25.0},
                                                   {"0.1", 0.1},
                                                   {"-1234567.89", -1234567.89},
                                                   {"00012.50", 12.5}}) {
    const RealParse r = TextToReal(k.s);
    EXPECT_EQ(r.value, k.value) << "'" << k.s << "'";
    EXPECT_EQ(r.error_pos, 0) << "'" << k.s << "'";
  }
}

// On an error the point, the sign and any exponent are ignored, and the mantissa digits read so
// far form a whole number: "-1.25 " gives 125 and "1.5E2x" gives 15. Positions follow the same
// rule as in TextToInt, so the missing exponent digit of "1.5E" is reported at 5.
TEST(TextToReal, InvalidTextGivesTheDigitsSoFarAsAWholeNumber) {
  struct Case {
    const char* s;
    double value;
    int error_pos;
  };
  for (const Case& k : std::initializer_list<Case>{{"12.5x", 125.0, 5},
                                                   {"-", 0.0, 2},
                                                   {"", 0.0, 1},
                                                   {"   ", 0.0, 4},
                                                   {"-1.25 ", 125.0, 6},
                                                   {"1.2.3", 12.0, 4},
                                                   {"1.5E", 15.0, 5},
                                                   {"1.5E+", 15.0, 6},
                                                   {"1,5", 1.0, 2},
                                                   {"1.5E2x", 15.0, 6}}) {
    const RealParse r = TextToReal(k.s);
    EXPECT_EQ(r.value, k.value) << "'" << k.s << "'";
    EXPECT_EQ(r.error_pos, k.error_pos) << "'" << k.s << "'";
  }
}

// Here end is the number of characters consumed, not a 1-based error position: "  -12x" takes two
// blanks, a sign and two digits, so end is 5. Leading zeros count in digits. In " - 1" the blank
// after the sign stops the reading, yet negative stays set.
TEST(ReadDecimalPrefix, ReadsSignAndDigitsAsFarAsTheyGo) {
  struct Case {
    const char* s;
    bool wrap;
    uint32_t magnitude;
    bool negative;
    int digits, end;
  };
  // The bound depends on the sign: 2147483648 is accepted after a minus but not without one. In
  // the last row 99999999999 less 23 times 2^32 leaves 1215752191.
  for (const Case& k : std::initializer_list<Case>{
           {"  -12x", false, 12, true, 2, 5},
           {"+", false, 0, false, 0, 1},
           {"", false, 0, false, 0, 0},
           {"12 3", false, 12, false, 2, 2},
           {" - 1", false, 0, true, 0, 2},
           {"007", false, 7, false, 3, 3},
           // Bounded: stops before the digit that would pass 32 bits signed.
           {"2147483648", false, 214748364, false, 9, 9},
           {"-2147483648", false, 2147483648u, true, 10, 11},
           {"-21474836480", false, 2147483648u, true, 10, 11},
           // Wrapping: every digit is read, the value keeps its low 32 bits.
           {"4294967296", true, 0, false, 10, 10},
           {"-99999999999.", true, 1215752191, true, 11, 12}}) {
    const DecimalPrefix r = ReadDecimalPrefix(k.s, k.wrap);
    EXPECT_EQ(r.magnitude, k.magnitude) << "'" << k.s << "' wrap " << k.wrap;
    EXPECT_EQ(r.negative, k.negative) << "'" << k.s << "' wrap " << k.wrap;
    EXPECT_EQ(r.digits, k.digits) << "'" << k.s << "' wrap " << k.wrap;
    EXPECT_EQ(r.end, k.end) << "'" << k.s << "' wrap " << k.wrap;
  }
}

TEST(DecimalTextToInt, TakesOnlyAWholeDecimalTextThatFits) {
  struct Case {
    const char* s;
    bool valid;
    int32_t value;
  };
  for (const Case& k :
       std::initializer_list<Case>{{" -12", true, -12},
                                   {"+7", true, 7},
                                   {"00012", true, 12},
                                   {"-2147483648", true, std::numeric_limits<int32_t>::min()},
                                   {"12 ", false, 0},
                                   {"", false, 0},
                                   {"-", false, 0},
                                   {"1.5", false, 0},
                                   {"2147483648", false, 0},
                                   {"$1F", false, 0},
                                   {"0x1f", false, 0}}) {  // hexadecimal is TextToInt's alone
    // 99 is a marker: on failure the function must return false and leave the caller's variable as
    // it was.
    int32_t value = 99;
    EXPECT_EQ(DecimalTextToInt(k.s, &value), k.valid) << "'" << k.s << "'";
    EXPECT_EQ(value, k.valid ? k.value : 99) << "'" << k.s << "'";
  }
}

// Digits up to 2^53 and powers of ten up to 10^22 are exact as doubles, so a single division
// rounds once and gives the double nearest to the decimal number. One step past either limit, 2^53
// + 1 or 23 decimals, is refused.
TEST(ScaledToReal, GivesTheNumberOfTheTextWhereOneDivisionIsExact) {
  constexpr uint64_t kTwo53 = uint64_t{1} << 53;
  struct Case {
    uint64_t digits;
    int decimals;
    bool taken;
    const char* text;
  };
  for (const Case& k : std::initializer_list<Case>{{123456, 2, true, "1234.56"},
                                                   {1, 22, true, "0.0000000000000000000001"},
                                                   {kTwo53, 3, true, "9007199254740.992"},
                                                   {7, 0, true, "7"},
                                                   {7, -2, true, "7"},  // no decimals: no point
                                                   {kTwo53 + 1, 0, false, ""},
                                                   {1, 23, false, ""}}) {
    double value = -1.0;
    // The expected value comes from TextToReal, so the shortcut must agree with the general reader
    // to the last bit. For refused rows it is the -1.0 that value started with, which proves the
    // output was not touched.
    const double text_value = k.taken ? TextToReal(PStr(k.text)).value : -1.0;
    EXPECT_EQ(ScaledToReal(k.digits, k.decimals, &value), k.taken)
        << k.digits << " d" << k.decimals;
    EXPECT_EQ(value, text_value) << k.digits << " d" << k.decimals;
  }
}

}  // namespace
}  // namespace pv
