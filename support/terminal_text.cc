/*
 * Turns control characters and malformed UTF-8 into visible \xNN text. NeedsTerminalEscape and
 * TerminalUtf8 walk the text with the same tests in the same order, so a rule changed in one must
 * change in the other too. TerminalBytes judges each byte on its own and decodes nothing.
 */
#include "support/terminal_text.h"

#include "support/kamenicky.h"

namespace pv {

namespace {

bool KeptForLayout(uint8_t b, Layout layout) {
  return layout == Layout::kKeep && (b == '\n' || b == '\t');
}

// CR LF, the line end of CSV, is layout as a line feed is.
bool LineEndPair(std::string_view text, size_t i, Layout layout) {
  // Needs i < text.size(). The bound on i + 1 keeps a CR at the very end from reading past the
  // text; such a CR counts as a control.
  return layout == Layout::kKeep && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
}

// A byte that is printable ASCII needs no look at what follows it.
bool PlainAscii(uint8_t b) { return b >= 0x20 && b < 0x7F; }

}  // namespace

// Writes only the low eight bits, enough for every control since the highest is U+009F.
void AppendShownControl(uint32_t code, std::string* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out->append("\\x");
  out->push_back(kHex[(code >> 4) & 15]);
  out->push_back(kHex[code & 15]);
}

bool NeedsTerminalEscape(std::string_view utf8, Layout layout) {
  size_t i = 0;
  while (i < utf8.size()) {
    const uint8_t b = static_cast<uint8_t>(utf8[i]);
    if (PlainAscii(b) || KeptForLayout(b, layout)) {
      i++;
      continue;
    }
    if (LineEndPair(utf8, i, layout)) {
      i += 2;
      continue;
    }
    // Below 0x80 only C0 controls and DEL are left here, so DecodeUtf8 starts on bytes from 0x80
    // up.
    if (b < 0x80) return true;
    uint32_t code_point;
    if (!DecodeUtf8(utf8, &i, &code_point) || IsControlCharacter(code_point)) return true;
  }
  return false;
}

std::string TerminalUtf8(std::string_view utf8, Layout layout) {
  if (!NeedsTerminalEscape(utf8, layout)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size() + 16);
  size_t i = 0;
  while (i < utf8.size()) {
    const size_t start = i;
    const uint8_t b = static_cast<uint8_t>(utf8[i]);
    if (PlainAscii(b) || KeptForLayout(b, layout)) {
      out.push_back(static_cast<char>(b));
      i++;
      continue;
    }
    if (LineEndPair(utf8, i, layout)) {
      out.append("\r\n");
      i += 2;
      continue;
    }
    if (b < 0x80) {
      AppendShownControl(b, &out);
      i++;
      continue;
    }
    uint32_t code_point;
    // DecodeUtf8 must move i forward on failure too: the bytes from start to the new i are the
    // ones escaped, and the loop goes on from there.
    if (!DecodeUtf8(utf8, &i, &code_point)) {
      // Each byte of what is no character shows on its own.
      for (size_t k = start; k < i; k++) AppendShownControl(static_cast<uint8_t>(utf8[k]), &out);
    } else if (IsControlCharacter(code_point)) {
      AppendShownControl(code_point, &out);
    } else {
      out.append(utf8.substr(start, i - start));
    }
  }
  return out;
}

std::string TerminalBytes(std::string_view bytes, Layout layout, bool upper_controls) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const uint8_t b = static_cast<uint8_t>(c);
    const bool control = (b < 0x20 && !KeptForLayout(b, layout)) || b == 0x7F ||
                         (upper_controls && b >= 0x80 && b <= 0x9F);
    if (control) {
      AppendShownControl(b, &out);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace pv
