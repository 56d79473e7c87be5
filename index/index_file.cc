/*
 * Attaches the key index that a data path selects, keeps its keys current as records are written
 * and walks the selected key's chain. OpenIndex goes through Attach and ReadKeys, which fill
 * keys_, selected_ and the buffers; status_ becomes 0 only when all of that succeeded, and the
 * operations that use the file return at once otherwise. An update, a navigation step or BuildList
 * opens the file, works and closes it again. area_header_ and entry_ are shared: loading one key's
 * header replaces the last one, so PrimaryCount speaks for whichever key was loaded last.
 */
#include "index/index_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "index/key_compare.h"
#include "index/key_search.h"
#include "index/key_select.h"

namespace pv {

namespace {

// Entry links hold positions as 32-bit numbers, so positions are worked out in 64 bits and held
// against this limit before they are narrowed.
constexpr int64_t kMaxPosition = std::numeric_limits<int32_t>::max();
// The largest record of a data file: 2048 words.
constexpr int kLargestRecord = 4096;

// Adds through unsigned arithmetic, because adding 1 to the largest int32_t as a signed number
// would be undefined; here it wraps to the smallest one.
int32_t Increment(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 1); }

}  // namespace

IndexFile::IndexFile() = default;
IndexFile::~IndexFile() = default;

const KeyDescriptor* IndexFile::selected_key() const {
  // The status is tested as well as selected_, because ReadKeys sets selected_ before it loads the
  // area header, and that load can still fail.
  if (status_ != 0 || selected_ < 0) return nullptr;
  return &keys_[selected_];
}

std::unique_ptr<IndexFile> OpenIndex(const PStr& data_path, const Options& options) {
  std::unique_ptr<IndexFile> index(new IndexFile());
  index->key_list_ = options.key_list;
  index->io_.SetOptions(options);
  index->Attach(data_path, options.name_split);
  return index;
}

void IndexFile::Attach(const PStr& data_path, NameSplit split) {
  KeySelection sel = SelectKey(data_path, split);
  if (!sel.selected) return;
  key_number_ = sel.key_number;
  io_.SetNames(sel.index_path, sel.index_file_name);
  if (io_.Open(Access::kReadWrite) != 0) return;  // no index: silently
  if (ReadKeys()) status_ = 0;
  io_.Close();
}

// Reads the file header, every key and the selected key's area header.
bool IndexFile::ReadKeys() {
  uint8_t head[kIdxKeyTable];
  if (!io_.Read(0, head, sizeof(head))) return false;
  new_record_count_ = DecodeI32(head + kIdxNewRecordCount);
  // Slot 0 counts too: a highest key number of 3 gives 4 slots, a table of 16 bytes. With -1 there
  // are no slots, and the attach ends at the search for a key.
  int slots = DecodeI16(head + kIdxHighestKey) + 1;
  if (slots > 0) {
    if (!io_.Holds(kIdxKeyTable, int64_t{4} * slots)) return false;
    std::vector<uint8_t> table(4 * static_cast<size_t>(slots));
    if (!io_.Read(kIdxKeyTable, table.data(), table.size())) return false;
    int64_t record_pos = kIdxKeyTable + int64_t{4} * slots;
    // The key records of a sound index lie one after the other, each with
    // an item of 8 bytes a part: all keys together have no more parts than
    // that. Key records that overlap must not multiply the parts beyond it.
    int64_t size = 0;
    if (!io_.Size(&size)) return false;
    int64_t parts_left = size / kKeyRecItemSize;
    for (int i = 0; i < slots; i++) {
      int32_t area = DecodeI32(&table[4 * i]);
      // A missing key has no key record either, so record_pos stays where it is; ReadKey alone
      // moves it on.
      if (area == 0) continue;  // no key i
      if (area < 0) {
        io_.ReportCorrupt();
        return false;
      }
      if (!ReadKey(&record_pos, i, area, &parts_left)) return false;
    }
  }

  auto find = [this](int number) {
    for (size_t i = 0; i < keys_.size(); i++) {
      if (keys_[i].key_number == number) return static_cast<int>(i);
    }
    return -1;
  };
  // The result is an index in keys_, not a key number: with keys 1 and 3 present, key 3 is at
  // index 1. Falling back to key 1 changes key_number_ too.
  selected_ = find(key_number_);
  if (selected_ < 0) {
    key_number_ = 1;
    selected_ = find(1);
  }
  if (selected_ < 0) return false;
  const KeyDescriptor& key = keys_[selected_];
  if (!LoadAreaHeader(key)) return false;

  int largest = 0;
  for (const KeyDescriptor& k : keys_) largest = std::max(largest, k.entry_size);
  entry_.assign(largest, 0);
  current_links_ = EntryLinks{kAdjacentEntry, key.first_pos, 0};
  // One entry before the first, so that NextPosition(-1) lands on the first: 704 - 16 = 688, and
  // 688 + 16 = 704 again.
  current_pos_ = key.first_pos - key.entry_size;
  return true;
}

