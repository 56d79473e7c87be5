#include "tools/rda_text.h"

#include <array>

#include "index/codepage.h"
#include "support/kamenicky.h"

namespace pv {

namespace {

// The upper half of the IBM PC code page, from which Kamenický takes every
// byte that is not one of its letters.
constexpr uint16_t kPcUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248
};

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

// Decodes one UTF-8 character at text[*i]; false for a broken sequence.
bool NextCodePoint(std::string_view text, size_t* i, uint32_t* cp) {
  const uint8_t b = static_cast<uint8_t>(text[*i]);
  if (b < 0x80) {
    *cp = b;
    ++*i;
    return true;
  }
  const int len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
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
  if (v < kMin[len] || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return false;
  *cp = v;
  return true;
}

struct Tables {
  std::array<uint32_t, 256> code_point{};  // of each Kamenický byte
  std::array<std::string, 256> utf8;
};

const Tables& GetTables() {
  static const Tables* tables = [] {
    auto* t = new Tables;
    for (int b = 0; b < 256; b++) {
      uint32_t cp = static_cast<uint32_t>(b);
      if (b >= 128) {
        // The suite's own letters first; the rest from the PC code page.
        const char byte = static_cast<char>(b);
        std::string letter = KamenickyToUtf8(std::string_view(&byte, 1));
        size_t i = 0;
        uint32_t v = 0xFFFD;
        if (!letter.empty()) NextCodePoint(letter, &i, &v);
        cp = v != 0xFFFD ? v : kPcUpperHalf[b - 128];
      }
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
  const char* word = n == 1 ? one : (n >= 2 && n <= 4) ? few : many;
  return std::to_string(n) + " " + word;
}

}  // namespace pv
