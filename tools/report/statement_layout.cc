/*
 * Reads a statement layout written in TOML into a StatementLayout and stops at the first error,
 * which is reported with its line and column. AsciiToml first rewrites the text in ASCII, toml++
 * parses the result, and Reader walks the tree from Read downwards. Statements are read before
 * checks, and the rows of a page before its formulas, because the later ones are looked up among
 * the earlier. References to rows end up as indexes into the page's rows, so the rows must keep
 * their order afterwards. Built without toml++, parsing only returns an error.
 */
#include "tools/report/statement_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#if PV_HAVE_TOML
// toml++ as a header-only library in this one unit, reporting failures as
// values rather than exceptions.
#define TOML_HEADER_ONLY 1
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>
#endif

#include "support/kamenicky.h"

namespace pv {

// Null when no page has the number. The pointer leads into `pages` and is good only until that
// vector changes.
const LayoutPage* LayoutStatement::FindPage(int64_t number) const {
  for (const LayoutPage& p : pages) {
    if (p.number == number) return &p;
  }
  return nullptr;
}

const LayoutStatement* StatementLayout::FindStatement(int number) const {
  for (const LayoutStatement& s : statements) {
    if (s.number == number) return &s;
  }
  return nullptr;
}

// Checks the last digit against the other seven, weighted 8 down to 2. For 12345679 the sum is
// 8+14+18+20+20+18+14 = 112, its remainder by 11 is 2, and 11 - 2 = 9 matches the last digit.
bool ValidIco(std::string_view ico) {
  if (ico.size() != 8) return false;
  int sum = 0;
  for (size_t i = 0; i < 8; i++) {
    if (ico[i] < '0' || ico[i] > '9') return false;
    if (i < 7) sum += (ico[i] - '0') * static_cast<int>(8 - i);
  }
  // The outer remainder by 10 folds the two-digit results: a remainder of 0 gives 11 and so 1, a
  // remainder of 1 gives 10 and so 0.
  return (11 - sum % 11) % 10 == ico[7] - '0';
}

#if !PV_HAVE_TOML

bool LayoutSupported() { return false; }
const char kLayoutUnsupported[] =
    "rda je sestaveno bez čtení rozvržení výkazů (chybí knihovna toml++, v Debianu "
    "libtomlplusplus-dev)";

// Has the signature of the parser below, so callers need no #if; the layout is left untouched.
Status ParseStatementLayout(const std::string& path, std::string_view, StatementLayout*) {
  return Status::Error(path + ": " + kLayoutUnsupported);
}

#else

bool LayoutSupported() { return true; }
const char kLayoutUnsupported[] = "";

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A character of a row's name: a letter (any character beyond ASCII
// counts as one), a digit, "_" or ".".
bool IsNameChar(char c) {
  // Bytes from 0x80 up are parts of a UTF-8 character, so an accented name passes byte by byte.
  // The cast is needed because char may be signed.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '.' ||
         static_cast<uint8_t>(c) >= 0x80;
}

// The characters (code points) of UTF-8 text, as columns are counted.
int64_t CodePoints(std::string_view s) {
  int64_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are not counted, so „č“, two bytes long, adds
  // one.
  for (char c : s) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

// A TOML text said again in ASCII alone, for the TOML reader: asked whether
// a character beyond ASCII is white space, that reader can reach code its
// own authors declare unreachable, so it is never given one. Such a
// character in a basic string becomes its escape (\uXXXX or \UXXXXXXXX), a
// literal string becomes the basic string of the same value, a comment
// loses its characters beyond ASCII; anywhere else TOML allows none, and
// the text is refused there. The values the reader then gives are the
// text's own.
class AsciiToml {
 public:
  // False, with the place (line and column from 1, in characters of the
  // text) and the reason, when the text cannot be said so.
  bool Convert(std::string_view s, int64_t* line, int64_t* column, std::string* why);
  const std::string& text() const { return out_; }
  // The column of the text that a column of the converted line stands for.
  int64_t OriginalColumn(int64_t line, int64_t column) const;

 private:
  enum class In { kNothing, kComment, kBasic, kLiteral, kMultiBasic, kMultiLiteral };
  // Appends `what`, which stands for one character of the text.
  void Put(std::string_view what) {
    out_.append(what);
    // A replacement of one character leaves the columns of the line as they were, so only longer
    // ones are noted.
    if (what.size() > 1)
      shifts_.push_back({lines_, Column(), static_cast<int64_t>(what.size()) - 1});
  }
  int64_t Column() const { return static_cast<int64_t>(out_.size() - out_line_start_) + 1; }

  struct Shift {
    int64_t line, column, extra;  // after `column` of the converted line, `extra` more
  };
  std::string out_;
  std::vector<Shift> shifts_;
  // Counts the lines of both texts at once: newlines are copied one for one, so a line number from
  // the TOML reader needs no translation.
  int64_t lines_ = 1;
  size_t out_line_start_ = 0;
};

// One pass over the bytes with a small state machine. It follows strings and comments only; the
// rest of the TOML grammar is left to the parser, which reports its own errors.
bool AsciiToml::Convert(std::string_view s, int64_t* line, int64_t* column, std::string* why) {
  In in = In::kNothing;
  size_t line_start = 0;
  auto starts = [&s](size_t i, std::string_view what) { return s.substr(i, what.size()) == what; };
  auto fail = [&](size_t i, const char* reason) {
    *line = lines_;
    *column = CodePoints(s.substr(line_start, i - line_start)) + 1;
    *why = reason;
    return false;
  };
  out_.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '\n') {
      // A newline ends a comment and also a one-line string left open, which the parser then
      // refuses; multi-line strings go on.
      if (in == In::kComment || in == In::kBasic || in == In::kLiteral) in = In::kNothing;
      out_ += c;
      lines_++;
      line_start = ++i;
      out_line_start_ = out_.size();
      continue;
    }
    if (static_cast<uint8_t>(c) >= 0x80) {
      size_t next = i;
      uint32_t code_point = 0;
      if (!DecodeUtf8(s, &next, &code_point)) return fail(i, "neplatné UTF-8");
      char escape[16];
      switch (in) {
        case In::kNothing:
          return fail(i, "znak mimo ASCII smí stát jen v řetězci nebo v komentáři");
        case In::kComment: Put("?"); break;
        default:
          // Four hexadecimal digits reach only to U+FFFF; above it TOML needs the long form, so
          // U+1F600 becomes \U0001F600.
          std::snprintf(escape, sizeof escape, code_point <= 0xFFFF ? "\\u%04X" : "\\U%08X",
                        static_cast<unsigned>(code_point));
          Put(escape);
          break;
      }
      i = next;
      continue;
    }
    switch (in) {
      case In::kNothing:
        // Three quotes are tried before one: otherwise """ would be read as an empty string
        // followed by the start of another.
        if (c == '#') {
          in = In::kComment;
        } else if (starts(i, "\"\"\"")) {
          in = In::kMultiBasic;
          out_ += "\"\"\"";
          i += 3;
          continue;
        } else if (starts(i, "'''")) {
          in = In::kMultiLiteral;
          out_ += "\"\"\"";
          i += 3;
          continue;
        } else if (c == '"') {
          in = In::kBasic;
        } else if (c == '\'') {
          in = In::kLiteral;
          out_ += '"';
          i++;
          continue;
        }
        out_ += c;
        i++;
        break;
      case In::kComment:
        out_ += c;
        i++;
        break;
      case In::kBasic:
      case In::kMultiBasic:
        if (c == '\\') {
          // An escape is ASCII: a backslash before anything else is left
          // to the reader's refusal, its character said as an escape.
          out_ += c;
          i++;
          continue;
        }
        if (in == In::kMultiBasic && starts(i, "\"\"\"")) {
          size_t end = i + 3;
          // TOML lets a multi-line string end with one or two quotes of its own before the closing
          // three, so a run of up to five is taken whole. Stopping after three would open a new
          // string with the rest.
          for (int extra = 0; extra < 2 && end < s.size() && s[end] == '"'; extra++) end++;
          out_.append(s.substr(i, end - i));
          i = end;
          in = In::kNothing;
          continue;
        }
        if (in == In::kBasic && c == '"') in = In::kNothing;
        out_ += c;
        i++;
        break;
      case In::kLiteral:
      case In::kMultiLiteral:
        if (in == In::kMultiLiteral && starts(i, "'''")) {
          // For a run of four quotes end - i - 3 is 1: one ' goes into the value, and the closing
          // three are written as """.
          size_t end = i + 3;
          for (int extra = 0; extra < 2 && end < s.size() && s[end] == '\''; extra++) end++;
          out_.append(end - i - 3, '\'');  // quotes of the value before the closing three
          out_ += "\"\"\"";
          i = end;
          in = In::kNothing;
          continue;
        }
        if (in == In::kLiteral && c == '\'') {
          out_ += '"';
          in = In::kNothing;
        } else if (c == '"' || c == '\\') {
          // Both characters are plain in a literal string but special in a basic one: the literal
          // 'a\b' is written "a\\b".
          Put(c == '"' ? "\\\"" : "\\\\");
        } else {
          out_ += c;
        }
        i++;
        break;
    }
  }
  return true;
}

