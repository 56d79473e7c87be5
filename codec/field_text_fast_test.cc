// The decimal and bit-number conversions of the codec against the
// straightforward way of doing them: digits through IntToDigits and
// InsertText for reading, NormaliseNumber and a check of every group for
// storing. The fast paths must leave the same bytes and give the same
// texts and statuses on a large random sample.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "codec/field_codec.h"
#include "support/text.h"

namespace pv {
namespace {

// Leading blanks and one sign are allowed, after which only digits may follow up to the end, so
// "12 ", "- 5" and a lone "+" fail. On failure value is left unwritten. The sum is kept unsigned
// so that a long number wraps instead of overflowing a signed type.
bool ReferenceReadInteger(const PStr& t, int32_t* value) {
  int i = 0;
  const int n = t.size();
  while (i < n && t[i] == ' ') i++;
  bool negative = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    i++;
  }
  if (i == n) return false;
  uint32_t v = 0;
  for (; i < n; i++) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + static_cast<uint32_t>(t[i] - '0');
  }
  *value = static_cast<int32_t>(negative ? 0u - v : v);
  return true;
}

// Undoes the two's complement, writes each word as four digits, inserts the point and finally
// strips the leading zeros.
PStr ReferenceDecimalToText(const uint8_t* rec, const FieldDef& def) {
  int n = def.AbsLength();
  if (n > 63) n = 63;
  // The zero fill matters for a length of zero, where the sign is still taken from words[0].
  uint16_t words[63] = {};
  for (int i = 0; i < n; i++) words[i] = GetWord(rec, def.word_index + i);
  const bool negative = (words[0] & 0x8000) != 0;
  if (negative) {
    bool carry = true;
    for (int i = n - 1; i >= 0; i--) {
      words[i] = static_cast<uint16_t>(~words[i]);
      if (carry) {
        words[i] = static_cast<uint16_t>(words[i] + 1);
        carry = words[i] == 0;
      }
    }
  }
  char buf[300];
  char* p = buf;
  for (int i = 0; i < n; i++) {
    IntToDigits(words[i] % 10000, -4, p);
    p += 4;
  }
  *p = 0;
  const int d = def.Decimals();
  if (d > 0) {
    // The insertion place counts from 1: 00001234 with two decimals has 8 - 2 + 1 = 7, giving
    // 000012.34. With more decimals than digits the point goes to the front.
    int at = static_cast<int>(std::strlen(buf)) - d + 1;
    InsertText(".", buf, at < 1 ? 1 : at);
  }
  // Stripping stops before the last character, so a zero value still shows one digit; a text left
  // starting with the point gets its 0 back below.
  char* start = buf;
  while (start[0] == '0' && start[1] != 0) start++;
  PStr out;
  if (negative) out += '-';
  if (start[0] == '.') out += '0';
  out += std::string_view(start);
  return out;
}

// The sign is removed before normalising, since a minus in the text would take up a digit's place
// in one of the groups. Only the first minus is taken out.
void ReferenceTextToDecimal(uint8_t* rec, const FieldDef& def, const PStr& text) {
  int n = def.AbsLength();
  if (n > 63) n = 63;
  PStr rest(text.view());
  bool negative = false;
  for (int i = 0; i < rest.size(); i++) {
    if (rest[i] == '-') {
      negative = true;
      std::memmove(rest.mutable_data() + i, rest.data() + i + 1, rest.size() - i - 1);
      rest.Truncate(rest.size() - 1);
      break;
    }
  }
  const PStr t = NormaliseNumber(rest, 4 * n, def.Decimals());
  bool carry = true;
  for (int i = n - 1; i >= 0; i--) {
    int32_t group;
    // An unreadable group becomes 0 while the others keep their value: "12 " in two words gives
    // the groups "0000" and "012 ", and both store 0.
    if (!ReferenceReadInteger(PStr(std::string_view(t.data() + 4 * i, 4)), &group)) group = 0;
    uint16_t w = static_cast<uint16_t>(group);
    if (negative) {
      w = static_cast<uint16_t>(~w);
      if (carry) {
        w = static_cast<uint16_t>(w + 1);
        carry = w == 0;
      }
    }
    SetWord(rec, def.word_index + i, w);
  }
}

// The record is written only after the whole text has been read, so a refusal leaves it unchanged.
int ReferenceTextToBitNumber(uint8_t* rec, const FieldDef& def, const PStr& text) {
  const PStr t = NormaliseNumber(text, 5, def.Decimals());
  int32_t value;
  if (!ReferenceReadInteger(t, &value)) return kCodecRefused;
  SetWord(rec, def.word_index,
          PutBits(GetWord(rec, def.word_index), def.Place(), def.AbsLength(),
                  static_cast<uint32_t>(value)));
  return kCodecOk;
}

