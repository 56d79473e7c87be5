// PV120, the statement builder: distributes the turnovers of one month into
// the cells of up to three statements.
//
//   PV120 MM Adresar-RDF Vstup-soubor Typ-vykazu [suffix [4]]
//   PV120 --help | -h | --version

#include "pv120/main_pass.h"
#include "pv120/run_settings.h"
#include "support/console.h"
#include "support/errors.h"

int main(int argc, char** argv) {
  int exit_code = 0;
  if (pv::AnswerInfoRequest(argc, argv, "PV120", pv::Pv120HelpText(), &exit_code)) return exit_code;

  // The first failure of the run ends it, shown in the console form read
  // once here.
  pv::Env* env = pv::GetEnv();
  pv::ExitReporter reporter(env, pv::ReadConsoleSettings(env));
  pv::Options options = pv::Pv120Options();
  options.env = env;
  options.reporter = &reporter;

  const pv::Pv120Arguments args = pv::ParsePv120Arguments(argc, argv);
  if (args.refused) {
    reporter.Report(args.refusal);
    return 1;
  }
  return pv::RunPV120(args.settings, options) ? 0 : 1;
}
