#include "support/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>

namespace pv {

// Shows a failing text as its bytes.
[[maybe_unused]] static void PrintTo(const PStr& s, std::ostream* os) { *os << '"' << s.view() << '"'; }

namespace {

TEST(PStr, StoringAndAppendingCutSilentlyAtTheCapacity) {
  PStr month = PStr::WithCapacity(2);
  month = PStr("20051");
  EXPECT_EQ(month, "20");
  PStr five = PStr::WithCapacity(5, "1234");
  five.Append("ABC");
  EXPECT_EQ(five, "1234A");
}

TEST(CutAndFill, PadsCutsAndTakesParts) {
  EXPECT_EQ(PadLeft("ABCDE", 3, '0'), "ABC");  // keeps the beginning
  EXPECT_EQ(PadLeft("7", 3, '0'), "007");
  EXPECT_EQ(PadRight("7", 3, ' '), "7  ");
  EXPECT_EQ(PadRight("ABCDE", 3, ' '), "ABC");
  EXPECT_EQ(PadRight("AB", -2, ' '), "");
  EXPECT_EQ(LeftPart(-1, "AB"), "");
  EXPECT_EQ(LeftPart(4, "AB"), "AB  ");
  EXPECT_EQ(LeftPart(2, "ABCDE"), "AB");
  EXPECT_EQ(RightPart(3, "ABCDE"), "CDE");
  EXPECT_EQ(RightPart(4, "AB"), "  AB");
  EXPECT_EQ(RightPart(-3, "AB"), "");
  EXPECT_EQ(Spaces(3), "   ");
  EXPECT_EQ(Spaces(-1), "");
}

TEST(UpperAscii, ChangesOnlyAsciiLetters) {
  // 0xA0 is a lower-case accented letter in Kamenický and stays.
  EXPECT_EQ(UpperAscii("az\xA0{`AZ09"), "AZ\xA0{`AZ09");
}

TEST(StripChar, RemovesAtThePlaceTheModeNames) {
  struct Case { char mode; char c; const char* in; const char* out; };
  for (const Case& k : std::initializer_list<Case>{
           {'L', '0', "0012300", "12300"}, {'R', '0', "0012300", "00123"},
           {'b', '0', "0012300", "123"},   {'A', '.', "1.2.3", "123"},
           {'a', '.', "...", ""},          {'X', '0', "0012300", "0012300"},
           {'B', '0', "", ""}}) {
    EXPECT_EQ(StripChar(k.mode, k.c, k.in), k.out) << k.mode << " '" << k.in << "'";
  }
}

TEST(ReplaceRun, ReplacesAtThePlaceTheModeNamesKeepingTheLength) {
  struct Case { char mode; const char* in; const char* out; };
  for (const Case& k : std::initializer_list<Case>{
           {'L', "  12 ", "0012 "}, {'R', "  12 ", "  120"}, {'B', "  12 ", "00120"},
           {'A', "1 2", "102"},     {'B', "   ", "000"},     {'X', " 1 ", " 1 "},
           {'L', "", ""}}) {
    EXPECT_EQ(ReplaceRun(k.mode, ' ', '0', k.in), k.out) << k.mode << " '" << k.in << "'";
  }
}

TEST(NextToken, TakesTheTokenAndItsSeparatorOffTheFront) {
  struct Case { const char* in; char sep; const char* token; const char* rest; };
  for (const Case& k : std::initializer_list<Case>{
           {"  AB CD", ' ', "AB", "CD"}, {"ABC", ' ', "ABC", ""}, {"   ", ' ', "", ""},
           {"A,B,C", ',', "A", "B,C"},   {" ,X", ',', "", "X"}}) {
    PStr s(k.in);
    EXPECT_EQ(NextToken(s, k.sep), k.token) << "'" << k.in << "'";
    EXPECT_EQ(s, k.rest) << "'" << k.in << "'";
  }
}

TEST(TrimBlanks, RemovesBlanksAtBothEnds) {
  EXPECT_EQ(TrimBlanks("  12.50 "), "12.50");
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(TrimBlanks("a b"), "a b");
}

TEST(IntToText, RightAlignsWithoutCutting) {
  struct Case { int32_t v; int w; const char* text; };
  for (const Case& k : std::initializer_list<Case>{
           {7, 0, "7"}, {-5, 3, " -5"}, {123456, 2, "123456"}, {0, 2, " 0"},
           {std::numeric_limits<int32_t>::min(), 0, "-2147483648"}}) {
    EXPECT_EQ(IntToText(k.v, k.w), k.text) << k.v << " w" << k.w;
  }
}

TEST(IntToDigits, BlankFillsForPositiveWidthZeroFillsForNegative) {
  struct Case { int32_t v; int w; const char* text; };
  for (const Case& k : std::initializer_list<Case>{
           {5, 3, "  5"},   {5, -3, "005"}, {-5, 3, "-  5"}, {-5, -3, "-005"},
           {0, 3, "  0"},   {0, 0, "0"},    {123, 2, "123"}, {0, -2, "00"},
           {std::numeric_limits<int32_t>::min(), 0, "-2147483648"}}) {
    char buf[32];
    std::memset(buf, 'z', sizeof buf);
    IntToDigits(k.v, k.w, buf);
    EXPECT_STREQ(buf, k.text) << k.v << " w" << k.w;
  }
}

TEST(InsertAndDelete, WorkOnZeroTerminatedTexts) {
  struct Ins { const char* dst; const char* src; int p; const char* out; };
  for (const Ins& k : std::initializer_list<Ins>{
           {"1234", ".", 3, "12.34"}, {"1234", "-", 1, "-1234"},
           {"12", "00", 3, "1200"},   {"12", "x", 9, "12x"}, {"", "ab", 1, "ab"}}) {
    char buf[32];
    std::strcpy(buf, k.dst);
    InsertText(k.src, buf, k.p);
    EXPECT_STREQ(buf, k.out) << k.dst << " + " << k.src << " @" << k.p;
  }
  struct Del { const char* s; int p; int k; const char* out; };
  for (const Del& k : std::initializer_list<Del>{
           {"12.34", 3, 1, "1234"}, {"12345", 4, 9, "123"},
           {"123", 4, 1, "123"},    {"123", 1, 3, ""}}) {
    char buf[32];
    std::strcpy(buf, k.s);
    DeleteText(buf, k.p, k.k);
    EXPECT_STREQ(buf, k.out) << k.s << " @" << k.p << " k" << k.k;
  }
}

TEST(NarrowTo40Bits, RoundsToFortySignificantBitsHalfAwayFromZero) {
  const double ulp = std::ldexp(1.0, -39);  // last kept bit of a value in [1, 2)
  struct Case { double x; double out; };
  for (const Case& k : std::initializer_list<Case>{
           {1.0, 1.0},
           {1.0 + ulp / 2, 1.0 + ulp},                       // first dropped bit set
           {1.0 + ulp / 2 - std::ldexp(1.0, -52), 1.0},      // just below half
           {-(1.0 + ulp / 2), -(1.0 + ulp)},                 // away from zero
           {2.0 - ulp / 2, 2.0},                             // carry into the exponent
           {0.1, 0.1000000000000227373675443232059478759765625},  // 879609302221 * 2^-43
           {std::ldexp(1.0, -129), 0.0},
           {std::ldexp(1.0, -128), std::ldexp(1.0, -128)}}) {
    EXPECT_EQ(NarrowTo40Bits(k.x), k.out) << k.x;
  }
  EXPECT_FALSE(std::signbit(NarrowTo40Bits(-0.0)));
}

TEST(RealToText, RoundsHalfAwayFromZeroAtTheLastDecimal) {
  struct Case { double x; int w, d; const char* text; };
  for (const Case& k : std::initializer_list<Case>{
           {1234.5, 12, 2, "     1234.50"}, {1234.5, 10, 0, "      1235"},
           {-2.5, 0, 0, "-3"},              {0.125, 0, 2, "0.13"},
           {2.675, 0, 2, "2.67"},           {0.005, 10, 2, "      0.01"},
           {1.005, 0, 2, "1.00"},           {0.5, 0, 0, "1"},
           {0.49, 0, 0, "0"},               {99.995, 0, 2, "100.00"},
           {9.999, 0, 2, "10.00"},          {123.0, 0, 3, "123.000"},
           {-1234567.891, 0, 2, "-1234567.89"}, {1e20, 0, 2, "100000000000000000000.00"},
           {12345.678, 3, 1, "12345.7"}}) {
    EXPECT_EQ(RealToText(k.x, k.w, k.d), k.text) << k.x << " w" << k.w << " d" << k.d;
  }
}

TEST(RealToText, NegativeValuesThatRoundToZeroKeepTheirSign) {
  struct Case { double x; int w, d; const char* text; };
  for (const Case& k : std::initializer_list<Case>{
           {-0.004, 0, 2, "-0.00"}, {-0.4, 0, 0, "-0"}, {-0.0, 4, 2, "-0.00"},
           {NarrowTo40Bits(-0.0), 4, 2, "0.00"}, {0.0, 0, 0, "0"}}) {
    EXPECT_EQ(RealToText(k.x, k.w, k.d), k.text) << k.x << " w" << k.w << " d" << k.d;
  }
}

TEST(RealToText, RoundsTheEighteenDigitFormNotTheExactValue) {
  // Digits beyond the 18th (or the 17th decimal below 10) are rounded first;
  // the second rounding then works on that form.
  struct Case { double x; int d; const char* text; };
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

TEST(TextToInt, ReadsDecimalAndHexadecimalText) {
  struct Case { const char* s; int32_t value; int error_pos; };
  for (const Case& k : std::initializer_list<Case>{
           {" -12", -12, 0},         {"+7", 7, 0},             {"0", 0, 0},
           {"2147483647", 2147483647, 0},
           {"-2147483648", std::numeric_limits<int32_t>::min(), 0},
           {"$1F", 31, 0},           {"x10", 16, 0},           {"X10", 16, 0},
           {"0x1f", 31, 0},          {"0XFFFFFFFF", -1, 0},    {"  $ff", 255, 0},
           {"00012", 12, 0}}) {
    const IntParse r = TextToInt(k.s);
    EXPECT_EQ(r.value, k.value) << "'" << k.s << "'";
    EXPECT_EQ(r.error_pos, k.error_pos) << "'" << k.s << "'";
  }
}

TEST(TextToInt, InvalidTextGivesTheOffendingPositionAndTheDigitsBeforeIt) {
  struct Case { const char* s; int32_t value; int error_pos; };
  for (const Case& k : std::initializer_list<Case>{
           {"12 ", 12, 3},           {"-12a", 12, 4},          {"", 0, 1},
           {"   ", 0, 4},            {"-", 0, 2},              {"+", 0, 2},
           {"1.5", 1, 2},            {"2147483648", 214748364, 10},
           {"-2147483649", 214748364, 11},
           {"$100000000", 0x10000000, 10},
           {"$", 0, 2},              {"0x", 0, 3},             {"-$10", 0, 2},
           {"$1g", 1, 3}}) {
    const IntParse r = TextToInt(k.s);
    EXPECT_EQ(r.value, k.value) << "'" << k.s << "'";
    EXPECT_EQ(r.error_pos, k.error_pos) << "'" << k.s << "'";
  }
}

TEST(TextToReal, ReadsTheValidForms) {
  struct Case { const char* s; double value; };
  for (const Case& k : std::initializer_list<Case>{
           {"1.5E2", 150.0},   {"12.", 12.0},     {".5", 0.5},      {"  -3.25", -3.25},
           {"+7", 7.0},        {"1e-2", 0.01},    {"2.5e+1", 25.0}, {"0.1", 0.1},
           {"-1234567.89", -1234567.89},          {"00012.50", 12.5}}) {
    const RealParse r = TextToReal(k.s);
    EXPECT_EQ(r.value, k.value) << "'" << k.s << "'";
    EXPECT_EQ(r.error_pos, 0) << "'" << k.s << "'";
  }
}

TEST(TextToReal, InvalidTextGivesTheDigitsSoFarAsAWholeNumber) {
  struct Case { const char* s; double value; int error_pos; };
  for (const Case& k : std::initializer_list<Case>{
           {"12.5x", 125.0, 5}, {"-", 0.0, 2},      {"", 0.0, 1},     {"   ", 0.0, 4},
           {"-1.25 ", 125.0, 6}, {"1.2.3", 12.0, 4}, {"1.5E", 15.0, 5}, {"1.5E+", 15.0, 6},
           {"1,5", 1.0, 2},     {"1.5E2x", 15.0, 6}}) {
    const RealParse r = TextToReal(k.s);
    EXPECT_EQ(r.value, k.value) << "'" << k.s << "'";
    EXPECT_EQ(r.error_pos, k.error_pos) << "'" << k.s << "'";
  }
}

}  // namespace
}  // namespace pv
