#ifndef PV_PV120_CELL_TEMPLATE_H_
#define PV_PV120_CELL_TEMPLATE_H_

// Templates of cell records. The cell records of one structure line differ
// only in the fields of the line's amount and in the check word; what the
// rest of them holds follows from the line's page, row and column and its
// second amount. A statement file's sink makes the record of each such
// line once, with the amount fields zero, and keeps it here with the check
// word of its bytes; every later record of the line is a copy of it with
// the amount filled in.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pv120/structure.h"

namespace pv {

// What a cell record takes from its line besides the amount.
struct CellKey {
  int32_t strana = 0;
  int32_t rad = 0;
  uint64_t amount2 = 0;  // the second amount, bit for bit
  uint8_t sloup = 0;

  static CellKey Of(const StructureLine& line);
  friend bool operator==(const CellKey&, const CellKey&) = default;
};

// A table of templates of records of one length, by key. A key may also
// be entered without a template, for a line whose records are made field
// by field.
class CellTemplates {
 public:
  struct Template {
    const uint8_t* bytes = nullptr;  // the record; null: no template
    uint16_t check = 0;              // the check word of its bytes
  };

  // Records of `record_length` bytes; the templates take at most
  // `max_bytes` bytes in all (at least 64 of them fit).
  CellTemplates(size_t record_length, size_t max_bytes);

  // True, with *t, when the key is in the table. t->bytes holds until the
  // next Add.
  bool Find(const CellKey& key, Template* t) const;
  // Enters the key with a copy of the record at `bytes` and its check
  // word, or with no template when `bytes` is null. False, entering
  // nothing, when the table is full.
  bool Add(const CellKey& key, const uint8_t* bytes, uint16_t check);

  size_t size() const { return count_; }

 private:
  struct Slot {
    CellKey key;
    bool used = false;
    bool has_template = false;
    uint16_t check = 0;
    uint32_t at = 0;  // where the template starts in bytes_
  };

  // The slot of the key: its own, or the free one where it would go.
  size_t SlotOf(const CellKey& key) const;
  void Grow();

  size_t record_length_;
  size_t max_count_;
  size_t count_ = 0;
  std::vector<Slot> slots_;  // open addressing; a power of two, at most half used
  std::vector<uint8_t> bytes_;
};

}  // namespace pv

#endif  // PV_PV120_CELL_TEMPLATE_H_
