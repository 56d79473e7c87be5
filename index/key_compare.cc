/*
 * Copies key fields from record images into key images, compares them, and turns them into text.
 * MethodOf reduces the data locator's type to a storage form, and that form steers the bounds
 * checks, the copying and the comparing alike, so the three must be changed together.
 * BuildKeyImage and the compare functions check no bounds themselves: PartFits, or DataLocatorsFit
 * where only records are read, has to have passed first. KeyText works from the key locator's type
 * instead and does its own check.
 */
#include "index/key_compare.h"

#include <algorithm>
#include <string_view>

#include "codec/field_codec.h"
#include "index/codepage.h"

namespace pv {

namespace {

enum class Method { kNone, kBits, kText, kDigits, kDecimal };

Method MethodOf(uint8_t type) {
  switch (type) {
    case ftBitNumber:
    case ftMonthYear1840:
    case ftListedNumber:
    case ftDate1830:
    case ftDate1900:
    case ftMonthYear1900: return Method::kBits;
    case ftText: return Method::kText;
    case ftPackedDigits: return Method::kDigits;
    case ftDecimal: return Method::kDecimal;
    default: return Method::kNone;
  }
}

int Sign(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }

// Byte offset of the locator's first word.
int64_t WordOffset(const FieldLocator& l) { return 2 * int64_t{l.word_index - 1}; }

// True when `count` units of the locator's field lie inside `bytes` bytes.
bool SpanFits(Method m, const FieldLocator& l, int count, int64_t bytes) {
  // A part without a method touches no bytes, so its locator may hold anything, word 0 included.
  if (m == Method::kNone) return true;
  if (l.word_index < 1) return false;
  int64_t base = WordOffset(l);
  switch (m) {
    // A bit field may not cross into the next word: position 9 with 8 bits ends at 17 and is
    // refused.
    case Method::kBits: return l.position + count <= 16 && base + 2 <= bytes;
    case Method::kText: return base + l.position + count <= bytes;
    // Counted in half bytes, two to a byte: 5 digits from word 2, position 0, end at place 9, one
    // more than a 4-byte image has.
    case Method::kDigits: return 2 * base + l.position + count <= 2 * bytes;
    case Method::kDecimal: return base + 2 * int64_t{count} <= bytes;
    case Method::kNone: break;
  }
  return true;
}

uint16_t ReadBits(const uint8_t* image, const FieldLocator& l) {
  if (l.length == 0) return 0;
  return GetBits(GetWord(image, l.word_index), l.position, l.length);
}

void WriteBits(uint8_t* image, const FieldLocator& l, uint16_t v) {
  if (l.length == 0) return;
  // The word is read, changed and stored again, so its bits outside the field keep their values.
  SetWord(image, l.word_index, PutBits(GetWord(image, l.word_index), l.position, l.length, v));
}

// Digit places are numbered across the image: place q lies in byte q / 2,
// the earlier place of a byte in its low half.
int64_t FirstPlace(const FieldLocator& l) { return 2 * WordOffset(l) + l.position; }
// A byte 0x21 at the start of the image gives 1 for place 0 and 2 for place 1. Word 2, position 1
// is place 5, the high half of byte 2.
int GetPlace(const uint8_t* image, int64_t q) {
  uint8_t b = image[q / 2];
  return (q % 2 == 0) ? (b & 0x0F) : (b >> 4);
}
void SetPlace(uint8_t* image, int64_t q, int digit) {
  uint8_t& b = image[q / 2];
  if (q % 2 == 0) {
    b = static_cast<uint8_t>((b & 0xF0) | (digit & 0x0F));
  } else {
    b = static_cast<uint8_t>((b & 0x0F) | (digit & 0x0F) << 4);
  }
}

int CompareBytes(std::string_view a, std::string_view b) {
  return Sign(a.compare(b));  // unsigned bytes, a prefix first
}

// Texts of KOI8-CS letters without diacritics, A..Z for a..z.
void FoldText(const uint8_t* src, int n, uint8_t* dst) {
  std::copy_n(src, n, dst);
  // Converting first lets letters that lose their diacritics also pass through the a..z loop
  // below.
  ConvertCodePageBytes(dst, n, kKoi8Cs, kPlainAscii);
  for (int i = 0; i < n; i++) {
    if (dst[i] >= 'a' && dst[i] <= 'z') dst[i] = static_cast<uint8_t>(dst[i] - 32);
  }
}

int CompareText(const uint8_t* a, int na, const uint8_t* b, int nb, uint8_t mode) {
  auto view = [](const uint8_t* p, int n) {
    return std::string_view(reinterpret_cast<const char*>(p), n);
  };
  if (mode == cmCollated) {
    return Sign(CollateCompare(view(a, na), view(b, nb), kKoi8Cs));
  }
  if (mode == cmFolded) {
    uint8_t fa[256], fb[256];  // lengths are at most 255
    FoldText(a, na, fa);
    FoldText(b, nb, fb);
    return CompareBytes(view(fa, na), view(fb, nb));
  }
  // Any mode other than the two above, an unknown value included, compares plain bytes.
  return CompareBytes(view(a, na), view(b, nb));
}

// ftDecimal numbers of n words: two's complement over all words, the first
// word most significant.
int CompareDecimal(const uint8_t* a, const FieldLocator& la, const uint8_t* b,
                   const FieldLocator& lb, int n) {
  if (n == 0) return 0;
  bool neg_a = GetWord(a, la.word_index) & 0x8000;
  bool neg_b = GetWord(b, lb.word_index) & 0x8000;
  if (neg_a != neg_b) return neg_a ? -1 : 1;
  // With equal signs, comparing the words as unsigned gives the right order for negatives too: in
  // two's complement -2 ends in word FFFE and -1 in FFFF.
  for (int i = 0; i < n; i++) {
    uint16_t wa = GetWord(a, la.word_index + i);
    uint16_t wb = GetWord(b, lb.word_index + i);
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  return 0;
}

// Compares one part: side a through locator la, side b through lb, by the
// method of the data locator's type, `count` being the data Length.
int ComparePart(const KeyPart& part, const uint8_t* a, const FieldLocator& la, const uint8_t* b,
                const FieldLocator& lb) {
  int count = part.data.length;
  switch (MethodOf(part.data.type)) {
    case Method::kBits: {
      uint16_t va = ReadBits(a, la), vb = ReadBits(b, lb);
      return va < vb ? -1 : va > vb ? 1 : 0;
    }
    case Method::kText:
      // Each side uses its own length here, while digits and decimals use the data length for
      // both. "AB" in the record against "ABC" in the key image therefore gives -1.
      return CompareText(a + WordOffset(la) + la.position, la.length,
                         b + WordOffset(lb) + lb.position, lb.length, part.compare_mode);
    case Method::kDigits: {
      int64_t qa = FirstPlace(la), qb = FirstPlace(lb);
      // The earliest place weighs most: 1234 against 1240 is settled at the third digit, 3 < 4,
      // giving -1.
      for (int i = 0; i < count; i++) {
        int da = GetPlace(a, qa + i), db = GetPlace(b, qb + i);
        if (da != db) return da < db ? -1 : 1;
      }
      return 0;
    }
    case Method::kDecimal: return CompareDecimal(a, la, b, lb, count);
    case Method::kNone: break;
  }
  return 0;
}

FieldDef KeyFieldDef(const KeyPart& part) {
  FieldDef def;
  def.type = part.key.type;
  def.word_index = static_cast<int16_t>(part.key.word_index);
  def.length = part.key.length;
  def.width = part.width;
  def.position = part.key.position;
  return def;
}

}  // namespace

bool PartFits(const KeyPart& part, int record_bytes, int image_bytes) {
  Method m = MethodOf(part.data.type);
  const FieldLocator& d = part.data;
  const FieldLocator& k = part.key;
  if (!SpanFits(m, d, d.length, record_bytes)) return false;
  // The count is the largest extent used on the key side. Bits are written and read with the key
  // locator's own length. Text is copied with the data length but compared with the key length, so
  // the longer one must fit: a 6-byte text with a key length of 4 still writes 6 bytes.
  int key_count = d.length;
  if (m == Method::kBits) key_count = k.length;
  if (m == Method::kText) key_count = std::max(k.length, d.length);
  if (!SpanFits(m, k, key_count, image_bytes)) return false;
  // KeyText reads the field by the key locator's type, which can differ from the data type checked
  // above. Type 0 is exempt because KeyText skips it.
  if (k.type != 0 && !FieldFits(KeyFieldDef(part), image_bytes)) return false;
  return true;
}

bool DataLocatorsFit(const KeyDescriptor& key, int record_bytes) {
  for (const KeyPart& part : key.parts) {
    // Checking the data side alone is enough for CompareRecordKeys, which never reads a key
    // locator.
    if (!SpanFits(MethodOf(part.data.type), part.data, part.data.length, record_bytes)) {
      return false;
    }
  }
  return true;
}

void BuildKeyImage(const uint8_t* record, uint8_t* key_image, const KeyDescriptor& key) {
  for (const KeyPart& part : key.parts) {
    const FieldLocator& d = part.data;
    const FieldLocator& k = part.key;
    switch (MethodOf(d.type)) {
      case Method::kBits: WriteBits(key_image, k, ReadBits(record, d)); break;
      case Method::kText:
        std::copy_n(record + WordOffset(d) + d.position, d.length,
                    key_image + WordOffset(k) + k.position);
        break;
      case Method::kDigits: {
        int64_t qd = FirstPlace(d), qk = FirstPlace(k);
        for (int i = 0; i < d.length; i++) {
          // Single places are moved because the two fields may start in different halves of a
          // byte, where a byte copy would shift the digits.
          SetPlace(key_image, qk + i, GetPlace(record, qd + i));
        }
        break;
      }
      case Method::kDecimal:
        std::copy_n(record + WordOffset(d), 2 * d.length, key_image + WordOffset(k));
        break;
      case Method::kNone: break;
    }
  }
}

int CompareKey(int n, const uint8_t* record, const uint8_t* key_image, const KeyDescriptor& key) {
  int result = 0;
  int compared = 0;
  for (const KeyPart& part : key.parts) {
    // A part without a method also counts toward n, though it compares equal. With n = 0, or no
    // parts, the result stays 0.
    if (compared >= n) break;
    result = ComparePart(part, record, part.data, key_image, part.key);
    compared++;
    if (result != 0) break;
  }
  return result;
}

int CompareRecordKeys(const uint8_t* a, const uint8_t* b, const KeyDescriptor& key) {
  for (const KeyPart& part : key.parts) {
    int c = ComparePart(part, a, part.data, b, part.data);
    if (c != 0) return c;
  }
  return 0;
}

PStr KeyText(const uint8_t* key_image, const KeyDescriptor& key) {
  PStr text;
  for (const KeyPart& part : key.parts) {
    if (part.key.type == 0) continue;
    FieldDef def = KeyFieldDef(part);
    // A field that doesn't fit is left out of the text, and the remaining parts are still joined.
    if (!FieldFits(def, key.image_size())) continue;
    text.Append(FieldToText(key_image, def).view());
  }
  return text;
}

}  // namespace pv