// Starting at word 2 leaves word 1 in front of the field to show stray writes.
FieldDef Field(uint8_t type, int length, int decimals, int place = 0) {
  FieldDef f;
  f.type = type;
  f.word_index = 2;
  f.length = static_cast<int16_t>(length);
  f.position = static_cast<int16_t>(100 * decimals + place);
  f.width = 5;
  return f;
}

// Number texts as programs and users write them, and damaged ones.
PStr SampleText(std::mt19937_64& rng) {
  switch (rng() % 4) {
    case 0: {
      const double x =
          static_cast<double>(static_cast<int64_t>(rng() % 2000000000000) - 1000000000000) /
          static_cast<double>(1 + rng() % 1000);
      return TrimBlanks(RealToText(x, 0, static_cast<int>(rng() % 4)));
    }
    case 1:
      return RealToText(static_cast<double>(rng() % 100000) / 100.0, static_cast<int>(rng() % 14),
                        2);
    default: {
      static const char kChars[] = "0123456789 .-+x";
      PStr t;
      const int length = static_cast<int>(rng() % 24);
      // 15 is the number of characters in kChars without its closing zero.
      for (int i = 0; i < length; i++) t.Append(kChars[rng() % 15]);
      return t;
    }
  }
}

// The buffer holds 71 words, enough for the largest field of 63 words from word 2. Up to 39
// decimals on a field of few words exercise the case of more decimals than digits.
TEST(FastFieldText, DecimalTextsAsDigitByDigit) {
  std::mt19937_64 rng(4);
  std::vector<uint8_t> rec(2 + 2 * 70);
  for (int i = 0; i < 300000; i++) {
    const int n = static_cast<int>(rng() % 8);
    const int d = i % 3 == 0 ? static_cast<int>(rng() % 40) : static_cast<int>(rng() % 5);
    const FieldDef f = Field(ftDecimal, i % 50 == 0 ? 63 : n, d);
    for (uint8_t& b : rec) b = static_cast<uint8_t>(rng());
    for (int w = 0; w < f.AbsLength(); w++) {
      // Mostly proper base-10000 words with leading zero words, sometimes
      // any word at all.
      const uint16_t v =
          rng() % 4 == 0 ? static_cast<uint16_t>(rng()) : static_cast<uint16_t>(rng() % 10000);
      SetWord(rec.data(), f.word_index + w, w < n / 2 && rng() % 2 ? 0 : v);
    }
    ASSERT_EQ(FieldToText(rec.data(), f), ReferenceDecimalToText(rec.data(), f))
        << "words " << f.AbsLength() << " decimals " << d << " record " << i;
  }
}

TEST(FastFieldText, StoredNumberTextsAsNormalised) {
  std::mt19937_64 rng(5);
  for (int i = 0; i < 300000; i++) {
    const PStr text = SampleText(rng);
    const int d = static_cast<int>(rng() % 5);
    // Both buffers start with the same random bytes and are compared whole, so bytes outside the
    // field must match too. 40 bytes are 20 words, far more than the six a field takes here.
    std::vector<uint8_t> fast(40), slow(40);
    for (size_t b = 0; b < fast.size(); b++) fast[b] = slow[b] = static_cast<uint8_t>(rng());
    if (i % 2 == 0) {
      const FieldDef f = Field(ftDecimal, 1 + static_cast<int>(rng() % 6), d);
      ASSERT_EQ(TextToField(fast.data(), f, text), kCodecOk);
      ReferenceTextToDecimal(slow.data(), f, text);
      ASSERT_EQ(fast, slow) << "decimal of " << f.length << " words, " << d << " decimals: '"
                            << text.str() << "'";
    } else {
      const int bits = 1 + static_cast<int>(rng() % 16);
      // The place is at most 16 - bits, which keeps the field within its word.
      const FieldDef f = Field(ftBitNumber, bits, d, static_cast<int>(rng() % (17 - bits)));
      PStr rejected;
      const int status = TextToField(fast.data(), f, text, &rejected);
      ASSERT_EQ(status, ReferenceTextToBitNumber(slow.data(), f, text)) << "'" << text.str() << "'";
      ASSERT_EQ(fast, slow) << "bit number, " << d << " decimals: '" << text.str() << "'";
      if (status != kCodecOk) {
        // The refused text is the normalised one of five characters, so the limit of 40 does not
        // shorten it.
        ASSERT_EQ(rejected, NormaliseNumber(text, 5, d).view().substr(0, 40)) << text.str();
      }
    }
  }
}

}  // namespace
}  // namespace pv
