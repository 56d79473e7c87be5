// PV150, the summary builder: totals the amounts of one month per key group
// into 91 summary lines.
//
//   PV150 month definition-prefix data-prefix [variant]
#include "pv150/main_pass.h"
#include "support/errors.h"
#include "support/program.h"

int main(int argc, char** argv) {
  pv::SetFlavor(pv::Flavor::kPV150);
  pv::SetErrorHook(pv::FatalExit);
  return pv::RunPv150(argc, argv);
}
