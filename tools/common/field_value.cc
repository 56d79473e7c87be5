#include "tools/common/field_value.h"

#include <algorithm>
#include <cstring>

#include "support/text.h"

namespace pv {

namespace {

// The longest text a canonical number is made from; a field's text has at
// most 255 bytes.
constexpr size_t kMaxNumberText = 512;

// A number text as sign, integer digits without leading zeros and
// decimals without trailing zeros ("-12.5", "0"), written into `buf`
// (kMaxNumberText + 3 bytes); its length, or 0 when it is not a number.
size_t CanonicalNumber(std::string_view text, char* buf) {
  std::string_view s = TrimBlanksView(text);
  if (s.size() > kMaxNumberText) return 0;
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  // Blanks inside the number stand for zeros.
  size_t point = s.size();
  for (size_t i = 0; i < s.size(); i++) {
    const char c = s[i];
    if (c == '.' && point == s.size()) {
      point = i;
    } else if (c != ' ' && (c < '0' || c > '9')) {
      return 0;
    }
  }
  auto digit = [](char c) { return c == ' ' ? '0' : c; };
  size_t first = 0;
  while (first < point && digit(s[first]) == '0') first++;
  size_t last = s.size();  // one past the last decimal kept
  if (point < s.size()) {
    while (last > point + 1 && digit(s[last - 1]) == '0') last--;
  }
  size_t n = 0;
  buf[n++] = '-';
  if (first == point) buf[n++] = '0';
  for (size_t i = first; i < point; i++) buf[n++] = digit(s[i]);
  if (point < s.size() && last > point + 1) {
    buf[n++] = '.';
    for (size_t i = point + 1; i < last; i++) buf[n++] = digit(s[i]);
  }
  // "-" only in front of a number other than 0.
  if (negative && !(n == 2 && buf[1] == '0')) {
    return n;
  }
  std::memmove(buf, buf + 1, n - 1);
  return n - 1;
}

bool SameNumber(std::string_view a, std::string_view b) {
  char ca[kMaxNumberText + 3], cb[kMaxNumberText + 3];
  const size_t na = CanonicalNumber(a, ca);
  const size_t nb = CanonicalNumber(b, cb);
  return na > 0 && na == nb && std::memcmp(ca, cb, na) == 0;
}

// The dot-separated parts of a date or month-year text, each a run of
// digits (blanks around it allowed); false for anything else, and for more
// than kMaxParts parts. An empty text has no parts.
constexpr size_t kMaxParts = 3;
struct Parts {
  size_t count = 0;
  long value[kMaxParts] = {};
  size_t digits[kMaxParts] = {};
};

bool DateParts(std::string_view text, Parts* parts) {
  parts->count = 0;
  std::string_view s = TrimBlanksView(text);
  if (s.empty()) return true;
  for (;;) {
    const size_t dot = s.find('.');
    std::string_view part = TrimBlanksView(s.substr(0, dot));
    if (part.empty() || part.size() > 6 || parts->count == kMaxParts) return false;
    long v = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    parts->value[parts->count] = v;
    parts->digits[parts->count] = part.size();
    parts->count++;
    if (dot == std::string_view::npos) return true;
    s.remove_prefix(dot + 1);
  }
}

long WidenYear(long year) { return year < 50 ? 2000 + year : year < 100 ? 1900 + year : year; }

// Compares a given date (parts day, month, year or month, year) with the
// text the field shows.
bool SameDate(std::string_view given, std::string_view stored, size_t count) {
  Parts g, s;
  if (!DateParts(given, &g) || !DateParts(stored, &s)) return false;
  if (s.count != count) return false;
  // No date: the stored text shows zeros.
  bool none = true;
  for (size_t i = 0; i < s.count; i++) none &= s.value[i] == 0;
  if (g.count == 0) return none;
  if (g.count != count) return false;
  bool given_none = false;
  for (size_t i = 0; i + 1 < count; i++) given_none |= g.value[i] == 0;
  if (given_none || none) return given_none && none;
  for (size_t i = 0; i + 1 < count; i++) {
    if (g.value[i] != s.value[i]) return false;
  }
  const long gy = WidenYear(g.value[count - 1]), sy = s.value[count - 1];
  return s.digits[count - 1] <= 2 ? gy % 100 == sy % 100 : gy == sy;
}

}  // namespace

FieldKind KindOf(const FieldDef& def) {
  switch (def.type) {
    case ftText: return FieldKind::kText;
    case ftBitNumber:
    case ftListedNumber:
    case ftDecimal:
    case ftPackedDigits: return FieldKind::kNumber;
    case ftDate1830:
    case ftDate1900: return FieldKind::kDate;
    case ftMonthYear1840:
    case ftMonthYear1900: return FieldKind::kMonthYear;
    default: return FieldKind::kNone;
  }
}

size_t TrimNumberText(std::string_view text, char* buf, bool zeros) {
  std::string_view s = TrimBlanksView(text);
  if (s.empty()) {
    // Only a packed zero shown without its zeros is all blanks.
    if (text.empty()) return 0;
    buf[0] = '0';
    return 1;
  }
  size_t n = 0;
  if (s.front() == '-') {
    buf[n++] = '-';
    s.remove_prefix(1);
  }
  const size_t point = std::min(s.find('.'), s.size());
  size_t digits = 0;
  for (size_t i = 0; i < s.size(); i++) {
    if (i == point) continue;
    if (s[i] < '0' || s[i] > '9') return 0;
    digits++;
  }
  if (digits == 0) return 0;
  size_t first = 0;
  while (!zeros && first + 1 < point && s[first] == '0') first++;
  if (first == point) buf[n++] = '0';
  for (size_t i = first; i < point; i++) buf[n++] = s[i];
  if (point + 1 < s.size()) {
    for (size_t i = point; i < s.size(); i++) buf[n++] = s[i];
  }
  return n;
}

bool StoredAsGiven(const FieldDef& def, std::string_view given, std::string_view stored) {
  switch (def.type) {
    case ftText: {
      while (!given.empty() && given.back() == ' ') given.remove_suffix(1);
      return given.size() <= static_cast<size_t>(def.AbsLength()) &&
             given.find('\0') == std::string_view::npos;
    }
    case ftBitNumber:
    case ftListedNumber:
    case ftDecimal:
    case ftPackedDigits: {
      return SameNumber(given, stored);
    }
    case ftDate1830:
    case ftDate1900: return SameDate(given, stored, 3);
    case ftMonthYear1840:
    case ftMonthYear1900: return SameDate(given, stored, 2);
    case ftHidden: return TrimBlanksView(given).empty();
    default: return false;
  }
}

}  // namespace pv
