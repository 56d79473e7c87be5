/*
 * Builds an xlsx workbook one sheet at a time with libxlsxwriter and hands it over only when it is
 * complete. Start comes first and points the library at a nameless scratch file; AddSheet then
 * opens the sheet that the cell methods write to. Those methods also note the widest content of
 * their column, which becomes the column width once the sheet ends. A failed library call does not
 * stop the writing: the first failure is kept and comes out when the workbook is finished.
 * Finishing closes the library's book, reads the scratch file back and writes the bytes to the
 * target path.
 */
#include "tools/report/xlsx_writer.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "support/number_text.h"
#include "support/platform.h"
#include "tools/common/output_file.h"
#include "tools/common/rda_file.h"
#include "tools/common/rda_text.h"
#include "tools/report/report_layout.h"

#ifdef PV_HAVE_XLSX
#include <xlsxwriter.h>
#endif

namespace pv {

namespace {

constexpr size_t kMaxSheetName = 31;
constexpr int kMaxFormatDecimals = 15;
constexpr int kMaxFormatDigits = 18;
// Significant digits a spreadsheet keeps of a number.
constexpr int kSpreadsheetDigits = 15;
#ifdef PV_HAVE_XLSX
// Column widths, in characters: a little room around the widest text, and
// no column wider than a screen.
constexpr double kWidthPadding = 2;
constexpr size_t kMaxWidth = 80;
#endif

// 1900 divides by 100 but not by 400, so it is no leap year and SpreadsheetDay refuses 29 February
// 1900.
bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, since it indexes the table unchecked.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// A day a spreadsheet holds: from 1 January 1900 on.
bool SpreadsheetDay(int year, int month, int day) {
  // The month is tested before DaysInMonth is called; the short circuit keeps a month of 0 or 13
  // away from its table.
  return year >= 1900 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

// The characters of a text as a cell shows them: control characters,
// which XML cannot carry, as their pictures (U+2400 and on); line ends
// and tabs stay.
std::string CellText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      // U+2400 is E2 90 80 in UTF-8, so adding the control byte to the last byte gives its
      // picture: 0x01 becomes E2 90 81, U+2401. With b below 0x20 the sum stays a valid
      // continuation byte.
      out += "\xE2\x90";
      out.push_back(static_cast<char>(0x80 + b));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The widest line of a text, in characters.
size_t WidestLine(std::string_view utf8) {
  size_t widest = 0;
  for (;;) {
    const size_t end = utf8.find('\n');
    // On the last line end is npos, and substr then takes all that remains.
    widest = std::max(widest, DisplayWidth(utf8.substr(0, end)));
    if (end == std::string_view::npos) return widest;
    utf8.remove_prefix(end + 1);
  }
}

}  // namespace

#ifdef PV_HAVE_XLSX
const char kXlsxUnsupported[] = "";
bool XlsxSupported() { return true; }
#else
const char kXlsxUnsupported[] =
    "tento rda je sestaven bez formátu xlsx (při sestavení chyběla knihovna libxlsxwriter, "
    "v Debianu balíček libxlsxwriter-dev)";
bool XlsxSupported() { return false; }
#endif

// The digits count only without grouping, as the least number of whole digits shown: 3 digits and
// no decimals give "000". With thousands and 2 decimals the code is "#,##0.00", whatever the
// digits.
std::string XlsxNumberFormat(int decimals, XlsxGrouping grouping, int digits) {
  const size_t zeros = static_cast<size_t>(std::clamp(digits, 1, kMaxFormatDigits));
  std::string format =
      grouping == XlsxGrouping::kThousands ? std::string("#,##0") : std::string(zeros, '0');
  decimals = std::clamp(decimals, 0, kMaxFormatDecimals);
  if (decimals > 0) format += "." + std::string(static_cast<size_t>(decimals), '0');
  return format;
}

// Cuts the name to 31 characters, stepping over whole UTF-8 sequences so that none is split, and
// puts "_" for the characters a sheet name may not hold. Apostrophes may not stand at either end;
// they are stripped after the cut, because the cut can bring one to the end. If nothing is left,
// the name is "List".
std::string XlsxSheetName(std::string_view name) {
  const std::string valid = ValidUtf8(name);
  const std::string_view text = valid;
  std::string out;
  size_t characters = 0;
  for (size_t i = 0; i < text.size() && characters < kMaxSheetName;) {
    const size_t start = i;
    i++;
    while (i < text.size() && (static_cast<uint8_t>(text[i]) & 0xC0) == 0x80) i++;
    std::string_view ch = text.substr(start, i - start);
    if (ch.size() == 1 && (std::string_view("[]:*?/\\").find(ch[0]) != std::string_view::npos ||
                           static_cast<uint8_t>(ch[0]) < 0x20)) {
      ch = "_";
    }
    out.append(ch);
    characters++;
  }
  while (!out.empty() && out.front() == '\'') out.erase(0, 1);
  while (!out.empty() && out.back() == '\'') out.pop_back();
  return out.empty() ? "List" : out;
}

struct XlsxWorkbook::State {
  std::string path;
  FileId scratch = kNoFile;  // the file without a name the library writes
  // Set by the first failure and not cleared again; FinishBytes then refuses to close the book.
  bool failed = false;
  std::string failure;
#ifdef PV_HAVE_XLSX
  // Null before Start and again once FinishBytes has closed the book. The sheet and the formats
  // belong to the book and end with it.
  lxw_workbook* book = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_format* heading = nullptr;
  lxw_format* day = nullptr;
  lxw_format* month = nullptr;
  std::map<std::string, lxw_format*> numbers;  // by their format
#endif
  std::vector<std::string> sheet_names;  // ASCII letters in lower case
  std::vector<size_t> widths;            // of the current sheet's columns
};

XlsxWorkbook::XlsxWorkbook() : state_(std::make_unique<State>()) {}

XlsxWorkbook::~XlsxWorkbook() {
#ifdef PV_HAVE_XLSX
  // The book is still here only if FinishBytes did not get as far as closing it.
  if (state_->book != nullptr) lxw_workbook_free(state_->book);
#endif
  // Without a name the scratch file goes with its close.
  if (state_->scratch != kNoFile) GetEnv()->CloseFile(state_->scratch);
}

Status XlsxWorkbook::Start(const std::string& path) {
  if (!XlsxSupported()) return Status::Error(kXlsxUnsupported);
  if (Status s = PathFits(path + ".~0000"); !s.ok()) return s;
  state_->path = path;
  // The library writes its file by name: it is given the name of a file
  // made here without a name beside the target (Env::ReachableName), so
  // that no name in the directory can lead it elsewhere. A directory that
  // refuses the file is said before any work, in words of this tool.
  Env* env = GetEnv();
  const int rc = env->CreateTempFile(PStr(ScratchPlace(path)), &state_->scratch);
  if (rc != kDosOk) {
    // The destructor closes any scratch that is not kNoFile, so a failed creation must leave none
    // behind.
    state_->scratch = kNoFile;
    return Status::Error(path + ": soubor nelze zapsat: " + OsErrorText(rc));
  }
  const std::string scratch = env->ReachableName(state_->scratch);
  if (scratch.empty()) {
    return Status::Error(path +
                         ": sešit xlsx nelze začít (soubor bez jména nemá cestu pro knihovnu)");
  }
#ifdef PV_HAVE_XLSX
  lxw_workbook_options options = {};
  // The library keeps only the current row in memory and flushes the earlier ones. Cells therefore
  // have to come in row order: once a later row is begun, nothing can be added to one before it.
  options.constant_memory = LXW_TRUE;
  state_->book = workbook_new_opt(scratch.c_str(), &options);
  if (state_->book == nullptr) {
    return Status::Error(path + ": sešit xlsx nelze začít (nedostatek paměti)");
  }
  state_->heading = workbook_add_format(state_->book);
  format_set_bold(state_->heading);
  state_->day = workbook_add_format(state_->book);
  format_set_num_format(state_->day, "dd.mm.yyyy");
  state_->month = workbook_add_format(state_->book);
  format_set_num_format(state_->month, "mm.yyyy");
#endif
  return Status();
}

// Returns whether this call succeeded. Only the first failure leaves its text, so later errors
// that follow from it do not hide the cause.
bool XlsxWorkbook::Check(int code) {
  if (code == 0 || state_->failed) return code == 0;
  state_->failed = true;
#ifdef PV_HAVE_XLSX
  state_->failure = lxw_strerror(static_cast<lxw_error>(code));
#endif
  return false;
}

// Column widths are set here because the widest text is known only after the sheet's last cell. A
// widest text of 10 characters gives a width of 12, one of 200 gives 82.
void XlsxWorkbook::EndSheet() {
#ifdef PV_HAVE_XLSX
  if (state_->sheet == nullptr) return;
  for (size_t c = 0; c < state_->widths.size(); c++) {
    // Nothing was written in this column, so it keeps the default width.
    if (state_->widths[c] == 0) continue;
    const double width =
        static_cast<double>(std::min(state_->widths[c], kMaxWidth)) + kWidthPadding;
    Check(worksheet_set_column(state_->sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                               width, nullptr));
  }
  state_->sheet = nullptr;
#endif
  state_->widths.clear();
}

// Columns skipped on the way to this one are filled with 0, which EndSheet takes as untouched.
void XlsxWorkbook::Widen(uint16_t col, size_t characters) {
  if (state_->widths.size() <= col) state_->widths.resize(col + 1u, 0);
  state_->widths[col] = std::max(state_->widths[col], characters);
}

// Ends the sheet before and opens one under a name not yet used. Names are compared without regard
// to ASCII case, as a spreadsheet takes "Data" and "DATA" for the same sheet; the second becomes
// "DATA (2)". Each try starts again from the base name, so suffixes do not pile up.
void XlsxWorkbook::AddSheet(std::string_view name) {
  EndSheet();
  const std::string base = XlsxSheetName(name);
  std::string unique = base;
  auto folded = [](std::string s) {
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
  };
  for (int n = 2; std::find(state_->sheet_names.begin(), state_->sheet_names.end(),
                            folded(unique)) != state_->sheet_names.end();
       n++) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    // The number goes at the end, the name giving way to keep 31 characters.
    std::string head = base;
    while (DisplayWidth(head) + suffix.size() > kMaxSheetName) {
      head.pop_back();
      while (!head.empty() && (static_cast<uint8_t>(head.back()) & 0xC0) == 0x80) head.pop_back();
      if (!head.empty() && static_cast<uint8_t>(head.back()) >= 0xC0) head.pop_back();
    }
    unique = head + suffix;
  }
  state_->sheet_names.push_back(folded(unique));
#ifdef PV_HAVE_XLSX
  if (state_->book == nullptr) return;
  state_->sheet = workbook_add_worksheet(state_->book, unique.c_str());
  // A null sheet comes without an error code, so the failure is recorded here and not through
  // Check.
  if (state_->sheet == nullptr && !state_->failed) {
    state_->failed = true;
    state_->failure = "list „" + unique + "“ nelze založit";
  }
#endif
}

void XlsxWorkbook::Heading(uint32_t row, uint16_t col, std::string_view utf8) {
  if (utf8.empty()) return;
  const std::string text = CellText(utf8);
  // One character more than Text allows, as bold letters run wider.
  Widen(col, WidestLine(text) + 1);
#ifdef PV_HAVE_XLSX
  if (state_->sheet != nullptr) {
    Check(worksheet_write_string(state_->sheet, row, col, text.c_str(), state_->heading));
  }
#else
  (void)row;
#endif
}

void XlsxWorkbook::Text(uint32_t row, uint16_t col, std::string_view utf8) {
  if (utf8.empty()) return;
  // CellText has also replaced any NUL byte, which would otherwise end the string early at
  // c_str(). A text beyond the library's limit of 32767 characters is an error that Check keeps,
  // and the workbook then fails at the end.
  const std::string text = CellText(utf8);
  Widen(col, WidestLine(text));
#ifdef PV_HAVE_XLSX
  if (state_->sheet != nullptr) {
    Check(worksheet_write_string(state_->sheet, row, col, text.c_str(), nullptr));
  }
#else
  (void)row;
#endif
}

// Writes a number cell if the figure has at most 15 significant digits, else the text as given, so
// that no digit is lost to rounding. "-1234.50" gives the digits 123450 with 2 after the point.
// With thousands and 2 decimals its width is 4 whole digits, a sign, 2 decimals, a point and one
// separator: 9.
void XlsxWorkbook::Number(uint32_t row, uint16_t col, std::string_view plain, int decimals,
                          XlsxGrouping grouping, int digits) {
  // The digits as one integer and where the point stands.
  bool negative = false;
  std::string_view s = plain;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  uint64_t value_digits = 0;
  int significant = 0, after_point = 0;
  bool point = false, plain_number = !s.empty();
  for (char c : s) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      // Leading zeros are not significant: "0.05" counts one digit, though two stand after the
      // point.
      if (significant > 0 || c != '0') significant++;
      // Stopping before the digit is added keeps value_digits below 10^15, far inside 64 bits.
      if (significant > kSpreadsheetDigits) break;
      value_digits = value_digits * 10 + static_cast<uint64_t>(c - '0');
      if (point) after_point++;
    } else {
      plain_number = false;
      break;
    }
  }
  double value = 0;
  if (!plain_number || significant > kSpreadsheetDigits ||
      !ScaledToReal(value_digits, after_point, &value)) {
    Text(row, col, plain);
    return;
  }
  // Zero is left without its sign, so no negative zero reaches the cell.
  if (negative && value != 0) value = -value;
  // The shown text: the digits, a sign, the thousands apart.
  const size_t whole = s.size() - (point ? static_cast<size_t>(after_point) + 1 : 0);
  size_t shown = std::max(whole, static_cast<size_t>(std::max(digits, 1))) + (negative ? 1 : 0) +
                 static_cast<size_t>(std::max(decimals, 0)) + (decimals > 0 ? 1 : 0);
  // Four to six whole digits take one separator, seven take two.
  if (grouping == XlsxGrouping::kThousands && whole > 3) shown += (whole - 1) / 3;
  Widen(col, shown);
