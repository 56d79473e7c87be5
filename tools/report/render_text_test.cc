/*
 * Compares the text report with its full expected output, so a change in spacing, rules or blank
 * lines shows up here. The cases build small documents in memory and cover the grid, wrapped
 * captions, the list for wide tables and a complete statement with signatures and checks. The
 * expected strings are laid out as they appear on a terminal and must stay aligned by characters,
 * not bytes.
 */
#include "tools/report/render_text.h"

#include <gtest/gtest.h>

#include <string>

namespace pv {
namespace {

// The rows leave out different cells: the second has no amount and the total has no number, so
// gaps within a line and at its end are both tried.
ReportTable SampleTable() {
  ReportTable t;
  t.heading = "Výkaz 1, strana 1";
  t.source = "P12A03.RDA";
  t.columns = {{"řádek", true, false}, {"text řádku", false, true}, {"sl. 1", true, false}};
  t.AddRow();
  t.Number(0, 1);
  t.Text(1, "Žluťoučký kůň");
  t.Amount(2, 100);
  t.AddRow();
  t.Number(0, 12);
  t.Text(1, "A\tB");
  t.AddRow(RowKind::kTotal);
  t.Text(1, "celkem");
  t.Amount(2, -1050);
  return t;
}

// "Žluťoučký kůň" takes 19 bytes but 13 columns, so padding by bytes would push its amount out of
// line. The row numbered 12 also shows that blanks at the end of a line are dropped.
TEST(ReportText, AlignsColumnsByTheDisplayWidthOfCzechLetters) {
  ReportDocument doc;
  doc.AddTable(SampleTable());
  ReportTable empty;
  empty.heading = "Prázdná";
  empty.columns = {{"a", false, false}};
  empty.empty = "nic tu není";
  doc.AddTable(std::move(empty));
  EXPECT_EQ(RenderText(doc),
            "Výkaz 1, strana 1 (P12A03.RDA)\n"
            "řádek  text řádku      sl. 1\n"
            "-----  -------------  ------\n"
            "    1  Žluťoučký kůň    1,00\n"
            "   12  A B\n"
            "-----  -------------  ------\n"
            "       celkem         -10,50\n"
            "\n"
            "Prázdná\n"
            "  nic tu není\n");
  doc.title = "Titulek";
  // With a title in front, the first table is no longer the first part and gets a blank line
  // before it.
  EXPECT_EQ(RenderText(doc).substr(0, 9), "Titulek\n\n");
}

TEST(ReportText, ALongCaptionWrapsToAFewLinesAndWidensNoRow) {
  ReportDocument doc;
  ReportTable t;
  t.columns = {{"řádek", true, false}, {"text řádku", false, true}, {"sl. 1", true, false}};
  t.AddRow();
  t.Number(0, 1);
  // A million characters without a blank: the text must be cut at 60, 60 and 59 characters, the
  // last followed by the ellipsis.
  t.Text(1, std::string(1 << 20, 'x'));
  t.Amount(2, 100);
  // An item is indented by 2, so its caption wraps at 58. The first line breaks after 56
  // characters, as the next word would pass that limit.
  t.AddRow(RowKind::kPlain, RowLevel::kItem);
  t.Number(0, 2);
  t.Text(1,
         "Dlouhodobý hmotný majetek, stroje, přístroje a zařízení, dopravní prostředky "
         "a inventář");
  t.Amount(2, 200);
  doc.AddTable(std::move(t));
  const std::string text = RenderText(doc);
  EXPECT_LT(text.size(), 2000u);
  EXPECT_EQ(text,
            "řádek  text řádku                                                    sl. 1\n"
            "-----  ------------------------------------------------------------  -----\n"
            "    1  xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx   1,00\n"
            "       xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"
            "       xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…\n"
            "    2    Dlouhodobý hmotný majetek, stroje, přístroje a zařízení,     2,00\n"
            "         dopravní prostředky a inventář\n");
}

TEST(ReportText, ATableOfManyColumnsIsListedCellByCell) {
  ReportDocument doc;
  ReportTable t;
  t.columns.push_back({"řádek", true, false});
  // Makes 256 columns, well over the grid's limit of 32. Only the two cells that are set may
  // appear, each with its heading.
  for (int c = 1; c <= 255; c++) t.columns.push_back({"sl. " + std::to_string(c), true, false});
  t.AddRow();
  t.Number(0, 7);
  t.Amount(200, 12345);
  doc.AddTable(std::move(t));
  EXPECT_EQ(RenderText(doc), "řádek: 7  sl. 200: 123,45\n");
}

TEST(ReportText, AStatementShowsItsFirmPeriodSignaturesAndChecks) {
  ReportDocument doc;
  doc.firm = "Truhlářství Dub s.r.o.";
  doc.ico = "27082440";
  // The missing second name must turn into dots to be filled in, and the shorter first line is
  // padded so that both signing places align.
  doc.signatures = {true, "Jana Dubová", "", "10. 4. 2026"};
  ReportSection s;
  s.title = "Rozvaha";
  s.period = "k 31. 3. 2026";
  s.units = "Kč";
  s.signed_here = true;
  ReportTable t = SampleTable();
  t.heading = "Aktiva";
  t.source.clear();
  s.tables.push_back(std::move(t));
  doc.sections.push_back(std::move(s));
  ReportCheck ok{"aktiva = pasiva", "", "", "sloupec 1", 1, 1, true, "", 500, 500, 0, true};
  ReportCheck bad = ok;
  // Only the right side and the result change, yet the row must show a difference of 1,00 (500
  // less 400).
  bad.right_value = 400;
  bad.ok = false;
  doc.checks = {ok, bad};
  EXPECT_EQ(RenderText(doc),
            "Truhlářství Dub s.r.o., IČO 27082440\n"
            "\n"
            "Rozvaha k 31. 3. 2026, v Kč\n"
            "\n"
            "Aktiva\n"
            "řádek  text řádku      sl. 1\n"
            "-----  -------------  ------\n"
            "    1  Žluťoučký kůň    1,00\n"
            "   12  A B\n"
            "-----  -------------  ------\n"
            "       celkem         -10,50\n"
            "\n"
            "Sestavil(a): Jana Dubová            podpis: ....................\n"
            "Schválil(a): ....................   podpis: ....................\n"
            "Dne: 10. 4. 2026\n"
            "\n"
            "Kontroly\n"
            "kontrola         sloupec    levá strana  pravá strana  rozdíl  výsledek\n"
            "---------------  ---------  -----------  ------------  ------  ----------\n"
            "aktiva = pasiva  sloupec 1         5,00          5,00    0,00  v pořádku\n"
            "aktiva = pasiva  sloupec 1         5,00          4,00    1,00  nesouhlasí\n");
}

}  // namespace
}  // namespace pv
