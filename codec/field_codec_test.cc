/*
 * Runs tables of inputs and expected results through the bit helpers, the number and date text
 * helpers, and then the field conversions in both directions. Store tests build a small record
 * image, write into it with TextToField and compare the whole image in hex, so a changed neighbour
 * fails the test as well as a wrong field; several then read the field back with FieldToText.
 * FieldFits is tested first by a table and then by running the conversions on the fields it
 * accepts, in buffers of exactly the record's size. The last test compares StoreDecimalDigits with
 * a slower calculation on random numbers. The tests share helpers but no state, so their order
 * does not matter.
 */
#include "codec/field_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/coding.h"
#include "support/number_text.h"

namespace pv {
namespace {

using Bytes = std::vector<uint8_t>;

// position carries two values: modulo 100 it is the place within the first word, and divided by
// 100 it is the number of decimals. 104 therefore means place 4 with one decimal. Arguments are
// narrowed to the field sizes of FieldDef, so they have to fit in 16 bits, and the type in 8.
FieldDef Def(int type, int word, int position, int length, int width = 0) {
  FieldDef d;
  d.type = static_cast<uint8_t>(type);
  d.word_index = static_cast<int16_t>(word);
  d.position = static_cast<int16_t>(position);
  d.length = static_cast<int16_t>(length);
  d.width = static_cast<int16_t>(width);
  return d;
}

// A record image of `words` words, each given as its 16-bit value and laid
// down least significant byte first.
Bytes Words(std::initializer_list<uint16_t> words) {
  Bytes b;
  for (uint16_t w : words) {
    b.push_back(static_cast<uint8_t>(w & 0xFF));
    b.push_back(static_cast<uint8_t>(w >> 8));
  }
  return b;
}

// Comparing hex strings rather than byte vectors makes a failed expectation print both images in a
// readable form, two digits and a blank for each byte, in record order. Words therefore appear low
// byte first: 0x0230 prints as 30 02.
std::string Hex(const Bytes& b) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (uint8_t c : b) {
    s += kDigits[c >> 4];
    s += kDigits[c & 15];
    s += ' ';
  }
  return s;
}

// A field of n bits at offset p ends 16 - p - n bits above the bottom of the word. For 0x0230 with
// p = 4 and n = 8 that is 4, so the word is shifted right by 4 and cut to 8 bits, giving 0x23.
TEST(BitFields, OffsetZeroIsTheMostSignificantBit) {
  struct Case {
    uint16_t word;
    int p, n;
    uint16_t value;
  };
  for (const Case& c : std::initializer_list<Case>{{0x0230, 4, 8, 0x23},
                                                   {0x8000, 0, 1, 1},
                                                   {0x0001, 15, 1, 1},
                                                   {0xFFFF, 0, 16, 0xFFFF},
                                                   {0xABCD, 4, 4, 0xB}}) {
    EXPECT_EQ(GetBits(c.word, c.p, c.n), c.value)
        << std::hex << c.word << " " << std::dec << c.p << "," << c.n;
  }
  // PutBits keeps every other bit and stores only the low n bits.
  EXPECT_EQ(PutBits(0xFFFF, 4, 8, 0), 0xF00F);
  // 0x1A5 needs nine bits; its low eight, 0xA5, go in at offset 4 and the ninth must not spill
  // into the top nibble.
  EXPECT_EQ(PutBits(0x0000, 4, 8, 0x1A5), 0x0A50);
  EXPECT_EQ(PutBits(0x1234, 0, 16, 0xBEEF), 0xBEEF);
}

// The result is a string of n digits with the point implied d places from the right. Missing
// decimals are filled with zeros, surplus decimals are dropped, and surplus leading digits are cut
// off.
TEST(NormaliseNumber, BringsTheTextToNCharactersWithoutRounding) {
  struct Case {
    const char* text;
    int n, d;
    const char* out;
  };
  // "1234.56" with two decimals becomes 123456, whose last five characters are 23456. " 12.5"
  // gains a zero on the right, and its leading blank becomes a zero: 01250. A blank after the last
  // digit is kept, as in "0012 ", and this is what later makes a bit number refuse such a text.
  for (const Case& c : std::initializer_list<Case>{
           {"123.45", 5, 2, "12345"},
           {"1234.56", 5, 2, "23456"},
           {" 12.5", 5, 2, "01250"},
           {"12.345", 5, 2, "01234"},
           {"7", 5, 0, "00007"},
           {"12.9", 5, 0, "00012"},
           {"123456", 5, 0, "23456"},
           {"   . 5", 5, 2, "00005"},
           {"12 ", 5, 0, "0012 "},
           {"", 3, 1, "000"},
       }) {
    EXPECT_EQ(NormaliseNumber(c.text, c.n, c.d), c.out)
        << "'" << c.text << "' " << c.n << "," << c.d;
  }
}

// A part stops at the first character that cannot continue an integer, so "5a" gives 5 and "x"
// gives 0; a part that is absent is 0 too. Values are kept modulo 65536: 70000 - 65536 = 4464, and
// -1 becomes 65535.
TEST(SplitDateParts, ReadsEachPartAsFarAsItFormsAnInteger) {
  struct Case {
    const char* text;
    uint16_t a, b, c;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"15.03.2004", 15, 3, 2004},
           {"1.1", 1, 1, 0},
           {"", 0, 0, 0},
           {" 7 .3x.+04", 7, 3, 4},
           {"x.5a.-1", 0, 5, 65535},
           {"..9", 0, 0, 9},
           {"70000.1.1", 4464, 1, 1},
       }) {
    DateParts p = SplitDateParts(c.text);
    EXPECT_EQ(p.part[0], c.a) << c.text;
    EXPECT_EQ(p.part[1], c.b) << c.text;
    EXPECT_EQ(p.part[2], c.c) << c.text;
  }
}

