#ifndef PV_PV150_COMMAND_LINE_H_
#define PV_PV150_COMMAND_LINE_H_

// The command line of PV150 and the file names formed from it:
//
//   PV150 month definition-prefix data-prefix [variant]
//
// The definition prefix is put in front of every definition name and the
// data prefix in front of every data file name, with no separator added.

#include <string_view>

#include "support/console.h"
#include "support/errors.h"
#include "support/platform.h"
#include "support/pstr.h"

namespace pv {

struct CommandLine {
  PStr month = PStr::WithCapacity(2);    // two characters, "7" becomes "07"
  PStr variant = PStr::WithCapacity(2);  // "15" chooses the STR0816 structure
  PStr definition_prefix;
  PStr data_prefix;
};

// "PV150 MM číslo-uživatele pracovní-adresář" in Kamenický bytes.
PStr Pv150UsageText();

// What `PV150 --help` shows (UTF-8): the command line, every argument, the
// files and an example.
std::string_view Pv150HelpText();

// What the command line gives: the settings of the run, or the message
// that refuses it.
struct Pv150Arguments {
  CommandLine settings;
  bool refused = false;
  Failure refusal;  // shown after "Chyba: " when refused
};

// Takes the run settings from the arguments (argv[0] is the program) and
// does nothing else: it prints nothing and ends nothing. With fewer than
// three arguments the command line is refused with the usage text. So is a
// month that would make the line output name another file of the run: an
// empty month (the input "P150.RDA") with the usage text, a month "MD" in
// any letter case (the unmatched output "P150MD.RDA"; data files are found
// ignoring case) with "PV150: neplatný měsíc " and the month. So is a
// command line that would have the run name a file longer than a name can
// be (a definition, the structure in the parent of `env`'s working
// directory, the input or an output): with NameTooLongMessage of the
// first such name.
Pv150Arguments ParsePv150Arguments(int argc, const char* const* argv, Env* env = GetEnv());

// The definition prefix followed by the definition name, cut to 255.
PStr DefinitionPath(const CommandLine& cl, std::string_view name);
// "STR0816" for the variant "15", otherwise "STRUK08".
PStr StructureName(const CommandLine& cl);
// data prefix + "P150.RDA", + "P150" + month + ".RDA", + "P150MD.RDA".
PStr InputPath(const CommandLine& cl);
PStr LineOutputPath(const CommandLine& cl);
PStr UnmatchedPath(const CommandLine& cl);

}  // namespace pv

#endif  // PV_PV150_COMMAND_LINE_H_