int64_t AsciiToml::OriginalColumn(int64_t line, int64_t column) const {
  int64_t original = column;
  for (const Shift& s : shifts_) {
    if (s.line == line && s.column < column) original -= s.extra;
  }
  return original;
}

// Walks the parsed tree and fills the layout. Its reading methods return false once something has
// failed, and the caller must pass that on at once; the reason is already in error_.
class Reader {
 public:
  Reader(const std::string& path, StatementLayout* out) : path_(path), out_(out) {}

  bool Read(std::string_view text);
  // The first failure, "PATH:LINE:COLUMN: reason"; empty before one.
  const std::string& error() const { return error_; }

 private:
  using Keys = std::initializer_list<std::string_view>;

  // Records the first failure, at the place of a node (line and column
  // from 1, counted in characters).
  bool Fail(const toml::source_region& at, const std::string& why) {
    return FailAtColumn(at.begin.line, ascii_.OriginalColumn(at.begin.line, at.begin.column), why);
  }
  bool FailAtColumn(int64_t line, int64_t column, const std::string& why) {
    if (error_.empty()) {
      error_ = path_ + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + why;
    }
    // Always false, so that a caller can record the failure and leave in one statement.
    return false;
  }
  bool Fail(const toml::node& at, const std::string& why) { return Fail(at.source(), why); }
  // `offset` characters into the value that begins at the node.
  bool FailAt(const toml::node& at, int64_t offset, const std::string& why) {
    const toml::source_region& r = at.source();
    // The offset is in characters of the source text, so it is added after the column has been
    // translated back, not before.
    return FailAtColumn(r.begin.line, ascii_.OriginalColumn(r.begin.line, r.begin.column) + offset,
                        why);
  }