// The number is padded to the width first and the point is inserted afterwards, so the text grows
// by one character: 35 in width 5 is "   35", and with one decimal "   3.5". The padding blanks
// are not turned into zeros, which is why 5 with two decimals reads "   . 5". When there are more
// decimals than characters the point goes to the front, as in ". 7".
TEST(BitNumberToText, RightAlignsInTheWidthAndPlacesThePointAmongTheBlanks) {
  struct Case {
    uint16_t word;
    int position, length, width;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0x0230, 4, 8, 5, "   35"},
           {0x0230, 104, 8, 5, "   3.5"},
           {0x0005, 200, 16, 5, "   . 5"},
           {0x0005, 600, 16, 5, "    5"},  // six decimals show no point
           {0x0230, 4, 8, 0, "   35"},     // width 0 means 5
           {0x0230, 4, 8, -3, " 35"},      // only the size of the width
           {0xFFFF, 0, 16, 2, "65535"},    // a longer number is not cut
           {0x0007, 313, 3, 2, ". 7"},     // more decimals than the width
       }) {
    Bytes rec = Words({c.word});
    EXPECT_EQ(FieldToText(rec.data(), Def(ftBitNumber, 1, c.position, c.length, c.width)), c.text)
        << std::hex << c.word << std::dec << " pos " << c.position;
  }
  // A listed number reads like a bit number.
  Bytes rec = Words({0, 0x0230});
  EXPECT_EQ(FieldToText(rec.data(), Def(ftListedNumber, 2, 104, 8, 6)), "    3.5");
}

// The text passes through the five-character normal form before it is read as an integer. "3.5"
// with one decimal becomes 00035, and 35 is 0x23, which placed at offset 4 of FFFF gives F23F.
// -1234 is FB2E in 16 bits, so an eight-bit field receives 2E. An empty text normalises to zeros
// and stores 0.
TEST(TextToBitNumber, StoresTheLastFiveCharactersAndOnlyTheLowBits) {
  struct Case {
    const char* text;
    int position, length;
    uint16_t word;  // the field's word, which starts as FFFF
  };
  for (const Case& c : std::initializer_list<Case>{
           {"35", 4, 8, 0xF23F},
           {"123456", 0, 16, 23456},
           {"70000", 0, 16, 4464},
           {" 12", 0, 16, 12},
           {"   . 5", 200, 16, 5},
           {"3.5", 104, 8, 0xF23F},
           {"-1234", 4, 8, 0xF2EF},  // low bits of the two's complement
           {"", 4, 8, 0xF00F},
       }) {
    // Word 1 is filled as well and has to come back as FFFF, which shows that the word index
    // counts from 1 and that only word 2 is written.
    Bytes rec = Words({0xFFFF, 0xFFFF});
    EXPECT_EQ(TextToField(rec.data(), Def(ftBitNumber, 2, c.position, c.length), c.text), kCodecOk)
        << c.text;
    EXPECT_EQ(Hex(rec), Hex(Words({0xFFFF, c.word}))) << "'" << c.text << "'";
  }
}

