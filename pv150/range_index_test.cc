/*
 * Compares RangeIndex with FindRange, the plain walk whose answers it must give, and checks the
 * order of TextKey on chosen pairs. In each round a random list is filled, an index is built over
 * it, and every account is looked up both ways: the entry must be the same, and so must its
 * postings. The generator starts from a fixed seed, so a failing round can be run again.
 */
#include "pv150/range_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace pv {
namespace {

// Texts of up to six characters from a small alphabet, so that random
// bounds and accounts often meet, begin one another and overlap.
PStr RandomText(std::mt19937& rng) {
  static const char kAlphabet[] = {'0', '1', '3', '9', ' ', '\xA0'};
  const int length = std::uniform_int_distribution<int>(0, 6)(rng);
  PStr t = PStr::WithCapacity(6);
  for (int i = 0; i < length; i++) {
    t.Append(kAlphabet[std::uniform_int_distribution<int>(0, 5)(rng)]);
  }
  return t;
}

int EntryNumber(const RangeList& list, const RangeEntry* e) {
  return e == nullptr ? -1 : static_cast<int>(e - list.entries.data());
}

TEST(RangeIndex, FindsTheSameEntryAsTheFirstMatchWalk) {
  std::mt19937 rng(150);
  for (int round = 0; round < 200; round++) {
    RangeList list;
    const int entries = std::uniform_int_distribution<int>(0, 60)(rng);
    for (int n = 0; n < entries; n++) {
      RangeEntry& e = list.entries.emplace_back();
      e.low = RandomText(rng);
      e.high = RandomText(rng);
      // At most 60 entries keep n below 92, so each entry of a round has its own line number and
      // postings taken from the wrong entry show up.
      e.postings[0] = Posting{static_cast<uint8_t>(n % 92), static_cast<char>('0' + n % 5)};
      // The other entries stay as drawn: one with low above high encloses no account, and the
      // index must pass over it as the walk does.
      if (n % 3 == 0 && e.high < e.low) std::swap(e.low, e.high);  // mostly real ranges
    }
    // Built only once the list is full, since the index refers to the list and needs it unchanged.
    const RangeIndex index(list);
    std::vector<PStr> accounts;
    for (const RangeEntry& e : list.entries) {
      accounts.push_back(e.low);
      accounts.push_back(e.high);
    }
    for (int k = 0; k < 300; k++) accounts.push_back(RandomText(rng));
    for (const PStr& a : accounts) {
      const RangeEntry* walked = FindRange(list, a);
      ASSERT_EQ(EntryNumber(list, index.Find(a)), EntryNumber(list, walked))
          << "round " << round << " account '" << a.str() << "'";
      const Posting* postings = index.FindPostings(a);
      ASSERT_EQ(postings == nullptr, walked == nullptr) << "account '" << a.str() << "'";
      for (int k = 0; walked != nullptr && k < 4; k++) {
        EXPECT_EQ(postings[k].line, walked->postings[k].line) << "account '" << a.str() << "'";
        EXPECT_EQ(postings[k].sign, walked->postings[k].sign) << "account '" << a.str() << "'";
      }
    }
  }
}

TEST(RangeIndex, TextKeysOrderAsTheTextsDo) {
  struct Case {
    const char *a, *b;
  };
  // In each of these pairs a byte decides, the zero fill counting as lowest: "31" and "311000"
  // differ at the third byte, 0 against '1'. The last two pairs need bytes compared as unsigned.
  for (const Case& c : std::initializer_list<Case>{{"", "0"},
                                                   {"3", "31"},
                                                   {"31", "311000"},
                                                   {"311000", "32"},
                                                   {"311", "3115"},
                                                   {"3115", "311999"},
                                                   {"311999", "312"},
                                                   {"\x7F", "\x80"},
                                                   {"99999", "\xFF"}}) {
    EXPECT_LT(TextKey(c.a), TextKey(c.b)) << c.a << " < " << c.b;
  }
  // A text and the same text with a zero byte after it.
  EXPECT_LT(TextKey(PStr("AB")), TextKey(PStr(std::string_view("AB\0", 3))));
}

}  // namespace
}  // namespace pv
