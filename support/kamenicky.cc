#include "support/kamenicky.h"

#include <cstdint>

namespace pv {

namespace {

struct Letter {
  uint32_t code_point;
  uint8_t byte;
};

// The Czech and Slovak letters with diacritics and the paragraph sign, with
// their Kamenický bytes.
constexpr Letter kLetters[] = {
    {0x00E1, 160},  // á
    {0x00E4, 132},  // ä
    {0x00C1, 143},  // Á
    {0x00C4, 142},  // Ä
    {0x010D, 135},  // č
    {0x010C, 128},  // Č
    {0x010F, 131},  // ď
    {0x010E, 133},  // Ď
    {0x011B, 136},  // ě
    {0x00E9, 130},  // é
    {0x011A, 137},  // Ě
    {0x00C9, 144},  // É
    {0x00ED, 161},  // í
    {0x00CD, 139},  // Í
    {0x013A, 141},  // ĺ
    {0x013E, 140},  // ľ
    {0x0139, 138},  // Ĺ
    {0x013D, 156},  // Ľ
    {0x0148, 164},  // ň
    {0x0147, 165},  // Ň
    {0x00F6, 148},  // ö
    {0x00F3, 162},  // ó
    {0x00F4, 147},  // ô
    {0x00D6, 153},  // Ö
    {0x00D3, 149},  // Ó
    {0x00D4, 167},  // Ô
    {0x0155, 170},  // ŕ
    {0x0159, 169},  // ř
    {0x0154, 171},  // Ŕ
    {0x0158, 158},  // Ř
    {0x0161, 168},  // š
    {0x0160, 155},  // Š
    {0x0165, 159},  // ť
    {0x0164, 134},  // Ť
    {0x00FC, 129},  // ü
    {0x016F, 150},  // ů
    {0x00FA, 163},  // ú
    {0x00DC, 154},  // Ü
    {0x016E, 166},  // Ů
    {0x00DA, 151},  // Ú
    {0x00FD, 152},  // ý
    {0x00DD, 157},  // Ý
    {0x017E, 145},  // ž
    {0x017D, 146},  // Ž
    {0x00A7, 173},  // §
};

constexpr char kUnknown = '?';

int ByteFor(uint32_t cp) {
  for (const Letter& l : kLetters) {
    if (l.code_point == cp) return l.byte;
  }
  return -1;
}

uint32_t CodePointFor(uint8_t byte) {
  for (const Letter& l : kLetters) {
    if (l.byte == byte) return l.code_point;
  }
  return 0xFFFD;
}

void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::string Utf8ToKamenicky(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const uint8_t b = static_cast<uint8_t>(utf8[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    // Length of the sequence from its lead byte; a broken sequence counts
    // as one unknown character per byte.
    int len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    uint32_t cp = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len > 0 && i + static_cast<size_t>(len) <= utf8.size();
    for (int k = 1; ok && k < len; ++k) {
      const uint8_t c = static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = cp << 6 | (c & 0x3F);
    }
    if (!ok) {
      out.push_back(kUnknown);
      ++i;
      continue;
    }
    const int byte = ByteFor(cp);
    out.push_back(byte < 0 ? kUnknown : static_cast<char>(byte));
    i += static_cast<size_t>(len);
  }
  return out;
}

PStr KamenickyText(std::string_view utf8) { return PStr(Utf8ToKamenicky(utf8)); }

std::string KamenickyToUtf8(std::string_view kam) {
  std::string out;
  out.reserve(kam.size() * 2);
  for (char ch : kam) {
    const uint8_t b = static_cast<uint8_t>(ch);
    AppendUtf8(b < 0x80 ? b : CodePointFor(b), &out);
  }
  return out;
}

}  // namespace pv
