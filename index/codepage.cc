#include "index/codepage.h"

#include <array>

namespace pv {

namespace {

constexpr int kPositions = 126;
constexpr int kCodePages = 5;
// Code pages with a byte-to-position lookup.
constexpr int kLookupPages = 4;

// LetterOrder: for each position 1..126 the byte of code pages 0..4
// (Kamenický, CP852, Windows-1250, KOI8-ČS, plain letters); 0 where the
// code page holds none. Plain letters and the CH digraphs have a position
// but no bytes.
constexpr uint8_t kLetterOrder[kPositions][kCodePages] = {
    {0, 0, 0, 0, 0},             // 1 A
    {0, 0, 0, 0, 0},             // 2 a
    {160, 160, 225, 193, 97},    // 3 á
    {132, 132, 228, 209, 97},    // 4 ä
    {143, 181, 193, 225, 65},    // 5 Á
    {142, 142, 196, 241, 65},    // 6 Ä
    {0, 0, 0, 0, 0},             // 7 B
    {0, 0, 0, 0, 0},             // 8 b
    {0, 0, 0, 0, 0},             // 9 C
    {0, 0, 0, 0, 0},             // 10 c
    {135, 159, 232, 195, 99},    // 11 č
    {128, 172, 200, 227, 67},    // 12 Č
    {0, 0, 0, 0, 0},             // 13 D
    {0, 0, 0, 0, 0},             // 14 d
    {131, 212, 239, 196, 100},   // 15 ď
    {133, 210, 207, 228, 68},    // 16 Ď
    {0, 0, 0, 0, 0},             // 17 E
    {0, 0, 0, 0, 0},             // 18 e
    {136, 216, 236, 197, 101},   // 19 ě
    {130, 130, 233, 215, 101},   // 20 é
    {137, 183, 204, 229, 69},    // 21 Ě
    {144, 144, 201, 247, 69},    // 22 É
    {0, 0, 0, 0, 0},             // 23 F
    {0, 0, 0, 0, 0},             // 24 f
    {0, 0, 0, 0, 0},             // 25 G
    {0, 0, 0, 0, 0},             // 26 g
    {0, 0, 0, 0, 0},             // 27 H
    {0, 0, 0, 0, 0},             // 28 h
    {0, 0, 0, 0, 0},             // 29 CH
    {0, 0, 0, 0, 0},             // 30 Ch
    {0, 0, 0, 0, 0},             // 31 ch
    {0, 0, 0, 0, 0},             // 32 I
    {0, 0, 0, 0, 0},             // 33 i
    {161, 161, 237, 201, 105},   // 34 í
    {139, 214, 205, 233, 73},    // 35 Í
    {0, 0, 0, 0, 0},             // 36 J
    {0, 0, 0, 0, 0},             // 37 j
    {0, 0, 0, 0, 0},             // 38 K
    {0, 0, 0, 0, 0},             // 39 k
    {0, 0, 0, 0, 0},             // 40 L
    {0, 0, 0, 0, 0},             // 41 l
    {141, 146, 229, 203, 108},   // 42 ĺ
    {140, 150, 190, 204, 108},   // 43 ľ
    {138, 145, 197, 235, 76},    // 44 Ĺ
    {156, 149, 188, 236, 76},    // 45 Ľ
    {0, 0, 0, 0, 0},             // 46 M
    {0, 0, 0, 0, 0},             // 47 m
    {0, 0, 0, 0, 0},             // 48 N
    {0, 0, 0, 0, 0},             // 49 n
    {164, 229, 242, 206, 110},   // 50 ň
    {165, 213, 210, 238, 78},    // 51 Ň
    {0, 0, 0, 0, 0},             // 52 O
    {0, 0, 0, 0, 0},             // 53 o
    {148, 148, 246, 205, 111},   // 54 ö
    {162, 162, 243, 207, 111},   // 55 ó
    {147, 147, 244, 208, 111},   // 56 ô
    {153, 153, 214, 237, 79},    // 57 Ö
    {149, 224, 211, 239, 79},    // 58 Ó
    {167, 226, 212, 240, 79},    // 59 Ô
    {0, 0, 0, 0, 0},             // 60 P
    {0, 0, 0, 0, 0},             // 61 p
    {0, 0, 0, 0, 0},             // 62 Q
    {0, 0, 0, 0, 0},             // 63 q
    {0, 0, 0, 0, 0},             // 64 R
    {0, 0, 0, 0, 0},             // 65 r
    {170, 234, 224, 198, 114},   // 66 ŕ
    {169, 253, 248, 210, 114},   // 67 ř
    {171, 232, 192, 230, 82},    // 68 Ŕ
    {158, 252, 216, 242, 82},    // 69 Ř
    {0, 0, 0, 0, 0},             // 70 S
    {0, 0, 0, 0, 0},             // 71 s
    {168, 231, 154, 211, 115},   // 72 š
    {155, 230, 138, 243, 83},    // 73 Š
    {0, 0, 0, 0, 0},             // 74 T
    {0, 0, 0, 0, 0},             // 75 t
    {159, 156, 157, 212, 116},   // 76 ť
    {134, 155, 141, 244, 84},    // 77 Ť
    {0, 0, 0, 0, 0},             // 78 U
    {0, 0, 0, 0, 0},             // 79 u
    {129, 129, 252, 200, 117},   // 80 ü
    {150, 133, 249, 202, 117},   // 81 ů
    {163, 163, 250, 213, 117},   // 82 ú
    {154, 154, 220, 232, 85},    // 83 Ü
    {166, 222, 217, 234, 85},    // 84 Ů
    {151, 233, 218, 245, 85},    // 85 Ú
    {0, 0, 0, 0, 0},             // 86 V
    {0, 0, 0, 0, 0},             // 87 v
    {0, 0, 0, 0, 0},             // 88 W
    {0, 0, 0, 0, 0},             // 89 w
    {0, 0, 0, 0, 0},             // 90 X
    {0, 0, 0, 0, 0},             // 91 x
    {0, 0, 0, 0, 0},             // 92 Y
    {0, 0, 0, 0, 0},             // 93 y
    {152, 236, 253, 217, 121},   // 94 ý
    {157, 237, 221, 249, 89},    // 95 Ý
    {0, 0, 0, 0, 0},             // 96 Z
    {0, 0, 0, 0, 0},             // 97 z
    {145, 167, 158, 218, 122},   // 98 ž
    {146, 166, 142, 250, 90},    // 99 Ž
    {0, 0, 0, 0, 0},             // 100 (empty)
    {179, 179, 0, 0, 179},       // 101 │
    {196, 196, 0, 0, 196},       // 102 ─
    {218, 218, 0, 0, 218},       // 103 ┌
    {192, 192, 0, 0, 192},       // 104 └
    {191, 191, 0, 0, 191},       // 105 ┐
    {217, 217, 0, 0, 217},       // 106 ┘
    {195, 195, 0, 0, 195},       // 107 ├
    {180, 180, 0, 0, 180},       // 108 ┤
    {194, 194, 0, 0, 194},       // 109 ┬
    {193, 193, 0, 0, 193},       // 110 ┴
    {197, 197, 0, 0, 197},       // 111 ┼
    {186, 186, 0, 0, 186},       // 112 ║
    {205, 205, 0, 0, 205},       // 113 ═
    {201, 201, 0, 0, 201},       // 114 ╔
    {200, 200, 0, 0, 200},       // 115 ╚
    {187, 187, 0, 0, 187},       // 116 ╗
    {188, 188, 0, 0, 188},       // 117 ╝
    {204, 204, 0, 0, 204},       // 118 ╠
    {185, 185, 0, 0, 185},       // 119 ╣
    {203, 203, 0, 0, 203},       // 120 ╦
    {202, 202, 0, 0, 202},       // 121 ╩
    {206, 206, 0, 0, 206},       // 122 ╬
    {173, 21, 167, 0, 21},       // 123 §
    {25, 25, 187, 0, 0},         // 124
    {223, 223, 151, 0, 0},       // 125
    {220, 220, 135, 0, 0},       // 126
};

// Positions of the plain letters A..Z and a..z.
constexpr uint8_t kUpperPosition[26] = {1,  7,  9,  13, 17, 23, 25, 27, 32,
                                        36, 38, 40, 46, 48, 52, 60, 62, 64,
                                        70, 74, 78, 86, 88, 90, 92, 96};

// Windows-1250 has no box drawing; these of its bytes stand for the box
// characters at positions 101..107 and 109..122 (┤ has none).
constexpr uint8_t kCp1250Box[] = {128, 129, 130, 131, 132, 133, 134,
                                  136, 144, 145, 146, 147, 148, 149,
                                  152, 160, 161, 162, 163, 165, 168};

using PositionTable = std::array<std::array<uint8_t, 256>, kLookupPages>;

constexpr PositionTable MakePositionTable() {
  PositionTable t{};
  for (int cp = 0; cp < kLookupPages; cp++) {
    for (int pos = kPositions; pos >= 1; pos--) {
      const uint8_t b = kLetterOrder[pos - 1][cp];
      if (b != 0) t[cp][b] = static_cast<uint8_t>(pos);
    }
    for (int i = 0; i < 26; i++) {
      t[cp]['A' + i] = kUpperPosition[i];
      t[cp]['a' + i] = static_cast<uint8_t>(kUpperPosition[i] + 1);
    }
  }
  int pos = 101;
  for (uint8_t b : kCp1250Box) {
    if (pos == 108) pos++;
    if (t[kWindows1250][b] == 0) t[kWindows1250][b] = static_cast<uint8_t>(pos);
    pos++;
  }
  return t;
}

constexpr PositionTable kPositionOf = MakePositionTable();

// Collation weights: a byte below "A" weighs its value, the digraphs
// CH, Ch and cH/ch weigh 93, 94 and 95, every other byte 64 plus its
// position.
constexpr int kBlankWeight = 32;
constexpr int kWeightCH = 93;
constexpr int kWeightCh = 94;
constexpr int kWeightch = 95;

// The weight of the character at s[*i], advancing *i past it.
int NextWeight(std::string_view s, size_t* i, int cp) {
  if (*i >= s.size()) return kBlankWeight;
  const uint8_t b = static_cast<uint8_t>(s[*i]);
  (*i)++;
  if (b < 'A') return b;
  if ((b == 'C' || b == 'c') && *i < s.size() &&
      (s[*i] == 'H' || s[*i] == 'h')) {
    const bool big_h = s[*i] == 'H';
    (*i)++;
    if (b == 'C') return big_h ? kWeightCH : kWeightCh;
    return kWeightch;
  }
  return 64 + kPositionOf[cp][b];
}

}  // namespace

uint8_t LetterByte(int pos, int cp) {
  if (pos < 1 || pos > kPositions || cp < 0 || cp >= kCodePages) return 0;
  return kLetterOrder[pos - 1][cp];
}

int LetterPosition(uint8_t byte, int cp) {
  if (cp < 0 || cp >= kLookupPages) return 0;
  return kPositionOf[cp][byte];
}

void ConvertCodePageBytes(uint8_t* bytes, int n, int from, int to) {
  if (to >= kCodePages || to < 0 || to == from || from < 0 ||
      from >= kLookupPages) {
    return;
  }
  for (int i = 0; i < n; i++) {
    const uint8_t b = bytes[i];
    if (b != 25 && b < 128) continue;
    const int pos = kPositionOf[from][b];
    if (pos >= 1) bytes[i] = kLetterOrder[pos - 1][to];
  }
}

PStr ConvertCodePage(const PStr& text, int from, int to) {
  PStr out(text);
  ConvertCodePageBytes(reinterpret_cast<uint8_t*>(out.mutable_data()),
                       out.size(), from, to);
  return out;
}

int CollateCompare(std::string_view a, std::string_view b, int cp) {
  if (cp < 0 || cp >= kLookupPages) cp = kKamenicky;
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() || j < b.size()) {
    const int wa = NextWeight(a, &i, cp);
    const int wb = NextWeight(b, &j, cp);
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  return 0;
}

}  // namespace pv
