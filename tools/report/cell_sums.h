#ifndef PV_TOOLS_REPORT_CELL_SUMS_H_
#define PV_TOOLS_REPORT_CELL_SUMS_H_

// The cells of a statement file summed by page, row and column, as rda
// statement shows them.
//
// Each distinct cell is kept once, found by its page, row and column in a
// table of open addressing whose slots hold a cell's number and 32 bits of
// its hash, so that a cell is compared only where those bits agree. A file
// of many distinct cells reaches the table at a random place for every
// record; records are therefore taken in batches of a few dozen, whose
// slots and then cells are asked for before the batch is summed, record by
// record, in the order of adding: a sum that leaves 64 bits is found at the
// same record as adding one record at a time finds it. At the end the
// cells are put in order by a radix sort of the three numbers packed into
// one integer (their distances from the smallest of each, which keeps
// their order); numbers too far apart for 64 bits are sorted by
// comparison.
//
// Memory: 40 bytes a distinct cell and a slot of 8 bytes for every half a
// cell at least (some 58 MB for a million distinct cells), then, while the
// cells are sorted in place, a scratch block of at most 64 Ki cells.
// Nothing is allocated per record.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/large_alloc.h"
#include "tools/report/statement_report.h"

namespace pv {

class CellSums {
 public:
  // The first record at which a cell's sum did not fit 64 bits, and that
  // cell (its page, row and column).
  struct Overflow {
    StatementCell cell{};
    int32_t record = -1;
  };

  // For a file of `records` records: once 65,536 cells have come, room for
  // as many cells as records (up to a million) is reserved, and taken only
  // as cells come, so that a large block of cells is not copied as it
  // grows.
  explicit CellSums(size_t records = 0);

  // Adds the figures of record `record` to its cell (the second amount 0
  // where the cell has none). False when a sum no longer fits: *overflow
  // then tells the first record at which one did not, which may be one
  // added before this.
  bool Add(int64_t page, int64_t row, int64_t column, int64_t amount, int64_t second,
           int32_t record, Overflow* overflow) {
    pending_[pending_count_++] = Pending{page, row, column, amount, second, record, 0};
    return pending_count_ < kBatch || Sum(overflow);
  }

  // For a caller that finds cells itself: the number of the cell (page,
  // row, column), made when it is new; it holds until Take. Records added
  // before are summed first.
  size_t Index(int64_t page, int64_t row, int64_t column);
  // The cell of a number.
  const StatementCell& At(size_t n) const { return cells_[n]; }
  // Adds the figures of record `record` to cell n at once: false as Add.
  bool AddTo(size_t n, int64_t amount, int64_t second, int32_t record, Overflow* overflow);

  // Sums what was added: false as Add. Called before a failure that ends
  // the reading is reported, it tells whether a sum failed before it. Once
  // false, always false with the same *overflow.
  bool Sum(Overflow* overflow);

  // The cells by page, row and column with their sums, once Sum returned
  // true; the sums are then empty.
  StatementCells Take();

 private:
  static constexpr size_t kBatch = 32;
  struct Pending {
    int64_t page, row, column, amount, second;
    int32_t record;
    uint64_t hash;
  };

  static uint64_t Hash(int64_t page, int64_t row, int64_t column);
  // The number of the cell of `p`, made when it is new.
  size_t Find(const Pending& p);
  void Grow();
  // Puts the cells in order by page, row and column.
  void Sort();

  Pending pending_[kBatch];
  size_t pending_count_ = 0;
  // 0 free, else the hash's highest 32 bits and 1 + the cell's number.
  std::vector<uint64_t, LargeAllocator<uint64_t>> slots_;
  StatementCells cells_;
  size_t reserve_;  // cells to reserve room for
  bool failed_ = false;
  Overflow overflow_;  // the first failed sum, once failed_
};

}  // namespace pv

#endif  // PV_TOOLS_REPORT_CELL_SUMS_H_