// A minus is accepted only when it ends up first among the five characters. "-1234" fills them
// exactly and is read, while "-5" is padded to "000-5" and refused. The caller gets back the
// normalised text, not the one passed in.
TEST(TextToBitNumber, RefusesANonIntegerAndKeepsTheField) {
  struct Case {
    const char* text;
    const char* rejected;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"12 ", "0012 "}, {"-5", "000-5"}, {"1a", "0001a"}, {"+", "0000+"}}) {
    Bytes rec = Words({0x0230});
    PStr rejected;
    EXPECT_EQ(TextToField(rec.data(), Def(ftListedNumber, 1, 4, 8), c.text, &rejected),
              kCodecRefused)
        << c.text;
    EXPECT_EQ(rejected, c.rejected) << c.text;
    EXPECT_EQ(Hex(rec), Hex(Words({0x0230}))) << c.text;
  }
}

TEST(TextField, OccupiesLengthBytesFromItsBytePlaceBlankFilled) {
  // Length 5 at byte place 1 of word 3: bytes 5 to 9 of the image.
  const FieldDef def = Def(ftText, 3, 1, 5);
  struct Case {
    const char* text;
    const char* stored;
  };
  for (const Case& c :
       std::initializer_list<Case>{{"AB", "AB   "}, {"ABCDEFG", "ABCDE"}, {"", "     "}}) {
    // The filler 0xEE occurs in none of the texts, so a byte written before or after the five of
    // the field shows up in the comparison.
    Bytes rec(12, 0xEE);
    EXPECT_EQ(TextToField(rec.data(), def, c.text), kCodecOk);
    Bytes want(12, 0xEE);
    for (int i = 0; i < 5; i++) want[5 + i] = c.stored[i];
    EXPECT_EQ(Hex(rec), Hex(want)) << c.text;
    EXPECT_EQ(FieldToText(rec.data(), def), c.stored) << c.text;
  }
}

// A zero byte ends the text even when more characters follow it within the field, while trailing
// blanks are returned as they are. A caller that wants the text without padding has to trim it.
TEST(TextField, ReadsUpToTheFirstZeroByte) {
  const FieldDef def = Def(ftText, 1, 0, 6);
  struct Case {
    Bytes bytes;
    std::string text;
  };
  // The literal beginning with \x87 is split in two because a hex escape takes in as many hex
  // digits as follow it, and the next letter, a, is one.
  for (const Case& c : std::initializer_list<Case>{
           {{0, 0, 0, 0, 0, 0}, ""},
           {{'A', 'B', 0, 'C', 'D', 'E'}, "AB"},
           {{'A', ' ', ' ', ' ', ' ', ' '}, "A     "},
           {{0x87, 'a', 's', ' ', ' ', ' '},
            "\x87"
            "as   "},  // čas
       }) {
    EXPECT_EQ(FieldToText(c.bytes.data(), def), c.text) << Hex(c.bytes);
  }
}

// The word is (year - base) * 372 + (month - 1) * 31 + day - 1, where 372 is twelve months of 31
// days. For 15.03.2004 from 1900 this is 104 * 372 + 2 * 31 + 14 = 38764. A day or month of zero
// stores 0, which is also the word for 1 January of the base year, so the two cannot be told apart
// afterwards.
TEST(DateField, CountsThirtyOneDayMonthsFromTheBaseYear) {
  struct Case {
    const char* text;
    int type;
    uint16_t word;
  };
  // With no range check, 32.13.2004 gives 38688 + 372 + 31 = 39091. The year 1899 lies 372 below
  // the base, and -372 modulo 65536 is 65164.
  for (const Case& c : std::initializer_list<Case>{
           {"15.03.2004", ftDate1900, 38764},
           {"15.03.2004", ftDate1830, 64804},
           {"15.3.04", ftDate1900, 38764},
           {"1.1.50", ftDate1900, 18600},
           {"01.01.1900", ftDate1900, 0},
           {"", ftDate1900, 0},
           {"0.5.2004", ftDate1900, 0},
           {"5.0.2004", ftDate1900, 0},
           {"32.13.2004", ftDate1900, 39091},  // not validated
           {"1.1.1899", ftDate1900, 65164},    // reduced to 16 bits
       }) {
    Bytes rec = Words({0xAAAA, 0xFFFF, 0xAAAA});
    EXPECT_EQ(TextToField(rec.data(), Def(c.type, 2, 0, 1), c.text), kCodecOk);
    EXPECT_EQ(Hex(rec), Hex(Words({0xAAAA, c.word, 0xAAAA}))) << c.text << " type " << c.type;
  }
}

