/*
 * Prints the records of a data file as an aligned table, CSV or JSON. DumpCommand turns the
 * arguments into DumpOptions, and RunDump opens the file, builds the header and reads the records
 * in one loop. CSV and JSON rows are written as they are read, while table rows wait in
 * TableWriter until the end. Engine messages gather in one ErrorCapture, which the loop consults
 * to decide whether to go on. Header and row cells must be added in the same order, as they are
 * matched by index.
 */
#include "tools/rda_dump.h"

#include <algorithm>
#include <vector>

#include "recfile/live_records.h"
#include "tools/csv.h"
#include "tools/rda_file.h"
#include "tools/rda_text.h"

namespace pv {

namespace {

// Collects the rows of a table: its columns are as wide as their widest
// text, so it is printed only when every record has been read.
class TableWriter {
 public:
  // The header is row 0 and fixes the number of columns; no later row may have more cells.
  explicit TableWriter(std::vector<std::string> head) { rows_.push_back(std::move(head)); }
  // A line end or tab inside a cell would break the alignment, so each becomes one blank. Only the
  // table does this; CSV and JSON get the text unchanged.
  void Add(std::vector<std::string> row) {
    for (std::string& cell : row) {
      for (char& c : cell) {
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
      }
    }
    rows_.push_back(std::move(row));
  }
  // Widths are measured with DisplayWidth, not in bytes, because an accented letter takes more
  // than one byte in UTF-8.
  void Print(Output& out) const {
    std::vector<size_t> width(rows_[0].size(), 0);
    for (const auto& r : rows_) {
      for (size_t c = 0; c < r.size(); c++) width[c] = std::max(width[c], DisplayWidth(r[c]));
    }
    for (size_t i = 0; i < rows_.size(); i++) {
      std::string line;
      for (size_t c = 0; c < rows_[i].size(); c++) {
        if (c > 0) line += " | ";
        line += rows_[i][c];
        // The last cell is not padded, so lines carry no added blanks at their end.
        if (c + 1 < rows_[i].size()) line.append(width[c] - DisplayWidth(rows_[i][c]), ' ');
      }
      out << line << "\n";
      if (i == 0) {
        std::string rule;
        for (size_t c = 0; c < width.size(); c++) {
          // As wide as " | ", so the crossings stand under the bars: widths 4 and 2 give
          // "-----+---".
          if (c > 0) rule += "-+-";
          rule.append(width[c], '-');
        }
        out << rule << "\n";
      }
    }
  }

 private:
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace

const char kDumpUsage[] =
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

int DumpCommand(SubcommandCall& call) {
  static constexpr Option kOptions[] = {{"--def", true}, {"--format", true}, {"--all", false}};
  int exit_code = 0;
  if (!call.Read(kOptions, 1, "rda dump čeká právě jeden datový soubor", &exit_code)) {
    return exit_code;
  }
  DumpOptions o;
  o.path = call.positional()[0];
  o.definition = call.Value("--def");
  o.all = call.Flag("--all");
  const std::string format = call.Value("--format");
  // A missing --format arrives as an empty text and means the table.
  if (format.empty() || format == "table") {
    o.format = DumpFormat::kTable;
  } else if (format == "csv") {
    o.format = DumpFormat::kCsv;
  } else if (format == "json") {
    o.format = DumpFormat::kJson;
  } else {
    return call.UsageError("neznámý formát " + format + " (table, csv nebo json)");
  }
  return RunDump(o);
}

int RunDump(const DumpOptions& options) {
  ErrorCapture capture;
  DataFile data;
  std::string error;
  if (!OpenDataFile(options.path, options.definition, &capture, &data, &error)) {
    PrintError(error);
    return 1;
  }
  RecordFile& f = *data.file;
  const std::vector<const FieldDef*> fields = TextFields(f);

  std::vector<std::string> head;
  // Only the table numbers its records, so in JSON the header and the row both begin with the
  // first field.
  if (options.format == DumpFormat::kTable) head.push_back("věta");
  for (const FieldDef* d : fields) head.push_back(KamToUtf8(d->ident.view()));
  if (options.all) head.push_back(kDeletedColumn);

  Output out;
  std::string line;
  TableWriter table(head);
  if (options.format == DumpFormat::kCsv) {
    AppendCsvRecord(head, &line);
    out << line;
  } else if (options.format == DumpFormat::kJson) {
    out << "[";
  }

  Progress progress("čtení vět", f.RecordCount());
  std::vector<std::string> row;
  bool first = true;
  LiveRecords records(&f, options.all ? LiveRecords::Which::kEvery : LiveRecords::Which::kLive);
  // Every record read counts for the progress, deleted ones too; a message
  // of the engine stops the dump.
  auto keep_going = [&] {
    progress.Update(records.number());
    return !capture.Has();
  };
  while (records.Next(keep_going)) {
    const int32_t n = records.number();
    // Without --all the reader is asked for live records only, so the mark need not be looked up.
    const bool active = !options.all || f.IsActiveRecord();
    // Must stand between IsActiveRecord and the next keep_going: a message left in the capture
    // would end the loop.
    capture.Take({});  // a "VM" of another type counts as live
    row.clear();
    if (options.format == DumpFormat::kTable) row.push_back(std::to_string(n));
    for (const FieldDef* d : fields) row.push_back(KamToUtf8(f.GetField(d->ident).view()));
    if (options.all) row.push_back(active ? "ne" : "ano");
    switch (options.format) {
      case DumpFormat::kTable:
        table.Add(row);
        break;
      case DumpFormat::kCsv:
        line.clear();
        AppendCsvRecord(row, &line);
        out << line;
        break;
      case DumpFormat::kJson: {
        // The comma goes before every record but the first, so none is left hanging after the
        // last.
        line = first ? "\n  {" : ",\n  {";
        for (size_t c = 0; c < row.size(); c++) {
          if (c > 0) line += ", ";
          line += JsonString(head[c]) + ": ";
          // With --all the last cell is the deleted mark, written as a bare boolean: an active
          // record gives false, and the "ne" or "ano" in the row is not used.
          line += options.all && c + 1 == row.size() ? (active ? "false" : "true")
                                                     : JsonString(row[c]);
        }
        line += "}";
        out << line;
        break;
      }
    }
    first = false;
  }
  // Rows already handed to the output are flushed before the message is printed; collected table
  // rows are dropped. The message is taken from the capture that stopped the loop.
  if (records.failed()) {
    progress.Done();
    out.Flush();
    PrintError("věta " + std::to_string(records.number()) + ": " +
               capture.Take(data.MessagePaths()));
    return 1;
  }
  progress.Done();
  if (options.format == DumpFormat::kTable) table.Print(out);
  // With no record the array closes on the same line, as "[]"; otherwise the bracket gets its own
  // line.
  if (options.format == DumpFormat::kJson) out << (first ? "]\n" : "\n]\n");
  f.Close();
  // A failed write also ends with 1, even though every record was read.
  if (!out.Flush()) {
    PrintError("výstup nelze zapsat");
    return 1;
  }
  return 0;
}

}  // namespace pv
