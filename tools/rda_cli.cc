#include "tools/rda_cli.h"

#include <string_view>

#include "support/console.h"
#include "support/platform.h"
#include "tools/rda_check.h"
#include "tools/rda_console.h"
#include "tools/rda_dump.h"
#include "tools/rda_info.h"
#include "tools/rda_load.h"

namespace pv {

namespace {

constexpr int kUsageError = 2;

constexpr const char* kHelp =
    "rda – nahlížení do datových souborů sady (.RDA) a jejich kontrola\n"
    "\n"
    "Použití:\n"
    "  rda info SOUBOR [--def DEFINICE.RDF]\n"
    "  rda dump SOUBOR [--def DEFINICE.RDF] [--format table|csv|json] [--all]\n"
    "  rda load DEFINICE.RDF VÝSTUP.RDA [--plain] < data.csv\n"
    "  rda check SOUBOR [--def DEFINICE.RDF]\n"
    "  rda --version\n"
    "\n"
    "Podpříkazy:\n"
    "  info   formát, délka věty, počty, kontrolní součet, index a tabulka položek\n"
    "  dump   věty jako texty položek (tabulka, CSV nebo JSON v UTF-8)\n"
    "  load   vytvoří datový soubor z CSV se záhlavím z identifikátorů položek\n"
    "  check  ověří kontrolní slova, kontrolní součet, počty, adresář a seznamy hodnot\n"
    "\n"
    "Prostý soubor potřebuje svou definici .RDF: bez --def se hledá stejně\n"
    "pojmenovaný soubor .RDF vedle datového. Soubor NEW nese definici v sobě.\n"
    "Podrobnosti: rda PODPŘÍKAZ --help\n"
    "\n"
    "Příklad:\n"
    "  rda dump OBRATY.RDA --def OBRATY.RDF --format csv > obraty.csv\n"
    "\n"
    "Návratový kód: 0 hotovo, 1 chyba nebo nalezený problém, 2 chybné použití.\n";

constexpr const char* kInfoHelp =
    "Použití: rda info SOUBOR [--def DEFINICE.RDF]\n"
    "\n"
    "Vypíše formát souboru (prostý nebo NEW), délku věty ve slovech a bajtech,\n"
    "počet vět, počet přidaných vět, kontrolní součet, čas vytvoření souboru NEW,\n"
    "zda má adresář vět, index .X__ vedle souboru s jeho klíči a tabulku položek\n"
    "(identifikátor, typ, slovo, pozice, desetinná místa, délka, šířka a seznamy\n"
    "hodnot).\n"
    "\n"
    "  --def DEFINICE.RDF  definice prostého souboru (jinak SOUBOR s příponou .RDF)\n"
    "\n"
    "Příklad:\n"
    "  rda info DATA/OBRATY.RDA --def DEF/OBRATY.RDF\n";

constexpr const char* kDumpHelp =
    "Použití: rda dump SOUBOR [--def DEFINICE.RDF] [--format table|csv|json] [--all]\n"
    "\n"
    "Vypíše každou platnou větu jako texty položek tak, jak je dává modul souborů,\n"
    "převedené z kódování Kamenických do UTF-8. Čísla zůstávají texty včetně\n"
    "mezer, které k nim modul přidává.\n"
    "\n"
    "  --def DEFINICE.RDF  definice prostého souboru (jinak SOUBOR s příponou .RDF)\n"
    "  --format table      zarovnaná tabulka pro terminál (výchozí)\n"
    "  --format csv        CSV podle RFC 4180, první řádek jsou identifikátory\n"
    "  --format json       pole objektů {\"IDENTIFIKÁTOR\": \"text\", ...}\n"
    "  --all               i věty označené položkou VM jako smazané, se sloupcem\n"
    "                      \"(smazáno)\" (ano/ne, v JSON true/false)\n"
    "\n"
    "Výstup ve formátu csv lze beze změny nahrát zpět příkazem rda load.\n"
    "\n"
    "Příklad:\n"
    "  rda dump OBRATY.RDA --def OBRATY.RDF --format json\n";

constexpr const char* kLoadHelp =
    "Použití: rda load DEFINICE.RDF VÝSTUP.RDA [--plain] < data.csv\n"
    "\n"
    "Vytvoří datový soubor z CSV na standardním vstupu. První řádek CSV jmenuje\n"
    "položky identifikátory, každý další řádek dá jednu větu. Položky, které CSV\n"
    "nejmenuje, zůstanou nulové. Soubor je ve formátu NEW, s volbou --plain\n"
    "prostý (pak DEFINICE musí být .RDF). Místo .RDF lze jako definici uvést\n"
    "existující soubor NEW.\n"
    "\n"
    "Hodnota, kterou položka odmítne nebo nepojme celou, neznámý nebo opakovaný\n"
    "sloupec, znak mimo kódování Kamenických a chybný řádek CSV ukončí práci\n"
    "s udáním řádku a sloupce; VÝSTUP pak zůstane, jak byl.\n"
    "\n"
    "Sloupec \"(smazáno)\" z výstupu rda dump --all se přeskočí: smazanou větu\n"
    "označuje položka VM.\n"
    "\n"
    "  --plain  prostý soubor místo souboru NEW\n"
    "\n"
    "Příklad:\n"
    "  rda dump STARY.RDA --format csv | rda load OBRATY.RDF NOVY.RDA\n";

constexpr const char* kCheckHelp =
    "Použití: rda check SOUBOR [--def DEFINICE.RDF]\n"
    "\n"
    "Ověří, co modul souborů při čtení sám neověřuje: kontrolní slovo každé věty,\n"
    "kontrolní součet, počty v koncové větě nebo v hlavičce, adresář vět (bloky,\n"
    "řetěz bloků slotů a slot každé věty) a umístění seznamů hodnot v definici\n"
    "souboru NEW. Každý problém vypíše s číslem věty (od 0) a skončí kódem 1;\n"
    "jinak vypíše jeden řádek souhrnu a skončí kódem 0.\n"
    "\n"
    "  --def DEFINICE.RDF  definice prostého souboru (jinak SOUBOR s příponou .RDF)\n"
    "\n"
    "Příklad:\n"
    "  rda check DATA/OBRATY.RDA --def DEF/OBRATY.RDF\n";

void Print(std::string_view text) { GetEnv()->WriteStdout(text); }

int Usage(const std::string& why, const char* subcommand) {
  PrintError(why + " (nápověda: rda " + (subcommand ? std::string(subcommand) + " " : "") +
             "--help)");
  return kUsageError;
}

// The arguments of one subcommand: positional ones and known options.
struct Parsed {
  std::vector<std::string> positional;
  std::string def;
  std::string format;
  bool all = false;
  bool plain = false;
  bool help = false;
};

// Reads `args` from index 1 on. `takes_value` and `flags` list the options
// the subcommand knows. Returns false with *why on wrong usage.
bool Parse(const std::vector<std::string>& args, const std::vector<std::string>& takes_value,
           const std::vector<std::string>& flags, Parsed* p, std::string* why) {
  auto known = [](const std::vector<std::string>& list, const std::string& name) {
    for (const std::string& s : list) {
      if (s == name) return true;
    }
    return false;
  };
  bool options_end = false;
  for (size_t i = 1; i < args.size(); i++) {
    const std::string& a = args[i];
    if (options_end || a.size() < 2 || a[0] != '-') {
      p->positional.push_back(a);
      continue;
    }
    if (a == "--") {
      options_end = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      p->help = true;
      continue;
    }
    std::string name = a, value;
    const size_t eq = a.find('=');
    const bool inline_value = eq != std::string::npos;
    if (inline_value) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
    }
    if (known(takes_value, name)) {
      if (!inline_value) {
        if (i + 1 >= args.size()) {
          *why = "volba " + name + " potřebuje hodnotu";
          return false;
        }
        value = args[++i];
      }
      (name == "--def" ? p->def : p->format) = value;
    } else if (known(flags, name) && !inline_value) {
      (name == "--all" ? p->all : p->plain) = true;
    } else {
      *why = "neznámá volba " + a;
      return false;
    }
  }
  return true;
}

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
  Parsed p;
  std::string why;
  if (command == "info" || command == "check") {
    const char* help = command == "info" ? kInfoHelp : kCheckHelp;
    if (!Parse(args, {"--def"}, {}, &p, &why)) return Usage(why, command.c_str());
    if (p.help) {
      Print(help);
      return 0;
    }
    if (p.positional.size() != 1) {
      return Usage("rda " + command + " čeká právě jeden datový soubor", command.c_str());
    }
    if (command == "info") return RunInfo({p.positional[0], p.def});
    return RunCheck({p.positional[0], p.def});
  }
  if (command == "dump") {
    if (!Parse(args, {"--def", "--format"}, {"--all"}, &p, &why)) return Usage(why, "dump");
    if (p.help) {
      Print(kDumpHelp);
      return 0;
    }
    if (p.positional.size() != 1) return Usage("rda dump čeká právě jeden datový soubor", "dump");
    DumpOptions o;
    o.path = p.positional[0];
    o.definition = p.def;
    o.all = p.all;
    if (p.format.empty() || p.format == "table") {
      o.format = DumpFormat::kTable;
    } else if (p.format == "csv") {
      o.format = DumpFormat::kCsv;
    } else if (p.format == "json") {
      o.format = DumpFormat::kJson;
    } else {
      return Usage("neznámý formát " + p.format + " (table, csv nebo json)", "dump");
    }
    return RunDump(o);
  }
  if (command == "load") {
    if (!Parse(args, {}, {"--plain"}, &p, &why)) return Usage(why, "load");
    if (p.help) {
      Print(kLoadHelp);
      return 0;
    }
    if (p.positional.size() != 2) {
      return Usage("rda load čeká definici a výstupní soubor", "load");
    }
    LoadOptions o;
    o.definition = p.positional[0];
    o.path = p.positional[1];
    o.plain = p.plain;
    return RunLoad(o);
  }
  return Usage("neznámý podpříkaz " + command, nullptr);
}

}  // namespace pv
