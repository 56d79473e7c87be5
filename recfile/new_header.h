#ifndef PV_RECFILE_NEW_HEADER_H_
#define PV_RECFILE_NEW_HEADER_H_

// The 142-byte header at the start of a NEW data file, as values. It is
// decoded from its bytes and encoded back here and nowhere else; the
// offsets are those of recfile/layout.h (docs/formats.md gives the table).
//
// Every byte of the header has one place in the struct: the values the
// engine reads or writes, the constants a new header carries (kept as
// read, so that a header rewritten after a change of its counters is the
// header read with those counters changed), and the bytes no value names,
// which a new header leaves 0 and a header read keeps as they were.
//
//   NewHeader h;
//   h.DecodeFrom(bytes);               // 142 bytes read from offset 0
//   h.record_count++;
//   h.EncodeTo(bytes);                 // the same 142 bytes, one changed

#include <array>
#include <cstddef>
#include <cstdint>

namespace pv {

struct NewHeader {
  static constexpr size_t kSize = 142;
  // The bytes of the header that no value names (offsets 20, 28 to 35, 37,
  // 44 to 47, 62 to 71, 73 to 103, 108 to 113, 130 to 133, 136 to 139).
  static constexpr size_t kSpareBytes = 72;

  uint32_t mark = 0;               // 0: hex FFFFFFFF in a NEW file
  uint32_t data_start = 0;         // 4: offset of record 0; 16 bits are used
  uint16_t record_length = 0;      // 8: bytes per record
  uint32_t fixed104 = 0;           // 10: 104
  uint16_t definition_bytes = 0;   // 14: 38 + 22 per field + the lists
  uint32_t record_count = 0;       // 16
  uint32_t directory_root = 0;     // 24: the root block, or the data start
  uint8_t dir_value1 = 0;          // 36: with a directory, else 0
  uint16_t last_word = 0;          // 38: record words - 1
  uint16_t check_total = 0;        // 40
  uint16_t zero_block = 0;         // 42: offset of the 40 zero bytes
  uint16_t fixed22 = 0;            // 48: 22
  uint32_t rewritten = 0;          // 50: records - appended; FFFFFFFF new
  uint32_t created = 0;            // 54: creation time (StampSeconds)
  uint32_t created_copy = 0;       // 58: the same
  uint8_t dir_value2 = 0;          // 72: with a directory, else 0
  uint16_t fixed19 = 0;            // 104: 19
  uint16_t descriptor_words = 0;   // 106: descriptor size / 2
  uint16_t field_count = 0;        // 114
  uint16_t record_words = 0;       // 116
  uint16_t record_length2 = 0;     // 118: bytes per record again
  uint16_t definition_bytes2 = 0;  // 120: as offset 14
  std::array<uint8_t, 8> name{};   // 122: name part of the data file
  uint16_t record_length3 = 0;     // 134: bytes per record again
  uint8_t directory_kind = 0;      // 140: DirValue1 (+ 96), or 0
  uint8_t version = 0;             // 141: 2
  std::array<uint8_t, kSpareBytes> spare{};

  // True when the 4 bytes at p are the NEW mark.
  static bool HasNewMark(const uint8_t* p);

  // Takes every value from the 142 bytes at p.
  void DecodeFrom(const uint8_t* p);
  // Writes the 142 bytes at p.
  void EncodeTo(uint8_t* p) const;

  // The append count the counters give: the record count less the records
  // rewritten in place, going round in 32 bits as the file keeps them. A
  // rewritten count of hex FFFFFFFF (a new file) counts as 0.
  int32_t AppendCount() const;
  // Stores the counters of a file: its record count, its append count (as
  // the rewritten count) and its check total.
  void SetCounters(int32_t records, int32_t appended, uint16_t check_total);
};

}  // namespace pv

#endif  // PV_RECFILE_NEW_HEADER_H_
