/*
 * Finds the file offset of a numbered record by descending three pointer levels to a leaf slot,
 * and adds the blocks and the slot that an appended record needs. Locate turns the number into
 * entries with PlaceOf and descends with WalkToLeaf, whose reads and checks go through
 * EngineReader and BlocksMet. The entries and the blocks reached stay in the object, and Allocate,
 * which calls Locate itself, fills the gaps from them. A failure is reported where it is found, so
 * the callers only pass on -1 or return.
 */
#include "recfile/record_directory.h"

#include <cstring>

#include "recfile/engine_error.h"
#include "recfile/layout.h"
#include "support/platform.h"

namespace pv {

namespace {

// The blocks met on one walk through the directory. A block must lie after
// the root's start and inside the file, and must not overlap a block met
// before it (a pointer back into the walk would make it go round).
class BlocksMet {
 public:
  // Starts at the root block: false after a report (a failed size query,
  // or 15 for a root that cannot be right).
  bool Start(DirectoryFile* file, int64_t root) {
    uint64_t size = 0;
    if (!file->Size(&size)) return false;
    root_ = root;
    size_ = static_cast<int64_t>(size);
    // The root passes the same test as later blocks, which refuses a root inside the file header
    // or one whose 128 bytes run past the end of the file.
    if (Add(root, kPointerBlockSize)) return true;
    file->Report(kErrFileStructure);
    return false;
  }
  bool Add(int64_t at, size_t length) {
    const int64_t end = at + static_cast<int64_t>(length);
    if (at < root_ || root_ < static_cast<int64_t>(kHeaderSize) || end > size_) return false;
    for (int i = 0; i < count_; i++) {
      // Ranges are half-open: after a block from 1000 to 1128, one starting at 1128 is accepted
      // and one at 1127 is refused.
      if (at < end_[i] && start_[i] < end) return false;
    }
    start_[count_] = at;
    end_[count_] = end;
    count_++;
    return true;
  }

 private:
  int64_t root_ = 0, size_ = 0;
  // Room for the root and one block per level. Add does not check count_ against this, so an
  // object serves a single walk.
  int64_t start_[kDirectoryLevels + 1] = {}, end_[kDirectoryLevels + 1] = {};
  int count_ = 0;
};

// The engine's walk: one 4-byte read per pointer, every block checked
// against the blocks met before it.
class EngineReader : public DirectoryReader {
 public:
  EngineReader(DirectoryFile* file, BlocksMet* met) : file_(file), met_(met) {}
  bool ReadPointer(int, int64_t block, int entry, int64_t* to) override {
    uint8_t raw[4];
    const int rc = file_->Read(block + 4 * int64_t{entry}, raw, sizeof(raw));
    if (rc != kDosOk) {
      // A sharing violation gets an engine code of its own; other DOS codes are reported negated,
      // which keeps them apart from the positive engine codes.
      file_->Report(rc == kDosSharingViolation ? kErrShareInPointerBlock : -rc);
      return false;
    }
    *to = OffsetAt(raw);
    return true;
  }
  bool Accept(int level, int64_t block) override {
    if (met_->Add(block, BlockSizeBelow(level))) return true;
    file_->Report(kErrFileStructure);
    return false;
  }

