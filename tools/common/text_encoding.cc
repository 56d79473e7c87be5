/*
 * Converts text between Kamenický and UTF-8 or Windows-1250, and explains in Czech why a text
 * cannot be converted. Encoder and decoder each fill a table for the bytes 0x80 to 0xFF when
 * constructed. The decoder passes bytes below 0x80 through unchanged and stops at the first
 * character it cannot convert. It then fills a DecodeFault, which DecodeFaultText words; that call
 * needs the encoding the decoder was built with.
 */
#include "tools/common/text_encoding.h"

#include <cstdio>
#include <cstring>

#include "support/codepage_tables.h"
#include "support/kamenicky.h"

namespace pv {

namespace {

constexpr uint32_t kNoCharacter = 0xFFFD;  // what Windows-1250 has for its empty bytes

// The Kamenický byte of a character; -1 for none. The Czech and Slovak
// letters lie below U+0180 and are found in a table; the rest (box
// drawing, symbols) by the code-page tables' own search.
int KamenickyByteOf(uint32_t code_point) {
  constexpr uint32_t kTableEnd = 0x180;
  struct Table {
    int16_t byte[kTableEnd];
    Table() {
      // Every slot starts as -1, so a character without a byte is told apart from byte 0. The
      // slots are 16 bits wide because they must hold both -1 and 255.
      for (uint32_t cp = 0; cp < kTableEnd; cp++) byte[cp] = -1;
      for (int b = 0; b < 256; b++) {
        const uint32_t cp = KamenickyCodePoint(static_cast<uint8_t>(b));
        if (cp < kTableEnd) byte[cp] = static_cast<int16_t>(b);
      }
    }
  };
  // A local static is built once, on the first call, even when several threads arrive together;
  // after that the table is only read.
  static const Table table;
  if (code_point < kTableEnd) return table.byte[code_point];
  return KamenickyByte(code_point);
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string ByteText(uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", b);
  return buf;
}

}  // namespace

// Letter case does not matter, and *encoding is left untouched when the name is unknown.
bool ParseTextEncoding(std::string_view name, TextEncoding* encoding) {
  const std::string n = Lower(name);
  if (n == "utf-8" || n == "utf8") {
    *encoding = TextEncoding::kUtf8;
  } else if (n == "cp1250" || n == "windows-1250") {
    *encoding = TextEncoding::kCp1250;
  } else {
    return false;
  }
  return true;
}

const char* TextEncodingName(TextEncoding encoding) {
  return encoding == TextEncoding::kUtf8 ? "UTF-8" : "Windows-1250";
}

KamenickyEncoder::KamenickyEncoder(TextEncoding encoding) {
  for (int b = 0x80; b < 0x100; b++) {
    Bytes& e = upper_[b - 0x80];
    const uint32_t cp = KamenickyCodePoint(static_cast<uint8_t>(b));
    if (encoding == TextEncoding::kUtf8) {
      std::string utf8;
      AppendUtf8(cp, &utf8);
      e.length = static_cast<uint8_t>(utf8.size());
      // copy adds no terminating zero, so `length` alone tells where the character ends.
      utf8.copy(e.bytes, utf8.size());
      continue;
    }
    // A character that Windows-1250 lacks, such as the box-drawing "│", matches nothing here and
    // leaves its entry as it was initialised.
    for (int w = 0x80; w < 0x100; w++) {
      if (Windows1250CodePoint(static_cast<uint8_t>(w)) == cp) {
        e.length = 1;
        e.bytes[0] = static_cast<char>(w);
        break;
      }
    }
  }
}

KamenickyDecoder::KamenickyDecoder(TextEncoding encoding) : encoding_(encoding) {
  for (int b = 0x80; b < 0x100; b++) {
    const uint32_t cp = Windows1250CodePoint(static_cast<uint8_t>(b));
    // An entry is a Kamenický byte, -1 for a character that has none, or -2 for a byte
    // Windows-1250 leaves empty. Byte 0x80 is "€" and gives -1, byte 0x81 gives -2; Decode reports
    // the two as different faults.
    cp1250_upper_[b - 0x80] = cp == kNoCharacter ? -2 : static_cast<int16_t>(KamenickyByteOf(cp));
  }
}

bool IsAscii(std::string_view text) {
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    // memcpy reads the eight bytes at any alignment. The mask then tests the top bit of each, so
    // their order in the integer does not matter.
    uint64_t eight;
    std::memcpy(&eight, text.data() + i, 8);
    if ((eight & 0x8080808080808080ull) != 0) return false;
  }
  // Up to seven bytes remain: a text of 19 takes two rounds above and three here.
  for (; i < text.size(); i++) {
    if (static_cast<uint8_t>(text[i]) >= 0x80) return false;
  }
  return true;
}

bool KamenickyDecoder::Decode(std::string_view text, std::string* kam, DecodeFault* fault) const {
  // Plain ASCII, the most of what comes, is the same in every encoding.
  if (IsAscii(text)) {
    kam->assign(text);
    return true;
  }
  // Both ways below append to *kam, so its old content must go first. After a fault it holds the
  // part converted so far.
  kam->clear();
  if (encoding_ == TextEncoding::kUtf8) return DecodeUtf8Text(text, kam, fault);
  for (size_t i = 0; i < text.size(); i++) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      kam->push_back(static_cast<char>(b));
      continue;
    }
    const int k = cp1250_upper_[b - 0x80];
    if (k < 0) {
      fault->kind = k == -2 ? DecodeFault::kEmptyCp1250 : DecodeFault::kNoKamenicky;
      // One byte is one character in Windows-1250, so the position counted from 1 is the
      // character's number.
      fault->character = i + 1;
      fault->byte = b;
      fault->text.clear();
      // An empty byte has no character to show, so the text stays empty for it.
      if (k == -1) AppendUtf8(Windows1250CodePoint(b), &fault->text);
      return false;
    }
    kam->push_back(static_cast<char>(k));
  }
  return true;
}