  // Refuses a key the table may not hold.
  bool OnlyKeys(const toml::table& t, Keys keys, const std::string& what);
  // For these three a missing key is no error and leaves *out as it was; a value of the wrong type
  // is refused.
  bool Text(const toml::table& t, std::string_view key, std::string* out);
  bool Integer(const toml::table& t, std::string_view key, int64_t* out, bool* given);
  bool Flag(const toml::table& t, std::string_view key, bool* out);
  // An array of tables (or one table) under key.
  bool Tables(const toml::table& t, std::string_view key, const std::string& what,
              std::vector<const toml::table*>* out);
  bool Columns(const toml::table& t, std::map<int64_t, std::string>* out);

  bool Firm(const toml::table& t);
  bool Signatures(const toml::table& t);
  bool Statement(const toml::table& t);
  bool Page(const toml::table& t, int statement, LayoutPage* page);
  bool Row(const toml::table& t, LayoutRow* row, const toml::node** formula);
  bool Terms(const toml::node& node, bool sum, const LayoutPage& page, std::string_view where,
             std::vector<LayoutTerm>* terms);
  bool OrderTotals(LayoutPage* page, const std::vector<const toml::table*>& rows,
                   std::string_view where);
  bool Check(const toml::table& t);
  bool Place(const toml::node* node, const toml::table& check, std::string_view key,
             LayoutPlace* place);

  // A reference: the caller's path must outlive the reader, as it does in ParseStatementLayout.
  const std::string& path_;
  StatementLayout* out_;
  std::string error_;
  AsciiToml ascii_;  // the text as the TOML reader is given it
};

std::string Quoted(std::string_view s) { return "„" + std::string(s) + "“"; }

std::string PageName(int statement, int64_t page) {
  return "výkaz " + std::to_string(statement) + ", strana " + std::to_string(page);
}

// An unknown key is an error, so a misspelled optional key is reported instead of quietly leaving
// its default. A new key must also be added to the list its caller passes.
bool Reader::OnlyKeys(const toml::table& t, Keys keys, const std::string& what) {
  for (auto&& [key, value] : t) {
    if (std::find(keys.begin(), keys.end(), key.str()) != keys.end()) continue;
    std::string known;
    for (std::string_view k : keys) known += (known.empty() ? "" : ", ") + std::string(k);
    return Fail(key.source(),
                "neznámý klíč " + Quoted(key.str()) + " v " + what + " (zná " + known + ")");
  }
  return true;
}

bool Reader::Text(const toml::table& t, std::string_view key, std::string* out) {
  const toml::node* n = t.get(key);
  if (n == nullptr) return true;
  if (!n->is_string()) return Fail(*n, Quoted(key) + " má být text v uvozovkách");
  *out = n->as_string()->get();
  return true;
}

// `given` tells a missing number from a 0 written out, which the value alone could not.
bool Reader::Integer(const toml::table& t, std::string_view key, int64_t* out, bool* given) {
  const toml::node* n = t.get(key);
  *given = n != nullptr;
  if (n == nullptr) return true;
  if (!n->is_integer()) return Fail(*n, Quoted(key) + " má být celé číslo");
  *out = n->as_integer()->get();
  return true;
}

