/*
 * Pins down the edge behaviour of the text operations and of the PStr capacity under them: silent
 * cuts, negative lengths, empty texts and modes that match nothing. Four of the tests run a local
 * table through one loop, and their expectations stream the inputs, so that a failure names its
 * row. Functions that return a new text are compared directly. NextToken also changes its
 * argument, so both halves are checked, while the two zero-terminated operations edit a buffer in
 * place and are compared as C strings.
 */
#include "support/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>

namespace pv {

// Shows a failing text as its bytes.
[[maybe_unused]] static void PrintTo(const PStr& s, std::ostream* os) {
  *os << '"' << s.view() << '"';
}

namespace {

TEST(PStr, StoringAndAppendingCutSilentlyAtTheCapacity) {
  // The capacity belongs to the target: assigning the longer "20051" does not widen it, and the
  // first two bytes remain.
  PStr month = PStr::WithCapacity(2);
  month = PStr("20051");
  EXPECT_EQ(month, "20");
  // Four of the five bytes are in use, so "A" still fits and "BC" is dropped.
  PStr five = PStr::WithCapacity(5, "1234");
  five.Append("ABC");
  EXPECT_EQ(five, "1234A");
}

TEST(CutAndFill, PadsCutsAndTakesParts) {
  EXPECT_EQ(PadLeft("ABCDE", 3, '0'), "ABC");  // keeps the beginning
  EXPECT_EQ(PadLeft("7", 3, '0'), "007");
  EXPECT_EQ(PadRight("7", 3, ' '), "7  ");
  EXPECT_EQ(PadRight("ABCDE", 3, ' '), "ABC");
  // A negative length counts as 0 here and in the part and blank functions below, giving an empty
  // text.
  EXPECT_EQ(PadRight("AB", -2, ' '), "");
  EXPECT_EQ(LeftPart(-1, "AB"), "");
  EXPECT_EQ(LeftPart(4, "AB"), "AB  ");
  EXPECT_EQ(LeftPart(2, "ABCDE"), "AB");
  // RightPart keeps the end of a text that is too long, where PadLeft with the same input and
  // length keeps "ABC".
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
  struct Case {
    char mode;
    char c;
    const char* in;
    const char* out;
  };
  // The rows 'b' and 'a' hold the rule that lower-case modes work too. 'L' and 'R' on "0012300"
  // each leave the zeros at the other end alone.
  for (const Case& k : std::initializer_list<Case>{{'L', '0', "0012300", "12300"},
                                                   {'R', '0', "0012300", "00123"},
                                                   {'b', '0', "0012300", "123"},
                                                   {'A', '.', "1.2.3", "123"},
                                                   {'a', '.', "...", ""},
                                                   {'X', '0', "0012300", "0012300"},
                                                   {'B', '0', "", ""}}) {
    EXPECT_EQ(StripChar(k.mode, k.c, k.in), k.out) << k.mode << " '" << k.in << "'";
  }
}

TEST(ReplaceRun, ReplacesAtThePlaceTheModeNamesKeepingTheLength) {
  struct Case {
    char mode;
    const char* in;
    const char* out;
  };
  // The run ends at the first other byte: 'L' turns "  12 " into "0012 ", its last blank
  // untouched. A text of blanks only is a single run and is replaced whole.
  for (const Case& k : std::initializer_list<Case>{{'L', "  12 ", "0012 "},
                                                   {'R', "  12 ", "  120"},
                                                   {'B', "  12 ", "00120"},
                                                   {'A', "1 2", "102"},
                                                   {'B', "   ", "000"},
                                                   {'X', " 1 ", " 1 "},
                                                   {'L', "", ""}}) {
    EXPECT_EQ(ReplaceRun(k.mode, ' ', '0', k.in), k.out) << k.mode << " '" << k.in << "'";
  }
}

TEST(NextToken, TakesTheTokenAndItsSeparatorOffTheFront) {
  struct Case {
    const char* in;
    char sep;
    const char* token;
    const char* rest;
  };
  // Leading blanks go whatever the separator is: " ,X" becomes ",X", whose token before the comma
  // is empty, leaving "X".
  for (const Case& k : std::initializer_list<Case>{{"  AB CD", ' ', "AB", "CD"},
                                                   {"ABC", ' ', "ABC", ""},
                                                   {"   ", ' ', "", ""},
                                                   {"A,B,C", ',', "A", "B,C"},
                                                   {" ,X", ',', "", "X"}}) {
    PStr s(k.in);
    EXPECT_EQ(NextToken(s, k.sep), k.token) << "'" << k.in << "'";
    // Depends on the expectation above having run first, since that call is what shortens s.
    EXPECT_EQ(s, k.rest) << "'" << k.in << "'";
  }
}

TEST(TrimBlanks, RemovesBlanksAtBothEnds) {
  EXPECT_EQ(TrimBlanks("  12.50 "), "12.50");
  EXPECT_EQ(TrimBlanks("   "), "");
  // Blanks between other bytes are not touched.
  EXPECT_EQ(TrimBlanks("a b"), "a b");
}

TEST(InsertAndDelete, WorkOnZeroTerminatedTexts) {
  struct Ins {
    const char* dst;
    const char* src;
    int p;
    const char* out;
  };
  // Position 3 in "1234" is before the '3'. For "12", position 3 is just past the end and 9 is far
  // past it; both append without a gap.
  for (const Ins& k : std::initializer_list<Ins>{{"1234", ".", 3, "12.34"},
                                                 {"1234", "-", 1, "-1234"},
                                                 {"12", "00", 3, "1200"},
                                                 {"12", "x", 9, "12x"},
                                                 {"", "ab", 1, "ab"}}) {
    // InsertText is given no buffer size, so the room must be there beforehand; the longest result
    // here needs 6 bytes with its zero.
    char buf[32];
    std::strcpy(buf, k.dst);
    InsertText(k.src, buf, k.p);
    EXPECT_STREQ(buf, k.out) << k.dst << " + " << k.src << " @" << k.p;
  }
  struct Del {
    const char* s;
    int p;
    int k;
    const char* out;
  };
  // A count that runs past the end removes what there is: from position 4 of "12345" only "45"
  // goes, though k is 9. A start just past the end removes nothing.
  for (const Del& k : std::initializer_list<Del>{{"12.34", 3, 1, "1234"},
                                                 {"12345", 4, 9, "123"},
                                                 {"123", 4, 1, "123"},
                                                 {"123", 1, 3, ""}}) {
    char buf[32];
    std::strcpy(buf, k.s);
    DeleteText(buf, k.p, k.k);
    EXPECT_STREQ(buf, k.out) << k.s << " @" << k.p << " k" << k.k;
  }
}

}  // namespace
}  // namespace pv
