#ifndef PV_PV120_REGROUP_H_
#define PV_PV120_REGROUP_H_

// The regrouped statement 3 (sixth argument "4"). Instead of one cell
// record per line, every routed line with an amount becomes an entry for
// its account; after the whole turnover file has been read the entries are
// written in collection order with the target row in "STRANA", the account
// in "RAD" and the amount code in "SLOUP".
//
// While collecting, some rows are renumbered by the sign of the amount
// (391 -> 39 or 43, a negative 30 -> 31), some are folded into others
// (102, 103 -> 1; 462, 463 -> 46), rows 19 to 21 change sign, and a row-461
// pair of columns 1 and 2 of one account becomes two entries. The totals of
// rows 30, 32, 34 and 131 to 137 decide, when writing, the page of their
// entries: 30/32/34 move to 31/33/35 when their total is negative, and the
// entries of 131 to 137 are negated and go to page 13 (total 0 or more) or
// 14 (negative total). Entries of row 131 outside column 1 are summed but
// never written.

#include <cstdint>
#include <vector>

#include "pv120/cell_record.h"
#include "pv120/structure.h"

namespace pv {

struct RegroupEntry {
  int32_t row;      // target row, possibly renumbered
  int32_t column;   // the line's column (1, 2 or 41); 1 for a pair
  int32_t account;  // account of the turnover record
  uint8_t kind;     // the line's amount code; 9, 5 or 6 for a pair
  double amount;    // the line's amount, possibly negated
};

struct RowTotals {
  double t30 = 0, t32 = 0, t34 = 0;
  double t131a = 0;                     // row 131, column 1 (its other columns are not kept)
  double t13x[6] = {0, 0, 0, 0, 0, 0};  // rows 132 to 137
};

// True when the amount narrowed to 40 bits is below 0.009 in magnitude.
bool IsNearZero(double x);

class Regrouper {
 public:
  // Collects the routed line `line` (its amount already computed) for the
  // turnover account `account`.
  void CollectEntry(const StructureLine& line, int32_t account);
  // Turns a row-461 pair into two entries: `a` the column-2 amount, `b`
  // the column-1 amount.
  void AddPairEntries(double a, double b, int32_t account);
  // Writes every entry, in collection order, as a cell record.
  void WriteRegrouped(CellSink& p12c) const;

  const std::vector<RegroupEntry>& entries() const { return entries_; }
  const RowTotals& totals() const { return totals_; }

 private:
  double* TotalOf(int32_t row, int32_t column);

  std::vector<RegroupEntry> entries_;
  RowTotals totals_;
  // The pending row-461 pair: the column-1 line of this account.
  int32_t pair_account_ = 0;
  double pair_amount_ = 0;
};

}  // namespace pv

#endif  // PV_PV120_REGROUP_H_
