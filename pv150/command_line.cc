#include "pv150/command_line.h"

#include <string>

#include "support/kamenicky.h"
#include "support/paths.h"
#include "support/text.h"

namespace pv {

PStr Pv150UsageText() { return KamenickyText("PV150 MM číslo-uživatele pracovní-adresář"); }

std::string_view Pv150HelpText() {
  return "PV150 – souhrn částek měsíce po skupinách klíčů do 91 řádků\n"
         "\n"
         "Použití:\n"
         "  PV150 MM číslo-uživatele pracovní-adresář [15]\n"
         "  PV150 --help | --version\n"
         "\n"
         "  MM                měsíc; jeho první dva znaky pojmenují výstup (\"7\" dá \"07\");\n"
         "                    nesmí být prázdný ani MD\n"
         "  číslo-uživatele   předpona jmen definic, jak stojí: ../RDF/ dá ../RDF/PV150.RDF\n"
         "  pracovní-adresář  předpona jmen datových souborů, jak stojí: ./ nebo \"\"\n"
         "  15                nepovinné: struktura STR0816 místo STRUK08\n"
         "\n"
         "Čte definice PV150 a STRUK08 (STR0816), strukturu ../STRUK08.RDA\n"
         "(../STR0816.RDA, v nadřazeném adresáři) a pracovní-adresář + P150.RDA;\n"
         "zapíše pracovní-adresář + P150 + MM + .RDA (součty řádků) a P150MD.RDA\n"
         "(věty, jejichž účet nepatří do žádného rozsahu).\n"
         "\n"
         "Příklad, v adresáři měsíce:\n"
         "  PV150 03 ../RDF/ ./\n"
         "\n"
         "Zprávy jsou v UTF-8, má-li locale (LC_ALL, LC_CTYPE, LANG) znakovou sadu UTF-8.\n"
         "Proměnné: PV_CONSOLE=utf-8 nebo bytes volí podobu zpráv, PV_PAUSE=0 nečeká\n"
         "na Enter, PV_WAIT=sekundy omezí čekání na soubor, který používá jiný program.\n"
         "Návratový kód: 0 hotovo, 1 chyba (\"Chyba: ...\" na standardním výstupu).\n";
}

namespace {

// The first file name of the run that would not fit a name, whole, or the
// empty text: the names are formed from the arguments as they stand,
// before anything is cut to fit.
std::string NameBeyondLimit(const CommandLine& cl, std::string_view definition_prefix,
                            std::string_view data_prefix, Env* env) {
  const std::string structure(StructureName(cl).view());
  const std::string month(cl.month.view());
  const std::string names[] = {
      WithDefaultExtension(std::string(definition_prefix) + structure, ".RDF"),
      InCurrentDirWhole(env, "..\\" + structure + ".RDA"),
      WithDefaultExtension(std::string(definition_prefix) + "PV150", ".RDF"),
      std::string(data_prefix) + "P150.RDA",
      std::string(data_prefix) + "P150" + month + ".RDA",
      std::string(data_prefix) + "P150MD.RDA",
  };
  for (const std::string& name : names) {
    if (!NameFits(name)) return name;
  }
  return std::string();
}

}  // namespace

Pv150Arguments ParsePv150Arguments(int argc, const char* const* argv, Env* env) {
  Pv150Arguments parsed;
  auto refuse = [&parsed](const PStr& message) {
    parsed.refused = true;
    parsed.refusal.message = message;
    return parsed;
  };
  if (argc - 1 < 3) return refuse(Pv150UsageText());
  // An argument of the process may be longer than any text of the system:
  // each is cut to the capacity of the value that receives it.
  CommandLine* out = &parsed.settings;
  out->month.Assign(argv[1]);
  if (out->month.size() == 1) out->month = PStr("0") + out->month;
  out->definition_prefix.Assign(argv[2]);
  out->data_prefix.Assign(argv[3]);
  out->variant.Assign(argc - 1 >= 4 ? argv[4] : "");

  // The month is the only thing that tells the line output apart from the
  // input and from the unmatched output; a month that makes it name one of
  // them would overwrite that file.
  if (out->month.empty()) return refuse(Pv150UsageText());
  if (UpperAscii(out->month) == "MD") {
    return refuse(KamenickyText("PV150: neplatný měsíc ") + out->month);
  }
  // A name cut to fit would name another file: one the run reads, or
  // one it writes over.
  const std::string too_long = NameBeyondLimit(*out, argv[2], argv[3], env);
  if (!too_long.empty()) return refuse(NameTooLongMessage(too_long, &parsed.refusal.path));
  return parsed;
}

PStr DefinitionPath(const CommandLine& cl, std::string_view name) {
  return cl.definition_prefix + name;
}

PStr StructureName(const CommandLine& cl) {
  return PStr(cl.variant == "15" ? "STR0816" : "STRUK08");
}

PStr InputPath(const CommandLine& cl) { return cl.data_prefix + "P150.RDA"; }

PStr LineOutputPath(const CommandLine& cl) { return cl.data_prefix + "P150" + cl.month + ".RDA"; }

PStr UnmatchedPath(const CommandLine& cl) { return cl.data_prefix + "P150MD.RDA"; }

}  // namespace pv
