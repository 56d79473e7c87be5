/*
 * Checks copying, comparing, text output and bounds checks on images a few bytes long. Part and
 * Key assemble a descriptor, and most tests loop over a table of cases whose name is printed on a
 * mismatch. A locator in braces reads type, word, length, position, with words counted from 1.
 * Images are given as stored, low byte first, either as literal bytes or built by Record.
 */
#include "index/key_compare.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "codec/field_def.h"
#include "testing/fixture.h"

namespace pv {
namespace {

using testing::Bytes;
using testing::Record;

KeyPart Part(FieldLocator data, FieldLocator key, uint8_t mode = cmBytes, int16_t width = 0) {
  KeyPart p;
  p.data = data;
  p.key = key;
  p.compare_mode = mode;
  p.width = width;
  return p;
}

KeyDescriptor Key(std::vector<KeyPart> parts, int image_size) {
  KeyDescriptor k;
  k.key_number = 1;
  // An entry is the key image plus kLinksSize bytes, so callers pass the size of the image alone.
  k.entry_size = image_size + kLinksSize;
  k.parts = std::move(parts);
  return k;
}

std::string Hex(const Bytes& b) {
  std::string s;
  // Room for two hex digits, the blank and the terminating zero.
  char buf[4];
  for (uint8_t x : b) {
    snprintf(buf, sizeof(buf), "%02X ", x);
    s += buf;
  }
  return s;
}

TEST(BuildKeyImage, CopiesEachFieldByTheTypeOfItsDataLocator) {
  struct Case {
    const char* name;
    KeyPart part;
    Bytes record;
    Bytes image;  // expected; the image starts as EE bytes
  };
  // Bit positions count from the most significant bit. In the first case bytes 50 0A form word
  // 0A50, where position 4 holds A, and position 12 is the lowest four bits of the key word, so EE
  // becomes EA. In the digits case the places move down by one: 1 lands in the high half of byte 0
  // (1E), 2 and 3 share byte 1 (32), 4 and 5 share byte 2 (54), and 6 takes the low half of byte 3
  // (E6).
  for (const Case& c : std::initializer_list<Case>{
           // Bits 4..7 of word 1 (hex A) go to bits 12..15 of key word 1;
           // the other bits of the key word stay.
           {"bits",
            Part({ftBitNumber, 1, 4, 4}, {ftBitNumber, 1, 4, 12}),
            {0x50, 0x0A, 0, 0},
            {0xEA, 0xEE, 0xEE, 0xEE}},
           {"date word",
            Part({ftDate1900, 2, 16, 0}, {ftDate1900, 1, 16, 0}),
            {0, 0, 0x6C, 0x97},
            {0x6C, 0x97, 0xEE, 0xEE}},
           // Ten bytes from byte 3 although the key locator says 2.
           {"text",
            Part({ftText, 2, 10, 1}, {ftText, 1, 2, 1}),
            {'-', '-', '-', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', '-'},
            {0xEE, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 0xEE}},
           // Digits "123456" from place 2 of word 1 to place 1 of key word 1.
           {"digits",
            Part({ftPackedDigits, 1, 6, 2}, {ftPackedDigits, 1, 6, 1}),
            {0x00, 0x21, 0x43, 0x65},
            {0x1E, 0x32, 0x54, 0xE6}},
           {"decimal",
            Part({ftDecimal, 2, 2, 0}, {ftDecimal, 1, 2, 0}),
            {9, 9, 0x01, 0x00, 0x0F, 0x27},
            {0x01, 0x00, 0x0F, 0x27}},
           {"no storage form",
            Part({7, 1, 2, 0}, {7, 1, 2, 0}),
            {1, 2, 3, 4},
            {0xEE, 0xEE, 0xEE, 0xEE}},
           {"no part record", Part({}, {}), {1, 2, 3, 4}, {0xEE, 0xEE, 0xEE, 0xEE}},
       }) {
    KeyDescriptor key = Key({c.part}, static_cast<int>(c.image.size()));
    // The EE fill makes a stray write visible down to half a byte, since the expected images keep
    // an E wherever no field reaches.
    Bytes image(c.image.size(), 0xEE);
    BuildKeyImage(c.record.data(), image.data(), key);
    EXPECT_EQ(Hex(image), Hex(c.image)) << c.name;
  }
}

TEST(CompareKey, ComparesEachPartTypeByItsStorageForm) {
  struct Case {
    const char* name;
    KeyPart part;
    Bytes record;
    Bytes image;
    int result;
  };
  const FieldLocator word1{ftBitNumber, 1, 16, 0};
  const FieldLocator text5{ftText, 1, 5, 0};
  const FieldLocator dec2{ftDecimal, 1, 2, 0};
  auto decimal = [](int64_t v) { return Record(2).Decimal(1, 2, v).bytes(); };
  auto text = [](const char* s) { return Record(3).Text(1, 0, 5, s).bytes(); };
  // Spelled out in bytes because the first letter is code 195. The two blanks fill the five-byte
  // field, and the last 0 lies outside it, completing the third word.
  const Bytes koi8_c_caron{195, 'A', 'J', ' ', ' ', 0};
  // The values are picked so that a wrong method gives a different answer. 8000 against 0001 is
  // greater only as unsigned, and E0 against 'A' only with unsigned bytes. CHATA falls between
  // HRAD and IVAN only when CH is one letter sorted after H; by bytes it would come before both.
  // In "bits at own places" the words 3000 and 0003 are equal because each side reads its 3 from
  // its own position.
  for (const Case& c : std::initializer_list<Case>{
           {"bits unsigned", Part(word1, word1), {0x00, 0x80}, {0x01, 0x00}, 1},
           {"bits smaller", Part(word1, word1), {5, 0}, {9, 0}, -1},
           {"bits at own places",
            Part({ftBitNumber, 1, 4, 0}, {ftBitNumber, 1, 4, 12}),
            {0x00, 0x30},
            {0x03, 0x00},
            0},
           {"text prefix first",
            Part({ftText, 1, 2, 0}, {ftText, 1, 3, 0}),
            {'A', 'B', 'C', 0},
            {'A', 'B', 'C', 0},
            -1},
           {"text unsigned bytes",
            Part(text5, text5),
            {0xE0, 0, 0, 0, 0, 0},
            {'A', 0, 0, 0, 0, 0},
            1},
           {"text case counts in bytes", Part(text5, text5), text("abc"), text("ABC"), 1},
           {"collated CH after H", Part(text5, text5, cmCollated), text("CHATA"), text("HRAD"), 1},
           {"collated CH before I", Part(text5, text5, cmCollated), text("CHATA"), text("IVAN"),
            -1},
           {"folded case", Part(text5, text5, cmFolded), text("abc"), text("ABC"), 0},
           {"folded diacritics", Part(text5, text5, cmFolded), koi8_c_caron, text("CAJ"), 0},
           {"folded order", Part(text5, text5, cmFolded), text("abd"), text("ABC"), 1},
           {"digits", Part({ftPackedDigits, 1, 4, 0}, {ftPackedDigits, 1, 4, 0}),
            Record(1).Packed(1, 0, "1234").bytes(), Record(1).Packed(1, 0, "1240").bytes(), -1},
           {"digits from own places", Part({ftPackedDigits, 1, 3, 1}, {ftPackedDigits, 1, 3, 0}),
            Record(1).Packed(1, 1, "987").bytes(), Record(1).Packed(1, 0, "987").bytes(), 0},
           {"decimal 10000 > 9999", Part(dec2, dec2), decimal(10000), decimal(9999), 1},
           {"decimal equal", Part(dec2, dec2), decimal(123456), decimal(123456), 0},
           {"decimal -1 < 0", Part(dec2, dec2), decimal(-1), decimal(0), -1},
           {"decimal 0 > -1", Part(dec2, dec2), decimal(0), decimal(-1), 1},
           {"decimal -2 < -1", Part(dec2, dec2), decimal(-2), decimal(-1), -1},
           {"no storage form", Part({7, 1, 2, 0}, {7, 1, 2, 0}), {1, 2}, {3, 4}, 0},
           {"no part record", Part({}, {}), {1, 2}, {3, 4}, 0},
       }) {
    KeyDescriptor key = Key({c.part}, static_cast<int>(c.image.size()));
    // 255 exceeds the single part of the key, so n doesn't cut the comparison short.
    EXPECT_EQ(CompareKey(255, c.record.data(), c.image.data(), key), c.result) << c.name;
  }
}

TEST(CompareKey, StopsAtTheFirstDifferingPartOrAfterNParts) {
  const FieldLocator w1{ftBitNumber, 1, 16, 0}, w2{ftBitNumber, 2, 16, 0};
  KeyDescriptor key = Key({Part(w1, w1), Part(w2, w2)}, 4);
  struct Case {
    uint16_t r1, r2, k1, k2;
    int n, result;
  };
  // In the first row 1 < 2 gives -1 although the second part, 9 against 0, points the other way.
  // In the rows with 2 on both sides the second part decides, unless n is 1 or 0; then it isn't
  // reached and the result is 0.
  for (const Case& c : std::initializer_list<Case>{
           {1, 9, 2, 0, 255, -1},  // the first part decides
           {2, 9, 2, 0, 255, 1},
           {2, 9, 2, 0, 1, 0},  // only the first part compared
           {2, 9, 2, 0, 0, 0},
           {2, 0, 2, 0, 255, 0},
       }) {
    Bytes r = Record(2).Word(1, c.r1).Word(2, c.r2).bytes();
    Bytes k = Record(2).Word(1, c.k1).Word(2, c.k2).bytes();
    EXPECT_EQ(CompareKey(c.n, r.data(), k.data(), key), c.result)
        << c.r1 << "," << c.r2 << " n=" << c.n;
  }
}

TEST(CompareRecordKeys, ReadsBothRecordsThroughTheDataLocators) {
  // The key locator points elsewhere and must not be used.
  KeyDescriptor key = Key({Part({ftBitNumber, 2, 16, 0}, {ftBitNumber, 1, 16, 0})}, 2);
  Bytes a = Record(2).Word(1, 7).Word(2, 5).bytes();
  Bytes b = Record(2).Word(1, 1).Word(2, 5).bytes();
  Bytes c = Record(2).Word(1, 7).Word(2, 6).bytes();
  // Word 1 differs, 7 against 1, and it is the word the key locator names. A comparison that used
  // that locator would not return 0.
  EXPECT_EQ(CompareRecordKeys(a.data(), b.data(), key), 0);
  // Here word 1 is equal and word 2, which the data locator names, has 5 < 6.
  EXPECT_EQ(CompareRecordKeys(a.data(), c.data(), key), -1);
}

TEST(KeyText, JoinsTheTextFormsOfTheKeyImageFields) {
  // The width of 5 pads 42 with three blanks on the left, and the part of type 0 adds neither text
  // nor a separator. The text's data locator names word 3, outside this two-word image, so the
  // expected AB can only come through the key locator, word 2.
  KeyDescriptor key = Key({Part({ftBitNumber, 1, 16, 0}, {ftBitNumber, 1, 16, 0}, cmBytes, 5),
                           Part({}, {}),  // a part no record names
                           Part({ftText, 3, 2, 0}, {ftText, 2, 2, 0})},
                          4);
  Bytes image = Record(2).Word(1, 42).Text(2, 0, 2, "AB").bytes();
  EXPECT_EQ(KeyText(image.data(), key), "   42AB");
}

TEST(PartFits, RefusesFieldsOutsideTheirImages) {
  struct Case {
    const char* name;
    KeyPart part;
    bool fits;
  };
  // The record has 16 bytes, words 1 to 8, and the key image 4 bytes, words 1 and 2. Four digits
  // in word 8 just fit, ending at place 32 of 32, while a two-word decimal there would end at byte
  // 18. The two text refusals cover both directions: six bytes copied by the data length, and five
  // bytes compared by the key length. Word 0 is refused for a text, but the empty part passes
  // because its type has no method.
  for (const Case& c : std::initializer_list<Case>{
           {"bits", Part({ftBitNumber, 8, 16, 0}, {ftBitNumber, 2, 16, 0}), true},
           {"bits past the word", Part({ftBitNumber, 1, 8, 9}, {ftBitNumber, 1, 8, 0}), false},
           {"bits past the record", Part({ftBitNumber, 9, 16, 0}, {ftBitNumber, 1, 16, 0}), false},
           {"key bits past the image", Part({ftBitNumber, 1, 16, 0}, {ftBitNumber, 3, 16, 0}),
            false},
           {"decimals make no place", Part({ftBitNumber, 1, 4, 100}, {ftBitNumber, 1, 4, 0}),
            false},
           {"text", Part({ftText, 7, 4, 0}, {ftText, 1, 4, 0}), true},
           {"text copied past the image", Part({ftText, 1, 6, 0}, {ftText, 1, 4, 0}), false},
           {"key text longer than the image", Part({ftText, 1, 2, 0}, {ftText, 1, 5, 0}), false},
           {"digits", Part({ftPackedDigits, 8, 4, 0}, {ftPackedDigits, 2, 4, 0}), true},
           {"digits past the image", Part({ftPackedDigits, 1, 5, 0}, {ftPackedDigits, 2, 5, 0}),
            false},
           {"decimal past the record", Part({ftDecimal, 8, 2, 0}, {ftDecimal, 1, 2, 0}), false},
           {"word 0", Part({ftText, 0, 1, 0}, {ftText, 1, 1, 0}), false},
           {"no part record", Part({}, {}), true},
       }) {
    EXPECT_EQ(PartFits(c.part, 16, 4), c.fits) << c.name;
  }
}

}  // namespace
}  // namespace pv
