#ifndef PV_PV120_RUN_SETTINGS_H_
#define PV_PV120_RUN_SETTINGS_H_

// The command line of PV120 turned into the settings of the run:
//
//   PV120 MM Adresar-RDF Vstup-soubor Typ-vykazu [suffix [4]]
//
// month, definition prefix, turnover file, statement type, optional suffix
// of the structure file name, and an optional "4" that switches statement 3
// to its regrouped listing. The settings are made once, before any file is
// opened, and never change.

#include <cstdint>
#include <string_view>

#include "support/console.h"
#include "support/errors.h"
#include "support/options.h"
#include "support/pstr.h"

namespace pv {

struct RunSettings {
  PStr month = PStr::WithCapacity(2);  // '7' -> '07', '2005' -> '20'
  PStr definition_prefix;              // put in front of every definition
  PStr turnover_path;                  // split by the main pass
  // 0 statements 1, 2 and 3; 1, 2 or 3 that statement alone.
  uint8_t statement_type = 0;
  PStr structure_suffix;  // appended to "STR21"
  bool regroup = false;   // regrouped statement 3
};

// The options PV120 opens its files with: an identifier the definition
// lacks reads as the empty text, names split at the first and last dot, no
// key list.
inline Options Pv120Options() {
  Options options;
  options.missing_field = MissingField::kEmptyText;
  options.name_split = NameSplit::kFirstAndLastDot;
  options.key_list = false;
  return options;
}

// The usage text shown when the command line is too short (Kamenický; it
// begins with a blank, so the console shows two blanks after "Chyba:").
PStr Pv120UsageText();

// What `PV120 --help` shows (UTF-8): the command line, every argument, the
// files and an example.
std::string_view Pv120HelpText();

// What the command line gives: the settings of the run, or the message
// that refuses it.
struct Pv120Arguments {
  RunSettings settings;
  bool refused = false;
  Failure refusal;  // shown after "Chyba: " when refused
};

// Takes the settings from the program arguments (argv[0] is the program)
// and does nothing else: it prints nothing and ends nothing. With fewer
// than four arguments the command line is refused with the usage text. An
// argument of an unexpected form is no error: a statement type other than
// "0".."3" selects all statements. A command line that would have the run
// name a file longer than a name can be (a definition, the structure, the
// turnover file or a statement file) is refused with NameTooLongMessage of
// the first such name.
Pv120Arguments ParsePv120Arguments(int argc, const char* const* argv);

// "P12A", "P12B" or "P12C": the file name of statement 1, 2 or 3, which the
// month follows.
std::string_view StatementName(int statement);

// The definition prefix followed directly by `name`, cut to 255 characters;
// the engine adds the ".RDF" extension.
PStr DefinitionPath(const RunSettings& settings, std::string_view name);

}  // namespace pv

#endif  // PV_PV120_RUN_SETTINGS_H_