bool Reader::Flag(const toml::table& t, std::string_view key, bool* out) {
  const toml::node* n = t.get(key);
  if (n == nullptr) return true;
  if (!n->is_boolean()) return Fail(*n, Quoted(key) + " má být true nebo false");
  *out = n->as_boolean()->get();
  return true;
}

// A single table counts as an array of one, so [check] works like [[check]]. The pointers lead
// into the parsed tree and live only as long as it does.
bool Reader::Tables(const toml::table& t, std::string_view key, const std::string& what,
                    std::vector<const toml::table*>* out) {
  out->clear();
  const toml::node* n = t.get(key);
  if (n == nullptr) return true;
  if (n->is_table()) {
    out->push_back(n->as_table());
    return true;
  }
  if (!n->is_array()) return Fail(*n, Quoted(key) + " má být " + what + " ([[...]])");
  for (const toml::node& item : *n->as_array()) {
    if (!item.is_table()) return Fail(item, Quoted(key) + " má být " + what + " ([[...]])");
    out->push_back(item.as_table());
  }
  return true;
}

// Adds to what the map already holds. A page begins with its statement's headings, so { 1 = "A", 2
// = "B" } there and { 2 = "C" } on the page give A and C.
bool Reader::Columns(const toml::table& t, std::map<int64_t, std::string>* out) {
  const toml::node* n = t.get("columns");
  if (n == nullptr) return true;
  if (!n->is_table()) {
    return Fail(*n, "„columns“ má být tabulka nadpisů sloupců: columns = { 1 = \"Běžné období\" }");
  }
  for (auto&& [key, value] : *n->as_table()) {
    const std::string_view k = key.str();
    // TOML keys are text even when written as digits. Nine digits at most keep the number well
    // inside what stoll can take.
    if (k.empty() || k.size() > 9 || !std::all_of(k.begin(), k.end(), IsDigit)) {
      return Fail(key.source(), "sloupec " + Quoted(k) + " není číslo sloupce");
    }
    if (!value.is_string()) return Fail(value, "nadpis sloupce má být text v uvozovkách");
    (*out)[std::stoll(std::string(k))] = value.as_string()->get();
  }
  return true;
}

bool Reader::Firm(const toml::table& t) {
  if (!OnlyKeys(t, {"name", "ico", "seat", "units", "units_whole"}, "[firm]")) return false;
  if (!Text(t, "name", &out_->firm) || !Text(t, "ico", &out_->ico) ||
      !Text(t, "seat", &out_->seat) || !Text(t, "units", &out_->units) ||
      !Text(t, "units_whole", &out_->units_whole)) {
    return false;
  }
  // An empty IČO counts as not given, so past this test the key exists and get may be
  // dereferenced.
  if (!out_->ico.empty() && !ValidIco(out_->ico)) {
    return Fail(*t.get("ico"),
                "IČO " + Quoted(out_->ico) + " není osm číslic se správnou kontrolní číslicí");
  }
  return true;
}

bool Reader::Signatures(const toml::table& t) {
  if (!OnlyKeys(t, {"prepared_by", "approved_by", "date"}, "[signatures]")) return false;
  out_->signatures.given = true;
  return Text(t, "prepared_by", &out_->signatures.prepared_by) &&
         Text(t, "approved_by", &out_->signatures.approved_by) &&
         Text(t, "date", &out_->signatures.date);
}

// Builds the statement apart and adds it to the layout only when it is complete, so FindStatement
// sees finished ones only.
bool Reader::Statement(const toml::table& t) {
  if (!OnlyKeys(t, {"number", "title", "period", "columns", "new_page", "page"}, "[[statement]]")) {
    return false;
  }
  LayoutStatement s;
  int64_t number = 0;
  bool given = false;
  if (!Integer(t, "number", &number, &given)) return false;
  if (!given) return Fail(t, "výkaz nemá „number“ (1 P12A, 2 P12B, 3 P12C)");
  if (number < 1 || number > 3) {
    return Fail(*t.get("number"), "neznámý výkaz " + std::to_string(number) +
                                      ": výkazy jsou 1 (P12A), 2 (P12B) a 3 (P12C)");
  }
  s.number = static_cast<int>(number);
  if (out_->FindStatement(s.number) != nullptr) {
    return Fail(*t.get("number"), "výkaz " + std::to_string(number) + " je v rozvržení dvakrát");
  }
  std::string period;
  if (!Text(t, "title", &s.title) || !Text(t, "period", &period) ||
      !Flag(t, "new_page", &s.new_page)) {
    return false;
  }
  if (period == "as_of" || period.empty()) {
    s.period = PeriodKind::kAsOf;
  } else if (period == "year_to_date") {
    s.period = PeriodKind::kYearToDate;
  } else if (period == "month") {
    s.period = PeriodKind::kMonth;
  } else {
    return Fail(*t.get("period"),
                "období " + Quoted(period) + " není as_of, year_to_date ani month");
  }
  std::map<int64_t, std::string> columns;
  if (!Columns(t, &columns)) return false;
  std::vector<const toml::table*> pages;
  if (!Tables(t, "page", "pole stran", &pages)) return false;
  for (const toml::table* p : pages) {
    LayoutPage page;
    page.columns = columns;
    if (!Page(*p, s.number, &page)) return false;
    // The number is known only after Page has run. It has to be unique within the statement, since
    // checks find a page by it.
    if (s.FindPage(page.number) != nullptr) {
      return Fail(*p->get("number"), PageName(s.number, page.number) + " je v rozvržení dvakrát");
    }
    s.pages.push_back(std::move(page));
  }
  out_->statements.push_back(std::move(s));
  return true;
}

