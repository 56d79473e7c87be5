#include "tools/common/csv.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace pv {

bool ParseCsvSeparator(std::string_view text, char* separator) {
  if (text == "tab" || text == "\\t") {
    *separator = '\t';
    return true;
  }
  if (text.size() != 1) return false;
  const char c = text[0];
  if (c == '"' || c == '\r' || c == '\n' || static_cast<uint8_t>(c) >= 0x80 ||
      (static_cast<uint8_t>(c) < 0x20 && c != '\t')) {
    return false;
  }
  *separator = c;
  return true;
}

void AppendCsvField(std::string_view field, std::string* out, char separator) {
  if (!CsvNeedsQuotes(field, separator)) {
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

void AppendCsvRecord(const std::vector<std::string>& fields, std::string* out,
                     const CsvStyle& style) {
  // An empty line stands for no record: a record of one empty field is
  // written as an empty quoted field, so that it is read back.
  if (fields.size() == 1 && fields[0].empty()) {
    out->append("\"\"").append(style.LineEnd());
    return;
  }
  for (size_t i = 0; i < fields.size(); i++) {
    if (i > 0) out->push_back(style.separator);
    AppendCsvField(fields[i], out, style.separator);
  }
  out->append(style.LineEnd());
}

CsvReader::CsvReader(std::string_view text, char separator, int first_line)
    : text_(text), separator_(separator), line_(first_line) {
  for (char c : {separator, '\r', '\n', '"'}) stops_[static_cast<uint8_t>(c)] = true;
}

bool CsvReader::Fail(const char* why, int column) {
  error_ = why;
  error_line_ = line_;
  error_column_ = column;
  pos_ = text_.size();
  return false;
}

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// The bytes of `word` equal to `c` marked by their high bit; the lowest
// mark is exact (the ones above it may be wrong).
inline uint64_t Equal(uint64_t word, char c) {
  const uint64_t v = word ^ (kOnes * static_cast<uint8_t>(c));
  return (v - kOnes) & ~v & kHighs;
}

}  // namespace

// Where an unquoted field that begins at `pos` ends: at the separator, a
// line end, a quotation mark (which is wrong there) or the end of the text.
// Eight bytes are looked at together.
size_t CsvReader::UnquotedEnd(size_t pos) const {
  const char* const text = text_.data();
  const size_t size = text_.size();
  while (pos + 8 <= size) {
    uint64_t word;
    std::memcpy(&word, text + pos, 8);
    const uint64_t marks =
        Equal(word, separator_) | Equal(word, '\r') | Equal(word, '\n') | Equal(word, '"');
    if (marks != 0) {
      // The first byte in the text is the lowest of the word.
      return pos + static_cast<size_t>(std::countr_zero(marks) / 8);
    }
    pos += 8;
  }
  while (pos < size && !stops_[static_cast<uint8_t>(text[pos])]) pos++;
  return pos;
}

bool CsvReader::Next(std::vector<std::string>* fields) {
  if (!Next(&views_)) {
    fields->clear();
    return false;
  }
  fields->resize(views_.size());
  for (size_t i = 0; i < views_.size(); i++) (*fields)[i].assign(views_[i]);
  return true;
}

bool CsvReader::Next(std::vector<std::string_view>* fields) {
  fields->clear();
  // Empty lines hold no record.
  while (pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r')) {
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') pos_++;
    pos_++;
    line_++;
  }
  if (pos_ >= text_.size()) return false;
  record_line_ = line_;

  const char* const text = text_.data();
  const size_t size = text_.size();
  owned_.clear();
  unquoted_.clear();
  for (;;) {
    const int column = static_cast<int>(fields->size()) + 1;
    if (pos_ < size && text[pos_] == '"') {
      pos_++;
      const size_t begin = pos_;
      bool doubled = false;
      for (;;) {
        if (pos_ >= size) return Fail("neukončené uvozovky", column);
        const char c = text[pos_++];
        if (c == '"') {
          if (pos_ < size && text[pos_] == '"') {
            doubled = true;
            pos_++;
            continue;
          }
          break;
        }
        if (c == '\n') line_++;
        if (c == '\r' && !(pos_ < size && text[pos_] == '\n')) line_++;
      }
      const size_t end = pos_ - 1;  // the closing quotation mark
      if (!doubled) {
        fields->push_back(text_.substr(begin, end - begin));
      } else {
        // Undoubled into unquoted_; its view is made at the end of the
        // record, when unquoted_ no longer moves.
        const size_t at = unquoted_.size();
        for (size_t i = begin; i < end; i++) {
          unquoted_.push_back(text[i]);
          if (text[i] == '"') i++;
        }
        owned_.push_back({fields->size(), at, unquoted_.size() - at});
        fields->emplace_back();
      }
      if (pos_ < size && text[pos_] != separator_ && text[pos_] != '\r' && text[pos_] != '\n') {
        return Fail(separator_ == ','
                        ? "za uzavíracími uvozovkami smí být jen čárka nebo konec řádku"
                        : "za uzavíracími uvozovkami smí být jen oddělovač nebo konec řádku",
                    column);
      }
    } else {
      const size_t begin = pos_;
      pos_ = UnquotedEnd(pos_);
      if (pos_ < size && text[pos_] == '"') {
        return Fail("uvozovky uprostřed neuzavřené hodnoty", column);
      }
      fields->push_back(text_.substr(begin, pos_ - begin));
    }
    if (pos_ >= size) break;
    const char sep = text[pos_++];
    if (sep == separator_) continue;
    // The end of the line.
    if (sep == '\r' && pos_ < size && text[pos_] == '\n') pos_++;
    line_++;
    break;
  }
  for (const Owned& o : owned_) {
    (*fields)[o.field] = std::string_view(unquoted_).substr(o.begin, o.size);
  }
  return true;
}

}  // namespace pv
