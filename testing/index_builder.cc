/*
 * Turns collected record images and key descriptions into index file bytes, and moves whole files
 * to and from the Env. Build sorts the keys by number, adds up their key record sizes to learn
 * where the first area begins, then fills key records and areas in step, growing one zero-filled
 * byte vector. Describe supplies the KeyDescriptor that both shapes the key images and drives the
 * sort, so image bytes and entry order agree. Positions are running totals: an area starts where
 * the entries of the key before it end.
 */
#include "testing/index_builder.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "index/key_compare.h"
#include "support/platform.h"

namespace pv {

namespace {

// Blanks go in first, so short text ends up padded. Text longer than the field is cut, and no
// terminator is written.
void PutBlankFilled(uint8_t* field, int width, const std::string& text) {
  std::memset(field, ' ', width);
  std::memcpy(field, text.data(), std::min<size_t>(text.size(), width));
}

// The pointers lead into key.parts and hold while that vector stays unchanged. Parts without a
// descriptor drop out, so an index into the result can differ from the index into key.parts.
std::vector<const BuilderPart*> Descriptors(const BuilderKey& key) {
  std::vector<const BuilderPart*> v;
  for (const BuilderPart& p : key.parts) {
    if (p.has_descriptor) v.push_back(&p);
  }
  return v;
}

}  // namespace

KeyDescriptor IndexBuilder::Describe(const BuilderKey& key) {
  KeyDescriptor d;
  d.key_number = key.key_number;
  d.entry_size = key.entry_size;
  for (const BuilderPart* p : Descriptors(key)) {
    KeyPart part;
    PutBlankFilled(part.ident, kIdentSize, p->ident);
    part.width = p->width;
    part.compare_mode = p->compare_mode;
    // A part without a part record keeps the default locators of KeyPart.
    if (p->has_part_record) {
      part.data = p->data;
      part.key = p->key;
    }
    d.parts.push_back(part);
  }
  return d;
}

BuiltIndex IndexBuilder::Build() const {
  std::vector<const BuilderKey*> keys;
  for (const BuilderKey& k : keys_) keys.push_back(&k);
  std::stable_sort(keys.begin(), keys.end(), [](const BuilderKey* a, const BuilderKey* b) {
    return a->key_number < b->key_number;
  });
  // With no keys this is -1: the key table gets no slots and the header word becomes 0xFFFF.
  const int highest = keys.empty() ? -1 : keys.back()->key_number;

  BuiltIndex out;
  std::vector<uint8_t>& f = out.bytes;
  auto grow = [&f](size_t size) {
    if (f.size() < size) f.resize(size, 0);
  };
  // Unused key numbers get a slot too, which stays 0. Keys 1 and 3 need 4 slots, so the first key
  // record starts at 12 + 4 * 4 = 28.
  grow(kIdxKeyTable + 4 * size_t(highest + 1));
  EncodeI32(&f[kIdxNewRecordCount], new_record_count_);
  EncodeWord(&f[kIdxHighestKey], static_cast<uint16_t>(highest));

  size_t record_pos = f.size();
  // The areas begin after the last key record. Keys of 3 parts and 1 part give 28 + 32 + 16 = 76.
  size_t area_pos = record_pos;
  for (const BuilderKey* k : keys) {
    area_pos += kKeyRecFixedSize + kKeyRecItemSize * Descriptors(*k).size();
  }

  for (const BuilderKey* k : keys) {
    const std::vector<const BuilderPart*> descs = Descriptors(*k);
    const int parts = static_cast<int>(descs.size());
    const int d = k->descriptor_size;
    const int64_t part_records = PartRecordsOffset(parts, d);
    const int first = static_cast<int>(part_records) + kPartRecordSize * parts + k->first_entry_gap;
    const int s = k->entry_size;
    const KeyDescriptor desc = Describe(*k);

    // The primary run: record numbers sorted by key.
    std::vector<std::vector<uint8_t>> images(records_.size());
    for (size_t i = 0; i < records_.size(); i++) {
      images[i].assign(std::max(desc.image_size(), 0), 0);
      BuildKeyImage(records_[i].data(), images[i].data(), desc);
    }
    std::vector<int32_t> run(records_.size());
    // Record numbers start at 1, hence the - 1 in the lookups. The stable sort leaves records with
    // equal keys in the order they were added.
    std::iota(run.begin(), run.end(), 1);
    std::stable_sort(run.begin(), run.end(), [&](int32_t a, int32_t b) {
      return CompareKey(255, records_[a - 1].data(), images[b - 1].data(), desc) < 0;
    });
    const int32_t primary = static_cast<int32_t>(run.size());
    const int entries = std::max<int>(primary, 1);

    // Key record.
    grow(record_pos + kKeyRecFixedSize + kKeyRecItemSize * parts);
    // Growing may move the buffer, so rec is taken after this grow and must not be used past the
    // next one.
    uint8_t* rec = &f[record_pos];
    EncodeWord(rec + kKeyRecFirstEntry, static_cast<uint16_t>(first));
    EncodeWord(rec + kKeyRecEntrySize, static_cast<uint16_t>(s));
    EncodeWord(rec + kKeyRecWords, static_cast<uint16_t>(1 + 4 * parts));
    EncodeWord(rec + kKeyRecPartCount, static_cast<uint16_t>(parts));
    for (int j = 0; j < parts; j++) {
      rec[kKeyRecFixedSize + kKeyRecItemSize * j + kKeyRecItemMode] = descs[j]->compare_mode;
    }
    record_pos += kKeyRecFixedSize + kKeyRecItemSize * parts;

    // Key table slot and area.
    const size_t a = area_pos;
    grow(a + first + size_t(entries) * s);
    EncodeI32(&f[kIdxKeyTable + 4 * k->key_number], static_cast<int32_t>(a));
    EncodeI32(&f[a + kAreaPrimaryCount], primary);
    EncodeI32(&f[a + kAreaUpdateCount], k->update_count);
    // Stored in words, 22 as 11, so the descriptor size has to be even.
    EncodeWord(&f[a + kAreaDescriptorWords], static_cast<uint16_t>(d / 2));
    for (int j = 0; j < parts; j++) {
      uint8_t* dp = &f[a + kAreaHeaderSize + size_t(j) * d];
      EncodeWord(dp + kDescWidth, static_cast<uint16_t>(descs[j]->width));
      // A descriptor of 22 bytes leaves 22 - 16 = 6 for the name. A longer name is cut here, while
      // its part record has room for 12.
      PutBlankFilled(dp + kDescIdent, d - kDescIdent, descs[j]->ident);
    }
    std::vector<int> order = k->record_order;
    if (order.empty()) {
      for (size_t j = 0; j < k->parts.size(); j++) {
        if (k->parts[j].has_part_record) order.push_back(static_cast<int>(j));
      }
    }
    // Room was reserved for as many part records as there are descriptors: a longer order is cut
    // there, a shorter one leaves zero bytes. The order indexes k->parts, stray parts included, so
    // {1, 3, 0} can name a part that has no descriptor.
    for (int j = 0; j < parts && j < static_cast<int>(order.size()); j++) {
      const BuilderPart& p = k->parts[order[j]];
      uint8_t* pr = &f[a + part_records + size_t(j) * kPartRecordSize];
      EncodeLocator(p.data, pr + kPartDataLocator);
      EncodeLocator(p.key, pr + kPartKeyLocator);
      PutBlankFilled(pr + kPartIdent, kIdentSize, p.ident);
    }

    // Entries.
    BuiltKey built;
    built.key_number = k->key_number;
    built.area_pos = static_cast<int32_t>(a);
    built.first_pos = static_cast<int32_t>(a + first);
    built.entry_size = s;
    built.primary_run = run;
    for (int n = 1; n <= entries; n++) {
      uint8_t* e = &f[built.EntryPos(n)];
      EntryLinks links;
      // A key without records still fills entry 1: its image stays zero, the record number keeps
      // its default, and the links are those of a run of one.
      if (primary > 0) {
        std::memcpy(e, images[run[n - 1] - 1].data(), desc.image_size());
        links.record_no = run[n - 1];
      }
      if (k->explicit_links) {
        links.prev_pos = n > 1 ? built.EntryPos(n - 1) : kAdjacentEntry;
        links.next_pos = n < entries ? built.EntryPos(n + 1) : kEndOfChain;
      } else {
        links.prev_pos = kAdjacentEntry;
        links.next_pos = n < entries ? kAdjacentEntry : kEndOfChain;
      }
      EncodeLinks(e + desc.image_size(), links);
    }
    out.keys.push_back(std::move(built));
    // For key 1 of the two-key fixture: 76 + 360 + 2 * 18 = 472.
    area_pos = a + first + size_t(entries) * s;
  }
  return out;
}

int WriteIndexFile(const PStr& path, const std::vector<uint8_t>& bytes) {
  Env* env = GetEnv();
  FileId file;
  int code = env->CreateFile(path, 0, &file);
  if (code != 0) return code;
  size_t written = 0;
  code = env->WriteAt(file, 0, bytes.data(), bytes.size(), &written);
  // The file is closed even after a failed write, and the write's code wins over the close's. A
  // short write that reports success counts as a full disk.
  int close = env->CloseFile(file);
  if (code == 0 && written < bytes.size()) code = kDosDiskFull;
  return code != 0 ? code : close;
}

// An empty file gives the same result as a failure. A short read keeps just the bytes that
// arrived.
std::vector<uint8_t> ReadWholeFile(const PStr& path) {
  Env* env = GetEnv();
  FileId file;
  std::vector<uint8_t> bytes;
  if (env->OpenFile(path, Access::kRead, 0, &file) != 0) return bytes;
  uint64_t size = 0;
  size_t got = 0;
  if (env->FileSize(file, &size) == 0) {
    bytes.resize(size);
    if (env->ReadAt(file, 0, bytes.data(), bytes.size(), &got) != 0) got = 0;
    bytes.resize(got);
  }
  env->CloseFile(file);
  return bytes;
}

}  // namespace pv