 private:
  // Neither pointer is owned; both must outlive the reader, as they do in Locate.
  DirectoryFile* file_;
  BlocksMet* met_;
};

}  // namespace

// Each level divides by the records one entry covers and hands the remainder down. For n = 70000
// the entries are 2 (4464 left), 4 (368 left) and 11, and the slot is 16.
DirectoryPlace PlaceOf(int32_t n) {
  DirectoryPlace place;
  for (int level = 0; level < kDirectoryLevels; level++) {
    place.entry[level] = n / kLevelSpan[level];
    n %= kLevelSpan[level];
  }
  place.slot = n;
  return place;
}

size_t BlockSizeBelow(int level) { return level < 2 ? kPointerBlockSize : kLeafBlockSize; }

int64_t OffsetAt(const uint8_t* p) { return static_cast<int32_t>(DecodeLong(p)); }

DirectoryPath WalkToLeaf(DirectoryReader* reader, int64_t root, const DirectoryPlace& place) {
  DirectoryPath path;
  int64_t b = root;
  for (int level = 0; level < kDirectoryLevels; level++) {
    int64_t next = 0;
    path.level = level;
    if (!reader->ReadPointer(level, b, place.entry[level], &next)) {
      path.end = DirectoryPath::kFailed;
      return path;
    }
    path.block[level] = next;
    // Zero is tested before Accept, which would refuse it as lying below the root and so report a
    // merely absent block as damage.
    if (next == 0) {
      path.end = DirectoryPath::kMissing;
      return path;
    }
    if (!reader->Accept(level, next)) {
      path.end = DirectoryPath::kRefused;
      return path;
    }
    b = next;
  }
  path.level = kDirectoryLevels;
  path.end = DirectoryPath::kLeaf;
  return path;
}

int64_t RecordDirectory::Locate(DirectoryFile* file, int64_t root, int32_t n) {
  file->SetOperation(kOpLocateRecord);
  // Cleared before any early return, so that nothing from an earlier record's lookup is left for
  // Allocate to continue from.
  place_ = DirectoryPlace();
  for (int64_t& b : reached_) b = 0;
  if (n < 0 || n >= kMaxDirectoryRecords) return 0;  // beyond any directory
  BlocksMet met;
  if (!met.Start(file, root)) return -1;
  // The entries of every level are kept even where the walk stops early,
  // so that Allocate fills the right ones.
  place_ = PlaceOf(n);
  EngineReader reader(file, &met);
  const DirectoryPath path = WalkToLeaf(&reader, root, place_);
  for (int level = 0; level < kDirectoryLevels; level++) reached_[level] = path.block[level];
  if (path.end == DirectoryPath::kMissing) return 0;
  if (path.end != DirectoryPath::kLeaf) return -1;  // reported
  uint8_t raw[4];
  const int rc =
      file->Read(reached_[2] + static_cast<int64_t>(kLeafSlots + kLeafSlotSize * place_.slot), raw,
                 sizeof(raw));
  if (rc != kDosOk) {
    file->Report(rc == kDosSharingViolation ? kErrShareInLeaf : -rc);
    return -1;
  }
  const int64_t at = OffsetAt(raw);
  // An empty slot passes this test and returns 0, the same answer as for a missing block. Allocate
  // tells the two apart by reached_[2], which is non-zero when the leaf exists.
  if (at < 0 || (at > 0 && at < root)) {
    file->Report(kErrFileStructure);  // a record inside the header or definition
    return -1;
  }
  return at;
}

int64_t RecordDirectory::LastLeaf(DirectoryFile* file, int64_t root) {
  BlocksMet met;
  if (!met.Start(file, root)) return -1;
  int64_t b = root;
  uint8_t block[kPointerBlockSize];
  for (int level = 0; level < kDirectoryLevels; level++) {
    if (!file->ReadWhole(b, block, sizeof(block))) return -1;
    int64_t next = 0;
    // Scans down from the highest entry and stops at the first non-zero one, so empty entries
    // above it are skipped.
    for (int e = kPointerEntries - 1; e >= 0 && next == 0; e--) next = OffsetAt(block + 4 * e);
    if (next <= 0 || !met.Add(next, BlockSizeBelow(level))) {
      file->Report(kErrFileStructure);  // an empty or damaged pointer block
      return -1;
    }
    b = next;
  }
  return b;
}

// The parent is read whole, changed in one entry and written back; the same buffer is then zeroed
// to serve as the new block. *end moves on only after both writes succeed, so the next block lands
// right behind this one.
int64_t RecordDirectory::NewPointerBlock(DirectoryFile* file, int64_t parent, int entry,
                                         int64_t* end) {
  uint8_t block[kPointerBlockSize];
  if (!file->ReadWhole(parent, block, sizeof(block))) return -1;
  EncodeLong(block + 4 * entry, static_cast<uint32_t>(*end));
  if (!file->WriteWhole(parent, block, sizeof(block))) return -1;
  std::memset(block, 0, sizeof(block));
  if (!file->WriteWhole(*end, block, sizeof(block))) return -1;
  const int64_t at = *end;
  *end += static_cast<int64_t>(kPointerBlockSize);
  return at;
}

void RecordDirectory::Allocate(DirectoryFile* file, int64_t root, int32_t n,
                               int32_t record_length) {
  file->SetOperation(kOpAllocateSlot);
  uint64_t size = 0;
  if (!file->Size(&size)) return;
  // An odd size is rounded up, 9001 to 9002. Locate writes nothing, so this end still holds after
  // it.
  int64_t end = static_cast<int64_t>(size + (size & 1));
  if (Locate(file, root, n) != 0) return;          // has its place, or reported
  // Locate also returns 0 for a number out of range, where there are no entries to fill.
  if (n < 0 || n >= kMaxDirectoryRecords) return;  // the seek reports it

  int64_t previous_leaf = 0;
  if (reached_[2] == 0) {
    // This must come before new pointer blocks are linked in: LastLeaf would follow the newest
    // one, find it empty and report 15. For the same reason the directory must already hold a
    // leaf.
    previous_leaf = LastLeaf(file, root);
    if (previous_leaf < 0) return;
  }
  // A walk that stopped early leaves zeros from that level down, so the gaps are filled from the
  // top and each new block is the parent of the next. With end at 9002 and all three missing, the
  // level-2 block goes to 9002, the level-3 block to 9130, the leaf to 9258 and the record to
  // 9522.
  if (reached_[0] == 0) {
    reached_[0] = NewPointerBlock(file, root, place_.entry[0], &end);
    if (reached_[0] < 0) return;
  }
  if (reached_[1] == 0) {
    reached_[1] = NewPointerBlock(file, reached_[0], place_.entry[1], &end);
    if (reached_[1] < 0) return;
  }
  uint8_t leaf[kLeafBlockSize];
  if (reached_[2] == 0) {
    uint8_t block[kPointerBlockSize];
    const int64_t level3 = reached_[1];
    if (!file->ReadWhole(level3, block, sizeof(block))) return;
    EncodeLong(block + 4 * place_.entry[2], static_cast<uint32_t>(end));
    if (!file->WriteWhole(level3, block, sizeof(block))) return;
    std::memset(leaf, 0, sizeof(leaf));
    EncodeLong(leaf + kLeafPrevious, static_cast<uint32_t>(previous_leaf));
    if (!file->WriteWhole(end, leaf, sizeof(leaf))) return;
    reached_[2] = end;
    end += static_cast<int64_t>(kLeafBlockSize);
    if (previous_leaf != 0) {
      if (!file->ReadWhole(previous_leaf, leaf, sizeof(leaf))) return;
      EncodeLong(leaf + kLeafNext, static_cast<uint32_t>(reached_[2]));
      if (!file->WriteWhole(previous_leaf, leaf, sizeof(leaf))) return;
    }
  }
  const int64_t at = reached_[2];
  // The buffer may hold the previous leaf by now, so the record's own leaf is read again before
  // its slot is changed.
  if (!file->ReadWhole(at, leaf, sizeof(leaf))) return;
  uint8_t* slot = leaf + kLeafSlots + kLeafSlotSize * place_.slot;
  // By now end lies past the blocks added above, so the record will not overlap them. Only its
  // offset and length are stored here, not its data.
  EncodeLong(slot, static_cast<uint32_t>(end));
  EncodeLong(slot + 4, static_cast<uint32_t>(record_length));
  file->WriteWhole(at, leaf, sizeof(leaf));
}

}  // namespace pv
