#ifndef PV_PV150_MAIN_PASS_H_
#define PV_PV150_MAIN_PASS_H_

// The run of PV150 from its settings to its exit code: the structure is
// loaded, the input "P150.RDA" opened, the line output "P150" + month +
// ".RDA" and the unmatched output "P150MD.RDA" created, the input walked
// once in record order by groups of consecutive records with equal keys,
// and every file closed.

#include "pv150/command_line.h"
#include "support/options.h"

namespace pv {

// Does the run. Returns 0 after a complete run; every failure goes to the
// reporter of `options` (the program's ends the process), and when the
// reporter returns the run stops with 1.
// `options` are those every file of the run is opened with (the run adds
// block I/O, and opens its input and outputs in its write-behind group).
int RunPv150(const CommandLine& cl, const Options& options = Options());

}  // namespace pv

#endif  // PV_PV150_MAIN_PASS_H_
