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
  line.amount = 12.5;  // neither is part of the key
  line.record = 7;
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
  std::vector<StructureLine> lines = {Line(1, 10, 1), Line(2, 10, 1), Line(1, 11, 1),
                                      Line(1, 10, 2), Line(1, 10, 1, -0.0), Line(1, 10, 1, 200.25)};
  for (int n = 0; n < 3000; n++) {
    lines.push_back(Line(n % 7, n, static_cast<uint8_t>(n % 5), n % 3));
  }
  for (size_t n = 0; n < lines.size(); n++) {
    CellTemplates::Template t;
    EXPECT_FALSE(table.Find(CellKey::Of(lines[n]), &t)) << n;
    // Every tenth without template.
    const std::vector<uint8_t> record = RecordOf(static_cast<int>(n));
    ASSERT_TRUE(table.Add(CellKey::Of(lines[n]), n % 10 == 3 ? nullptr : record.data(),
                          static_cast<uint16_t>(n)));
  }
  EXPECT_EQ(table.size(), lines.size());
  for (size_t n = 0; n < lines.size(); n++) {
    CellTemplates::Template t;
    ASSERT_TRUE(table.Find(CellKey::Of(lines[n]), &t)) << n;
    if (n % 10 == 3) {
      EXPECT_EQ(t.bytes, nullptr) << n;
      continue;
    }
    ASSERT_NE(t.bytes, nullptr) << n;
    EXPECT_EQ(std::vector<uint8_t>(t.bytes, t.bytes + 6), RecordOf(static_cast<int>(n))) << n;
    EXPECT_EQ(t.check, static_cast<uint16_t>(n)) << n;
  }
}

TEST(CellTemplates, AFullTableEntersNoMore) {
  // Room for 64 records of 1000 bytes, the least a table takes.
  CellTemplates table(1000, 1000);
  const std::vector<uint8_t> record(1000, 7);
  for (int n = 0; n < 64; n++) {
    ASSERT_TRUE(table.Add(CellKey::Of(Line(1, n, 1)), record.data(), 0)) << n;
  }
  EXPECT_FALSE(table.Add(CellKey::Of(Line(1, 64, 1)), record.data(), 0));
  EXPECT_FALSE(table.Add(CellKey::Of(Line(1, 65, 1)), nullptr, 0));
  CellTemplates::Template t;
  EXPECT_FALSE(table.Find(CellKey::Of(Line(1, 64, 1)), &t));
  EXPECT_TRUE(table.Find(CellKey::Of(Line(1, 63, 1)), &t));
  EXPECT_EQ(table.size(), 64u);
}

}  // namespace
}  // namespace pv
