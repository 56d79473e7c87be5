#include "tools/report/print_rules.h"

#include <gtest/gtest.h>

#include <numeric>

#include "testing/mem_env.h"

namespace pv {
namespace {

using print::Orientation;

ReportTable Table(size_t amounts, size_t rows, bool captions,
                  const char* caption = "Dlouhodobý nehmotný majetek včetně ocenitelných práv") {
  ReportTable t;
  t.heading = "Výkaz 1, strana 1";
  t.columns.push_back({"řádek", true, false});
  if (captions) t.columns.push_back({"text řádku", false, true});
  for (size_t c = 0; c < amounts; c++) t.columns.push_back({"sl. " + std::to_string(c + 1), true, false});
  const uint32_t first = captions ? 2 : 1;
  for (size_t r = 0; r < rows; r++) {
    t.AddRow();
    t.Text(0, std::to_string(r + 1));
    if (captions) t.Text(1, caption);
    for (size_t c = 0; c < amounts; c++) t.Text(first + static_cast<uint32_t>(c), "-12 345 678,90");
  }
  return t;
}

double Sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

TEST(PlanTables, TurnsTheSheetAndShrinksTheTypeOnlyWhenTheColumnsDoNotFit) {
  struct Case {
    size_t amounts;
    Orientation orientation;
    double size_pt;
  };
  for (const Case& c : std::initializer_list<Case>{{4, Orientation::kPortrait, 9},
                                                   {5, Orientation::kLandscape, 9},
                                                   {8, Orientation::kLandscape, 8},
                                                   {10, Orientation::kLandscape, 6.5},
                                                   {40, Orientation::kLandscape, 4}}) {
    ReportDocument doc;
    doc.AddTable(Table(c.amounts, 3, true));
    const print::TablePlan plan = print::PlanTables(doc)[0];
    EXPECT_EQ(plan.orientation, c.orientation) << c.amounts;
    EXPECT_DOUBLE_EQ(plan.type.size_pt, c.size_pt) << c.amounts;
    // The columns, the caption's included, take the sheet's width at most.
    EXPECT_LE(Sum(plan.widths_mm), print::ContentWidthMm(c.orientation) + 0.01) << c.amounts;
  }
}

TEST(PlanTables, GivesTheCaptionWhatTheAmountsLeaveAndATableWithoutOneItsOwnWidth) {
  ReportDocument doc;
  doc.AddTable(Table(2, 3, true));
  doc.AddTable(Table(2, 3, false));
  const std::vector<print::TablePlan> plans = print::PlanTables(doc);
  ASSERT_EQ(plans[0].widths_mm.size(), 4u);
  // The amount columns are as wide in both; the caption takes the rest.
  EXPECT_DOUBLE_EQ(plans[0].widths_mm[2], plans[1].widths_mm[1]);
  EXPECT_GT(plans[0].widths_mm[1], print::kWrapMinMm);
  EXPECT_LT(Sum(plans[1].widths_mm), 90);
  // A short caption column is no wider than its text.
  doc.sections[0].tables[0] = Table(2, 3, true, "Zásoby");
  EXPECT_LT(print::PlanTables(doc)[0].widths_mm[1], print::kWrapMinMm);
}

TEST(PlanTables, StartsASheetWhereAskedAndWhereTheOrientationTurns) {
  ReportDocument doc;
  for (size_t amounts : {2, 2, 8, 2, 2}) doc.AddTable(Table(amounts, 1, true));
  doc.sections[0].tables[4].new_page = true;
  doc.sections[0].tables[0].new_page = true;  // the first table is on the first sheet anyway
  std::vector<bool> starts;
  for (const print::TablePlan& p : print::PlanTables(doc)) starts.push_back(p.starts_sheet);
  EXPECT_EQ(starts, (std::vector<bool>{false, false, true, true, true}));
}

TEST(MarginTexts, HoldTheTitleTheDateOfPreparationAndThePageNumber) {
  MemEnv env;
  Env* old = SetEnv(&env);
  ReportDocument doc;
  doc.title = "Truhlářství\tDub  s.r.o. ";
  EXPECT_EQ(print::MarginTextsOf(doc).top_center, "Truhlářství Dub s.r.o.");
  EXPECT_EQ(print::PreparedText(doc), "sestaveno 17. 5. 2024");  // the Env's today
  SetEnv(old);
  doc.prepared = "31. 3. 2026";
  EXPECT_EQ(print::MarginTextsOf(doc).bottom_left, "sestaveno 31. 3. 2026");
  EXPECT_EQ(print::PageNumberText(2, 15), "strana 2 z 15");
}

TEST(PrintCss, NamesTheSheetTheMarginBoxesAndTheTypeOfTheRules) {
  ReportDocument doc;
  doc.title = "Výkazy \"březen\" </style><script>";
  doc.prepared = "31. 3. 2026";
  const std::string css = print::PrintCss(doc);
  for (const char* part :
       {"size: A4 portrait", "margin: 18mm 15mm 16mm", "@page landscape { size: A4 landscape; }",
        "@top-center { content: \"Výkazy \\22 březen\\22  \\3C /style\\3E \\3C script\\3E \"; }",
        "@bottom-left { content: \"sestaveno 31. 3. 2026\"; }",
        "@bottom-right { content: \"strana \" counter(page) \" z \" counter(pages); }",
        "font-family: \"DejaVu Sans\", sans-serif", "font-size: 9pt; line-height: 15px",
        "padding: 3px 6px", "font-variant-numeric: tabular-nums"}) {
    EXPECT_NE(css.find(part), std::string::npos) << part << "\n" << css;
  }
  EXPECT_EQ(css.find("</"), std::string::npos);
}

}  // namespace
}  // namespace pv
