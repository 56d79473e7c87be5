// The codec's number paths against its text paths: storing a plain number
// straight from its parts must leave exactly the bytes that storing its
// text leaves, and reading packed digits or decimal words as a number must
// give what reading their text gives, on a large random sample of fields
// and numbers.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "codec/field_codec.h"
#include "support/text.h"

namespace pv {
namespace {

FieldDef Field(uint8_t type, int length, int position, int width = 5) {
  FieldDef f;
  f.type = type;
  f.word_index = 2;
  f.length = static_cast<int16_t>(length);
  f.position = static_cast<int16_t>(position);
  f.width = static_cast<int16_t>(width);
  return f;
}

// Fields a number may be put into: decimals of one to five words with few,
// many and negative decimals, bit and listed numbers of every size, and
// types that take only texts.
FieldDef SampleField(std::mt19937_64& rng) {
  static const int kDecimals[] = {0, 0, 1, 2, 2, 3, 4, 7, 15, 16, 17, 18, 19};
  const int d = kDecimals[rng() % std::size(kDecimals)];
  switch (rng() % 8) {
    case 0: {
      const int bits = 1 + static_cast<int>(rng() % 16);
      const uint8_t type = rng() % 2 ? ftBitNumber : ftListedNumber;
      return Field(type, bits, 100 * (d % 7) + static_cast<int>(rng() % (17 - bits)));
    }
    case 1: {
      static const uint8_t kTextOnly[] = {ftText, ftPackedDigits, ftDate1900, ftMonthYear1840};
      return Field(kTextOnly[rng() % std::size(kTextOnly)], 4, 0, 10);
    }
    case 2: return Field(ftDecimal, 1 + static_cast<int>(rng() % 5), -100);  // damaged
    default: return Field(ftDecimal, 1 + static_cast<int>(rng() % 5), 100 * d);
  }
}

// Numbers as the programs make them from amounts and integers (ties,
// negative zero, values too large for the field), and hand-made parts.
PlainNumber SampleNumber(std::mt19937_64& rng) {
  PlainNumber number;
  switch (rng() % 6) {
    case 0: IntToPlainNumber(static_cast<int32_t>(rng()) >> (rng() % 32), &number); return number;
    case 1: {
      const double x = (static_cast<double>(rng() % 2000001) - 1000000.0 + 0.5) / 100.0;
      const bool plain = RealToPlainNumber(NarrowTo40Bits(x), static_cast<int>(rng() % 3), &number);
      EXPECT_TRUE(plain) << x;
      return number;
    }
    case 2: {
      number.int_digits = static_cast<uint8_t>(1 + rng() % 19);
      number.decimals = static_cast<uint8_t>(rng() % (20 - number.int_digits));
      const int count = number.int_digits + number.decimals;
      number.digits = count >= 19 ? rng() % 10000000000000000000ull
                                  : rng() % static_cast<uint64_t>(std::pow(10.0, count));
      number.negative = rng() % 2;
      return number;
    }
    default: {
      static const double kScales[] = {1.0, 1e2, 1e6, 1e10, 1e13, 1e15, 1e17};
      const double x = (static_cast<double>(rng() % 1000000000000) - 5e11) / 1e3 *
                       kScales[rng() % std::size(kScales)] * (rng() % 16 == 0 ? -0.0 : 1.0);
      const int d = static_cast<int>(rng() % 4);
      if (!RealToPlainNumber(NarrowTo40Bits(x), d, &number)) IntToPlainNumber(0, &number);
      return number;
    }
  }
}

TEST(PlainNumberToField, StoresTheBytesOfTheNumbersText) {
  std::mt19937_64 rng(2024);
  std::array<uint8_t, 24> before, fast, slow;
  for (int i = 0; i < 400000; i++) {
    const FieldDef f = SampleField(rng);
    const PlainNumber number = SampleNumber(rng);
    for (uint8_t& b : before) b = static_cast<uint8_t>(rng());
    fast = before;
    slow = before;
    const PStr text = PlainNumberText(number);
    const bool stored = PlainNumberToField(fast.data(), f, number);
    const int status = TextToField(slow.data(), f, text);
    if (stored) {
      ASSERT_EQ(status, kCodecOk) << "'" << text.str() << "'";
      ASSERT_EQ(fast, slow) << "type " << int{f.type} << ", length " << f.length << ", position "
                            << f.position << ": '" << text.str() << "'";
    } else {
      ASSERT_EQ(fast, before) << "refused but changed: '" << text.str() << "'";
    }
  }
}

TEST(PlainNumberToField, TakesTheNumbersTheFieldsOfTheProgramsHold) {
  struct Case {
    FieldDef field;
    double x;
    int decimals;
  };
  for (const Case& c : std::initializer_list<Case>{{Field(ftDecimal, 4, 200), -123456789012.375, 2},
                                                   {Field(ftDecimal, 4, 0), 99999999999999.5, 0},
                                                   {Field(ftDecimal, 2, 0), 211001, 0},
                                                   {Field(ftDecimal, 3, 200), -0.0, 2},
                                                   {Field(ftBitNumber, 8, 0), 255, 0}}) {
    PlainNumber number;
    ASSERT_TRUE(RealToPlainNumber(c.x, c.decimals, &number)) << c.x;
    std::array<uint8_t, 24> rec;
    rec.fill(0xA5);
    EXPECT_TRUE(PlainNumberToField(rec.data(), c.field, number)) << c.x;
  }
}

TEST(PackedDigitsValue, ReadsWhatTheTextReads) {
  std::mt19937_64 rng(77);
  std::array<uint8_t, 16> rec;
  int taken = 0;
  for (int i = 0; i < 300000; i++) {
    const int length = 1 + static_cast<int>(rng() % 12);
    const int decimals = rng() % 8 == 0 ? 1 : 0;
    const int width = rng() % 2 ? length : -length;
    const FieldDef f =
        Field(ftPackedDigits, length, 100 * decimals + static_cast<int>(rng() % 4), width);
    // Mostly digits, sometimes a nibble above 9; runs of leading zeros.
    for (uint8_t& b : rec) {
      const int low = rng() % 16 == 0 ? static_cast<int>(rng() % 16) : static_cast<int>(rng() % 10);
      const int high =
          rng() % 16 == 0 ? static_cast<int>(rng() % 16) : static_cast<int>(rng() % 10);
      b = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : low | high << 4);
    }
    int32_t value = -1;
    if (!PackedDigitsValue(rec.data(), f, &value)) continue;
    taken++;
    const PStr text = FieldToText(rec.data(), f);
    ASSERT_EQ(value, TextToInt(text).value) << "'" << text.str() << "'";
  }
  EXPECT_GT(taken, 50000);  // the sample reaches the number path
}

TEST(DecimalValue, ReadsWhatTheTextReadsAndItsDigitsWhatItShows) {
  std::mt19937_64 rng(78);
  std::array<uint8_t, 16> rec;
  int taken = 0;
  for (int i = 0; i < 300000; i++) {
    // One to five words; decimals from none to more than the digits.
    const int words = 1 + static_cast<int>(rng() % 5);
    const int decimals = static_cast<int>(rng() % 22);
    const FieldDef f = Field(ftDecimal, rng() % 2 ? words : -words, 100 * decimals);
    // Words of digits and words past 9999, negative numbers, and leading
    // zero words that keep four-word numbers below 2^53.
    for (size_t k = 0; k < rec.size(); k += 2) {
      const uint64_t r = rng();
      const uint16_t w = static_cast<uint16_t>(r % 4 == 0 ? r >> 8 : r % 10000);
      rec[k] = static_cast<uint8_t>(w);
      rec[k + 1] = static_cast<uint8_t>(w >> 8);
    }
    if (rng() % 3 == 0) rec[2] = rec[3] = 0;
    // Its digits and sign, as the text shows them.
    uint64_t digits = 0;
    bool negative = false;
    if (DecimalDigits(rec.data(), f, &digits, &negative)) {
      ASSERT_LE(words, 4);
      const PStr text = FieldToText(rec.data(), f);
      uint64_t shown = 0;
      for (char c : text.view()) {
        if (c >= '0' && c <= '9') shown = shown * 10 + static_cast<uint64_t>(c - '0');
      }
      ASSERT_EQ(digits, shown) << "'" << text.str() << "'";
      ASSERT_EQ(negative, text.view().find('-') != std::string_view::npos)
          << "'" << text.str() << "'";
    } else {
      ASSERT_EQ(words, 5);
    }
    double value = -1;
    if (!DecimalValue(rec.data(), f, &value)) {
      ASSERT_TRUE(words == 5 || value == -1) << words;  // refused untouched
      continue;
    }
    ASSERT_LE(words, 4);
    taken++;
    const PStr text = FieldToText(rec.data(), f);
    const double read = TextToReal(text).value;
    ASSERT_EQ(value, read) << "'" << text.str() << "'";
    ASSERT_EQ(std::signbit(value), std::signbit(read)) << "'" << text.str() << "'";
  }
  EXPECT_GT(taken, 100000);  // the sample reaches the number path
  // Only decimals have the number path.
  rec.fill(0);
  double value = -1;
  EXPECT_FALSE(DecimalValue(rec.data(), Field(ftPackedDigits, 4, 0), &value));
  EXPECT_FALSE(DecimalValue(rec.data(), Field(ftBitNumber, 8, 0), &value));
  EXPECT_EQ(value, -1);
}

}  // namespace
}  // namespace pv
