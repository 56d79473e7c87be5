#ifndef PV_TOOLS_CMD_DOCTOR_H_
#define PV_TOOLS_CMD_DOCTOR_H_

// `rda doctor PV120|PV150 ARGS...`: before a run, everything the run would
// open, opened read-only and looked through as the run reads it, with the
// program's own command line in the run's working directory. It reports,
// one line each with the file and the record, what would end the run with
// a message (errors) and what would let it end well with figures nobody
// meant (warnings); see doctor_pv120.h and doctor_pv150.h. It writes no
// file.

#include <string>
#include <vector>

#include "tools/common/rda_args.h"

namespace pv {

struct DoctorOptions {
  std::string program;            // "PV120" or "PV150", in any letter case
  std::vector<std::string> args;  // the program's arguments
  bool json = false;
  int shown = 20;  // findings of one kind listed (0: all)
};

// Returns the exit code: 0 when nothing would fail or go wrong unseen, 1
// when something would, 2 for a program other than PV120 and PV150.
Status RunDoctor(const DoctorOptions& options);

// `rda doctor` on the command line.
extern const char kDoctorUsage[];
Status DoctorCommand(SubcommandCall& call);

}  // namespace pv

#endif  // PV_TOOLS_CMD_DOCTOR_H_
