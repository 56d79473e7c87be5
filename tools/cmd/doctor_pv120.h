#ifndef PV_TOOLS_CMD_DOCTOR_PV120_H_
#define PV_TOOLS_CMD_DOCTOR_PV120_H_

// `rda doctor PV120 ...`: a month of the statement builder looked at as
// the run would read it, without writing anything. Errors (the run would
// end with a message): a command line it refuses, a definition or data file
// it cannot open or read, a field of a type without text form, a statement
// file that is one of its inputs. Warnings (the run would end well with
// figures that are not what was meant): a field the definition lacks (read
// as empty, so as 0; or not stored), structure lines that can match nothing
// (SUAU1 > SUAU2), that have no formula (TYPVYP) or no statement (VYKAZ),
// ranges of one statement and column that read the same amount of an
// account twice, with the turnover accounts that fall into both, accounts
// of classes 0 to 6 with an amount that no line of statement 1 or 2 holds,
// and the "4" that empties statements 1 and 2. Notes: statement files that
// exist and will be made anew, accounts of classes 7 to 9 outside both
// statements.

#include <string>
#include <vector>

#include "tools/common/findings.h"

namespace pv {

// `args` are the program's arguments (after "PV120"), in the working
// directory of the run.
void DoctorPv120(const std::vector<std::string>& args, Findings* findings);

}  // namespace pv

#endif  // PV_TOOLS_CMD_DOCTOR_PV120_H_