bool Reader::Page(const toml::table& t, int statement, LayoutPage* page) {
  if (!OnlyKeys(t, {"number", "title", "columns", "new_page", "row"}, "[[statement.page]]")) {
    return false;
  }
  bool given = false;
  if (!Integer(t, "number", &page->number, &given)) return false;
  if (!given) return Fail(t, "strana nemá „number“");
  if (!Text(t, "title", &page->title) || !Flag(t, "new_page", &page->new_page) ||
      !Columns(t, &page->columns)) {
    return false;
  }
  const std::string where = PageName(statement, page->number);
  std::vector<const toml::table*> rows;
  if (!Tables(t, "row", "pole řádků", &rows)) return false;
  // The rows first, so that a formula may name a row below it.
  std::vector<const toml::node*> formulas(rows.size(), nullptr);
  // Tables and rows share one index: page->rows[i] comes from rows[i], and its formula is
  // formulas[i]. Leaving out a row here would break the second pass and OrderTotals.
  for (size_t i = 0; i < rows.size(); i++) {
    LayoutRow row;
    if (!Row(*rows[i], &row, &formulas[i])) return false;
    for (const LayoutRow& other : page->rows) {
      if (row.numbered && other.numbered && other.number == row.number) {
        return Fail(*rows[i]->get("row"),
                    where + ": řádek " + std::to_string(row.number) + " je v rozvržení dvakrát");
      }
      if (!row.id.empty() && other.id == row.id) {
        return Fail(*rows[i]->get("id"),
                    where + ": řádek " + Quoted(row.id) + " je v rozvržení dvakrát");
      }
    }
    page->rows.push_back(std::move(row));
  }
  for (size_t i = 0; i < rows.size(); i++) {
    if (formulas[i] == nullptr) continue;
    // Row lets through only one of the two keys, so the presence of „sum“ decides which grammar
    // applies.
    const bool sum = rows[i]->get("sum") != nullptr;
    if (!Terms(*formulas[i], sum, *page, where, &page->rows[i].terms)) return false;
  }
  return OrderTotals(page, rows, where);
}

bool Reader::Row(const toml::table& t, LayoutRow* row, const toml::node** formula) {
  if (!OnlyKeys(t, {"row", "id", "caption", "level", "sum", "formula"}, "[[statement.page.row]]")) {
    return false;
  }
  // The conversion to ASCII keeps the line numbers, so this is the line in the user's text.
  row->line = static_cast<int>(t.source().begin.line);
  std::string level;
  if (!Integer(t, "row", &row->number, &row->numbered) || !Text(t, "id", &row->id) ||
      !Text(t, "caption", &row->caption) || !Text(t, "level", &level)) {
    return false;
  }
  if (!row->id.empty()) {
    // Terms tells a number from a name by the first character, so a name must not begin with a
    // digit.
    if (IsDigit(row->id[0]) || !std::all_of(row->id.begin(), row->id.end(), IsNameChar)) {
      return Fail(*t.get("id"), "jméno řádku " + Quoted(row->id) +
                                    " má být z písmen, číslic, „_“ a „.“ a začínat písmenem");
    }
  }
  const toml::node* sum = t.get("sum");
  const toml::node* f = t.get("formula");
  if (sum != nullptr && f != nullptr) return Fail(*f, "řádek má buď „sum“, nebo „formula“");
  *formula = sum != nullptr ? sum : f;
  row->total = *formula != nullptr;
  if (*formula != nullptr && !(*formula)->is_string()) {
    return Fail(**formula,
                "součet má být text v uvozovkách: sum = \"1..4\", formula = \"1 + 2 - 5\"");
  }
  if (level.empty()) {
    // Without a level the kind of row decides: one with a number or a total is an item, a bare
    // caption a heading.
    row->level = row->numbered || row->total ? RowLevel::kItem : RowLevel::kHeading;
  } else if (level == "heading") {
    row->level = RowLevel::kHeading;
  } else if (level == "item") {
    row->level = RowLevel::kItem;
  } else if (level == "subitem") {
    row->level = RowLevel::kSubItem;
  } else {
    return Fail(*t.get("level"), "úroveň " + Quoted(level) + " není heading, item ani subitem");
  }
  if (!row->numbered && !row->total && row->caption.empty()) {
    return Fail(t, "řádek nemá „row“, součet ani text");
  }
  return true;
}

