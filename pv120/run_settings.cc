/*
 * Turns the program arguments into the settings of a run, or into a refusal with the message to
 * show. The parser counts the arguments, fills the settings, and last forms the file names of the
 * run again from the raw arguments to see whether they fit. That check cannot use the stored
 * prefix, path and suffix, since those may already be cut to the capacity of a PStr.
 */
#include "pv120/run_settings.h"

#include <string>

#include "support/kamenicky.h"
#include "support/options.h"
#include "support/paths.h"

namespace pv {

namespace {

// The first file name of the run that would not fit a name, whole, or the
// empty text: the names are formed from the arguments as they stand,
// before anything is cut to fit.
std::string NameBeyondLimit(const RunSettings& s, std::string_view definition_prefix,
                            std::string_view turnover, std::string_view suffix) {
  // The order decides which name is reported when several are too long. A prefix of 245 bytes
  // fails on STRUK21.RDF (245 + 7 + 4 = 256), although OBRATY.RDF would still fit with 255.
  std::string names[] = {
      WithDefaultExtension(std::string(definition_prefix) + "STRUK21", ".RDF"),
      WithDefaultExtension("..\\STR21" + std::string(suffix), ".RDA"),
      WithDefaultExtension(std::string(definition_prefix) + "OBRATY", ".RDF"),
      std::string(turnover),
      WithDefaultExtension(std::string(definition_prefix) + "PV120", ".RDF"),
  };
  for (const std::string& name : names) {
    if (!NameFits(name)) return name;
  }
  // The turnover file as the engine opens it, and the statement files
  // beside it.
  const PathParts input = SplitPath(PStr(turnover), Pv120Options().name_split);
  const std::string data = std::string((input.dir + input.name + input.ext).view());
  // The added extension can push a name over the limit: 252 bytes without an extension pass the
  // first check but make 256 with ".RDA".
  if (!NameFits(WithDefaultExtension(data, ".RDA"))) return WithDefaultExtension(data, ".RDA");
  for (int statement = 0; statement < 3; statement++) {
    // Type 0 checks all three statement names, type 2 only P12B: a name the run does not write is
    // no reason to refuse it.
    if (s.statement_type != 0 && s.statement_type != statement + 1) continue;
    const std::string name = WithDefaultExtension(std::string(input.dir.view()) +
                                                      std::string(StatementName(statement + 1)) +
                                                      std::string(s.month.view()),
                                                  ".RDA");
    if (!NameFits(name)) return name;
  }
  return std::string();
}

}  // namespace

PStr Pv120UsageText() { return KamenickyText(" PV120 MM Adresar-RDF Vstup-soubor Typ-výkazu"); }

std::string_view Pv120HelpText() {
  return "PV120 – rozpis obratů měsíce do buněk výkazů 1, 2 a 3\n"
         "\n"
         "Použití:\n"
         "  PV120 MM Adresar-RDF Vstup-soubor Typ-výkazu [přípona [4]]\n"
         "  PV120 --help | --version\n"
         "\n"
         "  MM            měsíc; jeho první dva znaky pojmenují výkazy (\"7\" dá \"07\")\n"
         "  Adresar-RDF   předpona jmen definic, jak stojí: ../RDF/ dá ../RDF/OBRATY.RDF\n"
         "  Vstup-soubor  soubor obratů; výkazy se zapíší do jeho adresáře\n"
         "  Typ-výkazu    1, 2 nebo 3 jen ten výkaz (3 s řádky nezařazených účtů),\n"
         "                0 (nebo cokoli jiného) všechny tři\n"
         "  přípona       nepovinná, přidá se ke jménu struktury: B čte ../STR21B.RDA;\n"
         "                \"\" žádná\n"
         "  4             nepovinné: s typem 3 přeskupený výkaz 3\n"
         "\n"
         "Čte definice STRUK21, OBRATY a PV120, strukturu ../STR21.RDA (v nadřazeném\n"
         "adresáři) a soubor obratů; zapíše P12A, P12B a P12C + MM + .RDA.\n"
         "\n"
         "Příklad, v adresáři měsíce:\n"
         "  PV120 03 ../RDF/ OBRATY.RDA 0\n"
         "\n"
         "Zprávy jsou v UTF-8, má-li locale (LC_ALL, LC_CTYPE, LANG) znakovou sadu UTF-8.\n"
         "Proměnné: PV_CONSOLE=utf-8 nebo bytes volí podobu zpráv, PV_PAUSE=0 nečeká\n"
         "na Enter, PV_WAIT=sekundy omezí čekání na soubor, který používá jiný program.\n"
         "Návratový kód: 0 hotovo, 1 chyba (\"Chyba: ...\" na standardním výstupu).\n";
}

Pv120Arguments ParsePv120Arguments(int argc, const char* const* argv) {
  Pv120Arguments parsed;
  // The program name is not counted, so args[0] is the month. An argc of 0 gives -1 and is refused
  // before any argument is read.
  const int count = argc - 1;
  const char* const* args = argv + 1;
  if (count < 4) {
    parsed.refused = true;
    parsed.refusal.message = Pv120UsageText();
    return parsed;
  }
  RunSettings& s = parsed.settings;

  // The first two characters of the month; a shorter one gets a "0" in front.
  PStr month(args[0]);
  // Cutting comes before padding: "2005" gives "20" and "7" gives "07". An empty month ends as the
  // single character "0".
  month.Truncate(2);
  if (month.size() < 2) month = PStr("0") + month;
  s.month = month;

  s.definition_prefix = PStr(args[1]);
  s.turnover_path = PStr(args[2]);

  // An empty argument yields its terminating zero here, which falls outside '0' to '3' and so
  // selects all statements.
  char type = args[3][0];
  s.statement_type = (type >= '0' && type <= '3') ? static_cast<uint8_t>(type - '0') : 0;

  // The suffix may be empty, which lets a caller reach the sixth argument without changing the
  // structure name.
  s.structure_suffix = count >= 5 ? PStr(args[4]) : PStr();
  s.regroup = count > 5 && std::string_view(args[5]) == "4";

  // A name cut to fit would name another file: one the run reads, or
  // one it writes over.
  const std::string too_long = NameBeyondLimit(s, args[1], args[2], count >= 5 ? args[4] : "");
  if (!too_long.empty()) {
    // The settings stay filled in on this path, so `refused` has to be tested before they are
    // used.
    parsed.refused = true;
    parsed.refusal.message = NameTooLongMessage(too_long, &parsed.refusal.path);
  }
  return parsed;
}

// `statement` must be 1, 2 or 3; the 0 that means "all" in the settings is not a valid index here.
std::string_view StatementName(int statement) {
  static constexpr std::string_view kNames[3] = {"P12A", "P12B", "P12C"};
  return kNames[statement - 1];
}

PStr DefinitionPath(const RunSettings& settings, std::string_view name) {
  return settings.definition_prefix + name;
}

}  // namespace pv
