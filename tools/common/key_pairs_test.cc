#include "tools/common/key_pairs.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pv {
namespace {

SortedKeys Keys(const std::vector<std::string>& keys, size_t size) {
  SortedKeys list(size, keys.size());
  for (const std::string& k : keys) std::memcpy(list.Add(), k.data(), k.size());
  KeyWords scratch;
  list.Sort(&scratch);
  return list;
}

// The pairs as the keyed comparison defines them: the k-th record of a key
// in A with the k-th of that key in B.
void ExpectPairs(const std::vector<std::string>& a, const std::vector<std::string>& b,
                 size_t size) {
  std::map<std::string, std::vector<int32_t>> of_b;
  for (size_t m = 0; m < b.size(); m++) of_b[b[m]].push_back(static_cast<int32_t>(m));
  std::map<std::string, size_t> taken;
  std::vector<int32_t> want_a(a.size(), -1), want_b(b.size(), -1);
  for (size_t n = 0; n < a.size(); n++) {
    const std::vector<int32_t>& records = of_b[a[n]];
    size_t& k = taken[a[n]];
    if (k < records.size()) {
      want_a[n] = records[k];
      want_b[static_cast<size_t>(records[k])] = static_cast<int32_t>(n);
      k++;
    }
  }
  RecordNumbers partner_a, partner_b;
  PairKeys(Keys(a, size), Keys(b, size), &partner_a, &partner_b);
  ASSERT_EQ(partner_a.size(), a.size());
  ASSERT_EQ(partner_b.size(), b.size());
  for (size_t n = 0; n < a.size(); n++) ASSERT_EQ(partner_a[n], want_a[n]) << "A " << n;
  for (size_t m = 0; m < b.size(); m++) ASSERT_EQ(partner_b[m], want_b[m]) << "B " << m;
}

TEST(PairKeys, PairsTheKthRecordOfAKeyInAWithItsKthInB) {
  struct Case {
    std::vector<std::string> a, b;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{}, {}},
           {{"x"}, {}},
           {{}, {"x"}},
           {{"a", "b", "c"}, {"c", "a", "b"}},
           {{"a", "a", "b", "a"}, {"a", "b", "b", "a"}},  // repeated keys in record order
           {{"ab", "a", "b"}, {"b", "a", "ab"}},          // a key that begins another
           {{"key of 9!"}, {"key of 9?", "key of 9!"}},   // keys over a word
       }) {
    ExpectPairs(c.a, c.b, 9);
  }
}

TEST(PairKeys, PairsManyKeysInUnrelatedOrders) {
  // Enough distinct keys that some share their hashes' bits, repeated
  // keys, and keys of one file alone.
  std::mt19937 random(7);
  std::vector<std::string> a, b;
  for (int i = 0; i < 200000; i++) {
    std::string k = std::to_string(random() % 150000);
    k.resize(12, '\0');
    (random() % 16 == 0 ? b : a).push_back(k);
    if (random() % 4 != 0) b.push_back(k);
  }
  std::shuffle(b.begin(), b.end(), random);
  ExpectPairs(a, b, 12);
}

TEST(PartnerRecords, GivesEachRecordOfAThePartnerItWasPairedWith) {
  // Records of B whose bytes tell their number, partners in an unrelated
  // order over several windows of A, and records of either file alone.
  constexpr size_t kLength = 7;
  std::mt19937 random(11);
  for (const size_t count : {size_t{0}, size_t{1}, size_t{5000}, size_t{20000}}) {
    const int32_t first_b = 3;
    std::vector<int32_t> order(count);
    for (size_t i = 0; i < count; i++) order[i] = static_cast<int32_t>(i);
    std::shuffle(order.begin(), order.end(), random);
    RecordNumbers partner(count, -1);
    for (size_t n = 0; n < count; n++) {
      if (random() % 8 != 0) partner[n] = order[n] + first_b;
    }
    PartnerRecords records(kLength, partner, first_b, count);
    auto bytes_of = [](size_t m) {
      std::vector<uint8_t> r(kLength);
      for (size_t i = 0; i < kLength; i++) r[i] = static_cast<uint8_t>((m >> (8 * (i % 4))) + i);
      return r;
    };
    size_t wanted = 0;
    for (size_t m = 0; m < count; m++) {
      if (!records.Wanted(m)) continue;
      wanted++;
      records.Put(m, bytes_of(m).data());
    }
    size_t paired = 0;
    for (size_t n = 0; n < count; n++) {
      if (partner[n] < 0) continue;
      paired++;
      const std::vector<uint8_t> want = bytes_of(static_cast<size_t>(partner[n] - first_b));
      ASSERT_EQ(std::vector<uint8_t>(records.Partner(n), records.Partner(n) + kLength), want) << n;
    }
    EXPECT_EQ(wanted, paired);
  }
}

}  // namespace
}  // namespace pv
