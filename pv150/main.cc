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

  // The first failure of the run ends it, shown in the console form read
  // once here.
  pv::Env* env = pv::GetEnv();
  pv::ExitReporter reporter(env, pv::ReadConsoleSettings(env));
  pv::Options options;
  options.env = env;
  options.reporter = &reporter;

  const pv::Pv150Arguments args = pv::ParsePv150Arguments(argc, argv, env);
  if (args.refused) {
    reporter.Report(args.refusal);
    return 1;
  }
  return pv::RunPv150(args.settings, options);
}
