/*
 * Converts between Kamenický bytes and UTF-8 and prepares texts for messages, JSON and reports.
 * The loops that read UTF-8 go through DecodeUtf8 and need it to move the index forward even when
 * it fails; the bytes between the saved start and the new index are then the character or the
 * broken piece. An engine message takes a longer way, from the output code page back to Kamenický,
 * before KamToUtf8 can decode it.
 */
#include "tools/common/rda_text.h"

#include <algorithm>

#include "index/codepage.h"
#include "support/kamenicky.h"

namespace pv {

// On failure *kam keeps what was converted before the bad character: "ab€" leaves "ab" there, with
// 3 and "€" in the other two. On success those two are not written.
bool Utf8ToKamStrict(std::string_view utf8, std::string* kam, size_t* bad_char,
                     std::string* bad_text) {
  kam->clear();
  size_t i = 0, n = 0;
  while (i < utf8.size()) {
    const size_t start = i;
    n++;
    uint32_t cp = 0;
    const bool ok = DecodeUtf8(utf8, &i, &cp);
    const int b = ok ? KamenickyByte(cp) : -1;
    if (b < 0) {
      *bad_char = n;
      *bad_text = std::string(utf8.substr(start, i - start));
      return false;
    }
    kam->push_back(static_cast<char>(b));
  }
  return true;
}

std::string EngineMessageToUtf8(const PStr& message, const std::vector<std::string>& paths,
                                MessagePage page) {
  std::string_view msg = message.view();
  std::string out;
  if (page == MessagePage::kKamenicky) {
    // The index's message and the programs' own: no conversion went over
    // them, a path in front is the path's own bytes.
    size_t named = 0;
    // The longest matching path wins. With "data/a" and "data/a.RDA" both listed, the whole file
    // name keeps its own bytes.
    for (const std::string& p : paths) {
      if (p.size() > named && msg.substr(0, p.size()) == p) named = p.size();
    }
    out = std::string(msg.substr(0, named)) + KamToUtf8(msg.substr(named));
    for (char& c : out) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    return out;
  }
  size_t best = 0;
  for (const std::string& p : paths) {
    if (p.empty() || p.size() > static_cast<size_t>(PStr::kMaxCapacity)) continue;
    // The engine converted the message as a whole, path included, so each path has to go through
    // the same conversion before it can match.
    const PStr converted = ConvertCodePage(PStr(p), kKamenicky, kOutputCodePage);
    if (converted.size() > static_cast<int>(best) &&
        msg.substr(0, converted.size()) == converted.view()) {
      // The message is cut by the converted length, while the output gets the path's bytes from
      // before the conversion.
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
    // Bytes of the form 10xxxxxx continue a character and are not counted, so "č" (C4 8D) gives 1.
    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) n++;
  }
  return n;
}

char* WriteJsonEscape(uint8_t b, char* p) {
  static const char kHex[] = "0123456789abcdef";
  switch (b) {
    case '"': return std::copy_n("\\\"", 2, p);
    case '\\': return std::copy_n("\\\\", 2, p);
    case '\n': return std::copy_n("\\n", 2, p);
    case '\r': return std::copy_n("\\r", 2, p);
    case '\t': return std::copy_n("\\t", 2, p);
    default:
      if (b >= 0x20 && b != 0x7F) return p;
      p = std::copy_n("\\u00", 4, p);
      *p++ = kHex[b >> 4];
      *p++ = kHex[b & 15];
      return p;
  }
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  out.reserve(utf8.size() + 2);
  char escape[kJsonEscapeMax];
  size_t i = 0;
  while (i < utf8.size()) {
    const char c = utf8[i];
    if (static_cast<uint8_t>(c) >= 0x80) {
      // A character of more bytes; a C1 control in JSON's own escape, and
      // a byte that is no UTF-8 (a file name of another code page) as the
      // replacement character, which keeps the text valid JSON.
      const size_t start = i;
      uint32_t cp = 0;
      if (!DecodeUtf8(utf8, &i, &cp)) {
        AppendUtf8(0xFFFD, &out);
      } else if (cp <= 0x9F) {
        static const char kHex[] = "0123456789abcdef";
        out += "\\u00";
        out.push_back(kHex[cp >> 4]);
        out.push_back(kHex[cp & 15]);
      } else {
        out.append(utf8.substr(start, i - start));
      }
      continue;
    }
    i++;
    char* end = WriteJsonEscape(static_cast<uint8_t>(c), escape);
    // An unmoved pointer means that the byte needs no escape and is written as it is.
    if (end == escape) {
      out.push_back(c);
    } else {
      out.append(escape, static_cast<size_t>(end - escape));
    }
  }
  out.push_back('"');
  return out;
}

std::string CountOf(int64_t n, const char* one, const char* few, const char* many) {
  // Only the value 1 and the values 2 to 4 have forms of their own; 0, 22 and negative counts take
  // `many`.
  const char* word = n == 1 ? one : (n >= 2 && n <= 4) ? few : many;
  return std::to_string(n) + " " + word;
}

std::string AccountText(int64_t account) {
  std::string digits = std::to_string(account);
  if (account >= 0 && digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
  return digits;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    uint32_t code_point = 0;
    // Each failed decode puts out one U+FFFD, and the next round goes on from where DecodeUtf8
    // left the index.
    if (DecodeUtf8(text, &i, &code_point)) {
      out.append(text, start, i - start);
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD
    }
  }
  return out;
}

}  // namespace pv
