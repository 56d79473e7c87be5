#include "index/codepage.h"

namespace pv {

namespace {

// Collation weights: a byte below "A" weighs its value, the digraphs
// CH, Ch and cH/ch weigh 93, 94 and 95, every other byte 64 plus its
// position.
constexpr int kBlankWeight = 32;
constexpr int kWeightCH = 93;
constexpr int kWeightCh = 94;
constexpr int kWeightch = 95;

// The weight of the character at s[*i], advancing *i past it.
int NextWeight(std::string_view s, size_t* i, int cp) {
  if (*i >= s.size()) return kBlankWeight;
  const uint8_t b = static_cast<uint8_t>(s[*i]);
  (*i)++;
  if (b < 'A') return b;
  if ((b == 'C' || b == 'c') && *i < s.size() && (s[*i] == 'H' || s[*i] == 'h')) {
    const bool big_h = s[*i] == 'H';
    (*i)++;
    if (b == 'C') return big_h ? kWeightCH : kWeightCh;
    return kWeightch;
  }
  return 64 + LetterPosition(b, cp);
}

}  // namespace

void ConvertCodePageBytes(uint8_t* bytes, int n, int from, int to) {
  if (to >= kCodePageCount || to < 0 || to == from || from < 0 || from >= kLookupCodePages) {
    return;
  }
  for (int i = 0; i < n; i++) {
    const uint8_t b = bytes[i];
    if (b != 25 && b < 128) continue;
    const int pos = LetterPosition(b, from);
    if (pos >= 1) bytes[i] = LetterByte(pos, to);
  }
}

PStr ConvertCodePage(const PStr& text, int from, int to) {
  PStr out(text);
  ConvertCodePageBytes(reinterpret_cast<uint8_t*>(out.mutable_data()), out.size(), from, to);
  return out;
}

int CollateCompare(std::string_view a, std::string_view b, int cp) {
  if (cp < 0 || cp >= kLookupCodePages) cp = kKamenicky;
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() || j < b.size()) {
    const int wa = NextWeight(a, &i, cp);
    const int wb = NextWeight(b, &j, cp);
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  return 0;
}

}  // namespace pv
