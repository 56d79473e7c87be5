/*
 * Checks that Kamenický text keeps its letters through UTF-8 and Windows-1250, that what cannot be
 * converted is reported with its place, and that encoding names are recognised. Encoding goes
 * through the helper Encode, which also compares the two output forms of KamenickyEncoder whenever
 * the text can be written. Decoding is tested on KamenickyDecoder directly, and its faults are
 * passed on to DecodeFaultText to check the message.
 */
#include "tools/common/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "support/kamenicky.h"

namespace pv {
namespace {

// Every Czech and Slovak letter, "§" and ASCII.
const char kLetters[] =
    "Příliš žluťoučký kůň úpěl ďábelské ódy § ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ áčďéěíňóřšťúůýž ÄÖÜäöüĹĽŔĺľŕô";

// Gives "(failed)" in place of the text when a byte cannot be written, with its index in *bad if
// the caller asked for it; Write is then not tried.
std::string Encode(TextEncoding encoding, std::string_view kam, size_t* bad = nullptr) {
  const KamenickyEncoder encoder(encoding);
  std::string out;
  size_t at = 0;
  if (!encoder.Append(kam, &out, &at)) {
    if (bad != nullptr) *bad = at;
    return "(failed)";
  }
  // The pointer form writes the same.
  std::string direct(3 * kam.size(), '\0');
  // Write checks no bounds, so the buffer has room for three bytes per input byte; the returned
  // end tells how much of it to keep.
  char* end = encoder.Write(kam, direct.data(), &at);
  EXPECT_NE(end, nullptr);
  direct.resize(static_cast<size_t>(end - direct.data()));
  EXPECT_EQ(direct, out);
  return out;
}

TEST(TextEncoding, CzechLettersGoBothWaysInUtf8AndWindows1250) {
  const std::string kam = Utf8ToKamenicky(kLetters);
  ASSERT_EQ(KamenickyToUtf8(kam), kLetters);
  for (TextEncoding encoding : {TextEncoding::kUtf8, TextEncoding::kCp1250}) {
    const std::string written = Encode(encoding, kam);
    std::string back;
    DecodeFault fault;
    ASSERT_TRUE(KamenickyDecoder(encoding).Decode(written, &back, &fault)) << fault.character;
    EXPECT_EQ(back, kam) << TextEncodingName(encoding);
  }
  // Compared with the literal itself, because matching mistakes in encoder and decoder would
  // cancel out in the round trip above.
  EXPECT_EQ(Encode(TextEncoding::kUtf8, kam), kLetters);
  // Windows-1250 bytes of a few letters, as a Czech Windows writes them.
  EXPECT_EQ(Encode(TextEncoding::kCp1250, Utf8ToKamenicky("čřžšěůČŘŽŠ")),
            "\xE8\xF8\x9E\x9A\xEC\xF9\xC8\xD8\x8E\x8A");
}

TEST(TextEncoding, AKamenickyByteWithoutAWindows1250CharacterIsNamed) {
  size_t bad = 99;
  EXPECT_EQ(Encode(TextEncoding::kCp1250,
                   "ab\xB0"
                   "c",
                   &bad),
            "(failed)");  // "░"
  // Counted from 0: "a" is 0, "b" is 1, the box character 2.
  EXPECT_EQ(bad, 2u);
  // Every Kamenický byte has its UTF-8 character.
  std::string all;
  // The counter is an int because an 8-bit one would wrap before reaching 256.
  for (int b = 0; b < 256; b++) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Encode(TextEncoding::kUtf8, all), KamenickyToUtf8(all));
}

TEST(TextEncoding, BytesNeitherEncodingHoldsAreNamedWithTheirPlace) {
  struct Case {
    TextEncoding encoding;
    std::string text;
    DecodeFault::Kind kind;
    size_t character;
    const char* message;
  };
  // Characters count from 1 here, so two letters before 0x8E make it number 3. Byte 0xA3 is a
  // Windows-1250 character that Kamenický lacks, while 0x98 is no character at all.
  for (const Case& c : std::initializer_list<Case>{
           // "Žluťoučký" saved by Windows-1250 and read as UTF-8.
           {TextEncoding::kUtf8, "ab\x8Eluou", DecodeFault::kBrokenUtf8, 3,
            "bajt 0x8E (znak 3) není UTF-8: soubor je nejspíš v kódování Windows-1250, "
            "zadejte --encoding cp1250"},
           {TextEncoding::kUtf8, "x\xC3", DecodeFault::kBrokenUtf8, 2, "bajt 0xC3 (znak 2)"},
           {TextEncoding::kUtf8, "Łódź", DecodeFault::kNoKamenicky, 1,
            "znak 1 „Ł“ nemá v kódování Kamenických obdobu"},
           {TextEncoding::kCp1250, "a\x98", DecodeFault::kEmptyCp1250, 2,
            "bajt 0x98 (znak 2) není znak Windows-1250 ani UTF-8"},
           {TextEncoding::kCp1250, "\xA3", DecodeFault::kNoKamenicky, 1,
            "znak 1 „Ł“ (bajt 0xA3) nemá v kódování Kamenických obdobu"}}) {
    std::string kam;
    DecodeFault fault;
    EXPECT_FALSE(KamenickyDecoder(c.encoding).Decode(c.text, &kam, &fault)) << c.text;
    EXPECT_EQ(fault.kind, c.kind) << c.text;
    EXPECT_EQ(fault.character, c.character) << c.text;
    EXPECT_NE(DecodeFaultText(fault, c.encoding).find(c.message), std::string::npos)
        << DecodeFaultText(fault, c.encoding);
  }
}

TEST(TextEncoding, NamesAreReadInAnyLetterCase) {
  TextEncoding e = TextEncoding::kUtf8;
  for (const char* name : {"cp1250", "CP1250", "windows-1250"}) {
    EXPECT_TRUE(ParseTextEncoding(name, &e)) << name;
    EXPECT_EQ(e, TextEncoding::kCp1250);
  }
  for (const char* name : {"utf-8", "UTF8"}) {
    EXPECT_TRUE(ParseTextEncoding(name, &e)) << name;
    EXPECT_EQ(e, TextEncoding::kUtf8);
  }
  // An unknown name must be refused.
  EXPECT_FALSE(ParseTextEncoding("latin2", &e));
}

}  // namespace
}  // namespace pv
