#ifndef PV_PV120_STRUCTURE_H_
#define PV_PV120_STRUCTURE_H_

// The statement structure: which range of accounts feeds which cell (page,
// row, column) of which statement, and which turnover amounts make the cell
// amount. It is loaded once, before any other data file is opened, from
// "..\STR21" + suffix (definition "STRUK21"), and lives until the run ends.

#include <cstdint>
#include <vector>

#include "pv120/run_settings.h"
#include "support/options.h"
#include "support/pstr.h"

namespace pv {

struct StructureLine {
  int32_t suau1 = 0;    // lowest account of the range, inclusive
  int32_t suau2 = 0;    // highest account of the range, inclusive
  uint8_t typvyp = 0;   // amount code: the formula of the cell amount
  uint8_t vykaz = 0;    // statement: 1, 2, 3 select P12A, P12B, P12C
  int32_t strana = 0;   // page of the cell
  int32_t rad = 0;      // row of the cell
  uint8_t sloup = 0;    // column of the cell
  double amount = 0;    // amount of the account last matched
  double amount2 = 0;   // second amount; 0 for every structure line
  int32_t record = -1;  // its record in the structure file; -1 for a row made up

  bool Holds(int32_t account) const { return account >= suau1 && account <= suau2; }
};

// The live structure records in file order. No sorting, merging or
// validation: overlapping ranges each get their own cells, a range with
// SUAU1 above SUAU2 matches nothing.
using StructureList = std::vector<StructureLine>;

// The fields read from each live structure record, in this order.
inline constexpr const char* kStructureFields[7] = {"SUAU1",  "SUAU2", "TYPVYP", "VYKAZ",
                                                    "STRANA", "RAD",   "SLOUP"};

// "..\STR21" + the structure suffix (the engine adds ".RDA" when the name
// has no extension). Relative to the working directory: the structure file
// lies in its parent.
PStr StructurePath(const RunSettings& settings);

// Reads every live record of the structure file `data_path` (definition
// `definition_path`) into `list` (emptied first) and closes the file.
// Engine errors go to the reporter of `options`; when it returns, the
// function returns false.
bool LoadStatementStructure(const PStr& definition_path, const PStr& data_path, StructureList* list,
                            const Options& options = Pv120Options());

}  // namespace pv

#endif  // PV_PV120_STRUCTURE_H_