// Reads the key record at *record_pos and the key's area at area_pos, and
// assembles the key's parts. Moves *record_pos to the next key record.
bool IndexFile::ReadKey(int64_t* record_pos, int key_number, int32_t area_pos,
                        int64_t* parts_left) {
  uint8_t rec[kKeyRecFixedSize];
  if (!io_.Read(*record_pos, rec, sizeof(rec))) return false;
  const int first = DecodeWord(rec + kKeyRecFirstEntry);
  const int entry_size = DecodeWord(rec + kKeyRecEntrySize);
  // Counts the 16-bit words after the first 6 bytes of the record: 13 of them move *record_pos on
  // by 6 + 26 = 32 bytes.
  const int words = DecodeWord(rec + kKeyRecWords);
  const int part_count = DecodeI16(rec + kKeyRecPartCount);
  // The links fill the end of an entry, so anything shorter than kLinksSize cannot be one. The
  // part count is signed and becomes a size below, hence the test for a negative one.
  if (entry_size < kLinksSize || part_count < 0) {
    io_.ReportCorrupt();
    return false;
  }
  if (!io_.Holds(*record_pos + kKeyRecFixedSize, int64_t{kKeyRecItemSize} * part_count)) {
    return false;
  }
  *parts_left -= part_count;
  if (*parts_left < 0) {
    io_.ReportCorrupt();
    return false;
  }
  std::vector<uint8_t> items(size_t{kKeyRecItemSize} * part_count);
  if (!io_.Read(*record_pos + kKeyRecFixedSize, items.data(), items.size())) {
    return false;
  }
  *record_pos += 6 + 2 * words;

  uint8_t header[kAreaHeaderSize];
  if (!io_.Read(area_pos, header, sizeof(header))) return false;
  const int desc_size = 2 * DecodeWord(header + kAreaDescriptorWords);
  if (desc_size < kMinDescriptorSize) {
    io_.ReportCorrupt();
    return false;
  }
  // Both runs are checked against the file before they are made room for:
  // a descriptor size and part count taken from a damaged file may ask for
  // gigabytes.
  if (!io_.Holds(area_pos + int64_t{kAreaHeaderSize}, int64_t{desc_size} * part_count) ||
      !io_.Holds(area_pos + PartRecordsOffset(part_count, desc_size),
                 int64_t{kPartRecordSize} * part_count)) {
    return false;
  }
  std::vector<uint8_t> descriptors(size_t(desc_size) * part_count);
  std::vector<uint8_t> part_records(size_t{kPartRecordSize} * part_count);
  if (!io_.Read(area_pos + int64_t{kAreaHeaderSize}, descriptors.data(), descriptors.size()) ||
      !io_.Read(area_pos + PartRecordsOffset(part_count, desc_size), part_records.data(),
                part_records.size())) {
    return false;
  }
  // The first entry is stored relative to the area: area 76 and offset 360 give 436. The sum is
  // made in 64 bits, since an area near the 32-bit limit would overflow it.
  const int64_t first_pos = int64_t{area_pos} + first;
  if (first_pos > kMaxPosition) {
    io_.ReportCorrupt();
    return false;
  }

  KeyDescriptor key;
  key.key_number = key_number;
  key.area_pos = area_pos;
  key.first_pos = static_cast<int32_t>(first_pos);
  key.entry_size = entry_size;
  key.parts.resize(part_count);
  // The parts in the order of the field descriptors, with their names.
  const int ident_bytes = std::min(desc_size - kDescIdent, kIdentSize);
  for (int j = 0; j < part_count; j++) {
    KeyPart& part = key.parts[j];
    const uint8_t* desc = &descriptors[size_t(j) * desc_size];
    // Spaces come first, since a short descriptor holds fewer than kIdentSize bytes of name and
    // the match below compares the full width.
    std::memset(part.ident, ' ', kIdentSize);
    std::memcpy(part.ident, desc + kDescIdent, ident_bytes);
    part.width = DecodeI16(desc + kDescWidth);
    part.compare_mode = items[size_t{kKeyRecItemSize} * j + kKeyRecItemMode];
  }
  // Each part record goes to the first part of the same name.
  for (int j = 0; j < part_count; j++) {
    const uint8_t* pr = &part_records[size_t{kPartRecordSize} * j];
    for (KeyPart& part : key.parts) {
      // The break leaves later parts of the same name alone; a part that no record names keeps its
      // default locators.
      if (std::memcmp(part.ident, pr + kPartIdent, kIdentSize) == 0) {
        part.data = DecodeLocator(pr + kPartDataLocator);
        part.key = DecodeLocator(pr + kPartKeyLocator);
        break;
      }
    }
  }
  // The real record length is not known at attach, so data fields are held against the largest
  // record here and against record_bytes_ in UpdateIndex.
  for (const KeyPart& part : key.parts) {
    if (!PartFits(part, kLargestRecord, key.image_size())) {
      io_.ReportCorrupt();
      return false;
    }
  }
  keys_.push_back(std::move(key));
  return true;
}

