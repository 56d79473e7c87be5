#include "index/codepage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace pv {
namespace {

TEST(ConvertCodePage, EveryLetterOrderByteConvertsToItsPositionInEachCodePage) {
  for (int pos = 1; pos <= 126; pos++) {
    for (int from = 0; from <= 3; from++) {
      const uint8_t b = LetterByte(pos, from);
      // Only byte 25 and the upper half are converted.
      if (b == 0 || (b < 128 && b != 25)) continue;
      for (int to = 0; to <= 4; to++) {
        if (to == from) continue;
        uint8_t c = b;
        ConvertCodePageBytes(&c, 1, from, to);
        EXPECT_EQ(c, LetterByte(pos, to)) << "position " << pos << " " << from << " -> " << to;
      }
    }
  }
}

TEST(ConvertCodePage, ChangesOnlyBytesWithAPosition) {
  struct Case {
    std::string text;
    int from, to;
    std::string out;
  };
  for (const Case& c : std::initializer_list<Case>{
           // "Proveďte indexaci.": only ď changes.
           {"Prove\x83te indexaci.", 0, 2, "Prove\xEFte indexaci."},
           {"\xB3", 0, 2, std::string(1, '\0')},  // box drawing: none in 1250
           {"\xC3", 3, 4, "c"},                   // KOI8-ČS č
           {"\x80", 2, 0, "\xB3"},                // 1250 stand-in for │
           {"\x19", 0, 2, "\xBB"},                // byte 25 converts
           {"\x19", 3, 0, "\x19"},                // no position in KOI8-ČS
           {"\x15", 1, 0, "\x15"},                // § of CP852 is below 128
           {"\xAD", 0, 1, "\x15"},                // § of Kamenický
           {"\xFA", 0, 2, "\xFA"},                // no position: unchanged
           {"ABCxyz 09", 0, 2, "ABCxyz 09"},
           // Nothing changes for an unknown or equal code page.
           {"\x83", 0, 5, "\x83"},
           {"\x83", 0, -1, "\x83"},
           {"\x83", 0, 0, "\x83"},
           {"\x83", 4, 2, "\x83"},
           {"\x83", -1, 2, "\x83"},
       }) {
    EXPECT_EQ(ConvertCodePage(PStr(c.text), c.from, c.to), PStr(c.out))
        << c.text << " " << c.from << " -> " << c.to;
  }
}

TEST(ConvertCodePage, KeepsTheCapacityAndLength) {
  PStr s = PStr::WithCapacity(4, "\x83\x83");
  PStr out = ConvertCodePage(s, 0, 2);
  EXPECT_EQ(out, "\xEF\xEF");
  EXPECT_EQ(out.capacity(), 4);
}

TEST(CollateCompare, CzechOrderWithChAsOneLetterAndBlankPadding) {
  struct Case {
    std::string a, b;
    int cp, result;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"H", "CH", 0, -1},       {"CH", "I", 0, -1},
           {"Ca", "Ch", 0, -1},      {"CH", "Ch", 0, -1},
           {"Ch", "ch", 0, -1},      {"cH", "ch", 0, 0},
           {"Cz", "Ch", 0, -1},     // C (73) before the digraph (94)
           {"C", "B", 0, 1},        // a C at the end weighs 73
           {"C", "\x80", 0, -1},    // C before Č
           {"ABC", "ABC  ", 0, 0},  // trailing blanks weigh nothing more
           {"", " ", 0, 0},          {"", "", 0, 0},
           {"ABC", "ABC\x01", 0, 1},  // the shorter text reads as blanks
           {"AB", "ABA", 0, -1},     {"A", "a", 0, -1},
           {"a", "\xA0", 0, -1},  // a before á
           {"\xA0", "B", 0, -1},  // á before B
           {"9", "A", 0, -1},        {" ", "0", 0, -1},
           {"@", "[", 0, 0},      // both weigh 64
           {"\xEB", "M", 3, -1},  // KOI8-ČS Ĺ before M
           {"\xA0", "b", 2, 1},   // 160 is a box stand-in in 1250
           {"\xA0", "b", 7, -1},  // an unknown code page counts as 0
       }) {
    EXPECT_EQ(CollateCompare(c.a, c.b, c.cp), c.result)
        << "'" << c.a << "' vs '" << c.b << "' cp " << c.cp;
    EXPECT_EQ(CollateCompare(c.b, c.a, c.cp), -c.result)
        << "'" << c.b << "' vs '" << c.a << "' cp " << c.cp;
  }
}

}  // namespace
}  // namespace pv
