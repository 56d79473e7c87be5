/*
 * Checks the case-insensitive Czech order of key texts and the sorted list built on it. The
 * comparison test converts UTF-8 literals to Kamenický first; the list tests pass plain ASCII
 * texts straight in.
 */
#include "index/key_list.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/kamenicky.h"

namespace pv {
namespace {

TEST(CompareKeyText, IgnoresCaseAndFollowsCzechLetterOrder) {
  struct Case {
    const char *a, *b;  // UTF-8, compared as Kamenický
    int result;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"abc", "ABC", 0},
           {"čaj", "ČAJ", 0},
           {"žluťoučký", "ŽLUŤOUČKÝ", 0},
           {"řeka", "Řeka", 0},
           {"cukr", "čaj", -1},    // Č follows C
           {"hrad", "chata", -1},  // CH follows H ...
           {"chata", "ivan", -1},  // ... and comes before I
           {"Chata", "CHATA", 0},
           {"rak", "řeka", -1},
           {"AB", "ABC", -1},  // a text before its extension
           {"AB", "AB ", -1},
           {"A[", "A_", -1},  // texts differing in more than case differ
           {"10", "9", -1},
           {"", "A", -1},
       }) {
    PStr a = KamenickyText(c.a), b = KamenickyText(c.b);
    EXPECT_EQ(CompareKeyText(a.view(), b.view()), c.result) << c.a << " / " << c.b;
    // With the arguments swapped the sign must turn round; for equal texts 0 stays 0.
    EXPECT_EQ(CompareKeyText(b.view(), a.view()), -c.result) << c.b << " / " << c.a;
  }
}

// Joins the items as "text:number " with a trailing blank, so one string comparison checks both
// the order and the record numbers.
std::string Show(const KeyList& list) {
  std::string s;
  for (int i = 0; i < list.Count(); i++) {
    s += list.at(i).text + ":" + std::to_string(list.at(i).record_no) + " ";
  }
  return s;
}

TEST(KeyList, KeepsItemsSortedAndPutsANewTextBeforeEqualOnes) {
  KeyList list;
  list.Add("HRAD", 1);
  list.Add("ADAM", 2);
  list.Add("hrad", 3);  // equal to "HRAD": goes before it
  list.Add("IVAN", 4);
  list.Add("CHATA", 5);  // between H and I
  // Equal to both texts already there, so it goes before hrad:3 and the equal run reads newest
  // first: 6, 3, 1.
  list.Add("Hrad", 6);
  EXPECT_EQ(Show(list), "ADAM:2 Hrad:6 hrad:3 HRAD:1 CHATA:5 IVAN:4 ");
}

TEST(KeyList, LookupFindsTheFirstEqualTextOrTheInsertionPlace) {
  KeyList list;
  // "d" goes before "D", giving B, d, D, F: both spellings are found at 1, and "DD" belongs at 3,
  // before F.
  for (const char* t : {"B", "D", "d", "F"}) list.Add(t, 0);
  struct Case {
    const char* text;
    bool found;
    int index;
  };
  for (const Case& c : std::initializer_list<Case>{{"D", true, 1},
                                                   {"d", true, 1},
                                                   {"b", true, 0},
                                                   {"A", false, 0},
                                                   {"C", false, 1},
                                                   {"E", false, 3},
                                                   {"G", false, 4},
                                                   {"DD", false, 3}}) {
    // A start value that no row expects, so an index left unset fails the check below.
    int index = -1;
    EXPECT_EQ(list.Find(c.text, &index), c.found) << c.text;
    EXPECT_EQ(index, c.index) << c.text;
  }
  list.Clear();
  int index = -1;
  EXPECT_FALSE(list.Find("B", &index));
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace pv
