#include "tools/report/cell_sums.h"

#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace pv {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

using Place = std::tuple<int64_t, int64_t, int64_t>;

// The cells of `records` summed both ways: by CellSums and by a map.
void ExpectSums(const std::vector<StatementCell>& records) {
  CellSums sums(records.size());
  std::map<Place, std::pair<int64_t, int64_t>> want;
  CellSums::Overflow overflow;
  for (size_t i = 0; i < records.size(); i++) {
    const StatementCell& r = records[i];
    ASSERT_TRUE(
        sums.Add(r.page, r.row, r.column, r.amount, r.second, static_cast<int32_t>(i), &overflow));
    auto& w = want[{r.page, r.row, r.column}];
    w.first += r.amount;
    w.second += r.second;
  }
  ASSERT_TRUE(sums.Sum(&overflow));
  const StatementCells got = sums.Take();
  ASSERT_EQ(got.size(), want.size());
  size_t i = 0;
  for (const auto& [place, figures] : want) {
    const StatementCell& c = got[i++];
    EXPECT_EQ(Place(c.page, c.row, c.column), place) << i;
    EXPECT_EQ(c.amount, figures.first) << i;
    EXPECT_EQ(c.second, figures.second) << i;
  }
}

TEST(CellSums, SumsEachCellAndGivesThemByPageRowAndColumn) {
  ExpectSums({});
  ExpectSums({{1, 1, 1, 5, 0}});
  ExpectSums(
      {{2, 1, 1, 1, 0}, {1, 9, 3, 2, 7}, {2, 1, 1, 3, 0}, {1, 9, 3, -4, 1}, {1, 2, 3, 0, 0}});
  // Numbers that span all 64 bits sort by comparison; negative ones too.
  ExpectSums({{kMax, 0, 0, 1, 0}, {kMin, 0, 0, 2, 0}, {0, kMin, kMax, 3, 0}, {kMax, 0, 0, 4, 0}});
  ExpectSums({{-3, -1, 0, 1, 0}, {-3, -2, 5, 1, 0}, {7, -2, 0, 1, 0}, {-3, -1, 0, 1, 0}});

  // Many records, some repeated, in no order: through growing tables, the
  // sort in place and its buckets, in spans of few and of many bits.
  std::mt19937_64 random(7);
  for (const int64_t rows : {int64_t{3}, int64_t{1000}, int64_t{1} << 40}) {
    std::vector<StatementCell> records;
    for (int i = 0; i < 80000; i++) {
      const int64_t row = static_cast<int64_t>(random() % static_cast<uint64_t>(rows));
      records.push_back({static_cast<int64_t>(random() % 300), row,
                         static_cast<int64_t>(random() % 5) - 1, static_cast<int64_t>(i % 7),
                         static_cast<int64_t>(i % 3)});
      if (i % 4 == 0) records.push_back(records[random() % records.size()]);
    }
    ExpectSums(records);
  }
}

TEST(CellSums, TellsTheFirstRecordAtWhichASumLeaves64Bits) {
  struct Case {
    std::vector<StatementCell> records;
    int32_t record;  // the first that fails; -1 none
    Place cell;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{{1, 1, 1, kMax, 0}, {1, 1, 1, 1, 0}}, 1, {1, 1, 1}},
           {{{1, 1, 1, kMin, 0}, {1, 1, 1, -1, 0}}, 1, {1, 1, 1}},
           {{{0, 4, 0, 0, kMax}, {0, 4, 0, 0, 1}}, 1, {0, 4, 0}},  // the second amount
           {{{1, 1, 1, kMax, 0}, {1, 1, 1, -1, 0}, {1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}}, 3, {1, 1, 1}},
           // Of two cells, the one that fails first, whichever sorts first.
           {{{2, 1, 1, kMax, 0},
             {1, 1, 1, kMax, 0},
             {1, 1, 1, 5, 0},
             {2, 1, 1, 5, 0},
             {1, 1, 1, 5, 0}},
            2,
            {1, 1, 1}},
           {{{1, 1, 1, kMax, 0}, {2, 1, 1, kMax, 0}, {2, 1, 1, 5, 0}, {1, 1, 1, 5, 0}},
            2,
            {2, 1, 1}},
       }) {
    // Summed as one batch, and with a summing after every record.
    for (const bool each : {false, true}) {
      CellSums sums;
      CellSums::Overflow overflow;
      bool ok = true;
      for (size_t i = 0; i < c.records.size() && ok; i++) {
        const StatementCell& r = c.records[i];
        ok = sums.Add(r.page, r.row, r.column, r.amount, r.second, static_cast<int32_t>(i),
                      &overflow);
        if (ok && each) ok = sums.Sum(&overflow);
      }
      if (ok) ok = sums.Sum(&overflow);
      ASSERT_FALSE(ok) << c.record;
      EXPECT_EQ(overflow.record, c.record);
      EXPECT_EQ(Place(overflow.cell.page, overflow.cell.row, overflow.cell.column), c.cell);
      // Once failed, always failed at the same record.
      CellSums::Overflow again;
      EXPECT_FALSE(sums.Add(1, 1, 1, 1, 0, 99, &again) && sums.Sum(&again));
      EXPECT_FALSE(sums.Sum(&again));
      EXPECT_EQ(again.record, c.record);
    }
  }
  // The batch is summed when it is full: a failure in it shows at Add.
  CellSums sums;
  CellSums::Overflow overflow;
  bool ok = sums.Add(1, 1, 1, kMax, 0, 0, &overflow);
  int32_t n = 1;
  while (ok && n < 1000) ok = sums.Add(1, 1, 1, 1, 0, n++, &overflow);
  EXPECT_FALSE(ok);
  EXPECT_EQ(overflow.record, 1);
}

}  // namespace
}  // namespace pv
