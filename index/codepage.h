#ifndef PV_INDEX_CODEPAGE_H_
#define PV_INDEX_CODEPAGE_H_

// Conversion between the five code pages of the suite through their
// LetterOrder positions (support/codepage_tables.h), and the Czech
// alphabetical comparison in which "CH" is one letter between H and I.

#include <cstdint>
#include <string_view>

#include "support/codepage_tables.h"
#include "support/pstr.h"

namespace pv {

// The code page of the engine's messages.
constexpr int kOutputCodePage = kWindows1250;

// Converts text from one code page to another; same length.
PStr ConvertCodePage(const PStr& text, int from, int to);
// In place, on raw bytes.
void ConvertCodePageBytes(uint8_t* bytes, int n, int from, int to);

// Czech collation: -1, 0 or 1.
int CollateCompare(std::string_view a, std::string_view b, int cp);

}  // namespace pv

#endif  // PV_INDEX_CODEPAGE_H_
