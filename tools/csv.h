#ifndef PV_TOOLS_CSV_H_
#define PV_TOOLS_CSV_H_

// Comma-separated values as RFC 4180 lays them out: fields separated by
// ",", records ended by CR LF (a bare LF is accepted too), a field that
// holds a comma, a quotation mark, a line end or a leading or trailing
// blank is enclosed in quotation marks, and a quotation mark inside one is
// written twice. The texts are UTF-8; the reader does not look inside them.

#include <string>
#include <string_view>
#include <vector>

namespace pv {

// Appends one field as it goes into a CSV line (quoted when it must be).
void AppendCsvField(std::string_view field, std::string* out);
// Appends the fields separated by commas and ended by CR LF; a record of
// one empty field is written as "" (an empty line stands for no record).
void AppendCsvRecord(const std::vector<std::string>& fields, std::string* out);

// Reads the records of a CSV text one by one.
//
//   CsvReader r(text);
//   std::vector<std::string> fields;
//   while (r.Next(&fields)) { ... r.line() ... }
//   if (!r.error().empty()) ... r.error_line(), r.error_column() ...
class CsvReader {
 public:
  explicit CsvReader(std::string_view text);

  // Reads the next record into *fields. False at the end of the text, or
  // when the record is malformed (error() then says why). An empty line
  // stands for no record and is skipped.
  bool Next(std::vector<std::string>* fields);

  // The line (from 1) on which the record last read begins.
  int line() const { return record_line_; }
  // Why reading stopped (Czech), empty at the regular end; the line (from
  // 1) and the field (from 1) where the fault lies.
  const std::string& error() const { return error_; }
  int error_line() const { return error_line_; }
  int error_column() const { return error_column_; }

 private:
  bool Fail(const char* why, int column);

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
  int record_line_ = 0;
  std::string error_;
  int error_line_ = 0;
  int error_column_ = 0;
};

}  // namespace pv

#endif  // PV_TOOLS_CSV_H_
