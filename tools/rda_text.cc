/*
 * Converts text between UTF-8 and the single-byte Kamenický code, and prepares text for output.
 * Both directions read one table built on first use: KamToUtf8 looks a byte up directly, while
 * Utf8ToKamStrict decodes a character and searches the table for its byte, stopping at the first
 * character that has none. EngineMessageToUtf8 builds on KamToUtf8 but keeps a file path at the
 * front of a message as the caller spelled it. The remaining functions count characters, quote
 * JSON strings and pick Czech plural forms, and use no table.
 */
#include "tools/rda_text.h"

#include <array>

#include "index/codepage.h"
#include "support/kamenicky.h"

namespace pv {

namespace {

// Decodes one UTF-8 character at text[*i]; false for a broken sequence.
bool NextCodePoint(std::string_view text, size_t* i, uint32_t* cp) {
  const uint8_t b = static_cast<uint8_t>(text[*i]);
  if (b < 0x80) {
    *cp = b;
    ++*i;
    return true;
  }
  const int len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  // A sequence cut off by the end of the text is refused before its missing bytes are read. Moving
  // on by one byte keeps a caller's loop going.
  if (len == 0 || *i + len > text.size()) {
    ++*i;
    return false;
  }
  uint32_t v = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; k++) {
    const uint8_t c = static_cast<uint8_t>(text[*i + k]);
    if ((c & 0xC0) != 0x80) {
      ++*i;
      return false;
    }
    v = v << 6 | (c & 0x3F);
  }
  *i += len;
  // Overlong forms and surrogates are not characters.
  static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // *i is already past the whole sequence here, so 0xC0 0x80 (value 0, below 0x80) is refused as
  // one two-byte character.
  if (v < kMin[len] || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return false;
  *cp = v;
  return true;
}

struct Tables {
  std::array<uint32_t, 256> code_point{};  // of each Kamenický byte
  std::array<std::string, 256> utf8;
};

const Tables& GetTables() {
  // Built once and never freed, so the reference stays good until the program ends.
  static const Tables* tables = [] {
    auto* t = new Tables;
    for (int b = 0; b < 256; b++) {
      const uint32_t cp = KamenickyCodePoint(static_cast<uint8_t>(b));
      t->code_point[b] = cp;
      AppendUtf8(cp, &t->utf8[b]);
    }
    return t;
  }();
  return *tables;
}

int ByteOf(uint32_t cp) {
  if (cp < 128) return static_cast<int>(cp);
  const Tables& t = GetTables();
  for (int b = 128; b < 256; b++) {
    if (t.code_point[b] == cp) return b;
  }
  return -1;
}

}  // namespace

std::string KamToUtf8(std::string_view kam) {
  const Tables& t = GetTables();
  std::string out;
  out.reserve(kam.size());
  for (char c : kam) out += t.utf8[static_cast<uint8_t>(c)];
  return out;
}

bool Utf8ToKamStrict(std::string_view utf8, std::string* kam, size_t* bad_char,
                     std::string* bad_text) {
  kam->clear();
  size_t i = 0, n = 0;
  while (i < utf8.size()) {
    const size_t start = i;
    n++;
    uint32_t cp = 0;
    const bool ok = NextCodePoint(utf8, &i, &cp);
    const int b = ok ? ByteOf(cp) : -1;
    // bad_char counts characters from 1, not bytes, and kam keeps what was converted before the
    // bad one.
    if (b < 0) {
      *bad_char = n;
      *bad_text = std::string(utf8.substr(start, i - start));
      return false;
    }
    kam->push_back(static_cast<char>(b));
  }
  return true;
}

std::string EngineMessageToUtf8(const PStr& message,
                                const std::vector<std::string>& paths) {
  std::string_view msg = message.view();
  std::string out;
  size_t best = 0;
  for (const std::string& p : paths) {
    if (p.empty() || p.size() > static_cast<size_t>(PStr::kMaxCapacity)) continue;
    // A path is compared in the output code page, as it stands in the message. The longest match
    // wins, so a path that is a prefix of another does not cut it short.
    const PStr converted = ConvertCodePage(PStr(p), kKamenicky, kOutputCodePage);
    if (converted.size() > static_cast<int>(best) && msg.substr(0, converted.size()) == converted.view()) {
      best = converted.size();
      out = p;
    }
  }
  PStr rest(msg.substr(best));
  rest = ConvertCodePage(rest, kOutputCodePage, kKamenicky);
  out += KamToUtf8(rest.view());
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

size_t DisplayWidth(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8) {
    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) n++;
  }
  return n;
}

std::string JsonString(std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : utf8) {
    const uint8_t b = static_cast<uint8_t>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (b < 0x20 || b == 0x7F) {
          out += "\\u00";
          out.push_back(kHex[b >> 4]);
          out.push_back(kHex[b & 15]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string CountOf(int64_t n, const char* one, const char* few, const char* many) {
  // Zero and numbers from 5 up take the last form: 3 gives few, 22 gives many.
  const char* word = n == 1 ? one : (n >= 2 && n <= 4) ? few : many;
  return std::to_string(n) + " " + word;
}

}  // namespace pv
