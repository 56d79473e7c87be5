/*
 * Checks how the text of a layout file becomes a StatementLayout: a good layout must give the
 * expected rows, terms, total order and checks, and bad ones must fail with the expected place and
 * Czech reason. The layouts are TOML texts built in the code, and x.toml is just the name that
 * messages show. Tests that parse skip themselves when LayoutSupported is false; the check digit
 * test runs either way.
 */
#include "tools/report/statement_layout.h"
#include "tools/rda_testing.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace pv {
namespace {

using rda_testing::Done;
using rda_testing::FailureOf;

constexpr char kPage[] =
    "[[statement]]\n"
    "number = 1\n"
    "title = \"Rozvaha\"\n"
    "columns = { 1 = \"Běžné období\" }\n"
    "[[statement.page]]\n"
    "number = 1\n";

TEST(StatementLayout, ReadsRowsTotalsAndChecksAndOrdersTotalsByWhatTheyTake) {
  if (!LayoutSupported()) GTEST_SKIP() << kLayoutUnsupported;
  const std::string text =
      std::string("[firm]\nname = \"Dub\"\nico = \"27082440\"\n") + kPage +
      "row = [\n"
      "  { id = \"AKTIVA\", caption = \"AKTIVA CELKEM\", formula = \"B + 3\" },\n"
      "  { id = \"B\", sum = \"1..2, 7\", level = \"heading\" },\n"
      "  { row = 3, caption = \"C.IV.\", level = \"subitem\" },\n"
      "  { row = 7 },\n"
      "  { caption = \"Nadpis\" },\n"
      "]\n"
      "[[check]]\nname = \"a = b\"\n"
      "left = { statement = 1, page = 1, row = \"AKTIVA\" }\n"
      "right = { statement = 1, page = 1, row = 3 }\ntolerance = 0.5\n";
  StatementLayout layout;
  std::string error;
  ASSERT_TRUE(Done(ParseStatementLayout("x.toml", text, &layout)));
  ASSERT_EQ(layout.statements.size(), 1u);
  const LayoutPage& page = layout.statements[0].pages[0];
  ASSERT_EQ(page.rows.size(), 5u);
  EXPECT_EQ(page.columns.at(1), "Běžné období");
  EXPECT_TRUE(page.rows[0].total);
  ASSERT_EQ(page.rows[1].terms.size(), 2u);
  EXPECT_TRUE(page.rows[1].terms[0].range);
  EXPECT_EQ(page.rows[1].terms[0].last, 2);
  // Terms and checks hold indexes into rows, not row numbers: the row numbered 7 stands fourth, so
  // its index is 3.
  EXPECT_EQ(page.rows[1].terms[1].row, 3u);
  EXPECT_EQ(page.rows[2].level, RowLevel::kSubItem);
  // A row with neither a number nor a formula becomes a heading, though the text gives it no
  // level.
  EXPECT_EQ(page.rows[4].level, RowLevel::kHeading);
  // Row 0 takes row 1 through the name B, so row 1 has to be computed first although it is listed
  // second.
  EXPECT_EQ(page.total_order, (std::vector<size_t>{1, 0}));
  ASSERT_EQ(layout.checks.size(), 1u);
  EXPECT_EQ(layout.checks[0].right.row, 2u);
  // The file says 0.5; the layout keeps the tolerance in haléře, hence 50.
  EXPECT_EQ(layout.checks[0].tolerance, 50);
}

TEST(StatementLayout, BadInputIsRefusedWithFileLineAndColumn) {
  if (!LayoutSupported()) GTEST_SKIP() << kLayoutUnsupported;
  struct Case {
    std::string text;
    const char* error;
  };
  const std::string page = kPage;
  // A fault inside a formula is placed at the character within the string: in the second case
  // column 48 is the 2 of "1 + 2", not the start of the value.
  for (const Case& c : std::initializer_list<Case>{
           {"[[statement]]\nnumber = 4\n",
            "x.toml:2:10: neznámý výkaz 4: výkazy jsou 1 (P12A), 2 (P12B) a 3 (P12C)"},
           {page + "row = [{ row = 1 }, { id = \"S\", formula = \"1 + 2\" }]\n",
            "x.toml:7:48: výkaz 1, strana 1: řádek 2 v rozvržení strany není"},
           {page + "row = [{ id = \"A\", sum = \"B\" }, { id = \"B\", formula = \"1..3 - A\" }]\n",
            "x.toml:7:26: výkaz 1, strana 1: součtový řádek „A“ se počítá sám ze sebe "
            "(součty tvoří kruh)"},
           {"[firm]\nname = \"Dub\n", "x.toml:2:12: neplatný TOML: Error while parsing string: "},
           {page + "row = [{ row = 1, captoin = \"x\" }]\n",
            "x.toml:7:19: neznámý klíč „captoin“ v [[statement.page.row]]"},
           {page + "row = [{ row = 1 }, { id = \"S\", formula = \"1 +\" }]\n",
            "x.toml:7:47: čeká se číslo řádku, rozsah OD..DO nebo jméno řádku"},
           {"[firm]\nico = \"12345678\"\n",
            "x.toml:2:7: IČO „12345678“ není osm číslic se správnou kontrolní číslicí"},
           {page + "[[check]]\nname = \"x\"\nleft = { statement = 1, page = 1, row = \"Z\" }\n",
            "x.toml:9:41: výkaz 1, strana 1: řádek „Z“ v rozvržení není"},
           // A letter beyond ASCII outside a string or a comment, wherever
           // it stands, before the TOML reader is asked about it.
           {"[firm]\nname = \"Dub\" á\n", "x.toml:2:14: neplatný TOML: znak mimo ASCII"},
           {"# Dub – truhlářství\nřádek = 1\n", "x.toml:2:1: neplatný TOML: znak mimo ASCII"},
           // A value the reader scans past its end into a string.
           {"[firm]\nname =0\"Dub ř\"\n", "x.toml:2:"},
           {"[firm]\nname = \"\"\"\"Dub\"\"\"\"\u3001\n",
            "x.toml:2:19: neplatný TOML: znak mimo ASCII"},
       }) {
    StatementLayout layout;
    std::string error;
    error = FailureOf(ParseStatementLayout("x.toml", c.text, &layout));
    // Compared as a prefix, so a case can stop where the TOML reader's own wording begins, or give
    // no more than the file and line.
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.text;
  }
}

TEST(StatementLayout, LettersBeyondAsciiAreReadInEveryKindOfStringAndComment) {
  if (!LayoutSupported()) GTEST_SKIP() << kLayoutUnsupported;
  // Both multi-line strings end in four quotes: the first belongs to the value and the other three
  // close it. The single-quoted forms keep a backslash as it stands, while the double-quoted name
  // uses it as an escape.
  const std::string text =
      "# Truhlářství – rozvaha\n"
      "[firm]\n"
      "name = \"Truhlářství \\\"Dub\\\" s.r.o. 🪵\"  # jméno ř\n"
      "seat = 'Lesní 412, \"Soběslav\" C:\\dílna'\n"
      "units = \"\"\"Kč \"\"\"\"\n"
      "units_whole = '''celých\n  \"Kč\" \\ ''''\n";
  StatementLayout layout;
  std::string error;
  ASSERT_TRUE(Done(ParseStatementLayout("x.toml", text, &layout)));
  EXPECT_EQ(layout.firm, "Truhlářství \"Dub\" s.r.o. 🪵");
  EXPECT_EQ(layout.seat, "Lesní 412, \"Soběslav\" C:\\dílna");
  EXPECT_EQ(layout.units, "Kč \"");
  EXPECT_EQ(layout.units_whole, "celých\n  \"Kč\" \\ '");
}

TEST(StatementLayout, AnIcoEndsInItsCheckDigit) {
  // In 00000019 the weighted sum is 1 * 2 = 2 and 11 - 2 gives the final 9. The other number
  // leaves remainder 1, where 11 - 1 = 10 is written as 0.
  for (const char* good : {"27082440", "00000019"}) EXPECT_TRUE(ValidIco(good)) << good;
  for (const char* bad : {"27082441", "2708244", "2708244X", ""})
    EXPECT_FALSE(ValidIco(bad)) << bad;
}

}  // namespace
}  // namespace pv
