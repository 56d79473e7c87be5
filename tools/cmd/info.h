#ifndef PV_TOOLS_CMD_INFO_H_
#define PV_TOOLS_CMD_INFO_H_

// `rda info`: what a data file is made of. The format, record length,
// counters, creation time, directory, the key index beside it and the
// field table of its definition.

#include <string>

#include "tools/common/rda_args.h"

namespace pv {

struct InfoOptions {
  std::string path;
  std::string definition;  // empty: the .RDF of the same name
};

// Prints the description to standard output.
Status RunInfo(const InfoOptions& options);

// `rda info` on the command line: its help text, and its run from the
// arguments after "info".
extern const char kInfoUsage[];
Status InfoCommand(SubcommandCall& call);

}  // namespace pv

#endif  // PV_TOOLS_CMD_INFO_H_
