/*
 * Checks the amount and table code mostly through lists of cases, each giving an input and its
 * exact expected result. The cases gather at the edges: the ends of the int64_t range, zeros and
 * signs, surplus decimals and rounding. The last test builds a wide, sparse table and reads its
 * cells back through a default ReportDocument, which has 2 decimals and the Czech style.
 */
#include "tools/report/report_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

namespace pv {
namespace {

// Kept apart from the digits in the expected texts: inside one literal, the last hex escape would
// take the digits after it as its own.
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
           {"12.3400", 2, 1234},  // decimals past the unit that are zeros
           {"-1250000", 0, -1250000},
           {"92233720368547758.07", 2, std::numeric_limits<int64_t>::max()}}) {
    // Starts at 1, so the cases expecting 0 fail if ParseAmount returns true without writing a
    // value.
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
  // The reason is compared as well, so each case pins which check refuses it. "1.2.3" stops at its
  // second point, and "1 000.00" at the inner blank, as only outer blanks are skipped.
  // "92233720368547758.08" is one unit past the largest value accepted above.
  for (const Case& c :
       std::initializer_list<Case>{{"abc", 2, "není číslo"},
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
  // The refused addition must leave the sum at the maximum reached by the first one.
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
  // -5 shows that the sign survives when the whole units are 0, and 99999 that exactly three whole
  // digits get no separator. The minimum int64_t value has no positive counterpart, so it
  // exercises the unsigned magnitude.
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

TEST(ReportAmounts, AChangeInPercentIsOfTheOtherFiguresMagnitude) {
  struct Case {
    int64_t value, other;
    bool known;
    int64_t tenths;
  };
  // With -200 as the base, a change of +100 is +50 %, because the base counts by magnitude. 2
  // against 3 is -33.33 %, kept as -333, while 1 against 3 is -66.67 %, rounded away from zero to
  // -667. The last case overflows only after scaling to tenths.
  for (const Case& c :
       std::initializer_list<Case>{{150, 100, true, 500},
                                   {-100, -200, true, 500},
                                   {0, 300, true, -1000},
                                   {2, 3, true, -333},
                                   {1, 3, true, -667},
                                   {5, 0, false, 0},
                                   {std::numeric_limits<int64_t>::max(), 1, false, 0}}) {
    int64_t tenths = 0;
    EXPECT_EQ(ChangePercent(c.value, c.other, &tenths), c.known) << c.value << " " << c.other;
    if (c.known) {
      EXPECT_EQ(tenths, c.tenths) << c.value << " " << c.other;
    }
  }
}

TEST(ReportTable, RowsHoldOnlyTheCellsTheyHave) {
  ReportTable t;
  t.columns.resize(256);
  for (int r = 0; r < 1000; r++) {
    t.AddRow();
    // One cell per row, in column r % 256, so a table that stored empty cells would fail the count
    // of 1000 below.
    t.Amount(static_cast<uint32_t>(r % 256), r);
  }
  EXPECT_EQ(t.cell_count(), 1000u);
  ASSERT_EQ(t.cells(7).size(), 1u);
  EXPECT_EQ(t.cells(7)[0].column, 7u);
  const uint32_t shared = t.AddText("Pokladna");
  t.AddRow(RowKind::kTotal, RowLevel::kSubItem);
  t.SharedText(1, shared);
  t.SharedText(3, shared);
  // Row 1000 is the last one, so its cells run to the end of the storage; index 1 is its second
  // cell, in column 3.
  EXPECT_EQ(t.text(t.cells(1000)[1]), "Pokladna");
  EXPECT_EQ(t.row(1000).kind, RowKind::kTotal);
  ReportDocument doc;
  EXPECT_EQ(doc.CellText(t, t.cells(999)[0]), "9,99");
  // This cell is never added to the table: for a percentage CellText uses only the cell's kind and
  // value.
  ReportCell percent{0, CellKind::kPercent, -125};
  EXPECT_EQ(doc.CellText(t, percent), "-12,5 %");
}

}  // namespace
}  // namespace pv
