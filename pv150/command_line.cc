#include "pv150/command_line.h"

#include "support/errors.h"
#include "support/kamenicky.h"
#include "support/text.h"

namespace pv {

PStr UsageText() {
  return KamenickyText("PV150 MM číslo-uživatele pracovní-adresář");
}

bool ParseCommandLine(int argc, const char* const* argv, CommandLine* out) {
  if (argc - 1 < 3) {
    CallErrorHook(UsageText());
    return false;
  }
  // An argument of the process may be longer than any text of the system:
  // each is cut to the capacity of the value that receives it.
  out->month.Assign(argv[1]);
  if (out->month.size() == 1) out->month = PStr("0") + out->month;
  out->definition_prefix.Assign(argv[2]);
  out->data_prefix.Assign(argv[3]);
  out->variant.Assign(argc - 1 >= 4 ? argv[4] : "");

  // The month is the only thing that tells the line output apart from the
  // input and from the unmatched output; a month that makes it name one of
  // them would overwrite that file.
  if (out->month.empty()) {
    CallErrorHook(UsageText());
    return false;
  }
  if (UpperAscii(out->month) == "MD") {
    CallErrorHook(KamenickyText("PV150: neplatný měsíc ") + out->month);
    return false;
  }
  return true;
}

PStr DefinitionPath(const CommandLine& cl, std::string_view name) {
  return cl.definition_prefix + name;
}

PStr StructureName(const CommandLine& cl) {
  return PStr(cl.variant == "15" ? "STR0816" : "STRUK08");
}

PStr InputPath(const CommandLine& cl) { return cl.data_prefix + "P150.RDA"; }

PStr LineOutputPath(const CommandLine& cl) {
  return cl.data_prefix + "P150" + cl.month + ".RDA";
}

PStr UnmatchedPath(const CommandLine& cl) {
  return cl.data_prefix + "P150MD.RDA";
}

}  // namespace pv
