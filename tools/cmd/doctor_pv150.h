#ifndef PV_TOOLS_CMD_DOCTOR_PV150_H_
#define PV_TOOLS_CMD_DOCTOR_PV150_H_

// `rda doctor PV150 ...`: a month of the summary builder looked at as the
// run would read it, without writing anything. Errors (the run would end
// with a message): a command line it refuses, a definition or data file it
// cannot open or read, a field the definition lacks or cannot give as text,
// every posting of the structure it refuses (sign, line), an output that
// is one of its inputs. Warnings: ranges that can hold no account (SUAU1
// above SUAU2), key groups of the input that come back after another group
// (their lines are written twice), outputs that go without a field. Notes:
// the accounts in no range with their totals (the run copies their records
// to P150MD), outputs that exist and will be made anew.

#include <string>
#include <vector>

#include "tools/common/findings.h"

namespace pv {

// `args` are the program's arguments (after "PV150"), in the working
// directory of the run.
void DoctorPv150(const std::vector<std::string>& args, Findings* findings);

}  // namespace pv

#endif  // PV_TOOLS_CMD_DOCTOR_PV150_H_
