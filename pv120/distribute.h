#ifndef PV_PV120_DISTRIBUTE_H_
#define PV_PV120_DISTRIBUTE_H_

// Distribution of one turnover record into the cells of the statements.
// Every structure line whose range holds the account gets its amount from
// the record's amounts by the line's amount code, and is routed to the
// statement its VYKAZ names when the run produces that statement. A run of
// statement 3 alone gives an account of 200000 to 998999 that no
// statement-3 line matched a row of its own.

#include <cstdint>

#include "pv120/cell_record.h"
#include "pv120/line_index.h"
#include "pv120/regroup.h"
#include "pv120/structure.h"

namespace pv {

// The values of one live turnover record.
struct TurnoverValues {
  int32_t account = 0;    // "MD"
  double pm = 0, pd = 0;  // opening balances, debit and credit
  double m1 = 0, d1 = 0;  // "M1", "D1"
  double km = 0, kd = 0;  // "KM", "KD"
  double om = 0, od = 0;  // turnovers of the period
  double zm = 0, zd = 0;  // "ZM", "ZD"
};

// The amount of a line with amount code `typvyp`. Returns false, leaving
// *amount alone, for a code without formula (0, 15, 16, 21 and above).
bool LineAmount(uint8_t typvyp, const TurnoverValues& v, double* amount);

// What a run does with routed lines.
struct Routing {
  uint8_t statement_type = 0;  // 0 all statements, else that one alone
  bool regroup = false;        // collect instead of write
  // The statement files P12A, P12B, P12C; null for a statement the run
  // does not produce.
  CellSink* statements[3] = {nullptr, nullptr, nullptr};
  Regrouper* regrouper = nullptr;  // required when `regroup`
};

// Writes the line into `statement`, or in regroup mode collects it (a line
// of row 3 is dropped then, and `statement` is not used).
void RouteLine(const StructureLine& line, CellSink* statement, int32_t account,
               const Routing& routing);

// Distributes one live turnover record over the whole list, in list order;
// each matched line keeps its computed amount until its next match.
void DistributeTurnover(const TurnoverValues& v, StructureList& list, const Routing& routing);
// The same with the lines that hold the account taken from `index`, a
// table over `list` (the main pass; the walk above is its reference).
void DistributeTurnover(const TurnoverValues& v, StructureList& list, const LineIndex& index,
                        const Routing& routing);

}  // namespace pv

#endif  // PV_PV120_DISTRIBUTE_H_
