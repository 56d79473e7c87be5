#include "tools/report/report_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

namespace pv {
namespace {

constexpr char kThin[] = "\xE2\x80\x89";  // U+2009

TEST(ReportAmounts, ReadsTheEngineTextsIntoWholeUnitsExactly) {
  struct Case {
    const char* text;
    int decimals;
    int64_t value;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"-543650.01", 2, -54365001},
           {"    1250000.00", 2, 125000000},
           {"0.5", 2, 50},
           {"+7", 2, 700},
           {"-0.00", 2, 0},
           {"", 2, 0},
           {"12.3400", 2, 1234},   // decimals past the unit that are zeros
           {"-1250000", 0, -1250000},
           {"92233720368547758.07", 2, std::numeric_limits<int64_t>::max()}}) {
    int64_t value = 1;
    std::string why;
    EXPECT_TRUE(ParseAmount(c.text, c.decimals, &value, &why)) << c.text << ": " << why;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(ReportAmounts, RefusesWhatIsNoAmountOfTheUnitOrDoesNotFit) {
  struct Case {
    const char* text;
    int decimals;
    const char* why;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"abc", 2, "není číslo"},
           {"-", 2, "není číslo"},
           {"1e5", 2, "není číslo"},
           {"1.2.3", 2, "není číslo"},
           {"1 000.00", 2, "není číslo"},
           {"0.005", 2, "má víc desetinných míst než 2"},
           {"1.5", 0, "má víc desetinných míst než 0"},
           {"92233720368547758.08", 2, "je příliš velké"},
           {"123456789012345678901234567890.00", 2, "je příliš velké"}}) {
    int64_t value = 0;
    std::string why;
    EXPECT_FALSE(ParseAmount(c.text, c.decimals, &value, &why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
  }
}

TEST(ReportAmounts, SumsRefuseToOverflow) {
  int64_t sum = std::numeric_limits<int64_t>::max() - 1;
  EXPECT_TRUE(AddAmount(&sum, 1));
  EXPECT_FALSE(AddAmount(&sum, 1));
  EXPECT_EQ(sum, std::numeric_limits<int64_t>::max());
}

TEST(ReportAmounts, ShowsCzechThousandsAndDecimalCommaOrPlainNumbers) {
  struct Case {
    int64_t value;
    int decimals;
    NumberStyle style;
    std::string text;
  };
  const NumberStyle cz = NumberStyle::kCzech, plain = NumberStyle::kPlain;
  for (const Case& c : std::initializer_list<Case>{
           {125000000, 2, cz, std::string("1") + kThin + "250" + kThin + "000,00"},
           {-54365001, 2, cz, std::string("-543") + kThin + "650,01"},
           {99999, 2, cz, "999,99"},
           {-5, 2, cz, "-0,05"},
           {0, 2, cz, "0,00"},
           {-1234, 0, cz, std::string("-1") + kThin + "234"},
           {125000000, 2, plain, "1250000.00"},
           {-5, 2, plain, "-0.05"},
           {std::numeric_limits<int64_t>::min(), 2, plain, "-92233720368547758.08"}}) {
    EXPECT_EQ(AmountText(c.value, c.decimals, c.style), c.text) << c.value;
  }
}

ReportTable SampleTable() {
  ReportTable t;
  t.heading = "Výkaz 1, strana 1";
  t.source = "P12A03.RDA";
  t.columns = {{"řádek", true, false}, {"text řádku", false, true}, {"sl. 1", true, false}};
  t.rows = {{{"1", "Žluťoučký kůň", "1,00"}, false},
            {{"12", "A\tB", ""}, false},
            {{"", "celkem", "-10,50"}, true}};
  return t;
}

TEST(ReportText, AlignsColumnsByTheDisplayWidthOfCzechLetters) {
  ReportDocument doc;
  doc.tables = {SampleTable()};
  doc.tables.push_back({"Prázdná", "", {{"a", false, false}}, {}, "nic tu není", true});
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
  EXPECT_EQ(RenderText(doc).substr(0, 9), "Titulek\n\n");
}

TEST(ReportHtml, IsOneEscapedSelfContainedPageForA4) {
  ReportDocument doc;
  doc.title = "<Dub & syn> \"s.r.o.\"";
  doc.tables = {SampleTable(), SampleTable()};
  doc.tables[0].rows[0].cells[1] = "<script>alert('x')</script>";
  doc.tables[0].new_page = true;
  doc.tables[1].new_page = true;
  const std::string html = RenderHtml(doc);
  for (const char* part : {"<title>&lt;Dub &amp; syn&gt; &quot;s.r.o.&quot;</title>",
                           "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;",
                           "size: A4 portrait;", "break-inside: avoid;",
                           "font-variant-numeric: tabular-nums;",
                           "display: table-header-group;", "<td class=\"number\">-10,50</td>",
                           "<tr class=\"total\">", "<td class=\"wraps\">A B</td>"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("src="), std::string::npos);
  EXPECT_EQ(html.find("href="), std::string::npos);
  // A page break before every table that starts a page, but the first.
  size_t breaks = 0;
  for (size_t at = html.find("<section class=\"new-page\">"); at != std::string::npos;
       at = html.find("<section class=\"new-page\">", at + 1)) {
    breaks++;
  }
  EXPECT_EQ(breaks, 1u);
}

TEST(ReportFlat, CsvAndJsonQuoteTextsAndLeaveNumbersPlain) {
  FlatTable t;
  t.columns = {"caption", "amount", "second"};
  t.rows = {{FlatValue::Text("a, \"b\"\nc"), FlatValue::Number("-1250.50"), FlatValue::None()},
            {FlatValue::Text("Žluť\\"), FlatValue::Number("3"), FlatValue::Number("0.00")}};
  EXPECT_EQ(RenderCsv(t),
            "caption,amount,second\r\n"
            "\"a, \"\"b\"\"\nc\",-1250.50,\r\n"
            "Žluť\\,3,0.00\r\n");
  EXPECT_EQ(RenderJson(t),
            "[\n"
            "  {\"caption\": \"a, \\\"b\\\"\\nc\", \"amount\": -1250.50, \"second\": null},\n"
            "  {\"caption\": \"Žluť\\\\\", \"amount\": 3, \"second\": 0.00}\n"
            "]\n");
  t.rows.clear();
  EXPECT_EQ(RenderJson(t), "[]\n");
}

TEST(ReportTexts, BrokenUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(ValidUtf8("Dub\xFF.html"), "Dub\xEF\xBF\xBD.html");
  EXPECT_EQ(ValidUtf8("Žluť"), "Žluť");
}

}  // namespace
}  // namespace pv
