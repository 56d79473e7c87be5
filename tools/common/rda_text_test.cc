/*
 * Checks that Kamenický bytes survive the way to UTF-8 and back, that a failed conversion names
 * the right character, and that JSON and report texts stay valid for broken input. The two message
 * tests build their input the way each kind of message arrives, one converted as a whole to
 * Windows-1250 and one left in Kamenický, and both expect the file name as it is on the disk.
 */
#include "tools/common/rda_text.h"

#include <gtest/gtest.h>

#include "index/codepage.h"
#include "support/kamenicky.h"

namespace pv {
namespace {

TEST(KamenickyText, EveryByteRoundTripsThroughUtf8) {
  for (int b = 0; b < 256; b++) {
    const std::string kam(1, static_cast<char>(b));
    std::string back, bad_text;
    size_t bad = 0;
    ASSERT_TRUE(Utf8ToKamStrict(KamToUtf8(kam), &back, &bad, &bad_text)) << b;
    EXPECT_EQ(back, kam) << b;
  }
  // The suite's own letters come out as themselves.
  EXPECT_EQ(KamToUtf8(Utf8ToKamenicky("Žluťoučký kůň §")), "Žluťoučký kůň §");
  // The literal holds two Kamenický bytes from the box-drawing range, not a UTF-8 character.
  EXPECT_EQ(KamToUtf8("\xC4\xB3"), "─│");
}

TEST(KamenickyText, NamesTheFirstCharacterWithoutAByte) {
  struct Case {
    const char* utf8;
    size_t bad;
    const char* bad_text;
  };
  // `bad` counts characters, not bytes: in "čř\xC5" the cut character starts at the fifth byte but
  // is number 3. The pair C0 AF is reported as one broken piece.
  for (const Case& c : std::initializer_list<Case>{
           {"ab€", 3, "€"}, {"čř\xC5", 3, "\xC5"}, {"ł", 1, "ł"}, {"a\xC0\xAF", 2, "\xC0\xAF"}}) {
    std::string kam, bad_text;
    size_t bad = 0;
    EXPECT_FALSE(Utf8ToKamStrict(c.utf8, &kam, &bad, &bad_text)) << c.utf8;
    EXPECT_EQ(bad, c.bad) << c.utf8;
    EXPECT_EQ(bad_text, c.bad_text) << c.utf8;
  }
}

TEST(EngineMessageToUtf8, KeepsTheFileSystemBytesOfAPathAndDecodesTheRest) {
  const std::string path = "data/účty.rda";  // UTF-8 bytes, as on the disk
  PStr kam(path);
  kam.Append(Utf8ToKamenicky(": chybí koncová věta\rdál"));
  // The path's UTF-8 bytes are converted here as if they were Kamenický, so "účty" can only come
  // back by matching the path converted the same way.
  const PStr message = ConvertCodePage(kam, kKamenicky, kWindows1250);
  // "jiný" does not begin the message and must be passed over. The CR before "dál" comes out as a
  // blank.
  EXPECT_EQ(EngineMessageToUtf8(message, {"jiný", path}), "data/účty.rda: chybí koncová věta dál");
}

TEST(EngineMessageToUtf8, AKamenickyMessageIsDecodedFromKamenicky) {
  // The index's message: Kamenický, with no conversion over it.
  const std::string path = "data/účty.X__";
  const PStr message(path + Utf8ToKamenicky(": chyba diskového čtení"));
  EXPECT_EQ(EngineMessageToUtf8(message, {path}, MessagePage::kKamenicky),
            "data/účty.X__: chyba diskového čtení");
}

TEST(JsonString, IsValidUtf8WithJsonsOwnEscapesWhateverTheText) {
  struct Case {
    std::string text;
    std::string json;
  };
  // The C1 text is split into two literals because "\x9B2" would be read as one longer hex escape.
  for (const Case& c : std::initializer_list<Case>{
           {"a\"b\\c", R"("a\"b\\c")"},
           {"\x1b]0;x\x07\n\t\x7f", R"("\u001b]0;x\u0007\n\t\u007f")"},
           {"c\xC2\x9B"
            "2J",
            R"("c\u009b2J")"},                                    // C1
           {"účty/\xE8\xE1p.RDA", "\"účty/\uFFFD\uFFFDp.RDA\""},  // a cp1250 name
           {"cut\xC4", "\"cut\uFFFD\""},
           {"€ §", "\"€ §\""}}) {
    EXPECT_EQ(JsonString(c.text), c.json) << c.text;
  }
}

TEST(CountOf, TakesTheCzechFormOfTheNoun) {
  EXPECT_EQ(CountOf(1, "věta", "věty", "vět"), "1 věta");
  EXPECT_EQ(CountOf(4, "věta", "věty", "vět"), "4 věty");
  EXPECT_EQ(CountOf(0, "věta", "věty", "vět"), "0 vět");
  // 12 ends in 2 but takes the third form, as the whole number decides and not its last digit.
  EXPECT_EQ(CountOf(12, "věta", "věty", "vět"), "12 vět");
}

TEST(ValidUtf8, BrokenUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(ValidUtf8("Dub\xFF.html"), "Dub\xEF\xBF\xBD.html");
  EXPECT_EQ(ValidUtf8("Žluť"), "Žluť");
}

}  // namespace
}  // namespace pv
