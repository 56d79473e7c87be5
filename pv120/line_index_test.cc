/*
 * Checks the table lookup against a plain walk of the same structure list, which serves as the
 * reference. Each test fills a list and passes it to a shared helper, which builds one index over
 * the finished list and compares both answers account by account, order included. The inputs are
 * random small ranges, the limits of the account type, and a list with very many nested ranges.
 */
#include "pv120/line_index.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

namespace pv {
namespace {

std::vector<uint32_t> Walk(const StructureList& list, int32_t account) {
  std::vector<uint32_t> lines;
  for (size_t n = 0; n < list.size(); n++) {
    if (list[n].Holds(account)) lines.push_back(static_cast<uint32_t>(n));
  }
  return lines;
}

void ExpectSameAsWalk(const StructureList& list, const std::vector<int32_t>& accounts, int round) {
  const LineIndex index(list);
  for (int32_t a : accounts) {
    const std::span<const uint32_t> found = index.Matches(a);
    ASSERT_EQ(std::vector<uint32_t>(found.begin(), found.end()), Walk(list, a))
        << "round " << round << " account " << a;
  }
}

TEST(LineIndex, MatchesEveryLineOfTheWalkInListOrder) {
  std::mt19937 rng(120);
  for (int round = 0; round < 200; round++) {
    // Narrow account spaces make ranges overlap, nest and touch.
    const int32_t span = std::uniform_int_distribution<int32_t>(1, 200)(rng);
    std::uniform_int_distribution<int32_t> account(-5, span);
    StructureList list(std::uniform_int_distribution<size_t>(0, 80)(rng));
    for (StructureLine& line : list) {
      line.suau1 = account(rng);
      line.suau2 = account(rng);
      // About one draw in four skips the swap, so a reversed range such as 7 to 3 can stay in the
      // list.
      if (rng() % 4 != 0 && line.suau2 < line.suau1) std::swap(line.suau1, line.suau2);
    }
    std::vector<int32_t> accounts;
    // Two accounts beyond each end of the drawn values, so that accounts below the first start and
    // past the last end are looked up too.
    for (int32_t a = -7; a <= span + 2; a++) accounts.push_back(a);
    ExpectSameAsWalk(list, accounts, round);
  }
}

TEST(LineIndex, RangesAtTheEndsOfTheAccountNumbers) {
  StructureList list(4);
  // The end cut of this range, SUAU2 + 1, is 2147483648, one more than an int32_t can hold.
  list[0].suau1 = INT32_MIN, list[0].suau2 = INT32_MAX;
  list[1].suau1 = INT32_MAX, list[1].suau2 = INT32_MAX;
  list[2].suau1 = INT32_MIN, list[2].suau2 = INT32_MIN;
  list[3].suau1 = 211001, list[3].suau2 = 211001;
  ExpectSameAsWalk(
      list, {INT32_MIN, INT32_MIN + 1, 0, 211000, 211001, 211002, INT32_MAX - 1, INT32_MAX}, 0);
}

TEST(LineIndex, AStructureTooLargeToTabulateIsWalked) {
  // 3000 nested ranges over 3000 accounts: about 4.5 million entries.
  StructureList list(3000);
  for (int32_t n = 0; n < 3000; n++) {
    list[n].suau1 = n;
    list[n].suau2 = 2 * 3000 - n;
  }
  ExpectSameAsWalk(list, {-1, 0, 1, 1500, 2999, 3000, 3001, 6000, 6001}, 0);
}

}  // namespace
}  // namespace pv
