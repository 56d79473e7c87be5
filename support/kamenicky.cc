/*
 * Converts between UTF-8 and Kamenický one character at a time, the decoder moving an index that
 * the conversion loop shares with it. What has no letter byte becomes "?", so only texts without
 * such characters survive a round trip.
 */
#include "support/kamenicky.h"

#include <cstdint>

namespace pv {

namespace {

constexpr char kUnknown = '?';

// The Kamenický byte of a letter of the suite with diacritics or of "§";
// -1 for every other character.
int LetterByteOf(uint32_t code_point) {
  // Results below 0x80, negative ones included, count as no letter; the caller has handled ASCII
  // already.
  const int byte = KamenickyByte(code_point);
  if (byte < 0x80) return -1;
  const int pos = LetterPosition(static_cast<uint8_t>(byte), kKamenicky);
  return (pos >= 1 && pos <= kLastLetterPosition) || pos == kSectionSignPosition ? byte : -1;
}

}  // namespace

void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // For ř, U+0159, this gives 0xC0 | 5 = 0xC5, then 0x80 | 0x19 = 0x99.
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool DecodeUtf8(std::string_view text, size_t* i, uint32_t* code_point) {
  const uint8_t b = static_cast<uint8_t>(text[*i]);
  if (b < 0x80) {
    *code_point = b;
    ++*i;
    return true;
  }
  // The length of the sequence from its lead byte.
  const size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  // Checked before the loop below reads ahead, so it stays inside the text.
  if (len == 0 || *i + len > text.size()) {
    ++*i;
    return false;
  }
  uint32_t cp = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (size_t k = 1; k < len; k++) {
    const uint8_t c = static_cast<uint8_t>(text[*i + k]);
    if ((c & 0xC0) != 0x80) {
      // Only the lead byte is passed, so "\xC3" followed by "A" converts to "?A".
      ++*i;
      return false;
    }
    cp = cp << 6 | (c & 0x3F);
  }
  *i += len;
  // Overlong forms and surrogates are not characters.
  static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // E0 82 A7 decodes to 0xA7, below the 0x800 that three bytes require.
  if (cp < kMin[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
  *code_point = cp;
  return true;
}

std::string Utf8ToKamenicky(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    uint32_t cp;
    int byte = -1;
    // DecodeUtf8 moves i on failure too, so the loop ends.
    if (DecodeUtf8(utf8, &i, &cp)) byte = cp < 0x80 ? static_cast<int>(cp) : LetterByteOf(cp);
    out.push_back(byte < 0 ? kUnknown : static_cast<char>(byte));
  }
  return out;
}

PStr KamenickyText(std::string_view utf8) { return PStr(Utf8ToKamenicky(utf8)); }

std::string KamenickyToUtf8(std::string_view kam) {
  std::string out;
  out.reserve(kam.size() * 2);
  for (char ch : kam) AppendUtf8(KamenickyCodePoint(static_cast<uint8_t>(ch)), &out);
  return out;
}

}  // namespace pv
