/*
 * Writes CSV records and reads them back, quoting fields wherever the bare text would be misread.
 * CsvReader moves pos_ through the text and counts lines in line_; each call of Next starts at the
 * beginning of a line and takes one record. Fail stores the reason and ends the reading. The
 * reader keeps only a view, so the text must outlive it.
 */
#include "tools/csv.h"

namespace pv {

void AppendCsvField(std::string_view field, std::string* out) {
  const bool quote =
      field.find_first_of(",\"\r\n") != std::string_view::npos ||
      (!field.empty() && (field.front() == ' ' || field.back() == ' '));
  if (!quote) {
    out->append(field);
    return;
  }
  out->push_back('"');
  for (char c : field) {
    if (c == '"') out->push_back('"');
    out->push_back(c);
  }
  out->push_back('"');
}

void AppendCsvRecord(const std::vector<std::string>& fields, std::string* out) {
  // An empty line stands for no record: a record of one empty field is
  // written as an empty quoted field, so that it is read back.
  if (fields.size() == 1 && fields[0].empty()) {
    out->append("\"\"\r\n");
    return;
  }
  for (size_t i = 0; i < fields.size(); i++) {
    if (i > 0) out->push_back(',');
    AppendCsvField(fields[i], out);
  }
  out->append("\r\n");
}

CsvReader::CsvReader(std::string_view text) : text_(text) {}

// Moving pos_ to the end makes later calls of Next return false with the error kept. For an
// unclosed quotation mark the line is the last one reached, not the one where the field began.
bool CsvReader::Fail(const char* why, int column) {
  error_ = why;
  error_line_ = line_;
  error_column_ = column;
  pos_ = text_.size();
  return false;
}

bool CsvReader::Next(std::vector<std::string>* fields) {
  fields->clear();
  // Empty lines hold no record.
  while (pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r')) {
    // CR LF counts as one line end.
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') pos_++;
    pos_++;
    line_++;
  }
  if (pos_ >= text_.size()) return false;
  // Kept apart from line_, which moves on when a quoted field spans lines.
  record_line_ = line_;

  std::string field;
  for (;;) {
    const int column = static_cast<int>(fields->size()) + 1;
    field.clear();
    if (pos_ < text_.size() && text_[pos_] == '"') {
      pos_++;
      for (;;) {
        if (pos_ >= text_.size()) return Fail("neukončené uvozovky", column);
        const char c = text_[pos_++];
        if (c == '"') {
          // A doubled mark is one mark of the value: "a""b" is read as a"b.
          if (pos_ < text_.size() && text_[pos_] == '"') {
            field.push_back('"');
            pos_++;
            continue;
          }
          break;
        }
        if (c == '\n') line_++;
        // A CR before LF is not counted, since the LF will be.
        if (c == '\r' && !(pos_ < text_.size() && text_[pos_] == '\n')) line_++;
        field.push_back(c);
      }
      if (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\r' &&
          text_[pos_] != '\n') {
        return Fail("za uzavíracími uvozovkami smí být jen čárka nebo konec řádku", column);
      }
    } else {
      while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\r' &&
             text_[pos_] != '\n') {
        if (text_[pos_] == '"') return Fail("uvozovky uprostřed neuzavřené hodnoty", column);
        field.push_back(text_[pos_++]);
      }
    }
    fields->push_back(field);
    if (pos_ >= text_.size()) return true;
    const char sep = text_[pos_++];
    // After a comma another field always follows, so "a," at the end of the text gives two fields,
    // the second empty.
    if (sep == ',') continue;
    // The end of the line.
    if (sep == '\r' && pos_ < text_.size() && text_[pos_] == '\n') pos_++;
    line_++;
    return true;
  }
}

}  // namespace pv
