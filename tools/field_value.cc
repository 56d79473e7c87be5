#include "tools/field_value.h"

#include <string>
#include <vector>

namespace pv {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A number text as sign, integer digits without leading zeros and
// decimals without trailing zeros ("-12.5", "0"); false when it is not a
// number.
bool CanonicalNumber(std::string_view text, std::string* out) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  std::string whole, fraction;
  bool point = false;
  for (char c : s) {
    if (c == '.' && !point) {
      point = true;
    } else if (c == ' ' || (c >= '0' && c <= '9')) {
      (point ? fraction : whole).push_back(c == ' ' ? '0' : c);
    } else {
      return false;
    }
  }
  while (!whole.empty() && whole.front() == '0') whole.erase(0, 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (whole.empty()) whole.push_back('0');
  *out = whole;
  if (!fraction.empty()) out->append(".").append(fraction);
  if (negative && *out != "0") out->insert(out->begin(), '-');
  return true;
}

// The dot-separated parts of a date or month-year text, each a run of
// digits (blanks around it allowed); false for anything else. An empty
// text has no parts.
bool DateParts(std::string_view text, std::vector<long>* parts,
               std::vector<size_t>* digits) {
  parts->clear();
  digits->clear();
  std::string_view s = Trim(text);
  if (s.empty()) return true;
  for (;;) {
    const size_t dot = s.find('.');
    std::string_view part = Trim(s.substr(0, dot));
    if (part.empty() || part.size() > 6) return false;
    long v = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    parts->push_back(v);
    digits->push_back(part.size());
    if (dot == std::string_view::npos) return true;
    s.remove_prefix(dot + 1);
  }
}

long WidenYear(long year) { return year < 50 ? 2000 + year : year < 100 ? 1900 + year : year; }

// Compares a given date (parts day, month, year or month, year) with the
// text the field shows.
bool SameDate(std::string_view given, std::string_view stored, size_t count) {
  std::vector<long> g, s;
  std::vector<size_t> gd, sd;
  if (!DateParts(given, &g, &gd) || !DateParts(stored, &s, &sd)) return false;
  if (s.size() != count) return false;
  // No date: the stored text shows zeros.
  bool none = true;
  for (long v : s) none &= v == 0;
  if (g.empty()) return none;
  if (g.size() != count) return false;
  bool given_none = false;
  for (size_t i = 0; i + 1 < count; i++) given_none |= g[i] == 0;
  if (given_none || none) return given_none && none;
  for (size_t i = 0; i + 1 < count; i++) {
    if (g[i] != s[i]) return false;
  }
  const long gy = WidenYear(g.back()), sy = s.back();
  return sd.back() <= 2 ? gy % 100 == sy % 100 : gy == sy;
}

}  // namespace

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
      std::string a, b;
      return CanonicalNumber(given, &a) && CanonicalNumber(stored, &b) && a == b;
    }
    case ftDate1830:
    case ftDate1900:
      return SameDate(given, stored, 3);
    case ftMonthYear1840:
    case ftMonthYear1900:
      return SameDate(given, stored, 2);
    case ftHidden:
      return Trim(given).empty();
    default:
      return false;
  }
}

}  // namespace pv
