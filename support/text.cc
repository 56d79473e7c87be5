/*
 * Pads, cuts, strips and edits short texts, either as PStr values or in zero-terminated buffers.
 * The PStr functions work on views of their argument and return a new text; NextToken also
 * shortens the argument itself. InsertText and DeleteText edit the caller's buffer in place and
 * count positions from 1.
 */
#include "support/text.h"

#include <cstring>
#include <string_view>

namespace pv {

namespace {

constexpr char kBlank = ' ';

// Widths must stay within 0..255: a full PStr ignores Append, so with n = 300 the loop in PadRight
// would never end.
int Clamp255(int n) { return n < 0 ? 0 : (n > PStr::kMaxCapacity ? PStr::kMaxCapacity : n); }

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace

PStr PadRight(const PStr& s, int n, char c) {
  n = Clamp255(n);
  PStr t(s.view().substr(0, static_cast<size_t>(n)));
  while (t.size() < n) t.Append(c);
  return t;
}

// A text longer than n keeps its head, not its tail: "ABCDE" at 3 gives "ABC", where RightPart
// gives "CDE".
PStr PadLeft(const PStr& s, int n, char c) {
  n = Clamp255(n);
  std::string_view head = s.view().substr(0, static_cast<size_t>(n));
  PStr t;
  for (int i = static_cast<int>(head.size()); i < n; ++i) t.Append(c);
  t.Append(head);
  return t;
}

PStr LeftPart(int n, const PStr& s) {
  n = Clamp255(n);
  if (s.size() < n) return PadRight(s, n, kBlank);
  return PStr(s.view().substr(0, static_cast<size_t>(n)));
}

PStr RightPart(int n, const PStr& s) {
  n = Clamp255(n);
  if (s.size() < n) return PadLeft(s, n, kBlank);
  return PStr(s.view().substr(static_cast<size_t>(s.size() - n)));
}

PStr UpperAscii(const PStr& s) {
  PStr r(s);
  for (int i = 0; i < r.size(); ++i)
    r[i] = static_cast<uint8_t>(UpperLetter(static_cast<char>(r[i])));
  return r;
}

PStr StripChar(char mode, char c, const PStr& s) {
  std::string_view v = s.view();
  switch (UpperLetter(mode)) {
    case 'L':
      while (!v.empty() && v.front() == c) v.remove_prefix(1);
      return PStr(v);
    case 'R':
      while (!v.empty() && v.back() == c) v.remove_suffix(1);
      return PStr(v);
    case 'B':
      while (!v.empty() && v.front() == c) v.remove_prefix(1);
      while (!v.empty() && v.back() == c) v.remove_suffix(1);
      return PStr(v);
    case 'A': {
      PStr r;
      for (char b : v) {
        if (b != c) r.Append(b);
      }
      return r;
    }
    default: return s;
  }
}

// Unlike StripChar, mode is case-sensitive: 'l' falls to the default and changes nothing.
PStr ReplaceRun(char mode, char from, char to, const PStr& s) {
  PStr r(s);
  const int n = r.size();
  const uint8_t f = static_cast<uint8_t>(from);
  const uint8_t t = static_cast<uint8_t>(to);
  bool left = false, right = false, all = false;
  switch (mode) {
    case 'L': left = true; break;
    case 'R': right = true; break;
    case 'B': left = right = true; break;
    case 'A': all = true; break;
    default: return r;
  }
  if (all) {
    for (int i = 0; i < n; ++i) {
      if (r[i] == f) r[i] = t;
    }
    return r;
  }
  if (left) {
    for (int i = 0; i < n && r[i] == f; ++i) r[i] = t;
  }
  if (right) {
    for (int i = n - 1; i >= 0 && r[i] == f; --i) r[i] = t;
  }
  return r;
}

// Cuts at the first sep after any leading blanks: " A,B" with ',' returns "A" and leaves "B".
// Without a sep the whole rest is the token and s becomes empty. An empty token does not mean the
// end, since ",B" gives one too.
PStr NextToken(PStr& s, char sep) {
  std::string_view v = s.view();
  while (!v.empty() && v.front() == kBlank) v.remove_prefix(1);
  size_t p = v.find(sep);
  // Copied before s changes, because v points into the buffer that Assign overwrites.
  PStr token(v.substr(0, p));
  std::string_view rest = (p == std::string_view::npos) ? std::string_view() : v.substr(p + 1);
  s.Assign(rest);  // rest is a suffix of s; Assign moves with memmove
  return token;
}

PStr TrimBlanks(const PStr& s) { return PStr(TrimBlanksView(s.view())); }

// The result points into the caller's bytes and is valid only as long as they are.
std::string_view TrimBlanksView(std::string_view s, bool tabs) {
  auto white = [tabs](char c) { return c == kBlank || (tabs && c == '\t'); };
  while (!s.empty() && white(s.front())) s.remove_prefix(1);
  while (!s.empty() && white(s.back())) s.remove_suffix(1);
  return s;
}

PStr Spaces(int n) {
  n = Clamp255(n);
  PStr r;
  for (int i = 0; i < n; ++i) r.Append(kBlank);
  return r;
}

// dst needs room for both texts and the final 0, and src must not overlap it. A p past the end
// appends: "AB" with p = 9 is clamped to offset 2.
void InsertText(const char* src, char* dst, int p) {
  const size_t src_len = std::strlen(src);
  const size_t dst_len = std::strlen(dst);
  size_t at = p < 1 ? 0 : static_cast<size_t>(p - 1);
  if (at > dst_len) at = dst_len;
  // The tail moves first, since the copy of src would overwrite it.
  std::memmove(dst + at + src_len, dst + at, dst_len - at + 1);  // with the 0
  std::memcpy(dst + at, src, src_len);
}

void DeleteText(char* s, int p, int k) {
  const size_t len = std::strlen(s);
  if (p < 1 || static_cast<size_t>(p) > len || k <= 0) return;
  size_t at = static_cast<size_t>(p - 1);
  size_t count = static_cast<size_t>(k);
  // Clamps to what is left: "ABCDE" with p = 4, k = 9 removes two bytes and leaves "ABC".
  if (count > len - at) count = len - at;
  std::memmove(s + at, s + at + count, len - at - count + 1);
}

}  // namespace pv
