#ifndef PV_INDEX_KEY_SEARCH_H_
#define PV_INDEX_KEY_SEARCH_H_

// Search and upkeep of one key's chain of entries in an open index file.
//
// LocateKey bisects the sorted primary run and then walks the chain along
// the entries added later. InsertKey links a new entry in after the place
// LocateKey found (taking over the first entry's position when the key
// sorts before it, reusing an entry that holds no record when the place is
// one); DeleteKey only retires an entry (RecordNo 0), which stays in the
// chain. New entries are written at the end of the file.
//
// Every read and write goes through the IndexIo; after a failure the
// operation stops at once (io.failed()). Every chain walk is bounded by the
// number of entries the file can hold, so a chain that loops is reported as
// a corrupt index instead of being followed for ever.

#include <cstdint>

#include "index/index_io.h"
#include "index/key_format.h"

namespace pv {

class KeyChain {
 public:
  // `entry` is a buffer of at least key.entry_size bytes; `primary_count`
  // the PrimaryCount of the key's area header.
  KeyChain(IndexIo& io, const KeyDescriptor& key, int32_t primary_count, uint8_t* entry);

  // The position of the first live entry with the record's key that the
  // search meets, or else of the entry after which the key belongs, or 0
  // when it sorts before the first entry. The entry buffer then holds that
  // entry (the first entry for 0).
  int32_t LocateKey(const uint8_t* record);

  // Adds an entry for record number r (counted from 1).
  void InsertKey(const uint8_t* record, int32_t r);

  // Retires the entry of record number r found from the old record's key:
  // its RecordNo becomes 0. The search goes on along the chain from the
  // place LocateKey found and, when the chain ends, back along the entries
  // with the same key before that place. Nothing happens when no entry
  // holds r.
  void DeleteKey(const uint8_t* old_record, int32_t r);

  // The entry in the buffer and its position.
  int32_t entry_position() const { return pos_; }
  EntryLinks links() const { return DecodeLinks(entry_ + key_.image_size()); }

 private:
  bool ReadEntry(int64_t pos);
  bool ReadPrimary(int32_t n);
  bool ReadLinks(int64_t pos, EntryLinks* links);
  bool WriteLinks(int64_t pos, const EntryLinks& links);
  bool WriteEntry(int64_t pos, const EntryLinks& links);
  // The position a link leads to from the entry at `from` (-1: the entry
  // physically after or before); false, reporting a corrupt index, for a
  // position no entry can have.
  bool Follow(int32_t link, int64_t from, int direction, int64_t* to);
  // Counts one step of a chain walk; false once the walk is longer than
  // the file has entries.
  bool Step();
  int32_t Walk(const uint8_t* record);
  void RetireBefore(const uint8_t* old_record, int64_t located, int32_t r);
  void SetLinks(const EntryLinks& links);

  IndexIo& io_;
  const KeyDescriptor& key_;
  int32_t primary_;
  uint8_t* entry_;
  int32_t pos_ = 0;         // position of the entry in the buffer
  int32_t primary_no_ = 0;  // its number in the primary run, 0 when none
  int64_t steps_left_ = 0;
};

}  // namespace pv

#endif  // PV_INDEX_KEY_SEARCH_H_
