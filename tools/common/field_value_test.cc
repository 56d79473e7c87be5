/*
 * Checks how texts, numbers and dates are judged after a trip through a record, and how number
 * texts are trimmed. Kept stores a text with TextToField, reads it back with FieldToText and puts
 * the pair to StoredAsGiven, so the codec and the comparison are tested together. Hidden fields
 * and a type that is never kept go to StoredAsGiven directly, without a record. TrimNumberText
 * runs on plain strings, once keeping the zeros in front and once dropping them.
 */
#include "tools/common/field_value.h"

#include <gtest/gtest.h>

#include "codec/field_codec.h"
#include "support/kamenicky.h"

namespace pv {
namespace {

// Every field sits at word 1: each case gets a record of its own, so fields cannot overlap.
FieldDef Def(uint8_t type, int length, int position, int width) {
  FieldDef d;
  d.ident = "F";
  d.type = type;
  d.word_index = 1;
  d.length = static_cast<int16_t>(length);
  d.position = static_cast<int16_t>(position);
  d.width = static_cast<int16_t>(width);
  return d;
}

// Stores `given` the way the engine does and asks whether the field kept it.
bool Kept(const FieldDef& def, const std::string& given) {
  uint8_t record[64] = {};
  // A store the codec refuses counts as not kept, just like one that goes through but reads back
  // with another meaning; a false row in the table does not say which of the two happened.
  if (TextToField(record, def, PStr(given)) != kCodecOk) return false;
  const PStr stored = FieldToText(record, def);
  return StoredAsGiven(def, given, stored.view());
}

TEST(StoredAsGiven, TellsAValueTheFieldHoldsFromOneItDrops) {
  struct Case {
    FieldDef def;
    const char* given;
    bool kept;
  };
  // 15 bits hold at most 2^15 - 1 = 32767, so the table keeps 32767 and expects 32768 to be
  // dropped.
  const FieldDef bits15 = Def(ftBitNumber, 15, 1, 6);
  const FieldDef bits2dec = Def(ftBitNumber, 16, 200, 5);
  const FieldDef text4 = Def(ftText, 4, 0, 0);
  const FieldDef dec = Def(ftDecimal, 2, 200, 0);
  const FieldDef packed = Def(ftPackedDigits, 4, 0, -4);
  // With a two-digit year shown, only the last two digits are compared: "15.03.1930" gives 1930 %
  // 100 = 30, and "15.03.30", widened to 2030, gives 30 as well, so both count as kept.
  const FieldDef date8 = Def(ftDate1900, 1, 0, 8);
  const FieldDef date10 = Def(ftDate1900, 1, 0, 10);
  const FieldDef month7 = Def(ftMonthYear1900, 1, 0, 7);
  // Rows whose text differs from what the field shows are kept when the meaning agrees. "   . 5"
  // is trimmed to ". 5", its inner blank reads as 0 and the missing integer part becomes "0",
  // giving 0.05. "-0" loses its sign and equals 0. In "15.3.04" the year 04 widens to 2004.
  for (const Case& c : std::initializer_list<Case>{{bits15, "123", true},
                                                   {bits15, "   123", true},
                                                   {bits15, "", true},
                                                   {bits15, "32767", true},
                                                   {bits15, "32768", false},
                                                   {bits15, "99999", false},
                                                   {bits2dec, "12.34", true},
                                                   {bits2dec, "   . 5", true},
                                                   {bits2dec, "0.05", true},
                                                   {bits2dec, "12.345", false},
                                                   {text4, "AB", true},
                                                   {text4, "ABCD  ", true},
                                                   {text4, "ABCDE", false},
                                                   {dec, "-12.34", true},
                                                   {dec, "0.5", true},
                                                   {dec, "-0", true},
                                                   {dec, "12345678", false},
                                                   {dec, "abc", false},
                                                   {dec, "1.2.3", false},
                                                   {packed, "  12", true},
                                                   {packed, "0012", true},
                                                   {packed, "12345", false},
                                                   {date10, "15.03.2004", true},
                                                   {date10, "15.3.04", true},
                                                   {date10, "", true},
                                                   {date10, "00.00.0000", true},
                                                   {date10, "01.01.1900", false},
                                                   {date10, "32.13.2004", false},
                                                   {date10, "2004-03-15", false},
                                                   {date8, "15.03.30", true},
                                                   {date8, "15.03.1930", true},
                                                   {month7, " 3.2004", true},
                                                   {month7, "13.2004", false},
                                                   {month7, "00.0000", true}}) {
    // The cast prints the type code as a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(Kept(c.def, c.given), c.kept)
        << "type " << int(c.def.type) << " given '" << c.given << "'";
  }
}

// For a hidden field the answer rests on the given text alone. Type 7 must refuse even the empty
// text, which a hidden field takes.
TEST(StoredAsGiven, HiddenFieldsTakeOnlyTheEmptyText) {
  const FieldDef hidden = Def(ftHidden, 4, 0, 0);
  EXPECT_TRUE(StoredAsGiven(hidden, "", ""));
  EXPECT_FALSE(StoredAsGiven(hidden, "x", ""));
  EXPECT_FALSE(StoredAsGiven(Def(7, 1, 0, 0), "", ""));
}

TEST(TrimNumberText, KeepsTheDigitsAndDropsThePadding) {
  struct Case {
    const char* text;
    const char* with_zeros;  // "" when the text is no number
    const char* without_zeros;
  };
  // "000.00" without zeros becomes "0.00", as the last digit before the point stays. "-0.00" keeps
  // its sign, unlike in StoredAsGiven, and "1 2" is refused, since a blank inside is not read as
  // zero here. Blanks alone give "0", but an empty text gives length 0.
  for (const Case& c : std::initializer_list<Case>{{"  1", "1", "1"},
                                                   {"-543650.01", "-543650.01", "-543650.01"},
                                                   {"022100", "022100", "22100"},
                                                   {"   501", "501", "501"},
                                                   {"    .5", "0.5", "0.5"},
                                                   {"   .05", "0.05", "0.05"},
                                                   {"000.00", "000.00", "0.00"},
                                                   {"-0.00", "-0.00", "-0.00"},
                                                   {"      ", "0", "0"},
                                                   {"12:4", "", ""},
                                                   {"1 2", "", ""},
                                                   {"-", "", ""},
                                                   {"", "", ""}}) {
    // The buffer must hold the text's size plus 2; the longest text here, "-543650.01", needs 12
    // bytes.
    char buf[32];
    // The string is built after the call has filled the buffer, whichever argument is evaluated
    // first. A returned length of 0 makes it empty, which matches the "" of the refused texts.
    EXPECT_EQ(std::string(buf, TrimNumberText(c.text, buf, true)), c.with_zeros) << c.text;
    EXPECT_EQ(std::string(buf, TrimNumberText(c.text, buf, false)), c.without_zeros) << c.text;
  }
}

}  // namespace
}  // namespace pv
