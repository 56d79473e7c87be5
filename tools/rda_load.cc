#include "tools/rda_load.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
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

constexpr int kNameTries = 1000;

// The Env in force while the engine makes the file of a load. Every call
// goes on to the Env it wraps, except that the data file the engine
// creates under the target's name is made without a name
// (Env::CreateTempFile), and the engine's close of it leaves it open for
// the load to name when it is whole. The engine is told that no file of
// the target's name exists, so that it takes the definition it is given,
// never that of the file the load replaces.
class UnnamedOutputEnv : public EnvWrapper {
 public:
  UnnamedOutputEnv(Env* base, std::string target)
      : EnvWrapper(base), base_(base), target_(std::move(target)) {}

  // The file the engine made; kNoFile before.
  FileId output() const { return output_; }
  // Closes the file; without a name it is gone with it.
  int CloseOutput() {
    if (output_ == kNoFile) return kDosOk;
    const int rc = base_->CloseFile(output_);
    output_ = kNoFile;
    return rc;
  }

  int CreateFile(const PStr& path, int share, FileId* file) override {
    if (path.view() != target_) return base_->CreateFile(path, share, file);
    *file = kNoFile;
    if (output_ != kNoFile) return kDosAccessDenied;  // made once
    const int rc = base_->CreateTempFile(path, &output_);
    *file = output_;
    return rc;
  }
  int CloseFile(FileId file) override {
    if (file != kNoFile && file == output_) return kDosOk;
    return base_->CloseFile(file);
  }
  bool FileExists(const PStr& path) override {
    return path.view() != target_ && base_->FileExists(path);
  }

 private:
  Env* base_;
  std::string target_;
  FileId output_ = kNoFile;
};

// One load: the file without a name and what it needs for its messages.
// A file not yet named when the load goes away goes with it.
class Loader {
 public:
  Loader(const LoadOptions& options, ErrorCapture* capture)
      : options_(options), capture_(capture) {}
  ~Loader() {
    file_.reset();  // closes without writing anything more
    if (output_ != nullptr) output_->CloseOutput();
  }

  bool Run(std::string_view csv, int32_t* records, std::string* error);

 private:
  bool Create(std::string* error);
  bool MapColumns(const std::vector<std::string>& head, std::string* error);
  bool StoreRow(const std::vector<std::string>& row, int line, std::string* error);
  bool Finish(std::string* error);
  int Name();
  std::string EngineText() { return capture_->Take({options_.definition, target_}); }

  const LoadOptions& options_;
  ErrorCapture* capture_;
  std::string target_;
  Env* env_ = nullptr;  // the tool's Env, under the one of the engine
  std::unique_ptr<UnnamedOutputEnv> output_;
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
  env_ = GetEnv();
  output_ = std::make_unique<UnnamedOutputEnv>(env_, target_);
  // The engine makes the file through an Env that gives it no name yet.
  Options engine = ToolOptions();
  engine.env = output_.get();
  file_ = options_.plain
              ? RecordFile::Open('W', PStr(options_.definition), PStr(target_), engine)
              : RecordFile::CreateNew(PStr(options_.definition), PStr(target_), engine);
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
  const int rc = Name();
  if (rc != kDosOk) {
    *error = target_ + ": soubor nelze uložit: " + OsErrorText(rc);
    return false;
  }
  return true;
}

// Gives the whole file the target's name: its data go to the disk first,
// then it takes the name, then the directory goes to the disk. A target
// that exists is replaced by a rename from a free name beside it; a
// process killed between that link and the rename leaves the new file,
// whole, under that name (the target's name + ".~" and four hex digits)
// beside the old target.
int Loader::Name() {
  Env* env = env_;
  const FileId file = output_->output();
  int rc = env->SyncFile(file);
  if (rc != kDosOk) return rc;
  rc = env->LinkTempFile(file, PStr(target_));
  if (rc == kDosFileExists) {
    const uint32_t seed = env->TickMs();
    std::string beside;
    for (int i = 0; i < kNameTries && rc == kDosFileExists; i++) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, ".~%04x", (seed + static_cast<uint32_t>(i)) & 0xFFFF);
      beside = target_ + suffix;
      rc = env->LinkTempFile(file, PStr(beside));
    }
    if (rc == kDosOk) {
      rc = env->RenameFile(PStr(beside), PStr(target_));
      if (rc != kDosOk) env->RemoveFile(PStr(beside));
    }
  }
  if (rc == kDosOk) rc = env->SyncDirectoryOf(PStr(target_));
  const int closed = output_->CloseOutput();
  return rc != kDosOk ? rc : closed;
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

const char kLoadUsage[] =
    "Použití: rda load DEFINICE.RDF VÝSTUP.RDA [--plain] < data.csv\n"
    "\n"
    "Vytvoří datový soubor z CSV na standardním vstupu. První řádek CSV jmenuje\n"
    "položky identifikátory, každý další řádek dá jednu větu. Položky, které CSV\n"
    "nejmenuje, zůstanou nulové. Soubor je ve formátu NEW, s volbou --plain\n"
    "prostý (pak DEFINICE musí být .RDF). Místo .RDF lze jako definici uvést\n"
    "existující soubor NEW.\n"
    "\n"
    "Hodnota, kterou položka odmítne nebo nepojme celou, neznámý nebo opakovaný\n"
    "sloupec, znak mimo kódování Kamenických a chybný řádek CSV ukončí práci\n"
    "s udáním řádku a sloupce; VÝSTUP pak zůstane, jak byl.\n"
    "\n"
    "Sloupec \"(smazáno)\" z výstupu rda dump --all se přeskočí: smazanou větu\n"
    "označuje položka VM.\n"
    "\n"
    "  --plain  prostý soubor místo souboru NEW\n"
    "\n"
    "Příklad:\n"
    "  rda dump STARY.RDA --format csv | rda load OBRATY.RDF NOVY.RDA\n";

int LoadCommand(SubcommandCall& call) {
  static constexpr Option kOptions[] = {{"--plain", false}};
  int exit_code = 0;
  if (!call.Read(kOptions, 2, "rda load čeká definici a výstupní soubor", &exit_code)) {
    return exit_code;
  }
  LoadOptions o;
  o.definition = call.positional()[0];
  o.path = call.positional()[1];
  o.plain = call.Flag("--plain");
  return RunLoad(o);
}

}  // namespace pv
