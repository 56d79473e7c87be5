#ifndef PV_TESTING_INDEX_FIXTURE_H_
#define PV_TESTING_INDEX_FIXTURE_H_

// Test fixtures of the index: a two-key index file written byte by byte
// from the layout tables, and records and key descriptions used by the
// index tests. Header only; included by tests.
//
// Records have 4 words: word 1 "CISLO" (a 16-bit number), words 2-3
// "NAZEV" (4 text bytes), word 4 not used by any key.

#include <cstdint>
#include <string>
#include <vector>

#include "codec/field_def.h"
#include "testing/fixture.h"
#include "testing/index_builder.h"

namespace pv::index_fixture {

using testing::Bytes;

inline Bytes Rec(uint16_t cislo, const char* nazev, uint16_t other = 0) {
  return testing::Record(4).Word(1, cislo).Text(2, 0, 4, nazev).Word(4, other).bytes();
}

// Key of "CISLO": key image of one word (S = 14).
inline BuilderKey NumberKey(int number) {
  BuilderKey k;
  k.key_number = number;
  k.entry_size = 14;
  k.parts.push_back({"CISLO", {ftBitNumber, 1, 16, 0}, {ftBitNumber, 1, 16, 0}, cmBytes, 5});
  return k;
}

// Key of "NAZEV": key image of two words (S = 16).
inline BuilderKey NameKey(int number) {
  BuilderKey k;
  k.key_number = number;
  k.entry_size = 16;
  k.parts.push_back({"NAZEV", {ftText, 2, 4, 0}, {ftText, 1, 4, 0}, cmBytes, 0});
  return k;
}

inline void Put16(Bytes& f, size_t at, int v) {
  f.at(at) = static_cast<uint8_t>(v);
  f.at(at + 1) = static_cast<uint8_t>(v >> 8);
}
inline void Put32(Bytes& f, size_t at, int32_t v) {
  Put16(f, at, v & 0xFFFF);
  Put16(f, at + 2, static_cast<int>(static_cast<uint32_t>(v) >> 16));
}
inline int32_t Get32(const Bytes& f, size_t at) {
  return static_cast<int32_t>(f.at(at) | f.at(at + 1) << 8 | f.at(at + 2) << 16 |
                              static_cast<uint32_t>(f.at(at + 3)) << 24);
}
inline void PutText(Bytes& f, size_t at, const std::string& s, size_t width) {
  for (size_t i = 0; i < width; i++) f.at(at + i) = i < s.size() ? s[i] : ' ';
}
// A 10-byte locator: type, place * 8, word index - 1, length.
inline void PutLocator(Bytes& f, size_t at, int type, int word, int length, int place) {
  f.at(at) = static_cast<uint8_t>(type);
  f.at(at + 1) = static_cast<uint8_t>(place * 8);
  Put16(f, at + 2, word - 1);
  f.at(at + 4) = static_cast<uint8_t>(length);
}

// Records of the two-key file: record 1 is (20, "BETA"), record 2 (10,
// "ALFA").
inline std::vector<Bytes> MultiKeyRecords() { return {Rec(20, "BETA"), Rec(10, "ALFA")}; }

// An index with keys 1 and 3 (key table slot 2 is 0), NewRecordCount 7.
//   key 1: descriptors CISLO (Width 5), NAZEV, JINE; part records NAZEV
//          (folded), a stray XYZ, CISLO; JINE has no part record. S = 18,
//          key image CISLO at word 1 and NAZEV at words 2-3. UpdateCount 5.
//   key 3: NAZEV at key word 1, S = 16. UpdateCount 9.
//   offsets: key records at 28 and 60, area 1 at 76 (first entry 436),
//   area 3 at 472 (first entry 704), end 736.
inline Bytes HandBuiltTwoKeyIndex() {
  Bytes f(736, 0);
  // File header and key table (N = 3).
  Put32(f, 4, 7);
  Put16(f, 8, 3);
  Put32(f, 12, 0);
  Put32(f, 16, 76);
  Put32(f, 20, 0);
  Put32(f, 24, 472);
  // Key record of key 1: H = 360, S = 18, L = 13, K = 3, modes 0, 3, 2.
  Put16(f, 28, 360);
  Put16(f, 30, 18);
  Put16(f, 32, 13);
  Put16(f, 34, 3);
  f[36 + 3] = 0;
  f[44 + 3] = 3;
  f[52 + 3] = 2;
  // Key record of key 3: H = 232, S = 16, L = 5, K = 1.
  Put16(f, 60, 232);
  Put16(f, 62, 16);
  Put16(f, 64, 5);
  Put16(f, 66, 1);
  // Area of key 1 at 76: PrimaryCount 2, UpdateCount 5, D = 22.
  Put32(f, 76 + 16, 2);
  Put32(f, 76 + 50, 5);
  Put16(f, 76 + 106, 11);
  // Descriptors from 76 + 142 = 218, 22 bytes each: Width at 12, name at 16.
  Put16(f, 218 + 12, 5);
  PutText(f, 218 + 16, "CISLO", 6);
  PutText(f, 240 + 16, "NAZEV", 6);
  PutText(f, 262 + 16, "JINE", 6);
  // Part records from 76 + 146 + 4 * 22 + 8 * 3 = 334, 34 bytes each.
  PutLocator(f, 334, ftText, 2, 4, 0);
  PutLocator(f, 344, ftText, 2, 4, 0);
  PutText(f, 356, "NAZEV", 12);
  PutLocator(f, 368, ftBitNumber, 4, 16, 0);
  PutLocator(f, 378, ftBitNumber, 3, 16, 0);
  PutText(f, 390, "XYZ", 12);
  PutLocator(f, 402, ftBitNumber, 1, 16, 0);
  PutLocator(f, 412, ftBitNumber, 1, 16, 0);
  PutText(f, 424, "CISLO", 12);
  // Entries from 76 + 360 = 436: (10, "ALFA", record 2), (20, "BETA", 1).
  Put16(f, 436, 10);
  PutText(f, 438, "ALFA", 4);
  Put32(f, 442, -1);
  Put32(f, 446, -1);
  Put32(f, 450, 2);
  Put16(f, 454, 20);
  PutText(f, 456, "BETA", 4);
  Put32(f, 460, -1);
  Put32(f, 464, -2);
  Put32(f, 468, 1);
  // Area of key 3 at 472.
  Put32(f, 472 + 16, 2);
  Put32(f, 472 + 50, 9);
  Put16(f, 472 + 106, 11);
  PutText(f, 614 + 16, "NAZEV", 6);
  // Part record at 472 + 146 + 2 * 22 + 8 = 670.
  PutLocator(f, 670, ftText, 2, 4, 0);
  PutLocator(f, 680, ftText, 1, 4, 0);
  PutText(f, 692, "NAZEV", 12);
  // Entries from 472 + 232 = 704.
  PutText(f, 704, "ALFA", 4);
  Put32(f, 708, -1);
  Put32(f, 712, -1);
  Put32(f, 716, 2);
  PutText(f, 720, "BETA", 4);
  Put32(f, 724, -1);
  Put32(f, 728, -2);
  Put32(f, 732, 1);
  return f;
}

// The builder's description of the same file.
inline IndexBuilder TwoKeyBuilder() {
  IndexBuilder b;
  for (const Bytes& r : MultiKeyRecords()) b.AddRecord(r);
  b.set_new_record_count(7);
  BuilderKey k1;
  k1.key_number = 1;
  k1.entry_size = 18;
  k1.update_count = 5;
  k1.parts = {
      {"CISLO", {ftBitNumber, 1, 16, 0}, {ftBitNumber, 1, 16, 0}, cmBytes, 5},
      {"NAZEV", {ftText, 2, 4, 0}, {ftText, 2, 4, 0}, cmFolded, 0},
      {"JINE", {}, {}, cmCollated, 0, true, false},
      {"XYZ", {ftBitNumber, 4, 16, 0}, {ftBitNumber, 3, 16, 0}, cmBytes, 0, false, true},
  };
  k1.record_order = {1, 3, 0};
  BuilderKey k3 = NameKey(3);
  k3.update_count = 9;
  b.AddKey(k3);  // keys may come in any order
  b.AddKey(k1);
  return b;
}

}  // namespace pv::index_fixture

#endif  // PV_TESTING_INDEX_FIXTURE_H_
