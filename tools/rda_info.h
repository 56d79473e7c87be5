#ifndef PV_TOOLS_RDA_INFO_H_
#define PV_TOOLS_RDA_INFO_H_

// `rda info`: what a data file is made of. The format, record length,
// counters, creation time, directory, the key index beside it and the
// field table of its definition.

#include <string>

namespace pv {

struct InfoOptions {
  std::string path;
  std::string definition;  // empty: the .RDF of the same name
};

// Prints the description to standard output. Returns the exit code: 0, or
// 1 after an error printed to standard error.
int RunInfo(const InfoOptions& options);

}  // namespace pv

#endif  // PV_TOOLS_RDA_INFO_H_
