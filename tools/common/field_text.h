#ifndef PV_TOOLS_COMMON_FIELD_TEXT_H_
#define PV_TOOLS_COMMON_FIELD_TEXT_H_

// The text of a field as GetField gives it, read fast for a record loop
// of the tool (dump, load). A field is looked up once; then the kinds
// that make up most data are read without making a text the long way:
//
//   text fields        straight from the record's bytes, up to the first
//                      zero byte (no copy);
//   decimals           of at most four words, from the value the engine
//                      reads straight from the words, while its digits are
//                      fewer than 2^51 (its double then gives them back
//                      exactly);
//   bit and listed     numbers without decimals, from their value with
//                      blanks in front up to the width;
//
// and every other field, and every value out of those bounds, through
// GetField. Either way the text is the same, byte for byte.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "recfile/record_file.h"
#include "support/pstr.h"

namespace pv {

// The column that says whether a record is marked deleted ("VM" not 0),
// present in `rda dump --all` and read back by `rda load`. Its name cannot be a field identifier.
inline constexpr const char* kDeletedColumn = "(smazáno)";

class FieldText {
 public:
  // A field of `file` with a text form that lies inside the record (rda's
  // TextFields).
  FieldText(const RecordFile& file, const FieldDef& def);

  const RecordFile::FieldHandle& handle() const { return handle_; }

  // Where a text that is not in the record is kept: made from a value, or
  // given by GetField.
  struct Holder {
    char made[PStr::kMaxCapacity + 8];
    PStr given;
  };

  // The field's text in the record now in the file's buffer. It lies in
  // the buffer or in *holder, and holds until either changes.
  std::string_view Text(RecordFile& file, Holder* holder) const {
    if (text_length_ > 0) {
      const char* text = reinterpret_cast<const char*>(file.Buffer()) + text_offset_;
      size_t n = 0;
      while (n < text_length_ && text[n] != 0) n++;
      return std::string_view(text, n);
    }
    return SlowText(file, holder);
  }

  // For a decimal whose text has the field's decimals: the digits of its
  // text as one number and whether the text has a "-". False for any other
  // field, and for 2^51 and more.
  bool DecimalDigits(RecordFile& file, uint64_t* digits, bool* negative) const;
  // For a bit or listed number: its value, the whole number its text
  // reads as. False for any other field.
  bool BitValue(RecordFile& file, int64_t* value) const {
    if (bits_width_ == 0) return false;
    *value = file.GetFieldInt(handle_);
    return true;
  }
  // The decimals of a decimal's text; -1 for any other field.
  int decimal_places() const { return decimal_places_; }
  // The length of the text of a decimal, from its value; 0 when it takes
  // the text.
  size_t DecimalWidth(RecordFile& file) const;
  // The length of the text, found without making it for the kinds read
  // fast; 0 for the others (and for an empty text).
  size_t Width(RecordFile& file) const {
    if (fixed_width_ > 0) return fixed_width_;
    if (text_length_ > 0) {
      const char* text = reinterpret_cast<const char*>(file.Buffer()) + text_offset_;
      size_t n = 0;
      while (n < text_length_ && text[n] != 0) n++;
      return n;
    }
    if (bits_width_ > 0) {
      const uint16_t v = file.GetFieldInt(handle_);
      const size_t digits = v >= 10000 ? 5 : v >= 1000 ? 4 : v >= 100 ? 3 : v >= 10 ? 2 : 1;
      return digits > bits_width_ ? digits : bits_width_;
    }
    return DecimalWidth(file);
  }

 private:
  std::string_view SlowText(RecordFile& file, Holder* holder) const;

  RecordFile::FieldHandle handle_;
  int decimal_places_ = -1;
  size_t text_offset_ = 0;  // where a text field's bytes begin in the record
  size_t text_length_ = 0;  // how many; 0 for other fields
  size_t bits_width_ = 0;   // a bit number's places; 0 for other fields
  // The length of a text that has the same length whatever the value: a
  // bit number whose largest value fits its places, a packed number, a day
  // or month; 0 for other fields.
  size_t fixed_width_ = 0;
};

}  // namespace pv

#endif  // PV_TOOLS_COMMON_FIELD_TEXT_H_