bool IndexFile::LoadAreaHeader(const KeyDescriptor& key) {
  return io_.Read(key.area_pos, area_header_, kAreaHeaderSize);
}

int32_t IndexFile::PrimaryCount() const { return DecodeI32(area_header_ + kAreaPrimaryCount); }

void IndexFile::InsertKey(const KeyDescriptor& key, const uint8_t* record, int32_t r) {
  if (!LoadAreaHeader(key)) return;
  KeyChain(io_, key, PrimaryCount(), entry_.data()).InsertKey(record, r);
}

void IndexFile::DeleteKey(const KeyDescriptor& key, const uint8_t* record, int32_t r) {
  if (!LoadAreaHeader(key)) return;
  KeyChain(io_, key, PrimaryCount(), entry_.data()).DeleteKey(record, r);
}

void IndexFile::UpdateIndex(const uint8_t* new_image, const uint8_t* old_image, int32_t k) {
  if (status_ != 0 || new_image == nullptr) return;
  const int32_t r = Increment(k);
  // All keys are checked before the file is opened, so one key that does not fit leaves the index
  // untouched instead of some keys updated and others not.
  for (const KeyDescriptor& key : keys_) {
    if (!DataLocatorsFit(key, record_bytes_)) {
      io_.ReportCorrupt();
      return;
    }
  }
  if (!open_for_update_) {
    int code = io_.Open(Access::kReadWrite);
    if (code != 0) {
      io_.ReportOpenFailure(code);
      return;
    }
    open_for_update_ = true;
  }

  for (const KeyDescriptor& key : keys_) {
    // InsertKey and DeleteKey return nothing; a failure in them shows here, and the keys after it
    // are left alone.
    if (io_.failed()) break;
    if (old_image == nullptr) {
      InsertKey(key, new_image, r);
    } else if (CompareRecordKeys(new_image, old_image, key) != 0) {
      DeleteKey(key, old_image, r);
      InsertKey(key, new_image, r);
    }
  }
  // The selected key counts every update in its area header.
  const KeyDescriptor& selected = keys_[selected_];
  // The loop may have left another key's header in area_header_; without this load it would be
  // written over the selected key's.
  if (!io_.failed() && LoadAreaHeader(selected)) {
    uint8_t* count = area_header_ + kAreaUpdateCount;
    EncodeI32(count, Increment(DecodeI32(count)));
    io_.Write(selected.area_pos, area_header_, kAreaHeaderSize);
  }
  if (!io_.failed() && old_image == nullptr) {
    uint8_t count[4];
    if (io_.Read(kIdxNewRecordCount, count, sizeof(count))) {
      EncodeI32(count, Increment(DecodeI32(count)));
      io_.Write(kIdxNewRecordCount, count, sizeof(count));
    }
  }
  io_.Close();
  open_for_update_ = false;
}

