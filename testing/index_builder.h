#ifndef PV_TESTING_INDEX_BUILDER_H_
#define PV_TESTING_INDEX_BUILDER_H_

// Writes index files the way the suite's indexing program lays them out,
// for tests of the index and of the engine above it. Each key gets a sorted
// primary run made from the record images; every byte the system does not
// interpret is 0.
//
//   IndexBuilder b;
//   b.AddRecord(image1);  // record 1
//   b.AddRecord(image2);  // record 2
//   BuilderKey key;
//   key.key_number = 1;
//   key.entry_size = 20;
//   key.parts.push_back({"UCET", {ftText, 1, 6, 0}, {ftText, 1, 6, 0}});
//   b.AddKey(key);
//   BuiltIndex built = b.Build();
//   WriteIndexFile("DATA/OBRATY.X__", built.bytes);

#include <cstdint>
#include <string>
#include <vector>

#include "index/key_format.h"
#include "support/pstr.h"

namespace pv {

struct BuilderPart {
  std::string ident;  // at most 12 characters
  FieldLocator data;  // the field in the record image
  FieldLocator key;   // the field in the key image
  uint8_t compare_mode = 0;
  int16_t width = 0;
  bool has_descriptor = true;   // false: only a (stray) part record
  bool has_part_record = true;  // false: a part that no record names
};

struct BuilderKey {
  int key_number = 1;
  int entry_size = 0;  // S: key image + 12
  std::vector<BuilderPart> parts;
  int descriptor_size = 22;  // D, 16 to 28
  int32_t update_count = 0;
  int first_entry_gap = 0;  // bytes between the part records and entry 1
  // The parts (indexes into `parts`) whose part records are written, in
  // this order; empty: every part that has one, in part order.
  std::vector<int> record_order;
  // true: the primary run's links name their neighbours; false: they are
  // -1 (the entry physically before / after).
  bool explicit_links = false;
};

struct BuiltKey {
  int key_number = 0;
  int32_t area_pos = 0;              // A
  int32_t first_pos = 0;             // A + H
  int entry_size = 0;                // S
  std::vector<int32_t> primary_run;  // record numbers in key order
  int32_t EntryPos(int n) const { return first_pos + (n - 1) * entry_size; }
};

struct BuiltIndex {
  std::vector<uint8_t> bytes;
  std::vector<BuiltKey> keys;  // ascending key number
};

class IndexBuilder {
 public:
  // Adds the image of the next record (numbered from 1).
  void AddRecord(std::vector<uint8_t> image) { records_.push_back(std::move(image)); }
  void AddKey(BuilderKey key) { keys_.push_back(std::move(key)); }
  void set_new_record_count(int32_t n) { new_record_count_ = n; }

  // Lays the file out: header and key table, key records, then per key
  // its area and primary run. A key without records gets one entry that
  // holds none (PrimaryCount 0).
  BuiltIndex Build() const;

  // The KeyDescriptor the index reads back for a key description.
  static KeyDescriptor Describe(const BuilderKey& key);

 private:
  std::vector<std::vector<uint8_t>> records_;
  std::vector<BuilderKey> keys_;
  int32_t new_record_count_ = 0;
};

// Writes the bytes as a new file; 0 or the DOS code of the failure.
int WriteIndexFile(const PStr& path, const std::vector<uint8_t>& bytes);
// Reads a whole file; empty when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const PStr& path);

}  // namespace pv

#endif  // PV_TESTING_INDEX_BUILDER_H_
