#include "tools/rda_load.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "recfile/record_file.h"
#include "support/paths.h"
#include "support/platform.h"
#include "tools/csv.h"
#include "tools/field_value.h"
#include "tools/rda_console.h"
#include "tools/rda_dump.h"
#include "tools/rda_file.h"
#include "tools/rda_text.h"

namespace pv {

namespace {

constexpr size_t kStdinChunk = 1 << 16;

bool ReadAllStdin(std::string* text) {
  Env* env = GetEnv();
  std::string chunk(kStdinChunk, '\0');
  for (;;) {
    size_t got = 0;
    if (env->ReadStdin(chunk.data(), chunk.size(), &got) != kDosOk) return false;
    if (got == 0) return true;
    text->append(chunk.data(), got);
  }
}

std::string Quoted(std::string_view utf8) { return "„" + std::string(utf8) + "“"; }

std::string Place(int line, int column) {
  return "řádek " + std::to_string(line) + ", sloupec " + std::to_string(column);
}

// A name beside the target that no file has: the target's name with one
// more extension, so that the name part the NEW header records is the
// target's own.
std::string TemporaryName(const std::string& target) {
  Env* env = GetEnv();
  uint32_t seed = env->TickMs();
  for (int i = 0; i < 1000; i++) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".~%04x", (seed + static_cast<uint32_t>(i)) & 0xFFFF);
    std::string name = target + suffix;
    if (!env->FileExists(PStr(name))) return name;
  }
  return std::string();
}

// One load: the file under its temporary name and what it needs for its
// messages. Whatever is left when it goes away is removed.
class Loader {
 public:
  Loader(const LoadOptions& options, ErrorCapture* capture)
      : options_(options), capture_(capture) {}
  ~Loader() { Discard(); }

  bool Run(std::string_view csv, int32_t* records, std::string* error);

 private:
  bool Create(std::string* error);
  bool MapColumns(const std::vector<std::string>& head, std::string* error);
  bool StoreRow(const std::vector<std::string>& row, int line, std::string* error);
  bool Finish(std::string* error);
  // The engine's message, naming the target where it names the file under
  // its temporary name.
  std::string EngineText() {
    std::string text = capture_->Take({options_.definition, target_, temporary_});
    if (!temporary_.empty()) {
      for (size_t at = text.find(temporary_); at != std::string::npos;
           at = text.find(temporary_, at + target_.size())) {
        text.replace(at, temporary_.size(), target_);
      }
    }
    return text;
  }
  void Discard() {
    if (temporary_.empty()) return;
    file_.reset();  // closes without writing anything more
    GetEnv()->RemoveFile(PStr(temporary_));
    temporary_.clear();
  }

  const LoadOptions& options_;
  ErrorCapture* capture_;
  std::string target_;
  std::string temporary_;
  std::unique_ptr<RecordFile> file_;
  // Per column the field it fills; null for the column that only says
  // whether a record was deleted.
  std::vector<const FieldDef*> columns_;
  std::vector<std::string> names_;
  std::string kam_;
};

bool Loader::Create(std::string* error) {
  target_ = options_.path;
  if (ExtensionOf(PStr(target_)).empty()) target_ += ".RDA";
  if (!PathFits(options_.definition, error) || !PathFits(target_ + ".~0000", error)) return false;
  temporary_ = TemporaryName(target_);
  if (temporary_.empty()) {
    *error = "nelze najít volné dočasné jméno pro " + target_;
    return false;
  }
  file_ = options_.plain ? RecordFile::Open('W', PStr(options_.definition), PStr(temporary_))
                         : RecordFile::CreateNew(PStr(options_.definition), PStr(temporary_));
  if (file_->ErrorCode() != 0 || capture_->Has()) {
    *error = EngineText();
    return false;
  }
  if (options_.plain && file_->IsNewFormat()) {
    *error = "prostý soubor (--plain) se dělá podle definice .RDF, ne podle souboru NEW " +
             options_.definition;
    return false;
  }
  return true;
}

bool Loader::MapColumns(const std::vector<std::string>& head, std::string* error) {
  for (size_t c = 0; c < head.size(); c++) {
    const int column = static_cast<int>(c) + 1;
    names_.push_back(head[c]);
    if (head[c] == kDeletedColumn) {
      columns_.push_back(nullptr);
      continue;
    }
    size_t bad = 0;
    std::string bad_text;
    if (!Utf8ToKamStrict(head[c], &kam_, &bad, &bad_text) ||
        kam_.size() > static_cast<size_t>(PStr::kMaxCapacity)) {
      *error = Place(1, column) + ": položka " + Quoted(head[c]) + " v definici není";
      return false;
    }
    const FieldDef* f = file_->FindField(PStr(kam_));
    if (f == nullptr) {
      *error = Place(1, column) + ": položka " + Quoted(head[c]) + " v definici není";
      return false;
    }
    for (size_t k = 0; k < columns_.size(); k++) {
      if (columns_[k] == f) {
        *error = Place(1, column) + ": položka " + Quoted(head[c]) + " je už ve sloupci " +
                 std::to_string(k + 1);
        return false;
      }
    }
    columns_.push_back(f);
  }
  return true;
}