TEST(DateField, ShowsTwoOrFourYearDigitsByWidth) {
  struct Case {
    uint16_t word;
    int type, width;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {38764, ftDate1900, 10, "15.03.2004"},
           {38764, ftDate1900, 8, "15.03.04"},
           {38764, ftDate1900, 9, "15.03.04"},
           {38764, ftDate1900, 0, "15.03.2004"},
           {38764, ftDate1900, -8, "15.03.04"},
           {64804, ftDate1830, 10, "15.03.2004"},
           {65535, ftDate1830, 10, "02.03.2006"},
           {65535, ftDate1900, 10, "02.03.2076"},
           {0, ftDate1900, 10, "00.00.0000"},
           {0, ftDate1900, 8, "00.00.00"},
           {0, ftDate1830, 0, "00.00.00"},
       }) {
    Bytes rec = Words({c.word});
    EXPECT_EQ(FieldToText(rec.data(), Def(c.type, 1, 0, 1, c.width)), c.text)
        << c.word << " width " << c.width;
  }
}

// The count is (year - base) * 12 + month - 1, so 03.2004 from 1900 is 104 * 12 + 2 = 1250, or
// 0x4E2. At place 0 it fills the upper twelve bits and the low nibble must survive; at place 4 it
// is the top nibble that is kept. 1.1839 from 1840 is -12, which in twelve bits is 4084.
TEST(MonthYearField, StoresTwelveBitsOfMonthCount) {
  struct Case {
    const char* text;
    int type, position;
    uint16_t before, after;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"03.2004", ftMonthYear1900, 0, 0x0000, 0x4E20},
           {"03.2004", ftMonthYear1900, 0, 0x000F, 0x4E2F},
           {"3.04", ftMonthYear1900, 4, 0xF000, 0xF4E2},
           {"03.2004", ftMonthYear1840, 0, 0x0000, 1970 << 4},
           {"0.2004", ftMonthYear1900, 0, 0xFFFF, 0x000F},
           {"", ftMonthYear1900, 0, 0xFFFF, 0x000F},
           {"1.1839", ftMonthYear1840, 4, 0x0000, 4084},  // low 12 bits
       }) {
    Bytes rec = Words({c.before});
    EXPECT_EQ(TextToField(rec.data(), Def(c.type, 1, c.position, 1), c.text), kCodecOk);
    EXPECT_EQ(Hex(rec), Hex(Words({c.after}))) << c.text;
  }
}

// The highest count, 0xFFF, is 4095 = 341 * 12 + 3, which reads as month 4 of 1840 + 341 = 2181. A
// count of zero shows zeros in both parts instead of the first month of the base year. The nibble
// outside the field has no influence, as the words ending in F show.
TEST(MonthYearField, ShowsMonthBlankPaddedAndYearByWidth) {
  struct Case {
    uint16_t word;
    int type, position, width;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0x4E20, ftMonthYear1900, 0, 7, " 3.2004"},
           {0x4E20, ftMonthYear1900, 0, 5, " 3.04"},
           {0x4E20, ftMonthYear1900, 0, 6, " 3.04"},
           {0x4E20, ftMonthYear1900, 0, 0, " 3.2004"},
           {0x04E2, ftMonthYear1900, 4, 7, " 3.2004"},
           {0xFFF0, ftMonthYear1840, 0, 7, " 4.2181"},
           {(1979 << 4) | 0xF, ftMonthYear1840, 0, 7, "12.2004"},
           {0x000F, ftMonthYear1900, 0, 7, "00.0000"},
           {0x000F, ftMonthYear1900, 0, 5, "00.00"},
       }) {
    Bytes rec = Words({c.word});
    EXPECT_EQ(FieldToText(rec.data(), Def(c.type, 1, c.position, 1, c.width)), c.text)
        << std::hex << c.word << std::dec << " width " << c.width;
  }
}

