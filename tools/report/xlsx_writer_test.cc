/*
 * Checks the two text helpers of the workbook writer, number formats and sheet names, by comparing
 * whole strings; no workbook is started here.
 */
#include "tools/report/xlsx_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace pv {
namespace {

TEST(XlsxNumberFormat, ShowsTheFieldsDecimals) {
  struct Case {
    int decimals;
    XlsxGrouping grouping;
    // Least count of digits before the point: 4 with 2 decimals gives "0000.00".
    int digits;
    const char* format;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0, XlsxGrouping::kNone, 1, "0"},
           {1, XlsxGrouping::kNone, 1, "0.0"},
           {2, XlsxGrouping::kNone, 1, "0.00"},
           {3, XlsxGrouping::kNone, 1, "0.000"},
           {4, XlsxGrouping::kNone, 1, "0.0000"},
           {5, XlsxGrouping::kNone, 1, "0.00000"},
           {0, XlsxGrouping::kNone, 6, "000000"},  // an account with its zeros
           {2, XlsxGrouping::kNone, 4, "0000.00"},
           {0, XlsxGrouping::kThousands, 1, "#,##0"},
           {2, XlsxGrouping::kThousands, 1, "#,##0.00"}}) {
    // The std::string on the left makes this compare characters, not pointers.
    EXPECT_EQ(XlsxNumberFormat(c.decimals, c.grouping, c.digits), c.format) << c.decimals;
  }
}

TEST(XlsxSheetName, FitsWhatASpreadsheetTakes) {
  EXPECT_EQ(XlsxSheetName("Výkaz 1, strana 2"), "Výkaz 1, strana 2");
  EXPECT_EQ(XlsxSheetName("data/P12A03.RDA"), "data_P12A03.RDA");
  // Each forbidden character becomes its own underscore, with runs not merged: "]:" gives two.
  EXPECT_EQ(XlsxSheetName("[a]:b*c?d\\e"), "_a__b_c_d_e");
  // Apostrophes at the ends are dropped, not replaced by underscores.
  EXPECT_EQ(XlsxSheetName("'quoted'"), "quoted");
  EXPECT_EQ(XlsxSheetName(""), "List");
  // 31 characters, Czech letters counted as one each.
  EXPECT_EQ(XlsxSheetName("Účty mimo řádky výkazu, přeskupený výkaz 3"),
            "Účty mimo řádky výkazu, přeskup");
}

}  // namespace
}  // namespace pv