bool IndexFile::OpenForReading() {
  int code = io_.Open(Access::kRead);
  if (code == 0) return true;
  io_.ReportOpenFailure(code);
  return false;
}

std::unique_ptr<uint8_t[]> IndexFile::ReadEntry(int32_t n, int32_t* position) {
  *position = 0;
  if (status_ != 0 || n < 1 || n > PrimaryCount()) return nullptr;
  const KeyDescriptor& key = keys_[selected_];
  // Entries count from 1 in one unbroken run: with first_pos 704 and 16-byte entries, entry 3 is
  // at 736. Entries added at the end of the file lie outside the run.
  int64_t pos = key.first_pos + int64_t{n - 1} * key.entry_size;
  if (pos > kMaxPosition || !OpenForReading()) return nullptr;
  auto image = std::make_unique<uint8_t[]>(std::max(key.image_size(), 1));
  bool ok = io_.Read(pos, image.get(), key.image_size());
  io_.Close();
  if (!ok) return nullptr;
  *position = static_cast<int32_t>(pos);
  return image;
}

int32_t IndexFile::NextPosition(int32_t position) {
  if (status_ != 0 || position < kAdjacentEntry) return kEndOfChain;
  const KeyDescriptor& key = keys_[selected_];
  int64_t pos = position == kAdjacentEntry ? int64_t{current_pos_} + key.entry_size : position;
  if (pos < 0 || pos > kMaxPosition || !OpenForReading()) return kEndOfChain;
  uint8_t links[kLinksSize];
  bool ok = io_.Read(pos + key.image_size(), links, sizeof(links));
  io_.Close();
  if (!ok) return kEndOfChain;
  // Set only after a good read, so a failed step leaves the current entry as it was.
  current_links_ = DecodeLinks(links);
  current_pos_ = static_cast<int32_t>(pos);
  if (current_links_.next_pos == kAdjacentEntry) {
    return static_cast<int32_t>(pos + key.entry_size);
  }
  return current_links_.next_pos;
}

void IndexFile::BuildList() {
  if (status_ != 0 || !key_list_) return;
  if (!OpenForReading()) return;
  const KeyDescriptor& key = keys_[selected_];
  int64_t size = 0;
  if (io_.Size(&size)) {
    // A sound chain visits no more entries than fit in the file, so a loop runs out of steps and
    // is reported. A file of 800 bytes with 16-byte entries allows 52.
    int64_t steps_left = size / key.entry_size + 2;
    int64_t pos = key.first_pos;
    while (io_.Read(pos, entry_.data(), key.entry_size)) {
      EntryLinks links = DecodeLinks(entry_.data() + key.image_size());
      // An entry whose record number is 0 is left out of the list, but the walk still follows its
      // links.
      if (links.record_no > 0) {
        PStr text = KeyText(entry_.data(), key);
        if (!text.empty()) list_.Add(text, links.record_no);
      }
      if (links.next_pos == kEndOfChain) break;
      pos = links.next_pos == kAdjacentEntry ? pos + key.entry_size : links.next_pos;
      if (pos < 0 || pos > kMaxPosition || --steps_left < 0) {
        io_.ReportCorrupt();
        break;
      }
    }
  }
  io_.Close();
}

int32_t IndexFile::ListRecord(int i) const {
  if (i < 0 || i >= list_.Count()) return -1;
  return list_.at(i).record_no - 1;
}

bool IndexFile::FindByKey(const uint8_t* key_image, int* item, int32_t* record) const {
  *item = 0;
  *record = 0;
  if (status_ != 0) return false;
  PStr text = KeyText(key_image, keys_[selected_]);
  if (!list_.Find(text, item)) return false;
  *record = ListRecord(*item);
  return true;
}

}  // namespace pv