// sum:     ITEM {"," ITEM}            every item added
// formula: ["-"] ITEM {("+"|"-") ITEM}
// ITEM:    NUMBER | NUMBER ".." NUMBER | NAME
bool Reader::Terms(const toml::node& node, bool sum, const LayoutPage& page, std::string_view where,
                   std::vector<LayoutTerm>* terms) {
  // Row has made sure that the node is a string. Positions in s are bytes; they are turned into
  // characters only for messages.
  const std::string_view s = node.as_string()->get();
  size_t i = 0;
  // The column of s[at]: after the opening quote.
  auto fail = [&](size_t at, const std::string& why) {
    // In "1 + 20" with no row 20 the failing byte is 4, and the offset 5 also counts the opening
    // quote.
    return FailAt(node, 1 + CodePoints(s.substr(0, at)), why);
  };
  auto blanks = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) i++;
  };
  auto number = [&](int64_t* v) {
    const size_t start = i;
    while (i < s.size() && IsDigit(s[i])) i++;
    // Any eighteen digits fit int64_t; nineteen might not, and stoll would throw.
    if (i == start || i - start > 18) return false;
    *v = std::stoll(std::string(s.substr(start, i - start)));
    return true;
  };
  bool minus = false;
  blanks();
  // A sign before the first item belongs to formulas only; in a sum the minus falls through to the
  // error at the end of the loop's choice.
  if (!sum && i < s.size() && s[i] == '-') {
    minus = true;
    i++;
    blanks();
  }
  // Each turn reads one item and the separator after it. The loop succeeds only right after an
  // item, so an empty text or a trailing comma or + is refused.
  for (;;) {
    const size_t start = i;
    LayoutTerm term;
    term.minus = minus;
    if (i < s.size() && IsDigit(s[i])) {
      if (!number(&term.first)) return fail(start, "číslo řádku je příliš dlouhé");
      // The dots must follow the number without blanks. At the end of the text substr gives an
      // empty view, so "1" alone takes the other branch.
      if (s.substr(i, 2) == "..") {
        i += 2;
        if (!number(&term.last)) return fail(i, "rozsah řádků má být OD..DO, například 1..4");
        // Equal ends are a range of one row. The rows inside a range are not looked up here,
        // unlike a single number.
        if (term.last < term.first) return fail(start, "rozsah řádků jde pozpátku");
        term.range = true;
      } else {
        const auto it = std::find_if(page.rows.begin(), page.rows.end(), [&](const LayoutRow& r) {
          return r.numbered && r.number == term.first;
        });
        if (it == page.rows.end()) {
          return fail(start, std::string(where) + ": řádek " + std::to_string(term.first) +
                                 " v rozvržení strany není");
        }
        term.row = static_cast<size_t>(it - page.rows.begin());
      }
    } else if (i < s.size() && IsNameChar(s[i])) {
      while (i < s.size() && IsNameChar(s[i])) i++;
      // Dots are name characters, so "A..B" is read as one name; ranges are made of numbers only.
      const std::string_view name = s.substr(start, i - start);
      const auto it = std::find_if(page.rows.begin(), page.rows.end(),
                                   [&](const LayoutRow& r) { return r.id == name; });
      if (it == page.rows.end()) {
        return fail(start,
                    std::string(where) + ": řádek " + Quoted(name) + " v rozvržení strany není");
      }
      term.row = static_cast<size_t>(it - page.rows.begin());
      if (!it->numbered && !it->total) {
        return fail(start,
                    std::string(where) + ": řádek " + Quoted(name) + " je nadpis bez částek");
      }
    } else {
      return fail(start, "čeká se číslo řádku, rozsah OD..DO nebo jméno řádku");
    }
    terms->push_back(term);
    blanks();
    if (i == s.size()) return true;
    if (sum ? s[i] != ',' : s[i] != '+' && s[i] != '-') {
      return fail(i, sum ? "řádky součtu se oddělují čárkou: sum = \"1..4, 7\""
                         : "členy vzorce se spojují + a -: formula = \"1 + 2 - 5\"");
    }
    // The separator is the sign of the next item: "1 + 2 - 5" adds rows 1 and 2 and takes away row
    // 5.
    minus = !sum && s[i] == '-';
    i++;
    blanks();
  }
}

