#ifndef PV_TOOLS_CMD_CHECK_H_
#define PV_TOOLS_CMD_CHECK_H_

// `rda check`: verifies what the engine itself never verifies when it
// reads a data file: the check word of every record, the check total, the
// counters of the end record or the NEW header, the record directory (its
// blocks, the chain of its leaves and the slot of every record) and where
// the value lists of a NEW definition lie. Each problem is printed with
// its record number (counted from 0, as the engine counts).

#include <string>

#include "tools/common/rda_args.h"

namespace pv {

struct CheckOptions {
  std::string path;
  std::string definition;  // empty: the .RDF of the same name
};

// Prints a one-line summary when the file is sound, else the problems
// (Status::ProblemsShown).
Status RunCheck(const CheckOptions& options);

// `rda check` on the command line: its help text, and its run from the
// arguments after "check".
extern const char kCheckUsage[];
Status CheckCommand(SubcommandCall& call);

}  // namespace pv

#endif  // PV_TOOLS_CMD_CHECK_H_
