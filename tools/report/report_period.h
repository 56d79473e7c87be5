#ifndef PV_TOOLS_REPORT_REPORT_PERIOD_H_
#define PV_TOOLS_REPORT_REPORT_PERIOD_H_

// The period of a statement as Czech statements write it. The programs
// know a month only by the two digits at the end of their files' names
// (P12A03: March); the year comes from the user.

#include <string>
#include <string_view>

namespace pv {

struct ReportPeriod {
  int year = 0;   // 1900 to 9999; 0 when not known
  int month = 0;  // 1 to 12; 0 when not known
};

// "2026-03" gives year and month, "2026" the year alone. False for any
// other text (a month outside 1 to 12, a year outside 1900 to 9999).
bool ParsePeriod(std::string_view text, ReportPeriod* period);

// The days of a month of a year (February of a leap year: 29).
int DaysInMonth(int year, int month);

// What the figures of a statement stand for.
enum class PeriodKind {
  kAsOf,        // balances at the end of the month: "k 31. 3. 2026"
  kYearToDate,  // the year up to the month: "za období 1. 1. – 31. 3. 2026"
  kMonth,       // the month alone: "za období 1. 3. – 31. 3. 2026"
};

// The period's text; both year and month must be known.
std::string PeriodText(PeriodKind kind, const ReportPeriod& period);

// "březen 2026"; "březen" without a year, "" without a month.
std::string MonthName(const ReportPeriod& period);

// The month a file of the programs holds by its name: the two digits after
// the first four letters (P12A03, P150 + 03), 1 to 12; 0 for any other
// name.
int MonthOfName(std::string_view path);

// The latest month `month` before `period`: of the same year when it comes
// earlier in the year, else of the year before (February before March
// 2026 is February 2026; March before March 2026 is March 2025).
ReportPeriod MonthBefore(const ReportPeriod& period, int month);

}  // namespace pv

#endif  // PV_TOOLS_REPORT_REPORT_PERIOD_H_
