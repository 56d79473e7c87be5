#ifndef PV_SUPPORT_KAMENICKY_H_
#define PV_SUPPORT_KAMENICKY_H_

// The system's texts are Kamenický bytes. Czech texts are written in the
// code as readable UTF-8 and converted once with these helpers.

#include <string>
#include <string_view>

#include "support/pstr.h"

namespace pv {

// UTF-8 to Kamenický: ASCII stays, the Czech and Slovak letters and "§"
// take their Kamenický bytes; any other character becomes "?".
std::string Utf8ToKamenicky(std::string_view utf8);
PStr KamenickyText(std::string_view utf8);  // the same, as a PStr
// Kamenický to UTF-8 (bytes 128..255 without a letter become U+FFFD).
std::string KamenickyToUtf8(std::string_view kam);

}  // namespace pv

#endif  // PV_SUPPORT_KAMENICKY_H_
