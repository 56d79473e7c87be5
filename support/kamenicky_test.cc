/*
 * Checks the conversions in both directions against literal bytes, and the decoder's result
 * together with the position it leaves. Where a text converts without loss, the way back is
 * checked too.
 */
#include "support/kamenicky.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>

namespace pv {

// Shows a failing text as its bytes.
[[maybe_unused]] static void PrintTo(const PStr& s, std::ostream* os) {
  *os << '"' << s.view() << '"';
}

namespace {

// The number of "?" shows how far the decoder moved: the cut-short "\xE2\x82" is refused byte by
// byte and gives two, while the overlong form is passed as a whole and gives one.
TEST(Kamenicky, CzechAndSlovakLettersTakeTheirCodePageBytes) {
  struct Case {
    const char* utf8;
    const char* kam;
  };
  for (const Case& c :
       std::initializer_list<Case>{{"ASCII stays 0-9 {}", "ASCII stays 0-9 {}"},
                                   {"čďěňřšťůž", "\x87\x83\x88\xA4\xA9\xA8\x9F\x96\x91"},
                                   {"ČĎĚŇŘŠŤŮŽ", "\x80\x85\x89\xA5\x9E\x9B\x86\xA6\x92"},
                                   {"áéíóúýäöüô", "\xA0\x82\xA1\xA2\xA3\x98\x84\x94\x81\x93"},
                                   {"ÁÉÍÓÚÝÄÖÜÔ", "\x8F\x90\x8B\x95\x97\x9D\x8E\x99\x9A\xA7"},
                                   {"ĺľĹĽŕŔ§", "\x8D\x8C\x8A\x9C\xAA\xAB\xAD"},
                                   {"€ß─", "???"},   // no letter of the suite
                                   {"a\xC3", "a?"},  // a broken sequence
                                   {"\xE2\x82", "??"},
                                   {"\xE0\x82\xA7", "?"}}) {  // an overlong "§" is no character
    EXPECT_EQ(Utf8ToKamenicky(c.utf8), std::string(c.kam)) << c.utf8;
    // A "?" no longer tells which character it replaced, so such rows cannot be turned back.
    if (std::string(c.kam).find('?') == std::string::npos) {
      EXPECT_EQ(KamenickyToUtf8(c.kam), c.utf8) << c.utf8;
    }
  }
}

TEST(Kamenicky, BytesWithoutALetterAreTheIbmPcCharacters) {
  // These bytes convert one way only: 0xE1 gives ß here, yet ß becomes "?" in the test above.
  EXPECT_EQ(KamenickyToUtf8("\xB0x\xFF\xE1\xC9"), "░x\u00A0ß╔");
}

TEST(DecodeUtf8, ReadsOneCharacterAndRefusesBrokenAndFalseForms) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t cp;
    size_t next;
  };
  // "\xC3" and "A" are separate literals because A is a hexadecimal digit and would otherwise join
  // the escape.
  for (const Case& c : std::initializer_list<Case>{{"a", true, 'a', 1},
                                                   {"\xC4\x8Dx", true, 0x010D, 2},
                                                   {"€", true, 0x20AC, 3},
                                                   {"\xF0\x9F\x98\x80", true, 0x1F600, 4},
                                                   // Broken: only the first byte is passed.
                                                   {"\x80", false, 0, 1},
                                                   {"\xC3", false, 0, 1},
                                                   {"\xC3"
                                                    "A",
                                                    false, 0, 1},
                                                   {"\xFF\x80", false, 0, 1},
                                                   {"\xE2\x82", false, 0, 1},
                                                   // No character: the whole sequence is passed.
                                                   {"\xC0\xAF", false, 0, 2},
                                                   {"\xE0\x82\xA7", false, 0, 3},
                                                   {"\xED\xA0\x80", false, 0, 3},
                                                   {"\xF4\x90\x80\x80", false, 0, 4}}) {
    const std::string text(c.text);
    size_t i = 0;
    uint32_t cp = 0;
    EXPECT_EQ(DecodeUtf8(text, &i, &cp), c.ok) << text;
    EXPECT_EQ(i, c.next) << text;
    // A refused form has no character to compare; only the result and the position count.
    if (!c.ok) continue;
    EXPECT_EQ(cp, c.cp) << text;
    if (cp < 0x10000) {  // AppendUtf8 writes up to three bytes
      std::string back;
      AppendUtf8(cp, &back);
      // The first i bytes are exactly the sequence that was read, without a trailing "x".
      EXPECT_EQ(back, text.substr(0, i)) << text;
    }
  }
}

// The 300 letters are cut to 255 without an error. The limit counts Kamenický bytes: "příliž"
// takes 9 bytes in UTF-8 but 6 here.
TEST(Kamenicky, KamenickyTextCutsAtTheCapacity) {
  std::string long_text(300, 'a');
  EXPECT_EQ(KamenickyText(long_text).size(), 255);
  EXPECT_EQ(KamenickyText("příliž"), "p\xA9\xA1li\x91");
}

}  // namespace
}  // namespace pv