#ifdef PV_HAVE_XLSX
  if (state_->book == nullptr || state_->sheet == nullptr) return;
  const std::string code = XlsxNumberFormat(decimals, grouping, digits);
  // The reference adds a null entry on first use, so each format code is made once and shared by
  // all sheets.
  lxw_format*& format = state_->numbers[code];
  if (format == nullptr) {
    format = workbook_add_format(state_->book);
    format_set_num_format(format, code.c_str());
  }
  Check(worksheet_write_number(state_->sheet, row, col, value, format));
#else
  (void)row;
#endif
}

bool XlsxWorkbook::Date(uint32_t row, uint16_t col, int year, int month, int day) {
  // False means that nothing was written and the caller still has to fill the cell. A library
  // error does not show in the result; Check keeps it.
  if (!SpreadsheetDay(year, month, day)) return false;
  Widen(col, 10);
#ifdef PV_HAVE_XLSX
  if (state_->sheet == nullptr) return true;
  lxw_datetime when = {year, month, day, 0, 0, 0};
  Check(worksheet_write_datetime(state_->sheet, row, col, &when, state_->day));
#else
  (void)row;
#endif
  return true;
}

bool XlsxWorkbook::Month(uint32_t row, uint16_t col, int year, int month) {
  if (!SpreadsheetDay(year, month, 1)) return false;
  Widen(col, 7);
#ifdef PV_HAVE_XLSX
  if (state_->sheet == nullptr) return true;
  // A month is stored as its first day, and the format shows only month and year.
  lxw_datetime when = {year, month, 1, 0, 0, 0};
  Check(worksheet_write_datetime(state_->sheet, row, col, &when, state_->month));
#else
  (void)row;
#endif
  return true;
}

