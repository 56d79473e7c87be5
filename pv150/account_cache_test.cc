#include "pv150/account_cache.h"

#include <map>
#include <random>
#include <vector>

#include "gtest/gtest.h"

namespace pv {
namespace {

using Bytes = std::vector<uint8_t>;

// Whatever was added and evicted, a hit gives exactly what was added last
// for the same bytes: never the answer of other bytes, of another length,
// or a "no range" for a range (and back).
TEST(AccountCache, AHitIsTheLastAnswerForTheSameBytes) {
  AccountCache cache;
  std::map<Bytes, int> added;  // bytes -> index into answers, -1: no range
  Posting answers[50][4];
  for (int i = 0; i < 50; i++) {
    for (int k = 0; k < 4; k++) answers[i][k] = Posting{static_cast<uint8_t>(i + k), '1'};
  }
  std::mt19937 rng(7);
  int hits = 0;
  for (int step = 0; step < 400000; step++) {
    // Six digits mostly, else other lengths; zero bytes and blanks too, so
    // that "1" and "\0" "1" and "1 " differ.
    Bytes b(rng() % 10 < 8 ? 6 : 1 + rng() % 9);
    for (uint8_t& c : b)
      c = rng() % 4 == 0 ? static_cast<uint8_t>(rng() % 3 == 0 ? 0 : ' ')
                         : static_cast<uint8_t>('0' + rng() % 10);
    const Posting* found = nullptr;
    if (cache.Find(b, &found)) {
      ASSERT_LE(b.size(), AccountCache::kMaxBytes);
      auto it = added.find(b);
      ASSERT_NE(it, added.end());
      ASSERT_EQ(found == nullptr, it->second < 0);
      if (found != nullptr) {
        for (int k = 0; k < 4; k++) {
          ASSERT_EQ(found[k].line, answers[it->second][k].line);
          ASSERT_EQ(found[k].sign, answers[it->second][k].sign);
        }
      }
      hits++;
    } else {
      const int answer = static_cast<int>(rng() % 51) - 1;
      cache.Add(b, answer < 0 ? nullptr : answers[answer]);
      if (b.size() <= AccountCache::kMaxBytes) added[b] = answer;
    }
  }
  EXPECT_GT(hits, 20000);  // the loop did test hits
  // Nothing is kept for bytes too many for a key, nor for none.
  const Bytes long_bytes(8, '1');
  cache.Add(long_bytes, answers[0]);
  const Posting* found = nullptr;
  EXPECT_FALSE(cache.Find(long_bytes, &found));
  EXPECT_FALSE(cache.Find({}, &found));
}

}  // namespace
}  // namespace pv
