#ifndef PV_RECFILE_LAYOUT_H_
#define PV_RECFILE_LAYOUT_H_

// The byte layout of data files: the end record of a plain file, the NEW
// header, field descriptors, value lists and directory blocks. Every offset
// is named here once; every number is stored least significant byte first
// (support/coding.h).

#include <cstddef>
#include <cstdint>

#include "support/coding.h"

namespace pv {

// Limits of a record definition.
constexpr int kMaxRecordBytes = 4096;  // a RecordBuffer holds 2048 words
constexpr int kMaxFields = 1000;

// The check word: 12345 plus all other words of the record, modulo 65536.
constexpr uint16_t kCheckWordBase = 12345;

// The check word a record of `words` words must carry in its last word.
inline uint16_t RecordCheckWord(const uint8_t* record, size_t words) {
  uint16_t check = kCheckWordBase;
  for (size_t i = 0; i + 1 < words; i++) {
    check = static_cast<uint16_t>(check + DecodeWord(record + 2 * i));
  }
  return check;
}

// End record of a plain file (word numbers from 0).
constexpr uint16_t kEndMark = 0xFFFF;
constexpr int kEndWordMark = 0;
constexpr int kEndWordCheckTotal = 1;
constexpr int kEndWordAppendCount = 2;

// NEW header.
constexpr size_t kHeaderSize = 142;
constexpr size_t kHeaderMark = 0;  // 32: hex FFFFFFFF
constexpr uint32_t kNewMark = 0xFFFFFFFFu;
constexpr size_t kHeaderDataStart = 4;           // 32: offset of record 0
constexpr size_t kHeaderRecordLength = 8;        // 16: bytes per record
constexpr size_t kHeaderFixed104 = 10;           // 32: 104
constexpr size_t kHeaderDefinitionBytes = 14;    // 16: 38 + 22 per field + lists
constexpr size_t kHeaderRecordCount = 16;        // 32: records
constexpr size_t kHeaderDirectoryRoot = 24;      // 32: root block (or data start)
constexpr size_t kHeaderDirValue1 = 36;          // 8
constexpr size_t kHeaderLastWord = 38;           // 16: record words - 1
constexpr size_t kHeaderCheckTotal = 40;         // 16
constexpr size_t kHeaderZeroBlock = 42;          // 16: offset of the zero block
constexpr size_t kHeaderFixed22 = 48;            // 16: 22
constexpr size_t kHeaderRewritten = 50;          // 32: records - appended
constexpr size_t kHeaderCreated = 54;            // 32: creation time
constexpr size_t kHeaderCreatedCopy = 58;        // 32: the same
constexpr size_t kHeaderDirValue2 = 72;          // 8
constexpr size_t kHeaderFixed19 = 104;           // 16: 19
constexpr size_t kHeaderDescriptorWords = 106;   // 16: descriptor size / 2
constexpr size_t kHeaderFieldCount = 114;        // 16
constexpr size_t kHeaderRecordWords = 116;       // 16
constexpr size_t kHeaderRecordLength2 = 118;     // 16: bytes per record again
constexpr size_t kHeaderDefinitionBytes2 = 120;  // 16: as offset 14
constexpr size_t kHeaderName = 122;              // 8: name part, lower case
constexpr int kHeaderNameWidth = 8;
constexpr size_t kHeaderRecordLength3 = 134;  // 16: bytes per record again
constexpr size_t kHeaderDirectoryKind = 140;  // 8: DirValue1 (+96)
constexpr size_t kHeaderVersion = 141;        // 8: 2

// The values a new header starts with.
constexpr uint32_t kFixed104 = 104;
constexpr uint16_t kFixed22 = 22;
constexpr uint16_t kFixed19 = 19;
constexpr uint16_t kDescriptorWords = 11;
constexpr uint8_t kVersion = 2;
constexpr int kDefinitionBytesBase = 38;
constexpr uint16_t kFirstZeroBlock = 102;
constexpr uint8_t kDirectoryKindPlus = 96;  // added when DirValue2 is 3

// Field descriptor of a NEW file.
constexpr size_t kFieldDescType = 0;       // 8
constexpr size_t kFieldDescPlace = 1;      // 8: (Position mod 100) * 8
constexpr size_t kFieldDescWordIndex = 2;  // 16: WordIndex - 1
constexpr size_t kFieldDescLength = 4;     // 8: Length, low 8 bits
constexpr size_t kFieldDescDecimals = 5;   // 8: (Position div 100) * 8
constexpr size_t kFieldDescValueList = 6;  // 32: list offset from here, words
constexpr size_t kFieldDescExtra1 = 10;    // 16
constexpr size_t kFieldDescWidth = 12;     // 16
constexpr size_t kFieldDescExtra2 = 14;    // 16
constexpr size_t kFieldDescIdent = 16;     // the rest: identifier, lower case
constexpr int kNewDescriptorSize = 22;     // as CreateNew writes it
constexpr int kNewIdentWidth = 6;
constexpr int kMaxIdentBytes = 12;  // read back from a descriptor

// Value list of a NEW file: count, text width, then per entry a code and
// the text, padded by one zero byte when the width is odd.
constexpr size_t kListHeaderSize = 4;
constexpr size_t kListCount = 0;  // 16
constexpr size_t kListWidth = 2;  // 16

// The 40 zero bytes after the definition.
constexpr size_t kZeroBlockSize = 40;

// Directory blocks.
constexpr size_t kPointerBlockSize = 128;  // 32 offsets of 32 bits
constexpr int kPointerEntries = 32;
constexpr size_t kLeafBlockSize = 264;
constexpr size_t kLeafPrevious = 0;  // 32: previous leaf, 0 for none
constexpr size_t kLeafNext = 4;      // 32: next leaf, 0 for none
constexpr size_t kLeafSlots = 8;     // 32 slots of (offset, length)
constexpr size_t kLeafSlotSize = 8;
constexpr int kLeafSlotCount = 32;
// Records spanned by one entry of the root, level-2 and level-3 blocks.
constexpr int32_t kLevelSpan[3] = {32768, 1024, 32};
constexpr int32_t kMaxDirectoryRecords = 1048576;
// The blocks CreateNew writes: three pointer blocks and a leaf.
constexpr size_t kFirstDirectorySize = 3 * kPointerBlockSize + kLeafBlockSize;

}  // namespace pv

#endif  // PV_RECFILE_LAYOUT_H_
