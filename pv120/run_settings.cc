#include "pv120/run_settings.h"

#include "support/kamenicky.h"

namespace pv {

PStr UsageText() {
  return KamenickyText(" PV120 MM Adresar-RDF Vstup-soubor Typ-výkazu");
}

bool ParseCommandLine(int count, const char* const* args, RunSettings* settings) {
  if (count < 4) return false;
  RunSettings& s = *settings;

  // The first two characters of the month; a shorter one gets a "0" in front.
  PStr month(args[0]);
  month.Truncate(2);
  if (month.size() < 2) month = PStr("0") + month;
  s.month = month;

  s.definition_prefix = PStr(args[1]);
  s.turnover_path = PStr(args[2]);

  char type = args[3][0];
  s.statement_type = (type >= '0' && type <= '3') ? static_cast<uint8_t>(type - '0') : 0;

  s.structure_suffix = count >= 5 ? PStr(args[4]) : PStr();
  s.regroup = count > 5 && std::string_view(args[5]) == "4";
  return true;
}

PStr DefinitionPath(const RunSettings& settings, std::string_view name) {
  return settings.definition_prefix + name;
}

}  // namespace pv