// The digits are aligned to the decimals and cut into groups of four, one for each word.
// 123456789.5 with one decimal in three words becomes 0012 3456 7895, stored as 000C 0D80 1ED7. A
// minus is recognised at the end of the text too, as in "12-". Unlike a bit number, a decimal does
// not refuse "12 ": its group "012 " is no integer and counts as 0.
TEST(DecimalField, StoresBaseTenThousandWordsAsTwosComplement) {
  struct Case {
    const char* text;
    int words, decimals;
    std::initializer_list<uint16_t> stored;
    const char* reads;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"-12.34", 2, 2, {0xFFFF, 0xFB2E}, "-12.34"},
           {"12.34", 2, 2, {0x0000, 0x04D2}, "12.34"},
           {"0.5", 2, 2, {0x0000, 0x0032}, "0.50"},
           {"-0.5", 2, 2, {0xFFFF, 0xFFCE}, "-0.50"},
           {"-0", 2, 2, {0x0000, 0x0000}, "0.00"},
           {"12 ", 1, 0, {0x0000}, "0"},
           {"-10000", 2, 0, {0xFFFF, 0x0000}, "-10000"},
           {"12-", 2, 0, {0xFFFF, 0xFFF4}, "-12"},
           {"123456789.5", 3, 1, {0x000C, 0x0D80, 0x1ED7}, "123456789.5"},
           {"", 1, 4, {0x0000}, "0.0000"},
       }) {
    // The field starts at word 2 and spans at most three words, so at least one AAAA word remains
    // on either side to show a stray write.
    Bytes rec = Words({0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA});
    const FieldDef def = Def(ftDecimal, 2, 100 * c.decimals, c.words);
    EXPECT_EQ(TextToField(rec.data(), def, c.text), kCodecOk) << c.text;
    Bytes want = Words({0xAAAA});
    for (uint16_t w : c.stored) {
      want.push_back(static_cast<uint8_t>(w & 0xFF));
      want.push_back(static_cast<uint8_t>(w >> 8));
    }
    while (want.size() < rec.size()) want.push_back(0xAA);
    EXPECT_EQ(Hex(rec), Hex(want)) << c.text;
    EXPECT_EQ(FieldToText(rec.data(), def), c.reads) << c.text;
  }
}

// Reading first undoes the two's complement and then takes each word modulo 10000, so words beyond
// 9999 lose their ten-thousands instead of carrying into the word before. 0x8000 0x0000 is
// negative; its complement is again 0x8000 0x0000, and 32768 modulo 10000 gives the leading 2768.
TEST(DecimalField, ReadsEachWordModuloTenThousand) {
  struct Case {
    std::initializer_list<uint16_t> words;
    int decimals;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{0x0000, 0x0001}, 0, "1"},
           {{0x0001, 0x0000}, 0, "10000"},
           {{0x0000, 0x2710}, 0, "0"},          // 10000 shows as 0000
           {{0x0000, 0x0005}, 6, "0.000005"},   // more decimals than digits
           {{0x8000, 0x0000}, 0, "-27680000"},  // 32768 shows as 2768
       }) {
    Bytes rec;
    for (uint16_t w : c.words) {
      rec.push_back(static_cast<uint8_t>(w & 0xFF));
      rec.push_back(static_cast<uint8_t>(w >> 8));
    }
    EXPECT_EQ(FieldToText(rec.data(), Def(ftDecimal, 1, 100 * c.decimals, 2)), c.text) << Hex(rec);
  }
}

