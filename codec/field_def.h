#ifndef PV_CODEC_FIELD_DEF_H_
#define PV_CODEC_FIELD_DEF_H_

// Field definitions and the tables the definition readers keep them in.

#include <cstdint>
#include <memory>
#include <vector>

#include "support/pstr.h"

namespace pv {

// Storage type codes; every other code has no storage form.
enum FieldType : uint8_t {
  ftBitNumber = 1,
  ftText = 2,
  ftMonthYear1840 = 3,
  ftDecimal = 4,
  ftPackedDigits = 5,
  ftListedNumber = 9,
  ftDate1830 = 10,
  ftDate1900 = 14,
  ftMonthYear1900 = 15,
  ftHidden = 22,
};

// One entry of a listed number's value list: a code and at most 20
// characters of text.
struct ValueEntry {
  uint16_t code = 0;
  uint8_t length = 0;
  char text[20] = {};
  std::string_view Text() const { return std::string_view(text, length); }
};

// The codes and texts of a listed-number field.
struct ValueList {
  uint16_t width = 0;  // text width, without sign
  std::vector<ValueEntry> entries;
  // Appends (code, first 20 characters of text).
  void Append(uint16_t code, std::string_view text);
};

struct FieldDef {
  PStr ident;              // upper-cased, blanks on the right removed
  uint8_t type = 0;        // FieldType code
  int16_t word_index = 0;  // first word, counted from 1
  int16_t length = 0;      // size in the unit of the type; sign ignored
  int16_t width = 0;       // width of the text form
  int16_t position = 0;    // place in the first word + 100 * decimals
  int16_t extra1 = 0;      // carried unchanged, never interpreted
  int16_t extra2 = 0;
  std::unique_ptr<ValueList> value_list;  // listed numbers only

  int Place() const { return position % 100; }
  int Decimals() const { return position / 100; }
  int AbsLength() const { return length < 0 ? -length : length; }

  FieldDef() = default;
  FieldDef(const FieldDef& o);
  FieldDef& operator=(const FieldDef& o);
  FieldDef(FieldDef&&) = default;
  FieldDef& operator=(FieldDef&&) = default;
};

}  // namespace pv

#endif  // PV_CODEC_FIELD_DEF_H_
