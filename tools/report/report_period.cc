/*
 * Reads reporting periods from option-like texts and file names, and words them in Czech.
 * ParsePeriod and MonthOfName check the digits before Number converts them, as Number itself
 * checks nothing. A year of 0 stands for an unknown year in MonthName and MonthBefore.
 */
#include "tools/report/report_period.h"

namespace pv {

namespace {

bool Digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return !s.empty();
}

int Number(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

std::string Day(int day, int month) {
  return std::to_string(day) + ". " + std::to_string(month) + ".";
}

}  // namespace

bool ParsePeriod(std::string_view text, ReportPeriod* period) {
  ReportPeriod p;
  const std::string_view year = text.substr(0, 4);
  if (year.size() != 4 || !Digits(year)) return false;
  p.year = Number(year);
  if (text.size() > 4) {
    // For "2026-" this is an empty view, which the length test refuses. A month needs two digits,
    // so "2026-3" is refused too.
    const std::string_view month = text.substr(5);
    if (text[4] != '-' || month.size() != 2 || !Digits(month)) return false;
    p.month = Number(month);
    if (p.month < 1 || p.month > 12) return false;
  }
  if (p.year < 1900) return false;
  *period = p;
  return true;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  // By this rule 2000 is a leap year and 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Needs a month from 1 to 12, since DaysInMonth gives 0 for others. February 2024 as kMonth reads
// "za období 1. 2. – 29. 2. 2024".
std::string PeriodText(PeriodKind kind, const ReportPeriod& p) {
  const std::string end = Day(DaysInMonth(p.year, p.month), p.month) + " " + std::to_string(p.year);
  switch (kind) {
    case PeriodKind::kAsOf: return "k " + end;
    case PeriodKind::kYearToDate: return "za období 1. 1. – " + end;
    case PeriodKind::kMonth: return "za období " + Day(1, p.month) + " – " + end;
  }
  return end;
}

std::string MonthName(const ReportPeriod& p) {
  static constexpr const char* kNames[] = {"leden",  "únor",   "březen",   "duben",
                                           "květen", "červen", "červenec", "srpen",
                                           "září",   "říjen",  "listopad", "prosinec"};
  if (p.month < 1 || p.month > 12) return "";
  std::string name = kNames[p.month - 1];
  if (p.year != 0) name += " " + std::to_string(p.year);
  return name;
}

int MonthOfName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string_view name = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
  if (name.size() < 6) return 0;
  const std::string_view digits = name.substr(4, 2);
  if (!Digits(digits)) return 0;
  // A seventh digit means a longer number: "202603.csv" gives 3, but "20260331.csv" gives 0. The
  // first four characters are not checked.
  if (name.size() > 6 && name[6] >= '0' && name[6] <= '9') return 0;
  const int month = Number(digits);
  return month >= 1 && month <= 12 ? month : 0;
}

ReportPeriod MonthBefore(const ReportPeriod& period, int month) {
  ReportPeriod p;
  p.month = month;
  // A month not earlier than the period's own falls in the year before: from March 2026, month 2
  // is in 2026, but 3 and 12 are in 2025.
  if (period.year != 0) p.year = month < period.month ? period.year : period.year - 1;
  return p;
}

}  // namespace pv
