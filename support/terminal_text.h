#ifndef PV_SUPPORT_TERMINAL_TEXT_H_
#define PV_SUPPORT_TERMINAL_TEXT_H_

// Texts on their way to a terminal. A terminal takes a control character
// as an order (ESC starts a sequence that may retitle the window, move
// the cursor or answer back; BEL rings; CR and LF start a line), so a path,
// a field's text or a caption that holds one would act instead of showing.
// Where a program writes to a terminal, every control character of such
// a text is shown instead as a backslash, "x" and two hexadecimal digits
// of its code: ESC as \x1b, the C1 character U+009B as \x9b. This is the
// one place that decides the look; the programs and rda all use it.
//
// Controls are the C0 characters (U+0000..U+001F), DEL (U+007F) and the
// C1 characters (U+0080..U+009F). Line feed and tab (and the CR of a CR LF
// line end) stay as they are where they mean layout (Layout::kKeep: a
// report's lines and columns); inside one line of a message they are
// controls like any other.
//
// Files and pipes are not terminals: what goes there keeps its bytes, and
// nothing here is called for them.

#include <cstdint>
#include <string>
#include <string_view>

namespace pv {

enum class Layout : uint8_t {
  kKeep,    // line feed and tab shape the text: they stay
  kEscape,  // one line: line feed and tab are shown escaped too
};

// True for a control character: C0, DEL or C1.
constexpr bool IsControlCharacter(uint32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

// Appends the shown form of control character `code` ("\x1b") to *out.
void AppendShownControl(uint32_t code, std::string* out);

// A UTF-8 text as a terminal should receive it: every control character
// shown escaped (line feed and tab as `layout` says), and every byte that
// belongs to no valid UTF-8 character shown as its "\xNN" too, since a
// terminal may take a lone byte 0x80..0x9F as a C1 control. Valid text
// without controls comes back unchanged.
std::string TerminalUtf8(std::string_view utf8, Layout layout);

// A text of a single-byte code page as a terminal of that code page
// should receive it: the C0 bytes (but line feed and tab as `layout` says)
// and DEL shown escaped, and the bytes 0x80..0x9F too when `upper_controls`
// (bytes of a file name, which are no letters of any code page there). In
// Kamenický and Windows-1250 the bytes 0x80..0x9F are letters, which a
// message built in those code pages keeps.
std::string TerminalBytes(std::string_view bytes, Layout layout, bool upper_controls);

// Whether the text holds anything that TerminalUtf8 would change: the
// cheap test before a copy.
bool NeedsTerminalEscape(std::string_view utf8, Layout layout);

}  // namespace pv

#endif  // PV_SUPPORT_TERMINAL_TEXT_H_
