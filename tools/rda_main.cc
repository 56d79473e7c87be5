// rda: the companion tool that opens the suite's record files to everyday
// tools. See tools/rda_cli.h.

#include <string>
#include <vector>

#include "support/platform.h"
#include "tools/rda_cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const int code = pv::RunRda(args);
  pv::GetEnv()->Exit(code);
}
