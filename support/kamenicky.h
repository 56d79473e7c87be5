#ifndef PV_SUPPORT_KAMENICKY_H_
#define PV_SUPPORT_KAMENICKY_H_

// The system's texts are Kamenický bytes. Czech texts are written in the
// code as readable UTF-8 and converted once with these helpers; texts are
// shown on a UTF-8 terminal through the characters of their code page
// (support/codepage_tables.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/codepage_tables.h"
#include "support/pstr.h"

namespace pv {

// UTF-8 to Kamenický: ASCII stays, the Czech and Slovak letters and "§"
// take their Kamenický bytes; any other character, and every byte of
// broken UTF-8 that DecodeUtf8 refuses, becomes "?".
std::string Utf8ToKamenicky(std::string_view utf8);
PStr KamenickyText(std::string_view utf8);  // the same, as a PStr

// Kamenický to UTF-8, byte for byte through KamenickyCodePoint.
std::string KamenickyToUtf8(std::string_view kam);

// Appends the UTF-8 form of a character (below U+10000) to *out.
void AppendUtf8(uint32_t code_point, std::string* out);
// Reads the UTF-8 character at text[*i] (*i below the size) into
// *code_point and moves *i past it. False for a broken sequence (a stray
// continuation byte, a bad lead byte, a sequence cut short), *i then moving
// past the first byte only, and for a sequence that is no character (an
// overlong form, a surrogate, a value beyond U+10FFFF), *i then moving past
// all of it.
bool DecodeUtf8(std::string_view text, size_t* i, uint32_t* code_point);

}  // namespace pv

#endif  // PV_SUPPORT_KAMENICKY_H_
