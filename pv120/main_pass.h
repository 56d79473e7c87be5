#ifndef PV_PV120_MAIN_PASS_H_
#define PV_PV120_MAIN_PASS_H_

// The run of PV120 after its command line: load the statement structure,
// create the statement files the statement type selects (P12A, P12B, P12C
// + month, beside the turnover file, definition "PV120"), walk the turnover
// file (definition "OBRATY") once in record order distributing every live
// record, write the regrouped statement 3 when asked for, close everything.

#include "pv120/run_settings.h"
#include "support/options.h"

namespace pv {

// Does the run. Returns true after a complete run. Every failure goes to the
// reporter of `options` (the program's ends the process); when the reporter
// returns, the run stops and the result is false.
//
// Every input (definitions, structure, turnover file, index) is opened
// before any statement file is created: a run refused for an input leaves
// every existing statement file as it was. A statement file that would be
// the turnover file, the structure file or another statement file of the
// run (the same file of the file system, whatever its name) is reported
// before any statement file is created.
// `options` are those every file of the run is opened with (the run adds
// block I/O, and opens its turnover and statement files in its
// write-behind group).
bool RunPV120(const RunSettings& settings, const Options& options = Pv120Options());

}  // namespace pv

#endif  // PV_PV120_MAIN_PASS_H_
