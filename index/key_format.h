#ifndef PV_INDEX_KEY_FORMAT_H_
#define PV_INDEX_KEY_FORMAT_H_

// The layout of an index file (".X__") and the in-memory form of its keys.
// Index files are written by the suite's indexing program; this system
// reads them and keeps their entries current. Every number is stored least
// significant byte first; positions are byte offsets from the start of the
// file.
//
// File:
//   header      4 not interpreted | 4 NewRecordCount | 2 N (highest key
//               number) | 2 not interpreted | 4*(N+1) key table (area
//               position of key i, 0 when there is no key i)
//   key records one per existing key, ascending key number, right after the
//               key table: 2 H (first entry, from the area start) | 2 S
//               (entry size) | 2 L (words that follow) | 2 K (part count) |
//               K items of 8 bytes (byte 3: compare mode); the next record
//               starts 6 + 2*L bytes further on
//   key area    at A: 142 area header (PrimaryCount at 16, UpdateCount at
//               50, descriptor size in words at 106) | K descriptors of D
//               bytes (Width at 12, identifier from 16) | D | 8*K | 4 |
//               K part records of 34 bytes | ... | entries from A + H
//   part record 10 data-record locator | 10 key-image locator | 2 | 12
//               identifier, blank-filled
//   locator     1 type | 1 place*8 | 2 word index-1 | 1 length | 1
//               decimals*8 | 4
//   entry       S-12 key image | 4 PrevPos | 4 NextPos | 4 RecordNo
//
// The primary run (entries 1..PrimaryCount from A + H, S bytes apart) is
// sorted by key; entries added later lie at the end of the file. All
// entries of a key form one chain in key order that starts at A + H.

#include <cstdint>
#include <vector>

#include "support/coding.h"

namespace pv {

// The signed numbers of an index file (key numbers, part counts, positions,
// links), read and written as their 16 or 32 bits.
inline int16_t DecodeI16(const uint8_t* p) { return static_cast<int16_t>(DecodeWord(p)); }
inline int32_t DecodeI32(const uint8_t* p) { return static_cast<int32_t>(DecodeLong(p)); }
inline void EncodeI32(uint8_t* p, int32_t v) { EncodeLong(p, static_cast<uint32_t>(v)); }

// File header.
constexpr int kIdxNewRecordCount = 4;  // 32-bit, signed
constexpr int kIdxHighestKey = 8;      // 16-bit, signed N
constexpr int kIdxKeyTable = 12;       // N + 1 slots of 32 bits

// Key record.
constexpr int kKeyRecFirstEntry = 0;  // 16-bit H
constexpr int kKeyRecEntrySize = 2;   // 16-bit S
constexpr int kKeyRecWords = 4;       // 16-bit L
constexpr int kKeyRecPartCount = 6;   // 16-bit K, signed
constexpr int kKeyRecFixedSize = 8;
constexpr int kKeyRecItemSize = 8;
constexpr int kKeyRecItemMode = 3;  // compare mode inside an item

// Key area.
constexpr int kAreaHeaderSize = 142;
constexpr int kAreaPrimaryCount = 16;      // 32-bit, signed
constexpr int kAreaUpdateCount = 50;       // 32-bit
constexpr int kAreaDescriptorWords = 106;  // 16-bit
constexpr int kMinDescriptorSize = 16;
constexpr int kDescWidth = 12;  // 16-bit, signed
constexpr int kDescIdent = 16;
// Byte offset of the part records from the area start.
inline int64_t PartRecordsOffset(int part_count, int descriptor_size) {
  return 146 + int64_t{part_count + 1} * descriptor_size + 8 * part_count;
}

// Part record.
constexpr int kPartRecordSize = 34;
constexpr int kPartDataLocator = 0;
constexpr int kPartKeyLocator = 10;
constexpr int kPartIdent = 22;
constexpr int kIdentSize = 12;

// Locator.
constexpr int kLocatorSize = 10;
constexpr int kLocType = 0;
constexpr int kLocPlace = 1;      // place * 8
constexpr int kLocWordIndex = 2;  // 16-bit, word index - 1
constexpr int kLocLength = 4;     // unsigned
constexpr int kLocDecimals = 5;   // decimals * 8

// Entry: the links follow the key image.
constexpr int kLinksSize = 12;
constexpr int kLinkPrev = 0;
constexpr int kLinkNext = 4;
constexpr int kLinkRecordNo = 8;
// Link values.
constexpr int32_t kAdjacentEntry = -1;  // the entry physically before/after
constexpr int32_t kEndOfChain = -2;     // NextPos of the last entry

// Compare modes of text parts.
enum CompareMode : uint8_t {
  cmBytes = 0,     // unsigned bytes, a prefix first (any other value too)
  cmCollated = 2,  // Czech collation of KOI8-CS text
  cmFolded = 3,    // KOI8-CS text without diacritics, upper-cased
};

// Where a field lies in a record image or in a key image.
struct FieldLocator {
  uint8_t type = 0;        // FieldType code; 0: no field
  int32_t word_index = 0;  // counted from 1
  int16_t length = 0;      // 0..255
  int16_t position = 0;    // 100 * decimals + place; keys use it as a place
};

FieldLocator DecodeLocator(const uint8_t* p);
// Writes the six interpreted bytes; the last four are left as they are.
void EncodeLocator(const FieldLocator& loc, uint8_t* p);

struct KeyPart {
  FieldLocator data;  // the field in the data record
  FieldLocator key;   // the field in the key image
  uint8_t compare_mode = 0;
  uint8_t ident[kIdentSize] = {};  // blank-filled
  int16_t width = 0;               // text width, from the field descriptor
};

struct KeyDescriptor {
  int key_number = 0;
  int32_t area_pos = 0;   // A
  int32_t first_pos = 0;  // A + H: the first entry of the chain
  int entry_size = 0;     // S
  std::vector<KeyPart> parts;

  int part_count() const { return static_cast<int>(parts.size()); }
  int image_size() const { return entry_size - kLinksSize; }
};

// The links of an entry.
struct EntryLinks {
  int32_t prev_pos = kAdjacentEntry;
  int32_t next_pos = kEndOfChain;
  int32_t record_no = 0;  // counted from 1; 0: the entry holds no record
};

inline EntryLinks DecodeLinks(const uint8_t* p) {
  return EntryLinks{DecodeI32(p + kLinkPrev), DecodeI32(p + kLinkNext),
                    DecodeI32(p + kLinkRecordNo)};
}
inline void EncodeLinks(uint8_t* p, const EntryLinks& l) {
  EncodeI32(p + kLinkPrev, l.prev_pos);
  EncodeI32(p + kLinkNext, l.next_pos);
  EncodeI32(p + kLinkRecordNo, l.record_no);
}

}  // namespace pv

#endif  // PV_INDEX_KEY_FORMAT_H_
