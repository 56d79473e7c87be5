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
//
// A line from the structure file brings its record number there
// (StructureLine::record), and its entry is kept in a place of its own for
// that number: the entry and its template are found from the number alone,
// without hashing and without a chain of lookups, which is what a cell of
// a random account costs most. The key is still compared. Lines without a
// number (-1, the rows a run makes up), numbers past what the places take,
// and a number that comes with a second key are kept in a hash table.
class CellTemplates {
 public:
  struct Template {
    const uint8_t* bytes = nullptr;  // the record; null: no template
    uint16_t check = 0;              // the check word of its bytes
  };

  // Records of `record_length` bytes; the templates take at most
  // `max_bytes` bytes in all (at least 64 of them fit).
  CellTemplates(size_t record_length, size_t max_bytes);

  // True, with *t, when the key is in the table. `line` is the record
  // number of the line the key is of, or -1. t->bytes holds until the next
  // Add.
  bool Find(const CellKey& key, int32_t line, Template* t) const {
    if (line >= 0 && static_cast<size_t>(line) < by_line_.size()) [[likely]] {
      const Entry& entry = by_line_[static_cast<size_t>(line)];
      if (entry.used && entry.key == key) [[likely]] {
        Fill(entry, &line_bytes_[static_cast<size_t>(line) * record_length_], t);
        return true;
      }
    }
    return FindHashed(key, t);
  }
  // Enters the key of the line numbered `line` (or -1) with a copy of the
  // record at `bytes` and its check word, or with no template when `bytes`
  // is null. False, entering nothing, when the table is full. The places by
  // number take at most as many entries as the templates may number.
  bool Add(const CellKey& key, int32_t line, const uint8_t* bytes, uint16_t check);

  size_t size() const { return count_; }

 private:
  struct Entry {
    CellKey key;
    bool used = false;
    bool has_template = false;
    uint16_t check = 0;
    uint32_t at = 0;  // hashed entries: where the template starts in bytes_
  };

  static void Fill(const Entry& entry, const uint8_t* bytes, Template* t) {
    t->bytes = entry.has_template ? bytes : nullptr;
    t->check = entry.check;
  }
  bool FindHashed(const CellKey& key, Template* t) const;
  static void Enter(Entry* entry, const CellKey& key, uint16_t check, bool has_template);
  // The slot of the key: its own, or the free one where it would go.
  size_t SlotOf(const CellKey& key) const;
  void Grow();

  size_t record_length_;
  size_t max_count_;  // keys in all
  size_t count_ = 0;
  // By record number, below max_count_: the entries and their templates.
  std::vector<Entry> by_line_;
  std::vector<uint8_t> line_bytes_;
  // The rest: open addressing, a power of two, at most half used.
  size_t hashed_ = 0;
  std::vector<Entry> slots_;
  std::vector<uint8_t> bytes_;
};

}  // namespace pv

#endif  // PV_PV120_CELL_TEMPLATE_H_
