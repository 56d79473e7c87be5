#ifndef PV_INDEX_CODEPAGE_H_
#define PV_INDEX_CODEPAGE_H_

// The five code pages of the suite, tied together by the LetterOrder table
// of 126 character positions, conversion between them, and the Czech
// alphabetical comparison in which "CH" is one letter between H and I.

#include <cstdint>
#include <string_view>

#include "support/pstr.h"

namespace pv {

enum CodePage : int {
  kKamenicky = 0,
  kCp852 = 1,
  kWindows1250 = 2,
  kKoi8Cs = 3,
  kPlainAscii = 4,
};

// The code page of the engine's messages.
constexpr int kOutputCodePage = kWindows1250;

// The byte that code page `cp` (0..4) holds at LetterOrder position `pos`
// (1..126); 0 where it holds none.
uint8_t LetterByte(int pos, int cp);
// The LetterOrder position of `byte` in code page `cp` (0..3); 0 for none.
int LetterPosition(uint8_t byte, int cp);

// Converts text from one code page to another; same length.
PStr ConvertCodePage(const PStr& text, int from, int to);
// In place, on raw bytes.
void ConvertCodePageBytes(uint8_t* bytes, int n, int from, int to);

// Czech collation: -1, 0 or 1.
int CollateCompare(std::string_view a, std::string_view b, int cp);

}  // namespace pv

#endif  // PV_INDEX_CODEPAGE_H_
