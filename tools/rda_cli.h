#ifndef PV_TOOLS_RDA_CLI_H_
#define PV_TOOLS_RDA_CLI_H_

// The command line of `rda`: the one table of subcommands, from which the
// top-level help is made and through which a subcommand is found, and
// --version. Each subcommand's options, help text and run stand in its own
// unit under tools/cmd/. Exit codes: 0 done, 1 an error or a problem found,
// 2 wrong usage.

#include <string>
#include <vector>

namespace pv {

// Runs `rda` with the arguments after the program name.
int RunRda(const std::vector<std::string>& args);

}  // namespace pv

#endif  // PV_TOOLS_RDA_CLI_H_
