#ifndef PV_SUPPORT_CODEPAGE_TABLES_H_
#define PV_SUPPORT_CODEPAGE_TABLES_H_

// The code-page tables of the system, all in this one place.
//
// Texts of the suite are single-byte texts in one of five numbered code
// pages, tied together by the LetterOrder: 126 character positions, each
// with its byte in every code page. Positions 1 to 99 are the letters in
// Czech alphabetical order (the plain letters A..Z and a..z and the
// digraphs CH, Ch, ch have a position but no bytes), 100 is empty, 101 to
// 122 are box drawing, 123 is "§" and 124 to 126 are three signs of the
// suite. The characters (Unicode code points) of the two code pages that
// the system shows its texts in, Kamenický and Windows-1250, are here as
// well.

#include <cstdint>

namespace pv {

enum CodePage : int {
  kKamenicky = 0,
  kCp852 = 1,
  kWindows1250 = 2,
  kKoi8Cs = 3,
  kPlainAscii = 4,  // every letter without its diacritics, in ASCII
};

constexpr int kCodePageCount = 5;
// Code pages 0..3 give their bytes LetterOrder positions; the plain letters
// of code page 4 are only a target of conversions.
constexpr int kLookupCodePages = 4;

// The byte that code page `cp` (0..4) holds at LetterOrder position `pos`
// (1..126); 0 where it holds none, and for any other pos or cp.
uint8_t LetterByte(int pos, int cp);
// The LetterOrder position of `byte` in code page `cp` (0..3); 0 for none
// and for any other cp. The letters A..Z and a..z have their positions, a
// byte that the code page holds at a position has that position, and in
// Windows-1250, which has no box drawing, 21 bytes stand for the box
// characters at positions 101..107 and 109..122.
int LetterPosition(uint8_t byte, int cp);

// Positions of the LetterOrder that the conversions to UTF-8 treat apart:
// the last letter, and "§".
constexpr int kLastLetterPosition = 99;
constexpr int kSectionSignPosition = 123;

// The character of a Kamenický byte: ASCII below 128, the suite's letters
// and "§", and for every other byte the character the IBM PC code page,
// from which Kamenický comes, has there (box drawing, Greek letters,
// symbols). Every byte has one, and no two bytes share one.
uint32_t KamenickyCodePoint(uint8_t byte);
// The Kamenický byte of a character (KamenickyCodePoint backwards); -1 for
// a character that has none.
int KamenickyByte(uint32_t code_point);
// The character of a Windows-1250 byte; U+FFFD for the five bytes the code
// page leaves empty (129, 131, 136, 144, 152).
uint32_t Windows1250CodePoint(uint8_t byte);

}  // namespace pv

#endif  // PV_SUPPORT_CODEPAGE_TABLES_H_