// The first digit goes into the lowest nibble of the starting place, so words look reversed in
// hex: 123456 is stored as 4321 and then 65 in the low byte of the next word. The place counts
// nibbles, and a field may run over into the next word: "123" at place 3 puts 1 at the top of word
// 1 and 2 and 3 at the bottom of word 2.
TEST(PackedDigits, PlacesDigitsFromTheLeastSignificantNibble) {
  struct Case {
    const char* text;
    int position, length;
    uint16_t w1, w2;  // words 1 and 2 after the store; both start as AAAA
    const char* reads;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"1234.56", 200, 6, 0x4321, 0xAA65, "1234.56"},
           {"12.3", 200, 6, 0x2100, 0xAA03, "0012.30"},
           {"12", 2, 2, 0x21AA, 0xAAAA, "12"},
           {"123", 3, 3, 0x1AAA, 0xAA32, "123"},
           {"987654", 0, 6, 0x6789, 0xAA45, "987654"},
       }) {
    Bytes rec = Words({0xAAAA, 0xAAAA});
    const FieldDef def = Def(ftPackedDigits, 1, c.position, c.length);
    EXPECT_EQ(TextToField(rec.data(), def, c.text), kCodecOk) << c.text;
    EXPECT_EQ(Hex(rec), Hex(Words({c.w1, c.w2}))) << c.text;
    EXPECT_EQ(FieldToText(rec.data(), def), c.reads) << c.text;
  }
}

// Only the sign of the width matters here, since -1 and -4 both blank the leading zeros. Blanking
// stops at the point, so a zero amount keeps its decimals as "    .00". A nibble is shown as the
// character that many places after '0', which turns 10 into a colon and 15 into a question mark.
TEST(PackedDigits, NegativeWidthBlanksLeadingZerosAndHighNibblesShowPastNine) {
  struct Case {
    std::initializer_list<uint16_t> words;
    int position, length, width;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{0x2100, 0x0003}, 200, 6, -1, "  12.30"},
           {{0x0000, 0x0000}, 200, 6, -1, "    .00"},
           {{0x0000, 0x0000}, 200, 6, 1, "0000.00"},
           {{0x0100}, 0, 4, -4, "  10"},
           {{0xFA00}, 0, 4, 0, "00:?"},
       }) {
    Bytes rec;
    for (uint16_t w : c.words) {
      rec.push_back(static_cast<uint8_t>(w & 0xFF));
      rec.push_back(static_cast<uint8_t>(w >> 8));
    }
    EXPECT_EQ(FieldToText(rec.data(), Def(ftPackedDigits, 1, c.position, c.length, c.width)),
              c.text)
        << Hex(rec);
  }
}

// Digits are stored one at a time as they are checked. "1 2" is normalised to "01 2", so the
// nibbles 0 and 1 are already in the record when the blank is refused, and 9999 has become 9910. A
// caller that needs the old value after a refusal has to save it first, whereas a refused bit
// number leaves its word alone.
TEST(PackedDigits, RefusalKeepsTheDigitsWrittenBeforeIt) {
  Bytes rec = Words({0x9999});
  PStr rejected;
  EXPECT_EQ(TextToField(rec.data(), Def(ftPackedDigits, 1, 0, 4), "1 2", &rejected), kCodecRefused);
  EXPECT_EQ(rejected, "01 2");
  EXPECT_EQ(Hex(rec), Hex(Words({0x9910})));

  // The refusal gives the first 40 characters of a long refused text.
  Bytes wide(40, 0);
  // The text has 60 characters, exactly the field length, so normalising adds and cuts nothing,
  // and the refused character lies beyond the 40 that are handed back.
  const std::string text = std::string(50, '1') + "x" + std::string(9, '2');
  EXPECT_EQ(TextToField(wide.data(), Def(ftPackedDigits, 1, 0, 60), PStr(text), &rejected),
            kCodecRefused);
  EXPECT_EQ(rejected, std::string(40, '1'));
}

TEST(HiddenField, HasNoTextAndAnyStoreClearsItsFourWords) {
  Bytes rec = Words({0x1111, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x2222});
  const FieldDef def = Def(ftHidden, 2, 0, 4);
  EXPECT_EQ(FieldToText(rec.data(), def), "");
  EXPECT_EQ(TextToField(rec.data(), def, "12345"), kCodecOk);
  EXPECT_EQ(Hex(rec), Hex(Words({0x1111, 0, 0, 0, 0, 0x2222})));
}

// Here the answer depends on the type alone: "12" would be a good number elsewhere, and the status
// is kCodecNoStorage, not kCodecRefused.
TEST(NoStorageForm, TypesOutsideTheTableAreRefusedUntouched) {
  for (int type : {0, 6, 7, 8, 11, 13, 16, 21, 23, 255}) {
    Bytes rec = Words({0x1234, 0x5678});
    const FieldDef def = Def(type, 1, 0, 2, 5);
    EXPECT_EQ(TextToField(rec.data(), def, "12"), kCodecNoStorage) << type;
    EXPECT_EQ(Hex(rec), Hex(Words({0x1234, 0x5678}))) << type;
    EXPECT_EQ(FieldToText(rec.data(), def), "") << type;
  }
}

