/*
 * Turns routed statement lines into entries per account and writes them as cell records.
 * CollectEntry filters and renumbers each line and keeps running totals; WriteRegrouped picks
 * pages from those totals, so it must run after the last CollectEntry. Row 461 bypasses the
 * totals: its column-1 line waits in the pair fields for a column-2 line of the same account.
 */
#include "pv120/regroup.h"

#include <cmath>

#include "support/number_text.h"
#include "support/text.h"

namespace pv {

bool IsNearZero(double x) { return std::fabs(NarrowTo40Bits(x)) < 0.009; }

double* Regrouper::TotalOf(int32_t row, int32_t column) {
  switch (row) {
    case 30: return &totals_.t30;
    case 32: return &totals_.t32;
    case 34: return &totals_.t34;
    case 131: return column == 1 ? &totals_.t131a : nullptr;
    default:
      if (row >= 132 && row <= 137) return &totals_.t13x[row - 132];
      return nullptr;
  }
}

void Regrouper::CollectEntry(const StructureLine& line, int32_t account) {
  if (IsNearZero(line.amount) && line.rad != 461) return;
  if (line.sloup != 1 && line.sloup != 2 && line.sloup != 41) return;
  RegroupEntry e{line.rad, line.sloup, account, line.typvyp, line.amount};

  // The pending column-1 line is not cleared after a match, so each later column-2 line of that
  // account adds both entries again.
  if (e.row == 461) {
    if (e.column == 1) {
      pair_account_ = e.account;
      pair_amount_ = e.amount;
    } else if (e.column == 2 && e.account == pair_account_) {
      AddPairEntries(e.amount, pair_amount_, e.account);
    }
    return;
  }

  if (e.row >= 19 && e.row <= 21) e.amount = -e.amount;
  if (e.row == 391) e.row = e.amount > 0 ? 39 : 43;
  // Has to come before the total is taken: 50, -20 and 10 on row 30 leave t30 at 60, with -20 kept
  // under row 31.
  if (e.row == 30 && e.amount < 0) e.row = 31;
  if (double* total = TotalOf(e.row, e.column)) *total += e.amount;
  if (e.row == 102 || e.row == 103) e.row = 1;
  if (e.row == 462 || e.row == 463) e.row = 46;
  entries_.push_back(e);
}

void Regrouper::AddPairEntries(double a, double b, int32_t account) {
  if (b < 0) {
    entries_.push_back({14, 1, account, 9, b});
  } else {
    entries_.push_back({1, 1, account, 9, b});
  }
  // A negative column-2 amount is stored positive, while a negative b keeps its sign: -500 becomes
  // 500 on row 14.
  if (a < 0) {
    entries_.push_back({14, 1, account, 6, -a});
  } else {
    entries_.push_back({46, 1, account, 5, a});
  }
}

void Regrouper::WriteRegrouped(CellSink& p12c) const {
  for (const RegroupEntry& e : entries_) {
    StructureLine out;
    out.strana = e.row;
    out.rad = e.account;
    out.sloup = e.kind;
    out.amount = e.amount;
    out.amount2 = 0;
    const double* flip_by = nullptr;
    switch (e.row) {
      case 30:
        if (totals_.t30 < 0) out.strana = 31;
        break;
      case 32:
        if (totals_.t32 < 0) out.strana = 33;
        break;
      case 34:
        if (totals_.t34 < 0) out.strana = 35;
        break;
      case 131:
        // Only column 1 is written; the other columns of row 131 are
        // summed apart and leave no cell.
        if (e.column != 1) continue;
        flip_by = &totals_.t131a;
        break;
      default:
        if (e.row >= 132 && e.row <= 137) flip_by = &totals_.t13x[e.row - 132];
        break;
    }
    // Amounts 70 and -20 on row 133 total 50, so both go to page 13, as -70 and 20.
    if (flip_by != nullptr) {
      out.amount = -out.amount;
      out.strana = *flip_by >= 0 ? 13 : 14;
    }
    p12c.WriteCell(out);
  }
}

}  // namespace pv
