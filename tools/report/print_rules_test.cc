/*
 * Checks the print plan and its style sheet on documents built in memory, without drawing a page.
 * The helpers make tables with a chosen number of columns, PlanPrint plans them, and the sheets,
 * type sizes, widths and margin texts are compared with fixed values. The last test carries a plan
 * on through PrintCss. The date of preparation can come from the global Env, so a test that
 * compares it installs a MemEnv or sets the document's own date.
 */
#include "tools/report/print_rules.h"

#include <gtest/gtest.h>

#include <numeric>

#include "testing/mem_env.h"

namespace pv {
namespace {

using print::Orientation;

// Puts the row number first, then the wrapping caption if asked for, then the amounts: Table(2, 3,
// true) has four columns and three rows. The amounts are one and the same long negative number, so
// that the planned widths vary with the count of columns and not with the figures.
ReportTable Table(size_t amounts, size_t rows, bool captions,
                  std::string caption = "Dlouhodobý nehmotný majetek včetně ocenitelných práv") {
  ReportTable t;
  t.heading = "Výkaz 1, strana 1";
  t.columns.push_back({"řádek", true, false});
  if (captions) t.columns.push_back({"text řádku", false, true});
  for (size_t c = 0; c < amounts; c++)
    t.columns.push_back({"sl. " + std::to_string(c + 1), true, false});
  const uint32_t first = captions ? 2 : 1;
  for (size_t r = 0; r < rows; r++) {
    t.AddRow();
    t.Number(0, static_cast<int64_t>(r + 1));
    if (captions) t.Text(1, caption);
    for (uint32_t c = 0; c < amounts; c++) t.Amount(first + c, -1234567890);
  }
  return t;
}

// The plans of the tables of a document of one section.
std::vector<print::TablePlan> PlanTables(const ReportDocument& doc) {
  // The plan is a temporary, so its tables are returned as a copy.
  return print::PlanPrint(doc).sections.at(0).tables;
}

ReportDocument OneTable(ReportTable t) {
  ReportDocument doc;
  doc.AddTable(std::move(t));
  return doc;
}

double Sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

TEST(PlanTables, TurnsTheSheetAndShrinksTheTypeOnlyWhenTheColumnsDoNotFit) {
  struct Case {
    size_t amounts;
    Orientation orientation;
    double size_pt;
  };
  // The content is 180 mm wide in portrait (210 less twice 15) and 267 mm in landscape. Five
  // amounts already turn the sheet, eight still keep 9 pt there, ten pass over 8 pt to 6.5,
  // thirteen get a size between that and the floor, and forty reach the floor of 4 pt.
  for (const Case& c : std::initializer_list<Case>{{4, Orientation::kPortrait, 9},
                                                   {5, Orientation::kLandscape, 9},
                                                   {8, Orientation::kLandscape, 9},
                                                   {10, Orientation::kLandscape, 6.5},
                                                   {13, Orientation::kLandscape, 5.22},
                                                   {40, Orientation::kLandscape, 4}}) {
    const print::PrintPlan all = print::PlanPrint(OneTable(Table(c.amounts, 3, true)));
    const print::TablePlan& plan = all.sections[0].tables[0];
    EXPECT_EQ(all.sections[0].orientation, c.orientation) << c.amounts;
    EXPECT_NEAR(plan.type.size_pt, c.size_pt, 0.01) << c.amounts;
    // The columns, the caption's included, take the sheet's width at most.
    EXPECT_LE(Sum(plan.widths_mm), print::ContentWidthMm(c.orientation) + 0.01) << c.amounts;
  }
}

TEST(PlanTables, GivesTheCaptionWhatTheAmountsLeaveAndATableWithoutOneItsOwnWidth) {
  ReportDocument doc;
  doc.AddTable(Table(2, 3, true));
  doc.AddTable(Table(2, 3, false));
  const std::vector<print::TablePlan> plans = PlanTables(doc);
  // Stops the test before a missing column is indexed. The first amount is column 2 with a caption
  // and column 1 without.
  ASSERT_EQ(plans[0].widths_mm.size(), 4u);
  // The amount columns are as wide in both; the caption takes the rest.
  EXPECT_DOUBLE_EQ(plans[0].widths_mm[2], plans[1].widths_mm[1]);
  EXPECT_GT(plans[0].widths_mm[1], print::kWrapMinMm);
  // Half of a portrait sheet's 180 mm: without a wrapping column nothing stretches the table to
  // the full width.
  EXPECT_LT(Sum(plans[1].widths_mm), 90);
  // A short caption column is no wider than its text.
  EXPECT_LT(PlanTables(OneTable(Table(2, 3, true, "Zásoby")))[0].widths_mm[1], print::kWrapMinMm);
}

TEST(PlanPrint, StartsASheetWhereAskedAndWhereTheKindOfSheetChanges) {
  // Statements of one table each: a wide one turns its sheets; one that
  // asks begins a sheet; two that begin sheets and are followed by one that
  // does get sheets headed with their own titles.
  struct Case {
    size_t amounts;
    bool new_page;
    const char* title;
    bool starts;
    const char* page;
  };
  // The fourth statement asks for nothing but still starts a sheet, because it turns back to
  // portrait. The number in "s5" counts statements from one, so it belongs to index 4; the last
  // one gets its own sheets with nothing after it.
  const std::vector<Case> cases = {{2, false, "Rozvaha", false, ""},
                                   {2, false, "", false, ""},
                                   {8, false, "", true, "landscape"},
                                   {2, false, "", true, ""},
                                   {2, true, "Výkaz zisku a ztráty", true, "s5"},
                                   {2, true, "Doplňující údaje", true, "s6"}};
  ReportDocument doc;
  for (const Case& c : cases) {
    ReportSection s;
    s.title = c.title;
    s.new_page = c.new_page;
    s.tables.push_back(Table(c.amounts, 1, true));
    doc.sections.push_back(std::move(s));
  }
  const print::PrintPlan plan = print::PlanPrint(doc);
  for (size_t i = 0; i < cases.size(); i++) {
    EXPECT_EQ(plan.sections[i].starts_sheet, cases[i].starts) << i;
    EXPECT_EQ(plan.sections[i].page, cases[i].page) << i;
  }
  EXPECT_EQ(plan.sections[4].margins.top_center, "Výkaz zisku a ztráty");
  // The document has no title here, so the header joins those of its statements and passes over
  // the three empty ones.
  EXPECT_EQ(plan.margins.top_center, "Rozvaha, Výkaz zisku a ztráty, Doplňující údaje");
}

TEST(MarginTexts, HoldTheFirmTheTitleThePeriodTheDateAndThePageNumber) {
  MemEnv env;
  Env* old = SetEnv(&env);
  ReportDocument doc;
  doc.title = "Výkazy\tza  březen ";
  doc.firm = "Truhlářství Dub s.r.o.";
  doc.ico = "27082440";
  for (const char* period : {"k 31. 3. 2026", "k 31. 3. 2026"}) {
    doc.sections.emplace_back();
    doc.sections.back().period = period;
  }
  print::MarginTexts m = print::PlanPrint(doc).margins;
  EXPECT_EQ(m.top_left, "Truhlářství Dub s.r.o., IČO 27082440");
  EXPECT_EQ(m.top_center, "Výkazy za březen");
  EXPECT_EQ(m.top_right, "k 31. 3. 2026");            // the period the statements share
  EXPECT_EQ(m.bottom_left, "sestaveno 17. 5. 2024");  // the Env's today
  // The old Env must be back before the local MemEnv is destroyed. The plan made below needs no
  // clock, as the document then carries its own date.
  SetEnv(old);
  doc.sections.back().period = "za 1. až 3. měsíc 2026";
  doc.prepared = "31. 3. 2026";
  m = print::PlanPrint(doc).margins;
  EXPECT_EQ(m.top_right, "");
  EXPECT_EQ(m.bottom_left, "sestaveno 31. 3. 2026");
  EXPECT_EQ(print::PageNumberText(2, 15), "strana 2 z 15");
}

TEST(PrintCss, NamesTheSheetTheMarginBoxesAndTheTypeOfTheRules) {
  ReportDocument doc;
  // The blank after each escape in the expected CSS ends it: without it, \22 and the "b" of
  // "březen", itself a hexadecimal digit, would be read as one code.
  doc.title = "Výkazy \"březen\" </style><script>";
  doc.prepared = "31. 3. 2026";
  const std::string css = print::PrintCss(doc, print::PlanPrint(doc));
  for (const char* part :
       {"size: A4 portrait", "margin: 18mm 15mm 16mm", "@page landscape { size: A4 landscape; }",
        "@top-center { content: \"Výkazy \\22 březen\\22  \\3C /style\\3E \\3C script\\3E \"; }",
        "@bottom-left { content: \"sestaveno 31. 3. 2026\"; }",
        "@bottom-right { content: \"strana \" counter(page) \" z \" counter(pages); }",
        "font-family: \"DejaVu Sans\", sans-serif", "font-size: 9pt; line-height: 15px",
        "padding: 3px 6px", "font-variant-numeric: tabular-nums"}) {
    EXPECT_NE(css.find(part), std::string::npos) << part << "\n" << css;
  }
  // An HTML parser ends a <style> element at its closing tag even inside a CSS string.
  EXPECT_EQ(css.find("</"), std::string::npos);
}

}  // namespace
}  // namespace pv
