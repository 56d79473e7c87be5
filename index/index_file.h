#ifndef PV_INDEX_INDEX_FILE_H_
#define PV_INDEX_INDEX_FILE_H_

// The key index (".X__") attached to a NEW data file. A data path whose
// extension is ".X" and two characters read as a number (".X01", ".x1")
// selects that key; the engine then opens directory + name + ".RDA" and
// keeps every key of the index current on each record it writes.
//
// The index file is open only inside OpenIndex, UpdateIndex and the
// navigation operations; between them it is closed, so other processes may
// use it.
//
// Failures while reading or writing an index file go to the reporter of the
// options (Options::reporter) with "<NAME>.X__: <error text>\rProveďte indexaci." (Kamenický,
// not converted); an index whose counts, positions or chains make no sense
// gives the same message with the text of code 13. An index file that
// cannot be opened for an update gives "<path>:\r<error text>". When the
// reporter returns (the tool, tests), the operation stops where it failed.

#include <cstdint>
#include <memory>
#include <vector>

#include "index/index_io.h"
#include "index/key_format.h"
#include "index/key_list.h"
#include "support/options.h"
#include "support/pstr.h"

namespace pv {

class IndexFile {
 public:
  virtual ~IndexFile();
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;

  // 0 attached, 1 not attached.
  int status() const { return status_; }
  // The selected key number.
  int key_number() const { return key_number_; }

  // The length of the data file's records. Until it is set, every key field
  // must lie within the largest record (4096 bytes); once set, UpdateIndex
  // refuses (as a corrupt index) a key whose data fields reach beyond it.
  void SetRecordLength(int bytes) { record_bytes_ = bytes; }

  // Keeps every key current after a record was written: `old_image` is
  // null for an appended record, else the record as last read; `k` is the
  // record number counted from 0. An appended record gets an entry in every
  // key and raises NewRecordCount in the file; a rewritten record whose key
  // fields changed retires its old entry and gets a new one. The selected
  // key's UpdateCount grows by one on every call.
  void UpdateIndex(const uint8_t* new_image, const uint8_t* old_image, int32_t k);

  // --- Navigation (both programs) -----------------------------------------
  // Entry n (from 1) of the selected key's primary run: its key image
  // (image_size() bytes) and, in *position, its file position. Null (and
  // position 0) after a failure.
  std::unique_ptr<uint8_t[]> ReadEntry(int32_t n, int32_t* position);
  // Releases a buffer from ReadEntry.
  void FreeEntry(std::unique_ptr<uint8_t[]>& buffer) { buffer.reset(); }
  // Reads the links of the entry at `position` (-1: the entry physically
  // after the one visited last) into current_links() and returns its
  // NextPos, -1 replaced by the position right after it. Returns -2 (no
  // entry) after a failure. Before the first call the current NextPos is
  // the selected key's first entry position.
  int32_t NextPosition(int32_t position);
  const EntryLinks& current_links() const { return current_links_; }
  int32_t current_position() const { return current_pos_; }

  // The NewRecordCount read when the index was attached (PV120's own
  // operation; available to both).
  int32_t NewRecordCount() const { return new_record_count_; }

  // --- The key list (only with Options::key_list; else it stays empty) ----
  int ListCount() const { return list_.Count(); }
  // Fills the list with (KeyText, RecordNo) of every entry of the selected
  // key's chain that holds a record and has a non-empty key text.
  void BuildList();
  void ClearList() { list_.Clear(); }
  // RecordNo - 1 of item i (from 0), -1 when there is no item i.
  int32_t ListRecord(int i) const;
  int32_t ListRecordOf(const int& i) const { return ListRecord(i); }
  // Looks the KeyText of `key_image` up in the list: true with the first
  // equal item in *item and ListRecord of it in *record; otherwise false,
  // *record 0 and *item the place where the text would be inserted.
  bool FindByKey(const uint8_t* key_image, int* item, int32_t* record) const;

  // --- What was read at attach time ----------------------------------------
  const std::vector<KeyDescriptor>& keys() const { return keys_; }
  // The selected key; null when none is attached.
  const KeyDescriptor* selected_key() const;
  // The selected key's area header as last loaded (142 bytes).
  const uint8_t* area_header() const { return area_header_; }
  const PStr& index_path() const { return io_.path(); }

 protected:
  IndexFile();

 private:
  friend std::unique_ptr<IndexFile> OpenIndex(const PStr& data_path, const Options& options);
  friend class IndexFileInternals;

  void Attach(const PStr& data_path, NameSplit split);
  bool ReadKeys();
  // Reads one key; `parts_left` is what the index file can still hold of
  // key parts, and goes down by this key's.
  bool ReadKey(int64_t* record_pos, int key_number, int32_t area_pos, int64_t* parts_left);
  bool LoadAreaHeader(const KeyDescriptor& key);
  int32_t PrimaryCount() const;
  void InsertKey(const KeyDescriptor& key, const uint8_t* record, int32_t r);
  void DeleteKey(const KeyDescriptor& key, const uint8_t* record, int32_t r);
  bool OpenForReading();

  int status_ = 1;
  bool key_list_ = true;  // BuildList fills the list (Options::key_list)
  int key_number_ = 0;
  IndexIo io_;
  std::vector<KeyDescriptor> keys_;
  int selected_ = -1;  // in keys_
  uint8_t area_header_[kAreaHeaderSize] = {};
  int32_t new_record_count_ = 0;
  bool open_for_update_ = false;
  int record_bytes_ = 4096;
  std::vector<uint8_t> entry_;  // one entry of the largest key
  int32_t current_pos_ = 0;
  EntryLinks current_links_;
  KeyList list_;
};

// Attaches the index that `data_path` selects. Returns an IndexFile with
// status 0 when attached, 1 when the path selects no key, the index file
// cannot be opened (nothing is reported then), it has neither the selected
// key nor key 1, or reading it failed (reported).
std::unique_ptr<IndexFile> OpenIndex(const PStr& data_path, const Options& options = Options());

}  // namespace pv

#endif  // PV_INDEX_INDEX_FILE_H_