bool Loader::StoreRow(const std::vector<std::string>& row, int line, std::string* error) {
  if (row.size() != columns_.size()) {
    const size_t column = std::min(row.size(), columns_.size()) + 1;
    *error = Place(line, static_cast<int>(column)) + ": řádek má " +
             CountOf(static_cast<int64_t>(row.size()), "hodnotu", "hodnoty", "hodnot") +
             ", záhlaví " +
             CountOf(static_cast<int64_t>(columns_.size()), "sloupec", "sloupce", "sloupců");
    return false;
  }
  std::memset(file_->MutableBuffer(), 0, static_cast<size_t>(file_->RecordLength()));
  for (size_t c = 0; c < row.size(); c++) {
    const FieldDef* f = columns_[c];
    if (f == nullptr) continue;
    const std::string where = Place(line, static_cast<int>(c) + 1) + " (" + names_[c] + ")";
    size_t bad = 0;
    std::string bad_text;
    if (!Utf8ToKamStrict(row[c], &kam_, &bad, &bad_text)) {
      *error = where + ": znak " + std::to_string(bad) + " " + Quoted(bad_text) +
               " nemá v kódování Kamenických obdobu";
      return false;
    }
    if (kam_.size() > static_cast<size_t>(PStr::kMaxCapacity)) {
      *error = where + ": hodnota je delší než 255 znaků";
      return false;
    }
    file_->PutField(f->ident, PStr(kam_));
    if (file_->ErrorCode() != 0 || capture_->Has()) {
      capture_->Take({});
      *error = where + ": položka typu " + TypeName(f->type) + " hodnotu " + Quoted(row[c]) +
               " nepřijala";
      return false;
    }
    const PStr stored = file_->GetField(f->ident);
    capture_->Take({});
    if (!StoredAsGiven(*f, kam_, stored.view())) {
      *error = where + ": hodnota " + Quoted(row[c]) + " se do položky typu " +
               TypeName(f->type) + " nevejde celá (uložilo by se " +
               Quoted(KamToUtf8(stored.view())) + ")";
      return false;
    }
  }
  file_->WriteRecord();
  if (file_->ErrorCode() != 0 || capture_->Has()) {
    *error = "řádek " + std::to_string(line) + ": " + EngineText();
    return false;
  }
  return true;
}

bool Loader::Finish(std::string* error) {
  file_->Close();
  if (file_->ErrorCode() != 0 || capture_->Has()) {
    *error = EngineText();
    return false;
  }
  file_.reset();
  const int rc = GetEnv()->RenameFile(PStr(temporary_), PStr(target_));
  if (rc != kDosOk) {
    *error = target_ + ": soubor nelze přejmenovat z " + temporary_ + " (chyba " +
             std::to_string(rc) + ")";
    return false;
  }
  temporary_.clear();
  return true;
}

bool Loader::Run(std::string_view csv, int32_t* records, std::string* error) {
  CsvReader reader(csv);
  std::vector<std::string> row;
  if (!reader.Next(&row)) {
    *error = reader.error().empty()
                 ? std::string("na vstupu chybí řádek s identifikátory položek")
                 : Place(reader.error_line(), reader.error_column()) + ": " + reader.error();
    return false;
  }
  if (!Create(error) || !MapColumns(row, error)) return false;
  *records = 0;
  Progress progress("zápis vět", 0);
  while (reader.Next(&row)) {
    progress.Update(*records);
    if (!StoreRow(row, reader.line(), error)) return false;
    ++*records;
  }
  progress.Done();
  if (!reader.error().empty()) {
    *error = Place(reader.error_line(), reader.error_column()) + ": " + reader.error();
    return false;
  }
  return Finish(error);
}

}  // namespace

int RunLoad(const LoadOptions& options) {
  std::string csv;
  if (!ReadAllStdin(&csv)) {
    PrintError("standardní vstup nelze číst");
    return 1;
  }
  std::string_view text = csv;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark

  ErrorCapture capture;
  std::string error;
  int32_t records = 0;
  {
    Loader loader(options, &capture);
    if (!loader.Run(text, &records, &error)) {
      PrintError(error);
      return 1;
    }
  }
  Output out;
  out << options.path << ": " << CountOf(records, "věta", "věty", "vět") << "\n";
  return out.Flush() ? 0 : 1;
}

}  // namespace pv
