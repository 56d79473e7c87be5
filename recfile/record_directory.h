#ifndef PV_RECFILE_RECORD_DIRECTORY_H_
#define PV_RECFILE_RECORD_DIRECTORY_H_

// The record directory of a NEW data file with a hidden field: the records
// of such a file lie wherever the directory says. The directory is a tree
// of three levels of pointer blocks (128 bytes: 32 file offsets of 32
// bits, 0 for none) over leaf blocks (264 bytes: the previous and the next
// leaf, then 32 slots of a record offset and length), rooted at header
// offset 24. Record n is reached through root entry n / 32768, level-2
// entry n % 32768 / 1024, level-3 entry n % 1024 / 32 and leaf slot n % 32;
// the leaves are chained both ways in record order.
//
// Here are the walk from the root down to a record's leaf, shared by the
// engine and by `rda check` (each reads the blocks its own way and decides
// what blocks it accepts), and the engine's two operations on the
// directory: locating a record and giving an appended record its slot.

#include <cstddef>
#include <cstdint>

namespace pv {

constexpr int kDirectoryLevels = 3;  // pointer levels above the leaves

// Where record n (0 to 1048575) lies in the directory: the entries taken in
// the root, level-2 and level-3 blocks, and the slot in the leaf.
struct DirectoryPlace {
  int32_t entry[kDirectoryLevels] = {};
  int32_t slot = 0;
};
DirectoryPlace PlaceOf(int32_t n);

// The size of the blocks that the pointers of `level` (0: the root) lead
// to: pointer blocks below the root and level 2, leaves below level 3.
size_t BlockSizeBelow(int level);

// A 32-bit offset stored in a block, taken as signed: a negative one
// cannot be right.
int64_t OffsetAt(const uint8_t* p);

// How the walk reads the pointer blocks and which blocks it accepts.
class DirectoryReader {
 public:
  virtual ~DirectoryReader() = default;
  // Reads entry `entry` of the pointer block at `block` on `level` (0: the
  // root) into *to. False after a failure, which ends the walk.
  virtual bool ReadPointer(int level, int64_t block, int entry, int64_t* to) = 0;
  // Whether the block at `block` that a pointer of `level` leads to may be
  // used; false ends the walk.
  virtual bool Accept(int level, int64_t block) = 0;
};

// Where a walk from the root towards a leaf ended.
struct DirectoryPath {
  enum End { kLeaf, kMissing, kRefused, kFailed };
  End end = kLeaf;
  // The level whose pointer ended the walk (kMissing, kRefused, kFailed).
  int level = kDirectoryLevels;
  // The level-2, level-3 and leaf blocks reached: the pointer read on each
  // level, 0 past the level where the walk ended. A refused pointer is
  // kept.
  int64_t block[kDirectoryLevels] = {};
  // The block whose pointer was read on `level` (the root for level 0).
  int64_t From(int64_t root, int at_level) const {
    return at_level == 0 ? root : block[at_level - 1];
  }
};

// Walks from the root block at `root` down the pointers of `place`: on
// each level reads the pointer; a 0 ends the walk as kMissing, a block the
// reader does not accept as kRefused, a failed read as kFailed.
DirectoryPath WalkToLeaf(DirectoryReader* reader, int64_t root, const DirectoryPlace& place);

// The data file as the engine's directory operations use it. Every call
// but Read has reported its own failure when it returns false.
class DirectoryFile {
 public:
  virtual ~DirectoryFile() = default;
  // Records the number of the operation under way, for the reports.
  virtual void SetOperation(uint16_t operation) = 0;
  virtual bool Size(uint64_t* size) = 0;
  // Reads n bytes at `at`: 0, or the DOS code (kDosShortRead when fewer
  // bytes came). Reports nothing.
  virtual int Read(int64_t at, void* buf, size_t n) = 0;
  virtual bool ReadWhole(int64_t at, void* buf, size_t n) = 0;
  virtual bool WriteWhole(int64_t at, const void* buf, size_t n) = 0;
  // Reports an engine code.
  virtual void Report(int32_t code) = 0;
};

// The engine's lookups and slot allocations in the directory of one file,
// and the path of the last lookup, which an allocation continues from.
// `root` is the offset header offset 24 gives.
class RecordDirectory {
 public:
  // The offset of record n (operation 6). 0 when the directory has no slot
  // for it (or n lies beyond any directory); -1 after a failure, which has
  // been reported: minus the DOS code, 101 or 103 for a sharing violation
  // in a pointer block or leaf, 15 for a directory that cannot be right (a
  // block outside the file, below the root or overlapping one met before
  // on the walk, a negative pointer, a record inside the header or the
  // definition).
  int64_t Locate(DirectoryFile* file, int64_t root, int32_t n);

  // Gives record n, the next record to append, a slot at the end of the
  // file (rounded up to even) unless it has one (operation 13, then 6 from
  // the lookup on): writes the pointer blocks and the leaf it lacks there
  // first, linking a new leaf to the last one both ways. Failures have been
  // reported when it returns.
  void Allocate(DirectoryFile* file, int64_t root, int32_t n, int32_t record_length);

 private:
  // The last leaf: the last non-zero entry of the root, of the level-2
  // block it leads to and of that level-3 block. -1 after a report.
  int64_t LastLeaf(DirectoryFile* file, int64_t root);
  // Makes entry `entry` of the pointer block at `parent` point to a new,
  // empty pointer block at *end; returns its offset (-1 after a report).
  int64_t NewPointerBlock(DirectoryFile* file, int64_t parent, int entry, int64_t* end);

  DirectoryPlace place_;  // of the last lookup
  int64_t reached_[kDirectoryLevels] = {};
};

}  // namespace pv

#endif  // PV_RECFILE_RECORD_DIRECTORY_H_
