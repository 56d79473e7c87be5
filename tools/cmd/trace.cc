/*
 * Checks the command line of `rda trace`, has the figure traced and prints the result.
 * TraceCommand turns the arguments into TraceOptions; RunTrace picks the tracer by program, and
 * the tracer fills a Trace that is rendered as a text table or as JSON. The rendering starts only
 * after the tracer has succeeded, so a failed trace prints no partial rows.
 */
#include "tools/cmd/trace.h"

#include "support/text.h"
#include "tools/common/rda_console.h"
#include "tools/common/rda_text.h"
#include "tools/report/render_text.h"
#include "tools/report/report_layout.h"

namespace pv {

namespace {

// Amounts are whole haléře shown with two decimals: 8150 becomes 81.50 in the plain style. Every
// row must give seven cells in the order of the columns below.
std::string TraceText(const Trace& t, NumberStyle style) {
  auto money = [style](int64_t v) { return AmountText(v, 2, style); };
  // The tracers set this name themselves in capitals, so an exact comparison is enough here
  // whatever case the user typed.
  const bool pv150 = t.program == "PV150";
  ReportTable table;
  table.heading = t.program + ": " + t.target;
  table.source = t.output;
  table.columns = {{"věta", true},
                   {"účet"},
                   {"věta struktury", true},
                   {"rozsah"},
                   {pv150 ? "znaménko" : "kód"},
                   {"částka", true},
                   {"průběžně", true}};
  for (const TraceRow& r : t.rows) {
    // A written row stands for a whole run of records, so its first cell is a span such as 0–4 and
    // the structure cells stay empty.
    if (r.written) {
      table.AddTextRow({std::to_string(r.record) + "–" + std::to_string(r.last_record), "zapíše se",
                        "", "", "", money(r.amount), money(r.running)},
                       RowKind::kTotal);
      continue;
    }
    table.AddTextRow({std::to_string(r.record), r.account,
                      r.structure_record >= 0 ? std::to_string(r.structure_record) : "–", r.range,
                      r.how, money(r.amount), money(r.running)});
  }
  // The total goes into the last cell, under the running sum, so it lines up with the value it was
  // built up to. This row is there even when no record was found.
  table.AddTextRow(
      {"celkem", CountOf(t.records, "věta", "věty", "vět"), "", "", "", "", money(t.total)},
      RowKind::kTotal);
  ReportDocument doc;
  doc.AddTable(std::move(table));
  std::string out = RenderText(doc);
  if (!t.note.empty()) out += t.note + "\n";
  return out;
}

// The object is put together by hand, so each text goes through JsonString. Amounts are bare JSON
// numbers and need the plain style regardless of --plain-numbers: the blanks and comma of the
// Czech style would break the syntax.
std::string TraceJson(const Trace& t) {
  auto number = [](int64_t v) { return AmountText(v, 2, NumberStyle::kPlain); };
  std::string s = "{\n  \"program\": " + JsonString(t.program) +
                  ",\n  \"file\": " + JsonString(t.output) +
                  ",\n  \"target\": " + JsonString(t.target) + ",\n  \"rows\": [";
  for (size_t i = 0; i < t.rows.size(); i++) {
    const TraceRow& r = t.rows[i];
    // The separator goes before each row but the first, which leaves no comma after the last.
    s += i > 0 ? ",\n    {" : "\n    {";
    if (r.written) {
      s += "\"written\": true, \"first_record\": " + std::to_string(r.record) +
           ", \"last_record\": " + std::to_string(r.last_record);
    } else {
      // A missing structure line is null here, where the text form shows a dash. The key for `how`
      // depends on the program: sign for PV150, amount_code for PV120.
      s += "\"record\": " + std::to_string(r.record) + ", \"account\": " + JsonString(r.account) +
           ", \"structure_record\": " +
           (r.structure_record >= 0 ? std::to_string(r.structure_record) : "null") +
           ", \"range\": " + JsonString(r.range) + ", \"" +
           (t.program == "PV150" ? "sign" : "amount_code") + "\": " + JsonString(r.how);
    }
    // Ends both kinds of row, so each branch above must stop without a closing brace.
    s += ", \"amount\": " + number(r.amount) + ", \"running_sum\": " + number(r.running) + "}";
  }
  // With no rows the bracket closes at once, giving an empty array on one line.
  s += t.rows.empty() ? "],\n" : "\n  ],\n";
  s += "  \"records\": " + std::to_string(t.records) + ",\n  \"total\": " + number(t.total) +
       ",\n  \"note\": " + JsonString(t.note) + "\n}\n";
  return s;
}

}  // namespace

// The options and formats listed here must be kept in step with kOptions and the checks in
// TraceCommand.
const char kTraceUsage[] =
    "Použití: rda trace PV120 ARGUMENTY... --cell VÝKAZ/STRANA/ŘÁDEK/SLOUPEC\n"
    "         rda trace PV150 ARGUMENTY... --line ZV/HS/VY/ŘÁDEK\n"
    "         [--format text|json] [--plain-numbers]\n"
    "\n"
    "Ukáže věty vstupu, z nichž se skládá jedno číslo výstupu, tak, jak je program\n"
    "přečte a rozdělí; nic nezapisuje. U buňky PV120 každou větu obratů (číslo\n"
    "věty od 0 a účet), řádek struktury (číslo jeho věty ve struktuře od 0 a\n"
    "rozsah), kód částky, částku, jak ji uloží věta výkazu, a průběžný součet.\n"
    "U řádku PV150 každou větu vstupu skupiny s rozsahem a znaménkem zaúčtování,\n"
    "a po každém úseku vět skupiny součet, který běh zapíše. Nakonec číslo výstupu:\n"
    "tentýž součet, jaký ukáže rda statement nebo rda summary.\n"
    "\n"
    "  --cell VÝKAZ/STRANA/ŘÁDEK/SLOUPEC  buňka výkazu PV120 (výkaz 1 až 3)\n"
    "  --line ZV/HS/VY/ŘÁDEK              řádek 1 až 91 skupiny klíčů PV150\n"
    "  --format text                      tabulka pro člověka (výchozí)\n"
    "  --format json                      řádky a součet jako objekt JSON\n"
    "  --plain-numbers                    1250000.00 místo 1 250 000,00\n"
    "\n"
    "Příklad, v adresáři měsíce:\n"
    "  rda trace PV120 03 ../RDF/ OBRATY.RDA 0 --cell 1/1/3/1\n"
    "  rda trace PV150 03 ../RDF/ ./ --line 01/100/NAB/30\n"
    "\n"
    "Návratový kód: 0 hotovo, 1 chyba (i ta, kterou by skončil běh), 2 chybné použití.\n";

Status TraceCommand(SubcommandCall& call) {
  static constexpr Option kOptions[] = {
      {"--cell", true}, {"--line", true}, {"--format", true}, {"--plain-numbers", false}};
  if (Status s = call.Read(kOptions, kOneOrMore,
                           "rda trace čeká program PV120 nebo PV150 a jeho argumenty");
      !s.ok()) {
    return s;
  }
  TraceOptions o;
  // kOneOrMore has Read refuse an empty list, so the first argument exists. The rest go to the
  // traced program's own parser unchanged.
  o.program = call.positional()[0];
  o.args.assign(call.positional().begin() + 1, call.positional().end());
  o.cell = call.Value("--cell");
  o.line = call.Value("--line");
  o.plain_numbers = call.Flag("--plain-numbers");
  const std::string format = call.Value("--format");
  // No --format means text. The comparison is exact, so JSON in capitals is refused.
  if (format == "json") {
    o.json = true;
  } else if (!format.empty() && format != "text") {
    return call.UsageError("neznámý formát " + format + " (text nebo json)");
  }
  // Used for comparing only; the options and the error message keep the name as typed.
  const std::string program = UpperAscii(PStr(o.program)).str();
  // Each program needs its own option and refuses the other's; an empty value counts as missing.
  if (program == "PV120" && (o.cell.empty() || call.Flag("--line"))) {
    return call.UsageError("PV120 chce --cell VÝKAZ/STRANA/ŘÁDEK/SLOUPEC (a ne --line)");
  }
  if (program == "PV150" && (o.line.empty() || call.Flag("--cell"))) {
    return call.UsageError("PV150 chce --line ZV/HS/VY/ŘÁDEK (a ne --cell)");
  }
  if (program != "PV120" && program != "PV150") {
    return call.UsageError("neznámý program " + o.program + " (PV120 nebo PV150)");
  }
  return RunTrace(o);
}

// Doesn't rely on the checks of TraceCommand: it brings the name to capitals again and refuses an
// unknown program itself. The form of the cell or line is left to the tracer.
Status RunTrace(const TraceOptions& options) {
  const std::string program = UpperAscii(PStr(options.program)).str();
  Trace trace;
  Status status;
  if (program == "PV120") {
    status = TracePv120(options.args, options.cell, &trace);
  } else if (program == "PV150") {
    status = TracePv150(options.args, options.line, &trace);
  } else {
    return UsageFailure("neznámý program " + options.program + " (PV120 nebo PV150)", "trace");
  }
  if (!status.ok()) return status;
  Output out;
  out << (options.json ? TraceJson(trace)
                       : TraceText(trace, options.plain_numbers ? NumberStyle::kPlain
                                                                : NumberStyle::kCzech));
  // Output that can't be written makes the command fail instead of ending with success.
  return out.Flush() ? Status() : OutputRefused();
}

}  // namespace pv
