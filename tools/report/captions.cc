/*
 * Fills one map from number keys to captions, out of a CSV list or a structure data file, and
 * looks captions up in it. LoadStatementRows picks the source by the file's name and first bytes;
 * LoadSummaryLines takes a list in any case. Both kinds of list go through LoadList and differ
 * only in their key columns, so a statement row has a key of three numbers and a summary line a
 * key of one. ReadCaptionListForm prepares the separator and encoding that the constructor takes.
 * Loading stops at the first fault and returns it as a Status.
 */
#include "tools/report/captions.h"

#include <cstdio>

#include "recfile/live_records.h"
#include "support/codepage_tables.h"
#include "support/kamenicky.h"
#include "support/text.h"
#include "tools/common/csv.h"
#include "tools/common/output_file.h"
#include "tools/common/rda_file.h"
#include "tools/common/rda_text.h"
#include "tools/report/report_layout.h"

namespace pv {

namespace {

std::string Trimmed(std::string_view s) { return std::string(TrimBlanksView(s, /*tabs=*/true)); }

// Folds ASCII letters only and by hand, so the result does not depend on the locale; other bytes
// must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool EndsWithCsv(const std::string& path) {
  return path.size() >= 4 && SameName(std::string_view(path).substr(path.size() - 4), ".csv");
}

bool IsUtf8(std::string_view text) {
  size_t i = 0;
  uint32_t code_point = 0;
  while (i < text.size()) {
    if (!DecodeUtf8(text, &i, &code_point)) return false;
  }
  return true;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

std::string Joined(const std::vector<const char*>& names) {
  std::string out;
  for (const char* n : names) {
    if (!out.empty()) out += ',';
    out += n;
  }
  return out;
}

}  // namespace

const std::string* Captions::Find(const std::vector<int64_t>& key) const {
  // An entry with an empty caption counts as none. The pointer leads into the map, so it must not
  // outlive this object.
  auto it = captions_.find(key);
  return it == captions_.end() || it->second.caption.empty() ? nullptr : &it->second.caption;
}

Status Captions::LoadSummaryLines(const std::string& path) {
  std::string text;
  if (Status s = ReadWholeFile(path, &text); !s.ok()) return s;
  return LoadList(path, text, {"line"});
}

Status Captions::LoadStatementRows(const std::string& path, const std::string& definition) {
  std::string text;
  if (Status s = ReadWholeFile(path, &text); !s.ok()) return s;
  // Nine bytes are the length of "statement". The test works before decoding because Windows-1250
  // and UTF-8 write these letters alike.
  const std::string_view start = WithoutByteOrderMark(text).substr(0, 9);
  if (EndsWithCsv(path) || SameName(start, "statement")) {
    return LoadList(path, text, {"statement", "page", "row"});
  }
  return LoadStructure(path, definition);
}

Status ReadCaptionListForm(const SubcommandCall& call, CaptionListForm* form) {
  // The order matters: --captions-sep is read second, so it overrides the ";" of --captions-excel
  // when both are given.
  if (call.Flag("--captions-excel")) form->separator = ';';
  if (call.Flag("--captions-sep") &&
      !ParseCsvSeparator(call.Value("--captions-sep"), &form->separator)) {
    return call.UsageError(
        "oddělovač --captions-sep je jeden znak ASCII mimo uvozovky a konec "
        "řádku (nebo tab), ne „" +
        call.Value("--captions-sep") + "“");
  }
  if (call.Flag("--captions-encoding") &&
      !ParseTextEncoding(call.Value("--captions-encoding"), &form->encoding)) {
    return call.UsageError("neznámé kódování " + call.Value("--captions-encoding") +
                           " (utf8 nebo cp1250)");
  }
  return Status();
}

Status Captions::LoadList(const std::string& path, const std::string& bytes,
                          const std::vector<const char*>& keys) {
  loaded_ = true;
  const std::string where = path + ": řádek ";
  // A list in Windows-1250 is read as the same text in UTF-8; a byte-order
  // mark says UTF-8.
  std::string text;
  const bool bom = bytes.compare(0, kUtf8Bom.size(), kUtf8Bom) == 0;
  if (form_.encoding == TextEncoding::kCp1250 && !bom) {
    text.reserve(bytes.size() * 2);
    for (size_t i = 0; i < bytes.size(); i++) {
      const uint32_t code_point = Windows1250CodePoint(static_cast<uint8_t>(bytes[i]));
      // U+FFFD stands for a byte without a character in Windows-1250. The position in the message
      // counts from 0 over the raw bytes of the file.
      if (code_point == 0xFFFD) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<uint8_t>(bytes[i]));
        return Status::Error(path + ": bajt " + byte + " (na pozici " + std::to_string(i) +
                             ") není znak Windows-1250");
      }
      AppendUtf8(code_point, &text);
    }
  } else {
    text = WithoutByteOrderMark(bytes);
  }
  CsvReader reader(text, form_.separator);
  std::vector<std::string> fields;
  std::vector<const char*> head = keys;
  head.push_back("caption");
  bool header = reader.Next(&fields);
  // The first false ends the loop, and the size test comes before fields[i], so a short header is
  // never read past its end.
  for (size_t i = 0; header && i < head.size(); i++) {
    header = fields.size() == head.size() && SameName(Trimmed(fields[i]), head[i]);
  }
  // A fault that the reader itself finds in the header skips this message and the row loop and is
  // reported at the end.
  if (!header && reader.error().empty()) {
    std::string message = where + "1: záhlaví seznamu popisů má být " + Joined(head);
    // With a comma as separator, "line;caption" arrives as one field holding a ";", which is what
    // brings the hint.
    if (fields.size() == 1 && form_.separator != ';' && fields[0].find(';') != std::string::npos) {
      message +=
          "; je oddělené středníkem, jak CSV ukládá český Excel či LibreOffice: přidejte "
          "--captions-excel";
    }
    return Status::Error(message);
  }
  std::vector<int64_t> key;
  while (header && reader.Next(&fields)) {
    const std::string at = where + std::to_string(reader.line());
    if (fields.size() != head.size()) {
      return Status::Error(
          at + ": řádek má " +
          CountOf(static_cast<int64_t>(fields.size()), "hodnotu", "hodnoty", "hodnot") +
          ", záhlaví " +
          CountOf(static_cast<int64_t>(head.size()), "sloupec", "sloupce", "sloupců"));
    }
    key.assign(keys.size(), 0);
    for (size_t i = 0; i < keys.size(); i++) {
      std::string why;
      // No decimals are allowed, so "2.5" fails. Empty text is refused separately, whatever
      // ParseAmount makes of it.
      if (!ParseAmount(fields[i], 0, &key[i], &why) || fields[i].empty()) {
        return Status::Error(at + ": " + keys[i] + " „" + ValidUtf8(fields[i]) +
                             "“ není celé číslo");
      }
    }
    std::string& caption = fields.back();
    if (!IsUtf8(caption)) {
      return Status::Error(
          at +
          ": popis není v kódování UTF-8: je-li seznam ve Windows-1250, jak jej ukládá "
          "starší český Excel, zadejte --captions-encoding cp1250");
    }
    // Keys are compared as numbers, so 1,1,1 and 1,1,01 collide. Empty captions are stored too, so
    // a repeat of their key is still refused.
    auto [it, added] = captions_.try_emplace(key, Entry{Trimmed(caption), reader.line()});
    if (!added) {
      return Status::Error(at + ": popis téhož řádku už je na řádku " +
                           std::to_string(it->second.line));
    }
  }
  // Next returns false both at the end and at a fault, so only the error text tells a complete
  // list from a broken one.
  if (!reader.error().empty()) {
    return Status::Error(where + std::to_string(reader.error_line()) + ", sloupec " +
                         std::to_string(reader.error_column()) + ": " + reader.error());
  }
  return Status();
}