// Besides the space in the record, the table checks that the text form stays within 255
// characters. A decimal of 63 words has 252 digits and passes, while 64 words would have 256.
// Packed digits may number 255, but not with a point added. The length is ignored for dates,
// month-year fields and hidden fields, which have a fixed size, and a type without storage fits
// anywhere.
TEST(FieldFits, EveryByteAndBitOfTheFieldLiesInsideTheRecord) {
  struct Case {
    int type, word, position, length, width;
    int record_bytes;
    bool fits;
  };
  for (const Case& c : std::initializer_list<Case>{
           {ftBitNumber, 1, 4, 8, 5, 2, true},
           {ftBitNumber, 2, 0, 16, 5, 2, false},  // word past the end
           {ftBitNumber, 0, 0, 8, 5, 2, false},   // no word 0
           {ftBitNumber, 1, 8, 9, 5, 2, false},   // bits past the word
           {ftBitNumber, 1, 215, -1, 5, 2, true},
           {ftBitNumber, 1, 0, 0, 5, 2, false},
           {ftBitNumber, 1, -1, 4, 5, 2, false},
           {ftBitNumber, 1, 0, 4, 255, 2, true},
           {ftBitNumber, 1, 100, 4, 255, 2, false},  // 256 with the point
           {ftListedNumber, 1, 0, 4, -300, 2, false},
           {ftText, 3, 1, 5, 0, 10, true},
           {ftText, 3, 1, 5, 0, 9, false},
           {ftText, 1, 99, 1, 0, 100, true},
           {ftText, 1, 0, 0, 0, 10, false},
           {ftText, 1, 0, 255, 0, 255, true},
           {ftText, 1, 0, 256, 0, 300, false},
           {ftText, 1, 0, -5, 0, 5, true},
           {ftMonthYear1840, 1, 4, 0, 7, 2, true},
           {ftMonthYear1900, 1, 5, 0, 7, 2, false},
           {ftDecimal, 2, 200, 3, 0, 8, true},
           {ftDecimal, 2, 200, 3, 0, 7, false},
           {ftDecimal, 1, 0, 0, 0, 8, false},
           {ftDecimal, 1, 0, 63, 0, 126, true},
           {ftDecimal, 1, 0, 64, 0, 128, false},
           {ftPackedDigits, 1, 0, 4, 0, 2, true},
           {ftPackedDigits, 1, 0, 5, 0, 2, false},
           {ftPackedDigits, 1, 3, 3, 0, 3, true},  // ends in the next low byte
           {ftPackedDigits, 1, 3, 4, 0, 3, false},
           {ftPackedDigits, 1, 4, 1, 0, 8, false},
           {ftPackedDigits, 1, 200, 255, 0, 200, false},
           {ftPackedDigits, 1, 0, 255, 0, 200, true},
           {ftDate1830, 5, 0, 0, 10, 10, true},
           {ftDate1900, 6, 0, 0, 10, 10, false},
           {ftHidden, 2, 0, 0, 0, 10, true},
           {ftHidden, 3, 0, 0, 0, 10, false},
           {7, 99, 0, 0, 0, 2, true},
       }) {
    EXPECT_EQ(FieldFits(Def(c.type, c.word, c.position, c.length, c.width), c.record_bytes), c.fits)
        << "type " << c.type << " word " << c.word << " pos " << c.position << " len " << c.length
        << " width " << c.width << " in " << c.record_bytes;
  }
}

