#include "support/kamenicky.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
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

TEST(Kamenicky, BytesWithoutALetterBecomeTheReplacementCharacter) {
  EXPECT_EQ(KamenickyToUtf8("\xB0x\xFF"), "\xEF\xBF\xBDx\xEF\xBF\xBD");
}

TEST(Kamenicky, KamenickyTextCutsAtTheCapacity) {
  std::string long_text(300, 'a');
  EXPECT_EQ(KamenickyText(long_text).size(), 255);
  EXPECT_EQ(KamenickyText("příliž"), "p\xA9\xA1li\x91");
}

}  // namespace
}  // namespace pv
