#include "pv120/distribute.h"

namespace pv {

bool LineAmount(uint8_t typvyp, const TurnoverValues& v, double* amount) {
  switch (typvyp) {
    case 1: *amount = v.om - v.od; return true;
    case 2: *amount = v.od - v.om; return true;
    case 3: *amount = v.om; return true;
    case 4: *amount = v.od; return true;
    case 5: *amount = v.zm - v.zd; return true;
    case 6: *amount = v.zd - v.zm; return true;
    case 7: *amount = -v.om; return true;
    case 8: *amount = -v.od; return true;
    case 9: *amount = v.pm - v.pd; return true;
    case 10: *amount = v.pd - v.pm; return true;
    case 11: *amount = v.km - v.kd; return true;
    case 12: *amount = v.kd - v.km; return true;
    case 13: *amount = v.km; return true;
    case 14: *amount = v.kd; return true;
    case 17: *amount = -v.km; return true;
    case 18: *amount = -v.kd; return true;
    case 19: *amount = v.pm - v.pd + v.m1 - v.d1; return true;
    case 20: *amount = v.pd - v.pm + v.d1 - v.m1; return true;
    default: return false;
  }
}

void RouteLine(const StructureLine& line, CellSink* statement, int32_t account,
               const Routing& routing) {
  if (routing.regroup) {
    if (line.rad != 3) routing.regrouper->CollectEntry(line, account);
  } else if (statement != nullptr) {
    statement->WriteCell(line);
  }
}

namespace {

// The amount of every amount code for one record, made once: a line then
// takes its amount by its code from the table instead of through a choice
// among twenty formulas, which a structure that mixes its codes makes
// unforeseeable for the processor at every line. The same formulas, so the
// same doubles.
class RecordAmounts {
 public:
  explicit RecordAmounts(const TurnoverValues& v) {
    for (uint8_t code = 0; code < kCodes; code++) has_[code] = LineAmount(code, v, &value_[code]);
  }
  // As LineAmount(typvyp, v, amount).
  void Take(uint8_t typvyp, double* amount) const {
    const uint8_t code = typvyp < kCodes ? typvyp : 0;
    if (has_[code]) *amount = value_[code];
  }

 private:
  static constexpr uint8_t kCodes = 21;  // 0 to 20; none from 21 on
  double value_[kCodes] = {};
  bool has_[kCodes];
};

// One line whose range holds the account: its amount, and its cell when the
// run produces its statement.
void DistributeLine(StructureLine& line, const TurnoverValues& v, const RecordAmounts& amounts,
                    const Routing& routing, bool* matched3) {
  const uint8_t type = routing.statement_type;
  amounts.Take(line.typvyp, &line.amount);
  if ((type == 0 || type == 1) && line.vykaz == 1) {
    RouteLine(line, routing.statements[0], v.account, routing);
  }
  if ((type == 0 || type == 2) && line.vykaz == 2) {
    RouteLine(line, routing.statements[1], v.account, routing);
  }
  if ((type == 0 || type == 3) && line.vykaz == 3) {
    RouteLine(line, routing.statements[2], v.account, routing);
    *matched3 = true;
  }
}

// An account of the statement-3 range that no statement-3 line took gets a
// row of its own: its turnovers on page 0, column 0, row the account.
void RouteUnmatched(const TurnoverValues& v, const Routing& routing, bool matched3) {
  if (!matched3 && routing.statement_type == 3 && !routing.regroup && v.account >= 200000 &&
      v.account <= 998999) {
    StructureLine row;
    row.vykaz = 3;
    row.strana = 0;
    row.rad = v.account;
    row.sloup = 0;
    row.amount = v.om;
    row.amount2 = v.od;
    RouteLine(row, routing.statements[2], v.account, routing);
  }
}

}  // namespace

void DistributeTurnover(const TurnoverValues& v, StructureList& list, const Routing& routing) {
  const RecordAmounts amounts(v);
  bool matched3 = false;
  for (StructureLine& line : list) {
    if (line.Holds(v.account)) DistributeLine(line, v, amounts, routing, &matched3);
  }
  RouteUnmatched(v, routing, matched3);
}

void DistributeTurnover(const TurnoverValues& v, StructureList& list, const LineIndex& index,
                        const Routing& routing) {
  const RecordAmounts amounts(v);
  bool matched3 = false;
  for (uint32_t n : index.Matches(v.account)) {
    DistributeLine(list[n], v, amounts, routing, &matched3);
  }
  RouteUnmatched(v, routing, matched3);
}

}  // namespace pv
