#ifndef PV_TOOLS_COMMON_CSV_H_
#define PV_TOOLS_COMMON_CSV_H_

// Comma-separated values as RFC 4180 lays them out: fields separated by
// ",", records ended by CR LF (a bare LF is accepted too), a field that
// holds a comma, a quotation mark, a line end or a leading or trailing
// blank is enclosed in quotation marks, and a quotation mark inside one is
// written twice. Another separator (";", as Czech spreadsheets save CSV)
// and LF line ends can be asked for. The reader and the writer do not look
// inside the texts beyond those bytes, so any ASCII-compatible encoding
// passes through.

#include <string>
#include <string_view>
#include <vector>

namespace pv {

// How records are written: the separator (not a quotation mark, CR or
// LF) and the line end.
struct CsvStyle {
  char separator = ',';
  bool lf = false;  // LF instead of CR LF
  std::string_view LineEnd() const { return lf ? "\n" : "\r\n"; }
};

// A separator as a command line gives it: one ASCII character other than a
// quotation mark, CR or LF, or "tab"; false for anything else.
bool ParseCsvSeparator(std::string_view text, char* separator);

// Whether a field must be enclosed in quotation marks.
inline bool CsvNeedsQuotes(std::string_view field, char separator = ',') {
  if (field.empty()) return false;
  if (field.front() == ' ' || field.back() == ' ') return true;
  for (char c : field) {
    if (c == separator || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

// CSV for a spreadsheet. A spreadsheet opening CSV takes a cell that
// begins with "=", "+", "-" or "@" for a formula (and one that begins with
// a tab or CR, after the blanks it drops, too), which can fetch data or
// start programs. Such a text goes out with an apostrophe in front, which
// makes it text; so does a text that begins with an apostrophe itself, so
// that reading takes exactly one apostrophe off every text that begins
// with one (UnguardFormula) and gets every text back as it was.
inline bool FormulaGuarded(std::string_view text) {
  if (text.empty()) return false;
  switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
    case '\'': return true;
    default: return false;
  }
}
inline std::string_view UnguardFormula(std::string_view text) {
  return !text.empty() && text.front() == '\'' ? text.substr(1) : text;
}

// Appends one field as it goes into a CSV line (quoted when it must be).
void AppendCsvField(std::string_view field, std::string* out, char separator = ',');
// Appends the fields separated and ended as `style` says; a record of one
// empty field is written as "" (an empty line stands for no record).
void AppendCsvRecord(const std::vector<std::string>& fields, std::string* out,
                     const CsvStyle& style = CsvStyle());

// Reads the records of a CSV text one by one.
//
//   CsvReader r(text);
//   std::vector<std::string> fields;
//   while (r.Next(&fields)) { ... r.line() ... }
//   if (!r.error().empty()) ... r.error_line(), r.error_column() ...
class CsvReader {
 public:
  // `first_line`: the number of the text's first line, for a text that
  // continues another.
  explicit CsvReader(std::string_view text, char separator = ',', int first_line = 1);

  // Reads the next record into *fields. False at the end of the text, or
  // when the record is malformed (error() then says why). An empty line
  // stands for no record and is skipped. The strings of *fields are used
  // again, so that reading allocates nothing once they are long enough.
  bool Next(std::vector<std::string>* fields);
  // The same as views, which hold until the next call: into the text, or,
  // for a field with a doubled quotation mark, into the reader.
  bool Next(std::vector<std::string_view>* fields);

  // The line (from 1) on which the record last read begins.
  int line() const { return record_line_; }
  // The line that follows the records read.
  int next_line() const { return line_; }
  // Why reading stopped (Czech), empty at the regular end; the line (from
  // 1) and the field (from 1) where the fault lies.
  const std::string& error() const { return error_; }
  int error_line() const { return error_line_; }
  int error_column() const { return error_column_; }

 private:
  bool Fail(const char* why, int column);
  size_t UnquotedEnd(size_t pos) const;

  // A field of the record that lies in unquoted_.
  struct Owned {
    size_t field;
    size_t begin;
    size_t size;
  };

  std::string_view text_;
  char separator_;
  bool stops_[256] = {};  // the bytes that end an unquoted field, or fault it
  std::vector<Owned> owned_;
  std::string unquoted_;  // fields with a doubled quotation mark, undoubled
  std::vector<std::string_view> views_;
  size_t pos_ = 0;
  int line_ = 1;
  int record_line_ = 0;
  std::string error_;
  int error_line_ = 0;
  int error_column_ = 0;
};

}  // namespace pv

#endif  // PV_TOOLS_COMMON_CSV_H_
