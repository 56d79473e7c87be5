/*
 * Checks the period helpers against literal cases: the Czech wording of a period, the parsing of
 * one, the month taken from a file's name and the step back to an earlier period.
 */
#include "tools/report/report_period.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace pv {
namespace {

TEST(ReportPeriod, CzechStatementsWriteTheirPeriodsSo) {
  struct Case {
    PeriodKind kind;
    int year, month;
    const char* text;
  };
  // The last day follows the calendar: 2024 is a leap year and gives 29, while 2100, divisible by
  // 100 but not by 400, gives 28.
  for (const Case& c : std::initializer_list<Case>{
           {PeriodKind::kAsOf, 2026, 3, "k 31. 3. 2026"},
           {PeriodKind::kYearToDate, 2026, 3, "za období 1. 1. – 31. 3. 2026"},
           {PeriodKind::kMonth, 2026, 3, "za období 1. 3. – 31. 3. 2026"},
           {PeriodKind::kAsOf, 2024, 2, "k 29. 2. 2024"},
           {PeriodKind::kAsOf, 2100, 2, "k 28. 2. 2100"},
           {PeriodKind::kYearToDate, 2026, 12, "za období 1. 1. – 31. 12. 2026"}}) {
    EXPECT_EQ(PeriodText(c.kind, {c.year, c.month}), c.text) << c.text;
  }
  EXPECT_EQ(MonthName({2026, 2}), "únor 2026");
}

TEST(ReportPeriod, AYearWithOrWithoutItsMonth) {
  struct Case {
    const char* text;
    bool ok;
    int year, month;
  };
  for (const Case& c : std::initializer_list<Case>{{"2026-03", true, 2026, 3},
                                                   {"2026", true, 2026, 0},
                                                   {"2026-13", false, 0, 0},
                                                   {"2026-3", false, 0, 0},
                                                   {"26-03", false, 0, 0},
                                                   {"1899-12", false, 0, 0},
                                                   {"2026-03x", false, 0, 0},
                                                   {"", false, 0, 0}}) {
    // A fresh period for each case, so that values of an accepted text cannot carry over to the
    // next.
    ReportPeriod p;
    EXPECT_EQ(ParsePeriod(c.text, &p), c.ok) << c.text;
    // After a refusal only the return value is checked.
    if (c.ok) {
      // Both numbers in one comparison: "2026-03" gives 202603, "2026" gives 202600.
      EXPECT_EQ(p.year * 100 + p.month, c.year * 100 + c.month) << c.text;
    }
  }
}

TEST(ReportPeriod, TheMonthOfAFileIsInItsNameAndTheOtherPeriodComesBefore) {
  EXPECT_EQ(MonthOfName("data/P12A03.RDA"), 3);
  EXPECT_EQ(MonthOfName("unor/p12b02"), 2);
  EXPECT_EQ(MonthOfName("P15003.RDA"), 3);
  // 13 is no month, and a third digit after the two makes the name another one.
  EXPECT_EQ(MonthOfName("P12A13.RDA"), 0);
  EXPECT_EQ(MonthOfName("P12A031.RDA"), 0);
  EXPECT_EQ(MonthOfName("vykaz.RDA"), 0);
  EXPECT_EQ(MonthBefore({2026, 3}, 2).year, 2026);
  // An equal month must not give back the period itself.
  EXPECT_EQ(MonthBefore({2026, 3}, 3).year, 2025);
  EXPECT_EQ(MonthBefore({2026, 1}, 12).year, 2025);
}

}  // namespace
}  // namespace pv
