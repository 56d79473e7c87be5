/*
 * Opens a record file together with its definition and turns a failure into one Czech line for the
 * user. OpenDataFile stores both paths before it opens anything, because MessagePaths later hands
 * them to the capture, which uses them to recognise a path in front of the engine's message. The
 * remaining functions stand alone and describe what was opened: type names, readable fields,
 * creation time and the statement a file name stands for.
 */
#include "tools/common/rda_file.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "codec/field_codec.h"
#include "support/errors.h"
#include "tools/common/rda_text.h"

namespace pv {

std::vector<std::string> DataFile::MessagePaths() const {
  std::vector<std::string> paths = {path, definition};
  // The engine may have added an extension, so its own spelling of the data path is listed beside
  // the one given.
  if (file != nullptr) paths.push_back(file->DataPath().str());
  return paths;
}

std::string DefaultDefinition(const std::string& data_path) {
  const size_t slash = data_path.find_last_of("/\\");
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = data_path.rfind('.');
  // A dot counts only inside the file name: "dir/X.RDA" gives "dir/X.RDF", but "a.b/X" has its
  // last dot before the slash and gives "a.b/X.RDF".
  std::string base = dot != std::string::npos && dot >= name ? data_path.substr(0, dot) : data_path;
  return base + ".RDF";
}

Status PathFits(const std::string& path) {
  // The engine adds up to four bytes (".RDA") to a path.
  if (path.size() + 4 <= static_cast<size_t>(PStr::kMaxCapacity)) return Status();
  return Status::Error("cesta je příliš dlouhá (nejvýš 251 bajtů): " + path);
}

Status OpenDataFile(const std::string& path, const std::string& definition, ErrorCapture* capture,
                    DataFile* out) {
  out->path = path;
  out->definition = definition.empty() ? DefaultDefinition(path) : definition;
  // Both lengths are checked before either path is put into a PStr, which holds at most
  // kMaxCapacity bytes.
  if (Status s = PathFits(out->path); !s.ok()) return s;
  if (Status s = PathFits(out->definition); !s.ok()) return s;
  out->file = RecordFile::Open('R', PStr(out->definition), PStr(out->path), ToolOptions(capture));
  // Success needs both a zero error code and an empty capture. A message left in the capture from
  // earlier work would therefore fail this open too, so callers pass one that holds nothing.
  if (out->file->ErrorCode() == 0 && !capture->Has()) return Status();
  std::string message = capture->Take(out->MessagePaths());
  if (message.empty()) message = "soubor nelze otevřít: " + path;
  // The hint appears only where --def can help: no definition was named, the file is not of the
  // new format, and the definition is what is missing.
  if (definition.empty() && !out->file->IsNewFormat() &&
      out->file->ErrorCode() == kErrNoDefinition) {
    message += " (definici prostého souboru zadejte volbou --def)";
  }
  return Status::Error(message);
}

std::string TypeName(uint8_t type) {
  switch (type) {
    case ftBitNumber: return "ftBitNumber";
    case ftText: return "ftText";
    case ftMonthYear1840: return "ftMonthYear1840";
    case ftDecimal: return "ftDecimal";
    case ftPackedDigits: return "ftPackedDigits";
    case ftListedNumber: return "ftListedNumber";
    case ftDate1830: return "ftDate1830";
    case ftDate1900: return "ftDate1900";
    case ftMonthYear1900: return "ftMonthYear1900";
    case ftHidden: return "ftHidden";
    default: return "bez úložné formy";
  }
}

// The pointers lead into the file's own field list, so they must not be used after `file` is gone.
std::vector<const FieldDef*> TextFields(const RecordFile& file) {
  std::vector<const FieldDef*> out;
  for (const FieldDef& f : file.Fields()) {
    if (file.FindField(f.ident) != &f) continue;  // a later twin
    if (!HasTextForm(f.type) || !FieldFits(f, file.RecordLength())) continue;
    out.push_back(&f);
  }
  return out;
}

std::string OsErrorText(int code) { return KamToUtf8(ErrorText(code).view()); }

std::string StampText(uint32_t stamp) {
  // Seconds from 1 January 1970 counted with plain calendar values (every
  // fourth year a leap year), plus 18000.
  constexpr uint32_t kOffset = 18000;
  // Values below 104400 give the empty text, which also keeps the subtraction from wrapping
  // around. The earliest time shown is 2.1.1970 00:00:00.
  if (stamp < kOffset + 86400) return std::string();
  uint32_t s = stamp - kOffset;
  uint32_t days = s / 86400, secs = s % 86400;
  int year = 1970;
  for (;;) {
    const uint32_t len = year % 4 == 0 ? 366 : 365;
    if (days < len) break;
    days -= len;
    year++;
  }
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 1;
  // `days` counts from zero within the year, so this loop breaks by December at the latest. Day 59
  // of 1970 leaves 28 after January and 0 after February, which prints as 1.3.
  for (; month <= 12; month++) {
    const uint32_t len = kMonthDays[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
    if (days < len) break;
    days -= len;
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%d.%d.%d %02u:%02u:%02u", static_cast<int>(days) + 1, month, year,
                secs / 3600, secs / 60 % 60, secs % 60);
  return buf;
}

int StatementOfName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string_view name =
      std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  // Only the first four bytes of the name decide, so "p12a_old.rda" gives 1 as well.
  if (name.size() < 4) return 0;
  std::string head(name.substr(0, 4));
  for (char& c : head) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (head == "P12A") return 1;
  if (head == "P12B") return 2;
  if (head == "P12C") return 3;
  return 0;
}

}  // namespace pv
