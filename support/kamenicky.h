#ifndef PV_SUPPORT_KAMENICKY_H_
#define PV_SUPPORT_KAMENICKY_H_

// The system's texts are Kamenický bytes. Czech texts are written in the
// code as readable UTF-8 and converted once with these helpers. The
// characters of the two code pages the system shows its messages in,
// Kamenický and Windows-1250, are here as well.

#include <cstdint>
#include <string>
#include <string_view>

#include "support/pstr.h"

namespace pv {

// UTF-8 to Kamenický: ASCII stays, the Czech and Slovak letters and "§"
// take their Kamenický bytes; any other character becomes "?".
std::string Utf8ToKamenicky(std::string_view utf8);
PStr KamenickyText(std::string_view utf8);  // the same, as a PStr
// The character of a Kamenický byte: ASCII below 128, the suite's letters
// and "§", and for every other byte the character the IBM PC code page,
// from which Kamenický comes, has there (box drawing, Greek letters,
// symbols). Every byte has one, and no two bytes share one.
uint32_t KamenickyCodePoint(uint8_t byte);
// The character of a Windows-1250 byte; U+FFFD for the five bytes the code
// page leaves empty (129, 131, 136, 144, 152).
uint32_t Windows1250CodePoint(uint8_t byte);

// Kamenický to UTF-8, byte for byte through KamenickyCodePoint.
std::string KamenickyToUtf8(std::string_view kam);
// Appends the UTF-8 form of a character (below U+10000) to *out.
void AppendUtf8(uint32_t code_point, std::string* out);

}  // namespace pv

#endif  // PV_SUPPORT_KAMENICKY_H_
