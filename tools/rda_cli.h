#ifndef PV_TOOLS_RDA_CLI_H_
#define PV_TOOLS_RDA_CLI_H_

// The command line of `rda`: the top-level help and --version, and the
// table through which a subcommand is found; each subcommand's options,
// help text and run stand in its own file (rda_info, rda_dump, rda_load,
// rda_check). Exit codes: 0 done, 1 an error or a problem found, 2 wrong
// usage.

#include <string>
#include <vector>

namespace pv {

// Runs `rda` with the arguments after the program name.
int RunRda(const std::vector<std::string>& args);

}  // namespace pv

#endif  // PV_TOOLS_RDA_CLI_H_
