/*
 * Turns the `rda doctor` command line into options, runs the checks of the one program it names
 * and prints what they found. DoctorCommand refuses bad usage before the checks start, then hands
 * a DoctorOptions to RunDoctor, which can also be called directly. There the program's checks fill
 * one Findings object, which is rendered once at the end, as text or JSON, and also decides the
 * returned status.
 */
#include "tools/cmd/doctor.h"

#include "support/text.h"
#include "tools/cmd/doctor_pv120.h"
#include "tools/cmd/doctor_pv150.h"
#include "tools/common/findings.h"
#include "tools/common/rda_console.h"

namespace pv {

// The default of 20 is the initial value of DoctorOptions::shown, and the two formats are the ones
// DoctorCommand accepts, so a change to either has to be made in both places.
const char kDoctorUsage[] =
    "Použití: rda doctor PV120|PV150 ARGUMENTY... [--format text|json] [--shown N]\n"
    "\n"
    "Prohlédne měsíc před během: otevře jen pro čtení vše, co by běh otevřel, s\n"
    "příkazovou řádkou programu v jeho pracovním adresáři, a vypíše, co by běh\n"
    "ukončilo chybou (chyba) a co by ho nechalo skončit dobře s čísly, která\n"
    "nikdo nechtěl (varování). Poznámky nic nemění. Nic nezapisuje.\n"
    "\n"
    "PV120: soubory a definice, položky, které definice nemá nebo neumí jako\n"
    "text, řádky struktury se SUAU1 > SUAU2, s neznámým kódem částky TYPVYP nebo\n"
    "výkazem VYKAZ, rozsahy jednoho výkazu a sloupce, které čtou touž částku\n"
    "účtu dvakrát (i s účty obratů, které do nich padnou), účty tříd 0 až 6 s\n"
    "částkou mimo výkazy 1 a 2, výstupy, které existují.\n"
    "PV150: totéž pro soubory a položky, každé rozúčtování TEXT15, které běh\n"
    "odmítne (znaménko, řádek), skupiny klíčů vstupu, které se vracejí po jiné\n"
    "skupině, účty mimo rozsahy s jejich součty, výstupy, které existují.\n"
    "\n"
    "  --format text  jeden řádek na zjištění: druh, soubor, věta, text (výchozí)\n"
    "  --format json  totéž jako objekt JSON pro skripty\n"
    "  --shown N      kolik zjištění jednoho druhu vypsat (výchozí 20, 0 všechna)\n"
    "\n"
    "Argumenty začínající „-“ oddělte od voleb rda dvojicí --.\n"
    "\n"
    "Příklad, v adresáři měsíce:\n"
    "  rda doctor PV120 03 ../RDF/ OBRATY.RDA 0\n"
    "  rda doctor PV150 03 ../RDF/ ./\n"
    "\n"
    "Návratový kód: 0 v pořádku, 1 chyba nebo varování, 2 chybné použití.\n";

Status DoctorCommand(SubcommandCall& call) {
  static constexpr Option kOptions[] = {{"--format", true}, {"--shown", true}};
  // At least one positional argument is demanded here, which is what lets positional()[0] be read
  // below without a check.
  if (Status s = call.Read(kOptions, kOneOrMore,
                           "rda doctor čeká program PV120 nebo PV150 a jeho argumenty");
      !s.ok()) {
    return s;
  }
  DoctorOptions o;
  o.program = call.positional()[0];
  o.args.assign(call.positional().begin() + 1, call.positional().end());
  const std::string format = call.Value("--format");
  if (format == "json") {
    o.json = true;
  } else if (!format.empty() && format != "text") {
    return call.UsageError("neznámý formát " + format + " (text nebo json)");
  }
  // Without --shown the default held in DoctorOptions stays.
  if (call.Flag("--shown") && !ParseShown(call.Value("--shown"), &o.shown)) {
    return call.UsageError("--shown čeká počet: " + call.Value("--shown"));
  }
  // Compared in upper case, so "pv120" passes; o.program keeps the typed form, which the message
  // quotes.
  const std::string program = UpperAscii(PStr(o.program)).str();
  if (program != "PV120" && program != "PV150") {
    return call.UsageError("neznámý program " + o.program + " (PV120 nebo PV150)");
  }
  return RunDoctor(o);
}

Status RunDoctor(const DoctorOptions& options) {
  const std::string program = UpperAscii(PStr(options.program)).str();
  Findings findings(options.shown);
  if (program == "PV120") {
    DoctorPv120(options.args, &findings);
  } else if (program == "PV150") {
    DoctorPv150(options.args, &findings);
  } else {
    // DoctorCommand has already refused other names, so this answers direct callers of RunDoctor.
    return UsageFailure("neznámý program " + options.program + " (PV120 nebo PV150)", "doctor");
  }
  Output out;
  out << (options.json ? findings.Json(program) : findings.Text(program, out.terminal()));
  // Flushed before the status is chosen: a report that could not be written returns OutputRefused,
  // whatever the findings were.
  if (!out.Flush()) return OutputRefused();
  return findings.ExitCode() == 0 ? Status() : Status::ProblemsShown();
}

}  // namespace pv
