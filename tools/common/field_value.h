#ifndef PV_TOOLS_COMMON_FIELD_VALUE_H_
#define PV_TOOLS_COMMON_FIELD_VALUE_H_

// Whether a field holds the value it was given. The engine stores what a
// field can take and silently drops the rest: a text is cut to the field,
// a number loses its high digits or its last decimals, a date outside the
// field's range wraps. Loading data must not lose anything unnoticed, so
// the text the field gives back is compared with the text it was given,
// by what the texts mean for the field's type.

#include <cstddef>
#include <string_view>

#include "codec/field_def.h"

namespace pv {

// What a field's text stands for, in the forms other programs read.
enum class FieldKind {
  kText,       // ftText
  kNumber,     // bit, listed, decimal and packed numbers
  kDate,       // "15.03.2004" (or "15.03.04")
  kMonthYear,  // "03.2004" (or "03.04")
  kNone,       // hidden fields and types without a text form
};
FieldKind KindOf(const FieldDef& def);

// The text of a number field as a plain number "[-]digits[.digits]": the
// blanks around it go ("  1" is "1"), a point gets a "0" in front ("  .5"
// is "0.5"), and the decimals stay as the field shows them ("-3.10"). The
// zeros in front that a packed field shows ("022100", an account of class
// 0) stay with `zeros`, else they go too ("22100"). A text of blanks alone
// (a packed zero shown without its zeros) is "0". The result goes to
// `buf`, which holds at least text.size() + 2 bytes; returns its length,
// or 0 when the text is no such number (a damaged packed field shows other
// characters than digits).
size_t TrimNumberText(std::string_view text, char* buf, bool zeros);

// True when `stored`, the text the field gives after `given` was stored
// into it, means the same as `given` (both Kamenický bytes):
//   texts         `given` without its trailing blanks fits the field;
//   numbers       the same value (blanks inside a number text stand for
//                 zeros, as in the texts the engine gives; an empty text
//                 is 0);
//   dates         the same day, month and year (a two-digit year stands
//                 for 1950..2049; a shown two-digit year compares by its
//                 last two digits); no date is "00.00.0000" or empty;
//   month-years   the same month and year, likewise;
//   hidden        only the empty text.
// Types without storage are never kept.
bool StoredAsGiven(const FieldDef& def, std::string_view given, std::string_view stored);

}  // namespace pv

#endif  // PV_TOOLS_COMMON_FIELD_VALUE_H_
