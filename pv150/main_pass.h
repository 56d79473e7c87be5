#ifndef PV_PV150_MAIN_PASS_H_
#define PV_PV150_MAIN_PASS_H_

// The run of PV150 from its settings to its exit code: the structure is
// loaded, the input "P150.RDA" opened, the line output "P150" + month +
// ".RDA" and the unmatched output "P150MD.RDA" created, the input walked
// once in record order by groups of consecutive records with equal keys,
// and every file closed.

#include "pv150/command_line.h"

namespace pv {

// Expects the PV150 flavour and the error hook to be in place (FatalExit in
// the program). Returns 0 after a complete run; every failure is reported
// through the error hook, and when the hook returns the run stops with 1.
int RunPv150(const CommandLine& cl);

}  // namespace pv

#endif  // PV_PV150_MAIN_PASS_H_
