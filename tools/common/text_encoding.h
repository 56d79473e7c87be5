#ifndef PV_TOOLS_COMMON_TEXT_ENCODING_H_
#define PV_TOOLS_COMMON_TEXT_ENCODING_H_

// The encodings of the files the tool exchanges with other programs:
// UTF-8, and Windows-1250, in which Czech spreadsheets on Windows save
// their CSV. The suite's texts are Kamenický bytes; both ways go through
// the characters of the code-page tables (support/codepage_tables.h), one
// table of 256 entries made once per encoding, so that a text of plain
// ASCII costs a copy.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pv {

enum class TextEncoding { kUtf8, kCp1250 };

// Whether every byte of the text is ASCII (below 128): the same in every
// encoding and in Kamenický.
bool IsAscii(std::string_view text);

// "utf-8", "utf8", "cp1250", "windows-1250" (any letter case); false for
// any other name.
bool ParseTextEncoding(std::string_view name, TextEncoding* encoding);
// "UTF-8", "Windows-1250".
const char* TextEncodingName(TextEncoding encoding);

// The UTF-8 byte-order mark.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Kamenický bytes written in an encoding.
class KamenickyEncoder {
 public:
  explicit KamenickyEncoder(TextEncoding encoding);

  // Appends the text to *out. False when a byte has no character in the
  // encoding (Windows-1250 has no box drawing, no Greek letters): *bad is
  // then its index in `kam`, and *out holds what came before it.
  bool Append(std::string_view kam, std::string* out, size_t* bad) const {
    for (size_t i = 0; i < kam.size(); i++) {
      const uint8_t b = static_cast<uint8_t>(kam[i]);
      if (b < 0x80) {
        out->push_back(static_cast<char>(b));
        continue;
      }
      const Bytes& e = upper_[b - 0x80];
      if (e.length == 0) {
        *bad = i;
        return false;
      }
      out->append(e.bytes, e.length);
    }
    return true;
  }
  // Writes the text at `out`, at most 3 bytes for each byte of it, and
  // returns where it ends; null when a byte has no character in the
  // encoding (*bad its index).
  char* Write(std::string_view kam, char* out, size_t* bad) const {
    for (size_t i = 0; i < kam.size(); i++) {
      const uint8_t b = static_cast<uint8_t>(kam[i]);
      if (b < 0x80) {
        *out++ = static_cast<char>(b);
        continue;
      }
      const Bytes& e = upper_[b - 0x80];
      if (e.length == 0) {
        *bad = i;
        return nullptr;
      }
      for (int k = 0; k < e.length; k++) *out++ = e.bytes[k];
    }
    return out;
  }
  // Writes one byte at `out` (at most 3 bytes); null when it has no
  // character in the encoding.
  char* WriteByte(uint8_t b, char* out) const {
    if (b < 0x80) {
      *out++ = static_cast<char>(b);
      return out;
    }
    const Bytes& e = upper_[b - 0x80];
    if (e.length == 0) return nullptr;
    for (int k = 0; k < e.length; k++) *out++ = e.bytes[k];
    return out;
  }

 private:
  struct Bytes {
    uint8_t length = 0;  // 0: no character
    char bytes[3] = {};
  };
  Bytes upper_[128];
};

// Why a text could not be read into Kamenický.
struct DecodeFault {
  enum Kind {
    kNone,
    kBrokenUtf8,   // a byte that begins no UTF-8 character
    kEmptyCp1250,  // one of the five bytes Windows-1250 leaves empty
    kNoKamenicky,  // a character Kamenický has no byte for
  };
  Kind kind = kNone;
  size_t character = 0;  // the character's number in the text, from 1
  uint8_t byte = 0;      // its first byte
  std::string text;      // the character as UTF-8 (kNoKamenicky)
};

// Texts of an encoding read into Kamenický bytes.
class KamenickyDecoder {
 public:
  explicit KamenickyDecoder(TextEncoding encoding);

  // The text in Kamenický into *kam. False at the first character that
  // cannot be read, described in *fault.
  bool Decode(std::string_view text, std::string* kam, DecodeFault* fault) const;

 private:
  bool DecodeUtf8Text(std::string_view text, std::string* kam, DecodeFault* fault) const;

  TextEncoding encoding_;
  // Windows-1250: the Kamenický byte of each upper byte, or -1 (no
  // Kamenický byte), or -2 (no character).
  int16_t cp1250_upper_[128];
};

// What a fault means, in Czech, for a message that has already named its
// line and column: "bajt 0xE8 (znak 3) není UTF-8: soubor je nejspíš
// v kódování Windows-1250, zadejte --encoding cp1250".
std::string DecodeFaultText(const DecodeFault& fault, TextEncoding encoding);

}  // namespace pv

#endif  // PV_TOOLS_COMMON_TEXT_ENCODING_H_