void XlsxWorkbook::FreezeRows(uint32_t rows) {
#ifdef PV_HAVE_XLSX
  // Applies to the current sheet, so it has an effect only after AddSheet.
  if (state_->sheet != nullptr) worksheet_freeze_panes(state_->sheet, rows, 0);
#else
  (void)rows;
#endif
}

// The target is not written until the whole workbook has been read back, so a failure before that
// leaves it as it was.
Status XlsxWorkbook::Finish() {
  std::string bytes;
  if (Status s = FinishBytes(&bytes); !s.ok()) return s;
  return WriteWholeFile(state_->path, bytes);
}

// Reads through the handle held since Start, after the library has closed its book. A read that
// returns fewer bytes than the file size counts as an error.
Status XlsxWorkbook::ReadScratch(std::string* bytes) {
  Env* env = GetEnv();
  uint64_t size = 0;
  int rc = env->FileSize(state_->scratch, &size);
  if (rc == kDosOk) {
    bytes->resize(static_cast<size_t>(size));
    size_t got = 0;
    rc = bytes->empty() ? kDosOk
                        : env->ReadAt(state_->scratch, 0, bytes->data(), bytes->size(), &got);
    if (rc == kDosOk && got != bytes->size()) rc = kDosShortRead;
  }
  if (rc == kDosOk) return Status();
  return Status::Error(state_->path + ": sešit xlsx nelze přečíst: " + OsErrorText(rc));
}

Status XlsxWorkbook::FinishBytes(std::string* bytes) {
  EndSheet();
#ifdef PV_HAVE_XLSX
  if (state_->book == nullptr) {
    return Status::Error(kXlsxUnsupported);
  }
  // A workbook needs at least one sheet, so an empty one gets "List"; the EndSheet after it closes
  // that sheet too.
  if (state_->sheet_names.empty()) AddSheet("List");
  EndSheet();
  if (state_->failed) {
    return Status::Error(state_->path + ": sešit xlsx nelze zapsat: " + state_->failure);
  }
  const lxw_error closed = workbook_close(state_->book);
  // workbook_close frees the book even when it fails; a pointer kept here would be freed again by
  // the destructor.
  state_->book = nullptr;
  Status status =
      closed == LXW_NO_ERROR
          ? ReadScratch(bytes)
          : Status::Error(state_->path + ": sešit xlsx nelze zapsat: " + lxw_strerror(closed));
  // The nameless file is gone once closed, so this has to follow ReadScratch.
  GetEnv()->CloseFile(state_->scratch);
  state_->scratch = kNoFile;
  return status;
#else
  (void)bytes;
  return Status::Error(kXlsxUnsupported);
#endif
}

}  // namespace pv
