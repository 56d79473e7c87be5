#include "tools/rda_cli.h"

#include <string>
#include <string_view>

#include "support/console.h"
#include "support/platform.h"
#include "tools/cmd/check.h"
#include "tools/cmd/diff.h"
#include "tools/cmd/doctor.h"
#include "tools/cmd/dump.h"
#include "tools/cmd/info.h"
#include "tools/cmd/load.h"
#include "tools/cmd/statement.h"
#include "tools/cmd/summary.h"
#include "tools/cmd/trace.h"
#include "tools/common/rda_args.h"

namespace pv {

namespace {

// The one table of subcommands. `rda --help` is made from it (each usage
// line of a subcommand's help, then its summary); the bash completion and
// the manual's check read that help, so a row added here reaches all three.
struct Subcommand {
  std::string_view name;
  Status (*run)(SubcommandCall& call);
  const char* usage;    // what `rda NAME --help` prints
  const char* summary;  // its line (or lines) in `rda --help`
};

constexpr Subcommand kSubcommands[] = {
    {"info", InfoCommand, kInfoUsage,
     "formát, délka věty, počty, kontrolní součet, index a tabulka položek"},
    {"dump", DumpCommand, kDumpUsage,
     "věty jako texty položek (tabulka, CSV, JSON nebo sešit xlsx)"},
    {"load", LoadCommand, kLoadUsage,
     "vytvoří datový soubor z CSV se záhlavím z identifikátorů položek"},
    {"check", CheckCommand, kCheckUsage,
     "ověří kontrolní slova, kontrolní součet, počty, adresář a seznamy hodnot"},
    {"statement", StatementCommand, kStatementUsage,
     "výkazy PV120 sečtené po buňkách jako tabulky (text, CSV, JSON, HTML, xlsx)"},
    {"summary", SummaryCommand, kSummaryUsage, "výstupy PV150 po skupinách klíčů jako tabulky"},
    {"doctor", DoctorCommand, kDoctorUsage,
     "prohlédne měsíc před během PV120 nebo PV150: co by selhalo nebo\n"
     "tiše dalo jiná čísla"},
    {"trace", TraceCommand, kTraceUsage,
     "věty vstupu, z nichž se skládá buňka PV120 nebo řádek PV150"},
    {"diff", DiffCommand, kDiffUsage,
     "porovná věty dvou datových souborů položku po položce, u výkazů\n"
     "čísla buněk"},
};

constexpr std::string_view kUsagePrefix = "Použití: ";
constexpr size_t kNameColumn = 11;  // where the summaries start, after "  "

// The lines "rda NAME ..." of a subcommand's usage block (the lines up to
// its first empty line), without the lines that only continue an option list.
void AppendSynopsis(std::string_view usage, std::string* out) {
  while (!usage.empty()) {
    const size_t end = usage.find('\n');
    std::string_view line = usage.substr(0, end);
    if (line.empty()) break;
    if (line.starts_with(kUsagePrefix)) line.remove_prefix(kUsagePrefix.size());
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.starts_with("rda ")) {
      *out += "  ";
      *out += line;
      *out += '\n';
    }
    if (end == std::string_view::npos) break;
    usage.remove_prefix(end + 1);
  }
}

std::string HelpText() {
  std::string h =
      "rda – nahlížení do datových souborů sady (.RDA) a jejich kontrola\n"
      "\n"
      "Použití:\n";
  for (const Subcommand& s : kSubcommands) AppendSynopsis(s.usage, &h);
  h += "  rda --version\n\nPodpříkazy:\n";
  for (const Subcommand& s : kSubcommands) {
    std::string line = "  " + std::string(s.name);
    line.append(s.name.size() < kNameColumn ? kNameColumn - s.name.size() : 1, ' ');
    for (std::string_view rest = s.summary;;) {
      const size_t end = rest.find('\n');
      h += line;
      h += rest.substr(0, end);
      h += '\n';
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
      line.assign(2 + kNameColumn, ' ');
    }
  }
  h += "\n"
       "Prostý soubor potřebuje svou definici .RDF: bez --def se hledá stejně\n"
       "pojmenovaný soubor .RDF vedle datového. Soubor NEW nese definici v sobě.\n"
       "Podrobnosti: rda PODPŘÍKAZ --help\n"
       "\n"
       "Příklad:\n"
       "  rda dump OBRATY.RDA --def OBRATY.RDF --format csv > obraty.csv\n"
       "\n"
       "Návratový kód: 0 hotovo, 1 chyba nebo nalezený problém, 2 chybné použití.\n";
  return h;
}

void Print(std::string_view text) { GetEnv()->WriteStdout(text); }

}  // namespace

int RunRda(const std::vector<std::string>& args) {
  if (args.empty()) {
    GetEnv()->WriteStderr(HelpText());
    return kUsageError;
  }
  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    Print(HelpText());
    return 0;
  }
  if (command == "--version") {
    Print(VersionText("rda"));
    return 0;
  }
  for (const Subcommand& s : kSubcommands) {
    if (command != s.name) continue;
    SubcommandCall call(s.name, s.usage, std::vector<std::string>(args.begin() + 1, args.end()));
    // The one place where a subcommand's failure is shown.
    return Conclude(s.run(call));
  }
  return Conclude(UsageFailure("neznámý podpříkaz " + command, ""));
}

}  // namespace pv
