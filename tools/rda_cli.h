#ifndef PV_TOOLS_RDA_CLI_H_
#define PV_TOOLS_RDA_CLI_H_

// The command line of `rda`: the subcommands, their options and their
// help texts. Exit codes: 0 done, 1 an error or a problem found, 2 wrong
// usage.

#include <string>
#include <vector>

namespace pv {

// Runs `rda` with the arguments after the program name.
int RunRda(const std::vector<std::string>& args);

}  // namespace pv

#endif  // PV_TOOLS_RDA_CLI_H_
