/*
 * Checks how the texts of a structure record become postings, which range an account falls into,
 * and where the structure file is looked for. The cases are tables of literal texts, and no
 * structure file is read: RefusePostings gets its text directly, and FindRange searches lists
 * built by Ranges.
 */
#include "pv150/range_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv {
namespace {

std::string Show(const RangeEntry& e) {
  std::string s;
  // to_string widens the uint8_t line to a number; appended by itself it would go in as a
  // character.
  for (const Posting& p : e.postings) s += "(" + std::to_string(p.line) + "," + p.sign + ")";
  return s;
}

TEST(RefusePostings, TakesLineDigitsAndSignFromEachThreeCharacters) {
  struct Case {
    const char *text15, *postings;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"011021         ", "(1,1)(2,1)(0,0)(0,0)"},
           {"051072093094XYZ", "(5,1)(7,2)(9,3)(9,4)"},    // 13-15 are not read
           {"9 3 9 7 0      ", "(90,3)(9,0)(70,0)(0,0)"},  // blanks read as "0"
           {"914913         ", "(91,4)(91,3)(0,0)(0,0)"},
           {"1a1", "(1,1)(0,0)(0,0)(0,0)"},    // the digits before a bad byte
           {"0511", "(5,1)(10,0)(0,0)(0,0)"},  // missing characters read as "0"
           {"", "(0,0)(0,0)(0,0)(0,0)"},
       }) {
    RangeEntry e;
    EXPECT_EQ(RefusePostings(c.text15, &e), "") << c.text15;
    EXPECT_EQ(Show(e), c.postings) << c.text15;
  }
}

TEST(RefusePostings, RefusesSignsAbove4AndLinesOutside1To91) {
  struct Case {
    const char *text15, *report;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"017", " STRUK08: znak napoctu = 7"},
           {"01A", " STRUK08: znak napoctu = A"},
           {"957", " STRUK08: znak napoctu = 7"},  // the sign is checked first
           {"011951", " STRUK08: radek =  95"},
           {"92 ", " STRUK08: radek =  92"},             // also with the sign "0"
           {"-11", " STRUK08: radek = 255"},             // low 8 bits of -1
           {"011001", " STRUK08: radek =   0"},          // line 0 would post nowhere
           {"011017951", " STRUK08: znak napoctu = 7"},  // postings in order
       }) {
    // A fresh entry for each case, because RefusePostings stores a posting as soon as it is
    // accepted: "011951" is refused at its second posting with the first already written.
    RangeEntry e;
    EXPECT_EQ(RefusePostings(c.text15, &e), c.report) << c.text15;
  }
}

// Builds a list whose order is the order of the arguments, which decides between overlapping
// ranges. Postings and record numbers keep their defaults, as FindRange reads only the bounds.
RangeList Ranges(std::initializer_list<std::pair<const char*, const char*>> bounds) {
  RangeList list;
  for (const auto& [low, high] : bounds) {
    RangeEntry& e = list.entries.emplace_back();
    e.low = low;
    e.high = high;
  }
  return list;
}

TEST(FindRange, ReturnsTheFirstEnclosingRangeInByteOrder) {
  // Bounds as an ftText field of 6 gives them: blank-filled.
  RangeList list = Ranges({{"311   ", "311999"},
                           {"3     ", "31    "},
                           {"300000", "399999"},  // overlaps both above
                           {"5     ", "4     "},  // low above high
                           {"\x80    ", "\xff    "}});
  struct Case {
    const char* account;
    int entry;  // -1: none
  };
  // "310000" shows the byte order: its third byte '0' is above the blank in "31    ", so entry 1
  // ends before it, and below the '1' in "311   ", so entry 0 starts after it; entry 2 takes it.
  // "311   " lies in entries 0 and 2, and the first wins.
  for (const Case& c : std::initializer_list<Case>{
           {"311   ", 0},
           {"3115  ", 0},
           {"311999", 0},
           {"312   ", 2},
           {"3     ", 1},
           {"31    ", 1},
           {"30    ", 1},
           {"3", -1},  // a prefix is smaller: below "3     "
           {"310000", 2},
           {"399999", 2},
           {"4     ", -1},
           {"5     ", -1},
           {"2     ", -1},
           {"", -1},
           {"\x9f", 4},  // bytes above 127 sort last
       }) {
    const RangeEntry* e = FindRange(list, c.account);
    int got = e ? static_cast<int>(e - list.entries.data()) : -1;
    EXPECT_EQ(got, c.entry) << "'" << c.account << "'";
  }
  EXPECT_EQ(FindRange(RangeList{}, "311   "), nullptr);
}

TEST(StructureDataPath, GoesThroughTheParentOfTheWorkingDirectory) {
  // The real environment is used, so the front of the path depends on where the test runs and only
  // the ending is compared.
  PStr path = StructureDataPath(GetEnv(), "STRUK08");
  EXPECT_TRUE(path.view().ends_with("\\..\\STRUK08.RDA")) << path.str();
}

}  // namespace
}  // namespace pv
