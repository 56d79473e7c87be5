#include "tools/rda_cli.h"

#include <string_view>

#include "support/console.h"
#include "support/platform.h"
#include "tools/rda_args.h"
#include "tools/rda_check.h"
#include "tools/rda_diff.h"
#include "tools/rda_doctor.h"
#include "tools/rda_dump.h"
#include "tools/rda_info.h"
#include "tools/rda_load.h"
#include "tools/rda_statement.h"
#include "tools/rda_summary.h"
#include "tools/rda_trace.h"

namespace pv {

namespace {

constexpr const char* kHelp =
    "rda – nahlížení do datových souborů sady (.RDA) a jejich kontrola\n"
    "\n"
    "Použití:\n"
    "  rda info SOUBOR [--def DEFINICE.RDF]\n"
    "  rda dump SOUBOR [--def DEFINICE.RDF] [--format table|csv|json|xlsx] [--all] [--trim]\n"
    "  rda load DEFINICE.RDF VÝSTUP.RDA [--plain] [--excel] < data.csv\n"
    "  rda check SOUBOR [--def DEFINICE.RDF]\n"
    "  rda statement SOUBOR... [--captions POPISY] [--format text|csv|json|html|xlsx]\n"
    "  rda summary SOUBOR [--captions POPISY] [--format text|csv|json|html|xlsx]\n"
    "  rda doctor PV120|PV150 ARGUMENTY... [--format text|json]\n"
    "  rda trace PV120 ARGUMENTY... --cell VÝKAZ/STRANA/ŘÁDEK/SLOUPEC\n"
    "  rda trace PV150 ARGUMENTY... --line ZV/HS/VY/ŘÁDEK\n"
    "  rda diff A B [--def DEFINICE.RDF] [--key POLOŽKY] [--format text|json]\n"
    "  rda --version\n"
    "\n"
    "Podpříkazy:\n"
    "  info   formát, délka věty, počty, kontrolní součet, index a tabulka položek\n"
    "  dump   věty jako texty položek (tabulka, CSV, JSON nebo sešit xlsx)\n"
    "  load   vytvoří datový soubor z CSV se záhlavím z identifikátorů položek\n"
    "  check  ověří kontrolní slova, kontrolní součet, počty, adresář a seznamy hodnot\n"
    "  statement  výkazy PV120 sečtené po buňkách jako tabulky (text, CSV, JSON, HTML, xlsx)\n"
    "  summary    výstupy PV150 po skupinách klíčů jako tabulky\n"
    "  doctor     prohlédne měsíc před během PV120 nebo PV150: co by selhalo nebo\n"
    "             tiše dalo jiná čísla\n"
    "  trace      věty vstupu, z nichž se skládá buňka PV120 nebo řádek PV150\n"
    "  diff       porovná věty dvou datových souborů položku po položce\n"
    "\n"
    "Prostý soubor potřebuje svou definici .RDF: bez --def se hledá stejně\n"
    "pojmenovaný soubor .RDF vedle datového. Soubor NEW nese definici v sobě.\n"
    "Podrobnosti: rda PODPŘÍKAZ --help\n"
    "\n"
    "Příklad:\n"
    "  rda dump OBRATY.RDA --def OBRATY.RDF --format csv > obraty.csv\n"
    "\n"
    "Návratový kód: 0 hotovo, 1 chyba nebo nalezený problém, 2 chybné použití.\n";

void Print(std::string_view text) { GetEnv()->WriteStdout(text); }

// The subcommands: each one's help text and run stand next to its code.
struct Subcommand {
  std::string_view name;
  int (*run)(SubcommandCall& call);
  const char* usage;  // what `rda NAME --help` prints
};

constexpr Subcommand kSubcommands[] = {
    {"info", InfoCommand, kInfoUsage},
    {"dump", DumpCommand, kDumpUsage},
    {"load", LoadCommand, kLoadUsage},
    {"check", CheckCommand, kCheckUsage},
    {"statement", StatementCommand, kStatementUsage},
    {"summary", SummaryCommand, kSummaryUsage},
    {"doctor", DoctorCommand, kDoctorUsage},
    {"trace", TraceCommand, kTraceUsage},
    {"diff", DiffCommand, kDiffUsage},
};

}  // namespace

int RunRda(const std::vector<std::string>& args) {
  if (args.empty()) {
    GetEnv()->WriteStderr(kHelp);
    return kUsageError;
  }
  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    Print(kHelp);
    return 0;
  }
  if (command == "--version") {
    Print(VersionText("rda"));
    return 0;
  }
  for (const Subcommand& s : kSubcommands) {
    if (command != s.name) continue;
    SubcommandCall call(s.name, s.usage, std::vector<std::string>(args.begin() + 1, args.end()));
    return s.run(call);
  }
  return PrintUsageError("neznámý podpříkaz " + command, "");
}

}  // namespace pv
