#include "index/key_list.h"

#include <array>

#include "index/codepage.h"

namespace pv {

namespace {

// LetterOrder positions of the small letters with diacritics and of their
// capitals: á Á, ä Ä, č Č, ď Ď, ě Ě, é É, í Í, ĺ Ĺ, ľ Ľ, ň Ň, ö Ö, ó Ó, ô Ô,
// ŕ Ŕ, ř Ř, š Š, ť Ť, ü Ü, ů Ů, ú Ú, ý Ý, ž Ž.
constexpr int kCasePairs[][2] = {
    {3, 5},   {4, 6},   {11, 12}, {15, 16}, {19, 21}, {20, 22}, {34, 35}, {42, 44},
    {43, 45}, {50, 51}, {54, 57}, {55, 58}, {56, 59}, {66, 68}, {67, 69}, {72, 73},
    {76, 77}, {80, 83}, {81, 84}, {82, 85}, {94, 95}, {98, 99},
};

// Upper-case byte of every Kamenický byte.
const std::array<uint8_t, 256>& UpperTable() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; b++) t[b] = static_cast<uint8_t>(b);
    for (int b = 'a'; b <= 'z'; b++) t[b] = static_cast<uint8_t>(b - 32);
    for (const auto& pair : kCasePairs) {
      uint8_t lower = LetterByte(pair[0], kKamenicky);
      uint8_t upper = LetterByte(pair[1], kKamenicky);
      if (lower != 0 && upper != 0) t[lower] = upper;
    }
    return t;
  }();
  return table;
}

int Sign(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }

}  // namespace

int CompareKeyText(std::string_view a, std::string_view b) {
  const std::array<uint8_t, 256>& upper = UpperTable();
  char ua[PStr::kMaxCapacity], ub[PStr::kMaxCapacity];
  std::string ta, tb;  // only for texts longer than a PStr
  std::string_view va, vb;
  auto fold = [&](std::string_view s, char* buf, std::string& big) {
    char* out = buf;
    if (s.size() > sizeof(ua)) {
      big.resize(s.size());
      out = big.data();
    }
    for (size_t i = 0; i < s.size(); i++) {
      out[i] = static_cast<char>(upper[static_cast<uint8_t>(s[i])]);
    }
    return std::string_view(out, s.size());
  };
  va = fold(a, ua, ta);
  vb = fold(b, ub, tb);
  int c = Sign(CollateCompare(va, vb, kKamenicky));
  if (c != 0) return c;
  if (va.size() != vb.size()) return va.size() < vb.size() ? -1 : 1;
  return Sign(va.compare(vb));
}

int KeyList::LowerBound(std::string_view text) const {
  int lo = 0, hi = Count();
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (CompareKeyText(items_[mid].text, text) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

void KeyList::Add(const PStr& text, int32_t record_no) {
  int at = LowerBound(text.view());
  items_.insert(items_.begin() + at, Item{text.str(), record_no});
}

bool KeyList::Find(const PStr& text, int* index) const {
  int at = LowerBound(text.view());
  *index = at;
  return at < Count() && CompareKeyText(items_[at].text, text.view()) == 0;
}

}  // namespace pv
