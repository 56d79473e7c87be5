/*
 * Reads amount texts into scaled whole numbers, writes them back as text, and stores report tables
 * in a compact form for renderers to walk. Parsing and formatting share one convention, an int64_t
 * counted in units of 10^-decimals. A ReportTable is built strictly forward, since a cell joins
 * the row opened last, and is read back row by row as spans. ReportDocument turns a cell into text
 * with its own decimals and style, and FlowTables lines up the tables of the sections with the
 * checks last.
 */
#include "tools/report/report_layout.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "support/kamenicky.h"

namespace pv {

namespace {

constexpr char kThinSpace[] = "\xE2\x80\x89";  // U+2009
constexpr uint64_t kMaxAmount = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// *v = *v * 10 + digit, false when that passes kMaxAmount.
bool PushDigit(uint64_t* v, char digit) {
  const uint64_t d = static_cast<uint64_t>(digit - '0');
  // Tested before multiplying, so the product cannot wrap. For digit 7 the limit is
  // 922337203685477580, which just reaches INT64_MAX; for digit 8 it is one lower, so the same *v
  // is refused.
  if (*v > (kMaxAmount - d) / 10) return false;
  *v = *v * 10 + d;
  return true;
}

}  // namespace

// *value is written only on success and *why only on failure.
bool ParseAmount(std::string_view text, int decimals, int64_t* value, std::string* why) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) {
    *value = 0;
    return true;
  }
  size_t i = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '-' || text[0] == '+') i++;
  uint64_t v = 0;
  int digits = 0;
  for (; i < text.size() && IsDigit(text[i]); i++, digits++) {
    if (!PushDigit(&v, text[i])) {
      *why = "je příliš velké";
      return false;
    }
  }
  int places = 0;
  if (i < text.size() && text[i] == '.') {
    for (i++; i < text.size() && IsDigit(text[i]); i++, digits++) {
      // Past the last kept place a zero is dropped but still counts as a digit: "12.3400" with 2
      // decimals gives 1234. "0.005" is refused at its 5, not rounded.
      if (places == decimals) {
        if (text[i] != '0') {
          *why = "má víc desetinných míst než " + std::to_string(decimals);
          return false;
        }
        continue;
      }
      places++;
      if (!PushDigit(&v, text[i])) {
        *why = "je příliš velké";
        return false;
      }
    }
  }
  // Catches a leftover character, such as the e in "1e5", and a text without digits, such as "-".
  // A digit on one side of the point is enough, so "5." and ".5" pass.
  if (i != text.size() || digits == 0) {
    *why = "není číslo";
    return false;
  }
  // Scales up to the unit: "0.5" with 2 decimals arrives with v = 5 and one place, and one more
  // zero makes it 50. This step can overflow too.
  for (; places < decimals; places++) {
    if (!PushDigit(&v, '0')) {
      *why = "je příliš velké";
      return false;
    }
  }
  *value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return true;
}

namespace {

// Writes the text of an amount backwards, ending before `end`; returns
// where it begins.
char* AmountBackwards(int64_t value, int decimals, NumberStyle style, char* end) {
  const bool negative = value < 0;
  // Negated as unsigned because -INT64_MIN has no int64_t value; the wraparound yields exactly
  // 2^63.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* p = end;
  if (decimals > 0) {
    // Writes a fixed count of digits, so 5 with 2 decimals keeps its zero as "05".
    for (int i = 0; i < decimals; i++, magnitude /= 10) {
      *--p = static_cast<char>('0' + magnitude % 10);
    }
    *--p = style == NumberStyle::kCzech ? ',' : '.';
  }
  // The whole units, at least "0", a thin space before each three from
  // the right in the Czech style.
  int i = 0;
  do {
    if (style == NumberStyle::kCzech && i > 0 && i % 3 == 0) {
      // sizeof counts the closing zero byte as well, hence the - 1. The space is written only when
      // another digit follows, so 999 gets none and 1234 gets one.
      p -= sizeof kThinSpace - 1;
      std::memcpy(p, kThinSpace, sizeof kThinSpace - 1);
    }
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    i++;
  } while (magnitude != 0);
  if (negative) *--p = '-';
  return p;
}

}  // namespace

std::string_view AmountView(int64_t value, int decimals, NumberStyle style,
                            CellTextBuffer* buffer) {
  // The text ends at the buffer's last byte and has no terminator, so it must be read through the
  // returned view, not from the start of the buffer.
  char* const end = buffer->bytes + sizeof buffer->bytes;
  const char* begin = AmountBackwards(value, decimals, style, end);
  return std::string_view(begin, static_cast<size_t>(end - begin));
}

std::string AmountText(int64_t value, int decimals, NumberStyle style) {
  CellTextBuffer buffer;
  return std::string(AmountView(value, decimals, style, &buffer));
}

bool ChangePercent(int64_t value, int64_t other, int64_t* tenths) {
  if (other == 0) return false;
  // 128 bits hold the difference of any two int64_t values even after the multiplication by 1000,
  // and also the magnitude of INT64_MIN.
  const __int128 change = static_cast<__int128>(value) - other;
  const __int128 base = other < 0 ? -static_cast<__int128>(other) : other;
  __int128 q = change * 1000 / base;
  const __int128 r = change * 1000 % base;
  // Division truncates toward zero, so half a unit or more moves q outward: 1 against 3 gives -666
  // remainder -2, then -667. The direction comes from change because q may be 0: 1999 against 2000
  // gives 0 remainder -1000, then -1.
  if (2 * (r < 0 ? -r : r) >= base) q += change < 0 ? -1 : 1;
  if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min()) {
    return false;
  }
  *tenths = static_cast<int64_t>(q);
  return true;
}