// Orders the totals so that each comes after the totals it takes (Kahn's
// algorithm, without recursion); what cannot be ordered is a cycle.
bool Reader::OrderTotals(LayoutPage* page, const std::vector<const toml::table*>& rows,
                         std::string_view where) {
  const size_t n = page->rows.size();
  // waiting[i] counts the totals row i still needs, and takers[j] lists the rows to tell when
  // total j is done. A total named twice is counted twice and listed twice, so the two stay in
  // balance.
  std::vector<size_t> waiting(n, 0);
  std::vector<std::vector<size_t> > takers(n);
  for (size_t i = 0; i < n; i++) {
    for (const LayoutTerm& t : page->rows[i].terms) {
      // Terms sets no row index for a range, so a range must be skipped before t.row is used. Rows
      // that are not totals need no ordering.
      if (t.range || !page->rows[t.row].total) continue;
      waiting[i]++;
      takers[t.row].push_back(i);
    }
  }
  std::vector<size_t> ready;
  for (size_t i = 0; i < n; i++) {
    if (page->rows[i].total && waiting[i] == 0) ready.push_back(i);
  }
  // With A = B + C at index 0, B at 1 and C at 2, A waits for 2. C is taken first, then B, which
  // brings A to 0, so total_order becomes 2, 1, 0.
  while (!ready.empty()) {
    const size_t i = ready.back();
    ready.pop_back();
    page->total_order.push_back(i);
    for (size_t taker : takers[i]) {
      if (--waiting[taker] == 0) ready.push_back(taker);
    }
  }
  for (size_t i = 0; i < n; i++) {
    // A total that names itself waits for itself, so it ends here too.
    if (!page->rows[i].total || waiting[i] == 0) continue;
    const LayoutRow& r = page->rows[i];
    const std::string name = !r.id.empty()        ? Quoted(r.id)
                             : !r.caption.empty() ? Quoted(r.caption)
                                                  : std::to_string(r.number);
    const toml::node* at = rows[i]->get("sum");
    if (at == nullptr) at = rows[i]->get("formula");
    return Fail(*at, std::string(where) + ": součtový řádek " + name +
                         " se počítá sám ze sebe (součty tvoří kruh)");
  }
  return true;
}

// Resolves one side of a check to a statement, a page and an index into the page's rows. `node`
// may be null; the error then stands at the check itself, which has the only known place.
bool Reader::Place(const toml::node* node, const toml::table& check, std::string_view key,
                   LayoutPlace* place) {
  if (node == nullptr) {
    return Fail(check, "kontrola nemá „" + std::string(key) +
                           "“ = { statement = 1, page = 1, row = \"AKTIVA\" }");
  }
  if (!node->is_table()) {
    return Fail(*node, Quoted(key) + " má být { statement = 1, page = 1, row = \"AKTIVA\" }");
  }
  const toml::table& t = *node->as_table();
  if (!OnlyKeys(t, {"statement", "page", "row", "column"}, "místě kontroly")) return false;
  int64_t statement = 0;
  bool given = false;
  if (!Integer(t, "statement", &statement, &given)) return false;
  if (!given) return Fail(t, "místo kontroly nemá „statement“");
  // The clamp keeps the cast from wrapping: 4294967297 becomes 9, not 1. Statement accepts only 1
  // to 3, so 0 and 9 match nothing, and the message still shows the number as written.
  const LayoutStatement* s =
      out_->FindStatement(static_cast<int>(std::clamp<int64_t>(statement, 0, 9)));
  if (s == nullptr) {
    return Fail(*t.get("statement"), "výkaz " + std::to_string(statement) + " v rozvržení není");
  }
  place->statement = s->number;
  if (!Integer(t, "page", &place->page, &given)) return false;
  if (!given) return Fail(t, "místo kontroly nemá „page“");
  const LayoutPage* p = s->FindPage(place->page);
  if (p == nullptr) {
    return Fail(*t.get("page"), PageName(s->number, place->page) + " v rozvržení není");
  }
  const toml::node* row = t.get("row");
  if (row == nullptr) return Fail(t, "místo kontroly nemá „row“");
  const std::string where = PageName(s->number, p->number);
  auto found = p->rows.end();
  if (row->is_integer()) {
    const int64_t number = row->as_integer()->get();
    found = std::find_if(p->rows.begin(), p->rows.end(),
                         [&](const LayoutRow& r) { return r.numbered && r.number == number; });
    if (found == p->rows.end()) {
      return Fail(*row, where + ": řádek " + std::to_string(number) + " v rozvržení není");
    }
  } else if (row->is_string()) {
    const std::string_view name = row->as_string()->get();
    found = std::find_if(p->rows.begin(), p->rows.end(),
                         [&](const LayoutRow& r) { return r.id == name; });
    if (found == p->rows.end()) {
      return Fail(*row, where + ": řádek " + Quoted(name) + " v rozvržení není");
    }
  } else {
    return Fail(*row, "„row“ má být číslo řádku nebo jméno řádku v uvozovkách");
  }
  if (!found->numbered && !found->total) {
    return Fail(*row, where + ": řádek " + Quoted(found->caption) + " je nadpis bez částek");
  }
  place->row = static_cast<size_t>(found - p->rows.begin());
  // The column may be left out; Check then demands that the other side leaves it out too.
  return Integer(t, "column", &place->column, &place->has_column);
}

