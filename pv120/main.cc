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

  pv::InstallFatalExit(pv::ReadConsoleSettings(pv::GetEnv()));

  const pv::Pv120Arguments args = pv::ParsePv120Arguments(argc, argv);
  if (args.refused) pv::FatalExit(args.error, args.error_page, args.error_subject);
  return pv::RunPV120(args.settings) ? 0 : 1;
}