// Every field that FieldFits accepts is read and written inside a buffer
// of exactly the record's size, so a stray access shows under the address
// sanitizer.
TEST(FieldFits, AcceptedFieldsStayInsideTheRecord) {
  // The lists mix values FieldFits takes with values it must turn down, including negative lengths
  // and widths. Position -100 is place 0 with -1 decimals, and 3203 is place 3 with 32 decimals.
  const int kTypes[] = {ftBitNumber,     ftText,         ftMonthYear1840, ftDecimal,
                        ftPackedDigits,  ftListedNumber, ftDate1830,      ftDate1900,
                        ftMonthYear1900, ftHidden};
  const int kPositions[] = {-100, 0, 1, 3, 4, 15, 99, 100, 503, 3203};
  const int kLengths[] = {-17, -3, 1, 3, 12, 16, 17, 63, 255};
  const int kWidths[] = {-300, -5, 0, 5, 8, 10, 254};
  const char* const kTexts[] = {"", "-12.5", "1 2", "31.12.2099", "99999"};
  // An odd record size ends in half a word, so a check that rounds to whole words would let a
  // field reach past the buffer.
  for (int record_bytes : {2, 5, 8}) {
    for (int type : kTypes) {
      for (int word = -1; word <= 5; word++) {
        for (int position : kPositions) {
          for (int length : kLengths) {
            for (int width : kWidths) {
              const FieldDef def = Def(type, word, position, length, width);
              if (!FieldFits(def, record_bytes)) continue;
              Bytes rec(record_bytes, 0x99);
              PStr text = FieldToText(rec.data(), def);
              EXPECT_LE(text.size(), 255);
              // The statuses are ignored because refusals are expected, for example of "1 2" in
              // packed digits; only the memory accesses matter. The texts go into the same record
              // one after another.
              for (const char* t : kTexts) TextToField(rec.data(), def, t);
            }
          }
        }
      }
    }
  }
}

// The words a decimal field holds for a plain number, worked out the long
// way: its last 4 * words digits in groups of four, the first group in the
// first word, and a negative number as the two's complement of the words
// taken as one number.
std::vector<uint8_t> DecimalWordsByHand(int words, uint64_t digits, bool negative) {
  // Digits beyond the last 4 * words are dropped, because the loop ends with them still left in
  // the quotient.
  std::vector<uint16_t> w(words);
  for (int i = words - 1; i >= 0; i--) {
    w[i] = static_cast<uint16_t>(digits % 10000);
    digits /= 10000;
  }
  if (negative) {
    bool carry = true;
    // The carry moves from the last word towards the first and goes on only while a word wraps to
    // zero. For -10000 in two words, the groups 1 and 0 become FFFF and 0000: the last word wraps
    // and passes the carry on.
    for (int i = words - 1; i >= 0; i--) {
      w[i] = static_cast<uint16_t>(~w[i] + (carry ? 1 : 0));
      carry = carry && w[i] == 0;
    }
  }
  std::vector<uint8_t> bytes;
  for (uint16_t v : w) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  return bytes;
}

// A fixed seed gives the same numbers on each run, so a failure can be repeated. Numbers of up to
// 19 digits overflow even four words, which hold 16, so cutting off the leading digits is tested
// along with the sign.
TEST(StoreDecimalDigits, StoresTheLastDigitsInGroupsOfFourWithTheSignAsTwosComplement) {
  std::mt19937_64 rng(4);
  for (int words = 1; words <= 4; words++) {
    for (int i = 0; i < 5000; i++) {
      // Numbers of every length up to 19 digits, zero of both signs.
      const int digit_count = static_cast<int>(rng() % 20);
      const uint64_t digits = digit_count == 0 ? 0 : rng() % kPow10[digit_count];
      const bool negative = rng() % 2 == 0;
      // Four words take eight bytes, which leaves one guard byte on each side. Starting at stored
      // + 1 also puts the field at an offset a record's words do not have.
      uint8_t stored[10];
      std::memset(stored, 0xA5, sizeof stored);
      const uint16_t sum = StoreDecimalDigits(stored + 1, words, digits, negative);
      const std::vector<uint8_t> expected = DecimalWordsByHand(words, digits, negative);
      ASSERT_EQ(std::vector<uint8_t>(stored + 1, stored + 1 + 2 * words), expected)
          << words << " words, " << (negative ? "-" : "") << digits;
      // Nothing around the field is touched.
      ASSERT_EQ(stored[0], 0xA5);
      ASSERT_EQ(stored[1 + 2 * words], 0xA5);
      // The returned sum covers the words as stored, after the two's complement, and wraps at 16
      // bits.
      uint16_t words_sum = 0;
      for (int k = 0; k < words; k++) {
        words_sum = static_cast<uint16_t>(words_sum + DecodeWord(expected.data() + 2 * k));
      }
      ASSERT_EQ(sum, words_sum) << words << " words, " << (negative ? "-" : "") << digits;
    }
  }
}

}  // namespace
}  // namespace pv
