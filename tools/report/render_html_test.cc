/*
 * Checks the HTML page by searching the rendered text for exact fragments instead of comparing
 * whole pages. Each case builds a ReportDocument in memory, renders it through the string overload
 * of RenderHtml, and looks for fragments that must or must not occur, with Count where their
 * number matters. A changed class name or order of classes in the markup therefore breaks these
 * tests.
 */
#include "tools/report/render_html.h"

#include <gtest/gtest.h>

#include <string>

namespace pv {
namespace {

// Moves on by one character after a match, so overlapping matches count too.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

// The flags after a column's heading are number and wraps. The cells give the tests markup and
// quotes to escape, a tab, a negative amount (-1050 is shown as -10,50) and a total row with
// nothing in its first column.
ReportTable Table(const char* heading) {
  ReportTable t;
  t.heading = heading;
  t.columns = {{"řádek", true, false}, {"text řádku", false, true}, {"sl. 1", true, false}};
  t.AddRow(RowKind::kPlain, RowLevel::kSubItem);
  t.Number(0, 1);
  t.Text(1, "<script>alert('x')</script>");
  t.Amount(2, 100);
  t.AddRow(RowKind::kTotal, RowLevel::kHeading);
  t.Text(1, "A\tB");
  t.Amount(2, -1050);
  return t;
}

TEST(ReportHtml, IsOneEscapedSelfContainedPageForA4) {
  ReportDocument doc;
  doc.title = "<Dub & syn> \"s.r.o.\"";
  ReportTable a = Table("Výkaz 1, strana 1"), b = Table("Výkaz 1, strana 2");
  a.new_page = b.new_page = true;
  doc.AddTable(std::move(a));
  doc.AddTable(std::move(b));
  const std::string html = RenderHtml(doc);
  for (const char* part :
       {"<title>&lt;Dub &amp; syn&gt; &quot;s.r.o.&quot;</title>",
        "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;", "size: A4 portrait;",
        "break-inside: avoid;", "font-variant-numeric: tabular-nums;",
        "display: table-header-group;", "<td class=\"number\">-10,50</td>",
        "<tr class=\"total\"><td></td><td class=\"wraps\">A B</td>", "<tr class=\"subitem\">"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  // A cell holds a script tag, so this passes only if that text was escaped and the page has no
  // script of its own.
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("src="), std::string::npos);
  EXPECT_EQ(html.find("href="), std::string::npos);
  // A page break before every table that starts a page, but the first.
  EXPECT_EQ(Count(html, "<section class=\"new-page\">"), 1u);
}

TEST(ReportHtml, ARunOfEmptyCellsIsOneCell) {
  ReportDocument doc;
  ReportTable t;
  for (int c = 0; c < 256; c++) t.columns.push_back({"sl. " + std::to_string(c), true, false});
  for (int r = 0; r < 100; r++) {
    t.AddRow();
    t.Amount(200, r);
  }
  doc.AddTable(std::move(t));
  const std::string html = RenderHtml(doc);
  // The row's one cell stands in column 200: columns 0 to 199 make a span of 200, columns 201 to
  // 255 one of 55, and 200 + 1 + 55 = 256.
  EXPECT_EQ(Count(html, "<td colspan=\"200\"></td><td class=\"number\">"), 100u);
  EXPECT_EQ(Count(html, "<td colspan=\"55\"></td></tr>"), 100u);
  // Written singly, the 25500 empty cells would take nine bytes each, about 229500 in all.
  EXPECT_LT(html.size(), 30000u);
}

TEST(ReportHtml, AStatementHasItsHeadSignaturesAndTheChecks) {
  ReportDocument doc;
  doc.firm = "Truhlářství Dub s.r.o.";
  doc.ico = "27082440";
  doc.seat = "Lesní 12, Soběslav";
  // The empty date must come out as a cell of class line.
  doc.signatures = {true, "Jana Dubová", "Petr Dub", ""};
  for (const char* title : {"Rozvaha", "Výkaz zisku a ztráty"}) {
    ReportSection s;
    s.title = title;
    s.period = "k 31. 3. 2026";
    s.units = "Kč";
    s.new_page = true;
    s.signed_here = true;
    s.tables.push_back(Table("Aktiva"));
    doc.sections.push_back(std::move(s));
  }
  // Both sides are 0 and so equal, yet the row must read as unverified, with the reason given
  // here.
  doc.checks = {{"aktiva = pasiva", "", "", "sloupec 1", 1, 1, false, "výkaz 2 není mezi soubory",
                 0, 0, 0, true}};
  const std::string html = RenderHtml(doc);
  // Two statements that begin their sheets: each on sheets of its own, the
  // second's first beginning one.
  EXPECT_EQ(Count(html, "<section class=\"sheets-s1\">\n<header class=\"statement-head\">"), 1u);
  EXPECT_EQ(
      Count(html, "<section class=\"new-page sheets-s2\">\n<header class=\"statement-head\">"), 1u);
  EXPECT_EQ(Count(html,
                  "<p class=\"firm\"><strong>Truhlářství Dub s.r.o.</strong>, IČO "
                  "27082440<br>Lesní 12, Soběslav</p>"),
            2u);
  EXPECT_EQ(Count(html, "<h1>Rozvaha</h1>\n<p class=\"period\">k 31. 3. 2026, v Kč</p>"), 1u);
  EXPECT_EQ(Count(html, "<th>Schválil(a)</th><td>Petr Dub</td>"), 2u);
  EXPECT_EQ(Count(html, "<th>Dne</th><td class=\"line\"></td>"), 2u);
  EXPECT_NE(html.find("<h2>Kontroly</h2>"), std::string::npos);
  EXPECT_NE(html.find("neověřeno: výkaz 2 není mezi soubory"), std::string::npos);
}

}  // namespace
}  // namespace pv
