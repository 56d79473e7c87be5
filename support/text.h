#ifndef PV_SUPPORT_TEXT_H_
#define PV_SUPPORT_TEXT_H_

// The small text operations of the system: cutting and filling, ASCII
// upper-casing, stripping and replacing at the ends of a text, tokens, and
// insertion and removal in zero-terminated texts. None of them knows the
// code page: a letter is a..z or A..Z, a blank is byte 32. None of them
// fails; cuts are silent. Number texts are support/number_text.h.

#include <string_view>

#include "support/pstr.h"

namespace pv {

// s cut to n, then c appended until the length is n.
PStr PadRight(const PStr& s, int n, char c);
// s cut to its first n bytes, then c put in front until the length is n.
PStr PadLeft(const PStr& s, int n, char c);
// The first n bytes of s, or s blank-filled on the right up to n.
PStr LeftPart(int n, const PStr& s);
// The last n bytes of s, or s blank-filled on the left up to n.
PStr RightPart(int n, const PStr& s);
// s with a..z replaced by A..Z; other bytes unchanged.
PStr UpperAscii(const PStr& s);
// s without the c bytes at the place the mode names: 'L' leading, 'R'
// trailing, 'B' both, 'A' all (either case); any other mode: unchanged.
PStr StripChar(char mode, char c, const PStr& s);
// s with the `from` bytes at the place the mode names ('L', 'R', 'B', 'A',
// upper case) replaced by `to`; the length does not change.
PStr ReplaceRun(char mode, char from, char to, const PStr& s);
// Takes the token off the front of s: leading blanks removed, then the bytes
// up to the first sep; s loses the token and the separator.
PStr NextToken(PStr& s, char sep);
// s without leading and trailing blanks (and tabs too, where `tabs`: texts
// typed into a spreadsheet).
PStr TrimBlanks(const PStr& s);
std::string_view TrimBlanksView(std::string_view s, bool tabs = false);
// n blanks; empty for n <= 0.
PStr Spaces(int n);

// Inserts zero-terminated src into zero-terminated dst before position p
// (1-based; past the end appends). The caller provides the room.
void InsertText(const char* src, char* dst, int p);
// Removes k bytes of zero-terminated s from position p (1-based).
void DeleteText(char* s, int p, int k);

}  // namespace pv

#endif  // PV_SUPPORT_TEXT_H_
