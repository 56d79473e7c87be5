// PV150, the summary builder: totals the amounts of one month per key group
// into 91 summary lines.
//
//   PV150 month definition-prefix data-prefix [variant]
//   PV150 --help | -h | --version

#include "pv150/command_line.h"
#include "pv150/main_pass.h"
#include "support/console.h"
#include "support/errors.h"

int main(int argc, char** argv) {
  int exit_code = 0;
  if (pv::AnswerInfoRequest(argc, argv, "PV150", pv::Pv150HelpText(), &exit_code)) return exit_code;

  pv::InstallFatalExit(pv::ReadConsoleSettings(pv::GetEnv()));

  const pv::Pv150Arguments args = pv::ParsePv150Arguments(argc, argv);
  if (args.refused) pv::FatalExit(args.error, args.error_page, args.error_subject);
  return pv::RunPv150(args.settings);
}
