#include "pv120/cell_template.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace pv {
namespace {

StructureLine Line(int32_t strana, int32_t rad, uint8_t sloup, double amount2 = 0) {
  StructureLine line;
  line.strana = strana;
  line.rad = rad;
  line.sloup = sloup;
  line.amount2 = amount2;
  line.amount = 12.5;  // not part of the key
  return line;
}

// A record of 6 bytes that tells its key apart.
std::vector<uint8_t> RecordOf(int n) {
  return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 1, 2, 3, 4};
}

TEST(CellTemplates, FindsWhatWasEnteredUnderEachKey) {
  CellTemplates table(6, 1 << 20);
  // Keys that differ in one value each, the second amount's sign included,
  // and many more than the table first has room for.
  std::vector<StructureLine> lines = {Line(1, 10, 1), Line(2, 10, 1),       Line(1, 11, 1),
                                      Line(1, 10, 2), Line(1, 10, 1, -0.0), Line(1, 10, 1, 200.25)};
  for (int n = 0; n < 3000; n++) {
    lines.push_back(Line(n % 7, n, static_cast<uint8_t>(n % 5), n % 3));
  }
  // Most lines are entered under their own number; every third under a
  // number another line took first.
  auto number_of = [](size_t n) { return static_cast<int32_t>(n % 3 == 1 ? 7 : n); };
  for (size_t n = 0; n < lines.size(); n++) {
    CellTemplates::Template t;
    EXPECT_FALSE(table.Find(CellKey::Of(lines[n]), number_of(n), &t)) << n;
    // Every tenth without template.
    const std::vector<uint8_t> record = RecordOf(static_cast<int>(n));
    ASSERT_TRUE(table.Add(CellKey::Of(lines[n]), number_of(n),
                          n % 10 == 3 ? nullptr : record.data(), static_cast<uint16_t>(n)));
  }
  EXPECT_EQ(table.size(), lines.size());
  // Found under the number each was entered with; those in the hash table
  // (the lines after the first of number 7) also under any other number:
  // none, one that holds another key, one past the places.
  for (int32_t number : {0, -1, 3, 1 << 24}) {
    for (size_t n = 0; n < lines.size(); n++) {
      if (number != 0 && (n % 3 != 1 || n == 1)) continue;
      CellTemplates::Template t;
      const int32_t line = number == 0 ? number_of(n) : number;
      ASSERT_TRUE(table.Find(CellKey::Of(lines[n]), line, &t)) << n << " " << number;
      if (n % 10 == 3) {
        EXPECT_EQ(t.bytes, nullptr) << n;
        continue;
      }
      ASSERT_NE(t.bytes, nullptr) << n;
      EXPECT_EQ(std::vector<uint8_t>(t.bytes, t.bytes + 6), RecordOf(static_cast<int>(n))) << n;
      EXPECT_EQ(t.check, static_cast<uint16_t>(n)) << n;
    }
  }
}

TEST(CellTemplates, AFullTableEntersNoMore) {
  // Room for 64 records of 1000 bytes, the least a table takes.
  CellTemplates table(1000, 1000);
  const std::vector<uint8_t> record(1000, 7);
  for (int n = 0; n < 64; n++) {
    ASSERT_TRUE(table.Add(CellKey::Of(Line(1, n, 1)), n, record.data(), 0)) << n;
  }
  EXPECT_FALSE(table.Add(CellKey::Of(Line(1, 64, 1)), 64, record.data(), 0));
  EXPECT_FALSE(table.Add(CellKey::Of(Line(1, 65, 1)), -1, nullptr, 0));
  CellTemplates::Template t;
  EXPECT_FALSE(table.Find(CellKey::Of(Line(1, 64, 1)), -1, &t));
  EXPECT_TRUE(table.Find(CellKey::Of(Line(1, 63, 1)), 63, &t));
  EXPECT_EQ(table.size(), 64u);
}

}  // namespace
}  // namespace pv