bool KamenickyDecoder::DecodeUtf8Text(std::string_view text, std::string* kam,
                                      DecodeFault* fault) const {
  size_t i = 0, n = 0;
  while (i < text.size()) {
    // n counts characters while i counts bytes: in "č€" the fault at "€" is character 2, although
    // it starts at byte index 2 after the two bytes of "č".
    n++;
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      kam->push_back(static_cast<char>(b));
      i++;
      continue;
    }
    // DecodeUtf8 moves i, so the start is kept to cut the whole character out for the fault's
    // text.
    const size_t start = i;
    uint32_t cp = 0;
    if (!DecodeUtf8(text, &i, &cp)) {
      fault->kind = DecodeFault::kBrokenUtf8;
      fault->character = n;
      fault->byte = b;
      fault->text.clear();
      return false;
    }
    const int k = KamenickyByteOf(cp);
    if (k < 0) {
      fault->kind = DecodeFault::kNoKamenicky;
      fault->character = n;
      fault->byte = b;
      fault->text.assign(text.substr(start, i - start));
      return false;
    }
    kam->push_back(static_cast<char>(k));
  }
  return true;
}

std::string DecodeFaultText(const DecodeFault& fault, TextEncoding encoding) {
  const std::string where = "(znak " + std::to_string(fault.character) + ")";
  switch (fault.kind) {
    case DecodeFault::kBrokenUtf8:
      return "bajt " + ByteText(fault.byte) + " " + where +
             " není UTF-8: soubor je nejspíš v kódování Windows-1250, zadejte --encoding cp1250";
    case DecodeFault::kEmptyCp1250:
      return "bajt " + ByteText(fault.byte) + " " + where +
             " není znak Windows-1250 ani UTF-8: soubor není v žádném z obou kódování";
    case DecodeFault::kNoKamenicky:
      // The byte is named for Windows-1250 only, where it is the whole character; in UTF-8 it
      // would be just the first of several.
      return "znak " + std::to_string(fault.character) + " „" + fault.text + "“" +
             (encoding == TextEncoding::kCp1250 ? " (bajt " + ByteText(fault.byte) + ")" : "") +
             " nemá v kódování Kamenických obdobu";
    case DecodeFault::kNone: break;
  }
  return std::string();
}

}  // namespace pv