bool Reader::Check(const toml::table& t) {
  if (!OnlyKeys(t, {"name", "left", "right", "tolerance"}, "[[check]]")) return false;
  LayoutCheck c;
  if (!Text(t, "name", &c.name)) return false;
  if (c.name.empty()) return Fail(t, "kontrola nemá „name“");
  if (!Place(t.get("left"), t, "left", &c.left) || !Place(t.get("right"), t, "right", &c.right)) {
    return false;
  }
  if (c.left.has_column != c.right.has_column) {
    return Fail(t, "kontrola " + Quoted(c.name) +
                       ": „column“ mají mít obě strany, nebo žádná (pak každý sloupec)");
  }
  if (const toml::node* n = t.get("tolerance")) {
    // Stays -1 for a value that is no number, so the range test refuses it. The test is written as
    // a negation so that NaN, for which both comparisons are false, is refused as well.
    double v = -1;
    if (n->is_integer()) v = static_cast<double>(n->as_integer()->get());
    if (n->is_floating_point()) v = n->as_floating_point()->get();
    if (!(v >= 0 && v <= 1e15)) return Fail(*n, "tolerance má být částka v Kč, 0 nebo víc");
    // Kept in hundredths of a crown. Rounding matters because doubles are inexact: 1.15 * 100
    // comes out just under 115, and truncation would give 114. The limit of 1e15 keeps the result
    // within 64 bits.
    c.tolerance = std::llround(v * 100);
  }
  out_->checks.push_back(std::move(c));
  return true;
}

bool Reader::Read(std::string_view text) {
  int64_t line = 0, column = 0;
  std::string why;
  if (!ascii_.Convert(text, &line, &column, &why)) {
    return FailAtColumn(line, column, "neplatný TOML: " + why);
  }
  // The tree belongs to `parsed`, and the table pointers below lead into it, so the layout must
  // take copies of values and keep no pointer past this function.
  toml::parse_result parsed = toml::parse(ascii_.text(), std::string_view(path_));
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    return Fail(e.source(), "neplatný TOML: " + std::string(e.description()));
  }
  const toml::table& root = parsed.table();
  if (!OnlyKeys(root, {"firm", "period", "signatures", "statement", "check"}, "rozvržení")) {
    return false;
  }
  if (const toml::node* n = root.get("firm")) {
    if (!n->is_table()) return Fail(*n, "„firm“ má být tabulka [firm]");
    if (!Firm(*n->as_table())) return false;
  }
  if (const toml::node* n = root.get("signatures")) {
    if (!n->is_table()) return Fail(*n, "„signatures“ má být tabulka [signatures]");
    if (!Signatures(*n->as_table())) return false;
  }
  if (const toml::node* n = root.get("period")) {
    if (!n->is_string() || !ParsePeriod(n->as_string()->get(), &out_->period)) {
      return Fail(*n, "„period“ má být \"RRRR-MM\" nebo \"RRRR\", například \"2026-03\"");
    }
  }
  std::vector<const toml::table*> tables;
  if (!Tables(root, "statement", "pole výkazů", &tables)) return false;
  for (const toml::table* t : tables) {
    if (!Statement(*t)) return false;
  }
  // Checks come last because Place looks up statements, pages and rows already in the layout. The
  // order of the tables in the text itself does not matter.
  if (!Tables(root, "check", "pole kontrol", &tables)) return false;
  for (const toml::table* t : tables) {
    if (!Check(*t)) return false;
  }
  return true;
}

}  // namespace

// The layout is cleared first and after a failure may hold the part read until then, so it is
// complete only when the status reports success.
Status ParseStatementLayout(const std::string& path, std::string_view text,
                            StatementLayout* layout) {
  *layout = StatementLayout();
  layout->path = path;
  Reader reader(path, layout);
  if (reader.Read(text)) return Status();
  // A last resort, so that a failure without a recorded reason does not come back as an empty
  // message.
  if (reader.error().empty()) return Status::Error(path + ": rozvržení nelze přečíst");
  return Status::Error(reader.error());
}

#endif  // PV_HAVE_TOML

}  // namespace pv