bool ParseReportFormat(std::string_view name, ReportFormat* format) {
  if (name == "text") {
    *format = ReportFormat::kText;
  } else if (name == "csv") {
    *format = ReportFormat::kCsv;
  } else if (name == "json") {
    *format = ReportFormat::kJson;
  } else if (name == "html") {
    *format = ReportFormat::kHtml;
  } else if (name == "xlsx") {
    *format = ReportFormat::kXlsx;
  } else if (name == "pdf") {
    *format = ReportFormat::kPdf;
  } else {
    return false;
  }
  return true;
}

// --- ReportTable -----------------------------------------------------------------

void ReportTable::AddRow(RowKind kind, RowLevel level) {
  // The row records only where its cells start, so earlier rows cannot gain cells once a new one
  // is opened.
  rows_.push_back(ReportRow{static_cast<uint32_t>(cells_.size()), kind, level});
}

void ReportTable::Add(uint32_t column, CellKind kind, int64_t value) {
  if (rows_.empty()) AddRow();
  cells_.push_back(ReportCell{column, kind, value});
}

uint32_t ReportTable::AddText(std::string_view text) {
  texts_.emplace_back(text);
  return static_cast<uint32_t>(texts_.size() - 1);
}

void ReportTable::Text(uint32_t column, std::string_view text) {
  Add(column, CellKind::kText, AddText(text));
}

void ReportTable::SharedText(uint32_t column, uint32_t text) { Add(column, CellKind::kText, text); }

void ReportTable::AddTextRow(std::initializer_list<std::string_view> texts, RowKind kind) {
  AddRow(kind);
  uint32_t column = 0;
  for (std::string_view t : texts) {
    if (!t.empty()) Text(column, t);
    column++;
  }
}

std::span<const ReportCell> ReportTable::cells(size_t row) const {
  // A row ends where the next begins, and the last one at the end of cells_. A row without cells
  // gives an empty span. Adding cells later may move the storage and invalidate the span.
  const size_t begin = rows_[row].first_cell;
  const size_t end = row + 1 < rows_.size() ? rows_[row + 1].first_cell : cells_.size();
  return std::span<const ReportCell>(cells_.data() + begin, end - begin);
}

// --- ReportDocument --------------------------------------------------------------

void ReportDocument::AddTable(ReportTable table) {
  if (sections.empty()) sections.emplace_back();
  sections.back().tables.push_back(std::move(table));
}

std::string ReportDocument::CellText(const ReportTable& table, const ReportCell& cell) const {
  CellTextBuffer buffer;
  return std::string(CellView(table, cell, &buffer));
}

std::string_view ReportDocument::CellView(const ReportTable& table, const ReportCell& cell,
                                          CellTextBuffer* buffer) const {
  char* const end = buffer->bytes + sizeof buffer->bytes;
  const char* begin = end;
  switch (cell.kind) {
    // This view points into the table, not the buffer, and may dangle once more texts are added to
    // the table.
    case CellKind::kText: return table.text(cell);
    case CellKind::kAmount: return AmountView(cell.value, decimals, style, buffer);
    case CellKind::kNumber: begin = AmountBackwards(cell.value, 0, NumberStyle::kPlain, end); break;
    case CellKind::kPercent: {
      const std::string_view sign = style == NumberStyle::kCzech ? " %" : "";
      // The sign goes at the very end first and the number is written backwards up to it, so both
      // form one continuous view.
      char* const number_end = end - sign.size();
      std::memcpy(number_end, sign.data(), sign.size());
      begin = AmountBackwards(cell.value, 1, style, number_end);
      break;
    }
  }
  return std::string_view(begin, static_cast<size_t>(end - begin));
}

std::string ReportDocument::PlainAmount(int64_t value) const {
  return AmountText(value, decimals, NumberStyle::kPlain);
}

// The entries point into doc and *checks, so both must outlive the result and stay unchanged. A
// section without tables yields no entry, and *checks is left alone when there are no checks.
std::vector<FlowTable> FlowTables(const ReportDocument& doc, ReportTable* checks) {
  std::vector<FlowTable> flow;
  for (const ReportSection& s : doc.sections) {
    for (size_t i = 0; i < s.tables.size(); i++) {
      const ReportTable& t = s.tables[i];
      flow.push_back(FlowTable{&t, &s, i == 0 && HasHead(s), i + 1 == s.tables.size(),
                               t.new_page || (i == 0 && s.new_page)});
    }
  }
  if (!doc.checks.empty()) {
    *checks = ChecksTable(doc);
    flow.push_back(FlowTable{checks, nullptr, false, false, false});
  }
  return flow;
}

ReportTable ChecksTable(const ReportDocument& doc) {
  ReportTable t;
  t.heading = "Kontroly";
  // The column numbers used below are positions in this list, so the two must change together.
  t.columns = {{"kontrola", false, true},    {"sloupec", false, false},
               {"levá strana", true, false}, {"pravá strana", true, false},
               {"rozdíl", true, false},      {"výsledek", false, true}};
  for (const ReportCheck& c : doc.checks) {
    t.AddRow();
    t.Text(0, c.name);
    if (!c.column.empty()) t.Text(1, c.column);
    if (!c.evaluated) {
      t.Text(5, "neověřeno: " + c.note);
      continue;
    }
    t.Amount(2, c.left_value);
    t.Amount(3, c.right_value);
    int64_t difference = 0;
    // When the difference overflows, its cell is left out. The wrapped value stored is still
    // nonzero, as the two sides differ, so the choice of result text below holds.
    if (!__builtin_sub_overflow(c.left_value, c.right_value, &difference)) t.Amount(4, difference);
    t.Text(5, !c.ok ? "nesouhlasí" : difference != 0 ? "v pořádku (v toleranci)" : "v pořádku");
  }
  return t;
}

}  // namespace pv
