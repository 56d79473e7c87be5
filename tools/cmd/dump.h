#ifndef PV_TOOLS_CMD_DUMP_H_
#define PV_TOOLS_CMD_DUMP_H_

// `rda dump`: the records of a data file as the engine reads them, one
// text per field exactly as GetField gives it, as an aligned table, CSV with
// a header row of identifiers, a JSON array of objects, or a spreadsheet
// (xlsx). The exact form (the default) keeps every blank the engine gives,
// so that `rda load` makes the same bytes again; the other forms are for
// programs that want plain values: numbers without their padding, texts
// without trailing blanks (--trim), JSON numbers (--typed), and CSV as a
// Czech spreadsheet saves it (";", decimal comma, Windows-1250 or UTF-8
// with a byte-order mark).

#include <string>

#include "tools/common/csv.h"
#include "tools/common/field_text.h"
#include "tools/common/rda_args.h"
#include "tools/common/text_encoding.h"

namespace pv {

enum class DumpFormat { kTable, kCsv, kJson, kXlsx };

struct DumpOptions {
  std::string path;
  std::string definition;  // empty: the .RDF of the same name
  DumpFormat format = DumpFormat::kTable;
  bool all = false;  // deleted records too, with kDeletedColumn
  // Numbers as plain numbers ("1", "-543650.01", "0.5": no blanks, the
  // digits and decimals as the field shows them, "022100" too), texts
  // without trailing blanks (one of blanks alone is empty); a number field
  // whose text is no number loses only the blanks around it. `rda load`
  // stores the same bytes from it.
  bool trim = false;
  // JSON: numbers as JSON numbers, of the trimmed digits without zeros in
  // front (22100).
  bool typed = false;
  // CSV: the separator, LF line ends, a decimal comma in numbers, the
  // encoding and a UTF-8 byte-order mark in front.
  CsvStyle csv;
  bool decimal_comma = false;
  TextEncoding encoding = TextEncoding::kUtf8;
  bool bom = false;
  // CSV for a spreadsheet (--excel): a text that a spreadsheet would take
  // for a formula (see FormulaGuarded in tools/csv.h) gets an apostrophe
  // in front, which `rda load --excel` takes off again.
  bool formula_guard = false;
  // A file instead of standard output, written whole or not at all;
  // needed by xlsx.
  std::string output;
};

// Returns the exit code: 0, or 1 after an error printed to standard error.
Status RunDump(const DumpOptions& options);

// `rda dump` on the command line: its help text, and its run from the
// arguments after "dump".
extern const char kDumpUsage[];
Status DumpCommand(SubcommandCall& call);

}  // namespace pv

#endif  // PV_TOOLS_CMD_DUMP_H_
