#include "support/kamenicky.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <set>
#include <string>

namespace pv {

// Shows a failing text as its bytes.
[[maybe_unused]] static void PrintTo(const PStr& s, std::ostream* os) { *os << '"' << s.view() << '"'; }

namespace {

TEST(Kamenicky, CzechAndSlovakLettersTakeTheirCodePageBytes) {
  struct Case { const char* utf8; const char* kam; };
  for (const Case& c : std::initializer_list<Case>{
           {"ASCII stays 0-9 {}", "ASCII stays 0-9 {}"},
           {"čďěňřšťůž", "\x87\x83\x88\xA4\xA9\xA8\x9F\x96\x91"},
           {"ČĎĚŇŘŠŤŮŽ", "\x80\x85\x89\xA5\x9E\x9B\x86\xA6\x92"},
           {"áéíóúýäöüô", "\xA0\x82\xA1\xA2\xA3\x98\x84\x94\x81\x93"},
           {"ÁÉÍÓÚÝÄÖÜÔ", "\x8F\x90\x8B\x95\x97\x9D\x8E\x99\x9A\xA7"},
           {"ĺľĹĽŕŔ§", "\x8D\x8C\x8A\x9C\xAA\xAB\xAD"},
           {"€ß", "??"},              // no place in the code page
           {"a\xC3", "a?"},           // a broken sequence
           {"\xE2\x82", "??"}}) {
    EXPECT_EQ(Utf8ToKamenicky(c.utf8), std::string(c.kam)) << c.utf8;
    if (std::string(c.kam).find('?') == std::string::npos) {
      EXPECT_EQ(KamenickyToUtf8(c.kam), c.utf8) << c.utf8;
    }
  }
}

TEST(Kamenicky, BytesWithoutALetterAreTheIbmPcCharacters) {
  EXPECT_EQ(KamenickyToUtf8("\xB0x\xFF\xE1\xC9"), "░x\u00A0ß╔");
  // Every byte has a character of its own, so no text loses a byte.
  std::set<uint32_t> seen;
  for (int b = 0; b < 256; b++) seen.insert(KamenickyCodePoint(static_cast<uint8_t>(b)));
  EXPECT_EQ(seen.size(), 256u);
  EXPECT_EQ(KamenickyCodePoint(173), 0x00A7u);  // the suite's "§", not the PC's "¡"
}

TEST(Windows1250, TheLettersOfTheSuiteHaveTheirCharacters) {
  const std::string letters = "áäÁÄčČďĎěéĚÉíÍĺľĹĽňŇöóôÖÓÔŕřŔŘšŠťŤüůúÜŮÚýÝžŽ§";
  const std::string cp1250 =
      "\xE1\xE4\xC1\xC4\xE8\xC8\xEF\xCF\xEC\xE9\xCC\xC9\xED\xCD\xE5\xBE\xC5\xBC\xF2\xD2\xF6"
      "\xF3\xF4\xD6\xD3\xD4\xE0\xF8\xC0\xD8\x9A\x8A\x9D\x8D\xFC\xF9\xFA\xDC\xD9\xDA\xFD\xDD"
      "\x9E\x8E\xA7";
  std::string utf8;
  for (char c : cp1250) AppendUtf8(Windows1250CodePoint(static_cast<uint8_t>(c)), &utf8);
  EXPECT_EQ(utf8, letters);
  struct Case { uint8_t byte; uint32_t code_point; };
  for (const Case& c : std::initializer_list<Case>{
           {'A', 'A'}, {0x80, 0x20AC}, {0x81, 0xFFFD}, {0x83, 0xFFFD}, {0x88, 0xFFFD},
           {0x90, 0xFFFD}, {0x98, 0xFFFD}, {0x96, 0x2013}, {0xBB, 0x00BB}, {0xFF, 0x02D9}}) {
    EXPECT_EQ(Windows1250CodePoint(c.byte), c.code_point) << int(c.byte);
  }
}

TEST(Kamenicky, KamenickyTextCutsAtTheCapacity) {
  std::string long_text(300, 'a');
  EXPECT_EQ(KamenickyText(long_text).size(), 255);
  EXPECT_EQ(KamenickyText("příliž"), "p\xA9\xA1li\x91");
}

}  // namespace
}  // namespace pv