Status Captions::LoadStructure(const std::string& path, const std::string& definition) {
  loaded_ = true;
  ErrorCapture capture;
  DataFile data;
  if (Status s = OpenDataFile(path, definition, &capture, &data); !s.ok()) return s;
  RecordFile& f = *data.file;
  f.SetBlockIo(true);
  const std::vector<const FieldDef*> text_fields = TextFields(f);
  auto field = [&](const char* ident, RecordFile::FieldHandle* handle) {
    const FieldDef* d = f.FindField(PStr(ident));
    // A name counts only if its definition is among the text fields; otherwise the result is false
    // and the handle is left alone.
    for (const FieldDef* t : text_fields) {
      if (t == d) {
        *handle = f.ResolveField(PStr(ident));
        return true;
      }
    }
    return false;
  };
  RecordFile::FieldHandle statement, page, row, name;
  for (auto [ident, handle] :
       {std::pair{"VYKAZ", &statement}, std::pair{"STRANA", &page}, std::pair{"RAD", &row}}) {
    if (!field(ident, handle)) {
      return Status::Error(path + ": není struktura výkazů (definice STRUK21): chybí položka " +
                           ident);
    }
  }
  if (!field("NAZEV", &name)) return Status();  // a structure without captions
  LiveRecords records(&f);
  // Statement, page, row: the same order as the list's key columns, so Find works alike for both
  // sources.
  std::vector<int64_t> key(3);
  while (records.Next([&] { return !capture.Has(); })) {
    if (capture.Has()) capture.Take({});  // a "VM" of another type counts as live
    const RecordFile::FieldHandle* handles[3] = {&statement, &page, &row};
    for (int i = 0; i < 3; i++) {
      const PStr text = f.GetField(*handles[i]);
      std::string why;
      if (!ParseAmount(text.view(), 0, &key[i], &why)) {
        return Status::Error(path + ": věta " + std::to_string(records.number()) + ": položka " +
                             KamToUtf8(handles[i]->ident.view()) + " „" +
                             Trimmed(KamToUtf8(text.view())) + "“ " + why);
      }
    }
    std::string caption = Trimmed(KamToUtf8(f.GetField(name).view()));
    // Skipped rather than stored, so a later line of the same row can still give the caption.
    // try_emplace then keeps the first one: "", "Zásoby", "Jiný" yields "Zásoby".
    if (caption.empty()) continue;
    captions_.try_emplace(key, Entry{std::move(caption), records.number()});
  }
  // The loop ends the same way after the last record and at a failure.
  if (records.failed()) {
    return Status::Error("věta " + std::to_string(records.number()) + ": " +
                         capture.Take(data.MessagePaths()));
  }
  f.Close();
  return Status();
}

}  // namespace pv
