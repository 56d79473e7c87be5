/*
 * Keeps one in-memory file world for the whole process and drives data files through it. World
 * installs the environment on first use, and WorldOptions ties it to a recorder that writes to the
 * two report globals. Because all of this outlives a single input, a target calls ResetWorld
 * before it puts its files. The exercises then work on F.RDA, either through RecordFile with those
 * options or through the tool commands, which find the file by way of the installed environment.
 */
#include "fuzz/fuzz_support.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/seeds.h"
#include "support/errors.h"
#include "support/platform.h"
#include "tools/cmd/check.h"
#include "tools/cmd/dump.h"
#include "tools/cmd/info.h"

namespace pv::fuzz {

namespace {

int g_reports = 0;
PStr g_last;

// Counts what reaches it and keeps the last message.
struct Recorder : Reporter {
  void Report(const Failure& failure) override {
    ++g_reports;
    g_last = failure.message;
  }
};

// Texts of every kind a field may be given: numbers, dates, month-years,
// texts, garbage.
constexpr const char* kTexts[] = {"12",       "-3.5", "15.03.2004", "03.2004", "ABC",      "",
                                  "99999999", "1 2",  "0.01",       "-0",      "31.12.49", "X"};
constexpr int kTextCount = sizeof(kTexts) / sizeof(kTexts[0]);

}  // namespace

MemEnv& World() {
  static MemEnv* env = [] {
    // Never deleted, so the pointer given to SetEnv stays valid until the process ends.
    auto* e = new MemEnv;
    SetEnv(e);
    return e;
  }();
  return *env;
}

const Options& WorldOptions() {
  // Static because the options keep a pointer to it.
  static Recorder recorder;
  static const Options options = [] {
    Options o;
    o.env = &World();
    o.reporter = &recorder;
    return o;
  }();
  return options;
}

void ResetWorld() {
  World().Clear();
  g_reports = 0;
  g_last.Clear();
}

int Reports() { return g_reports; }
const PStr& LastReport() { return g_last; }

void PutMonth() {
  struct Month {
    std::vector<std::pair<std::string, std::string>> files;
  };
  // The file images are built once, but the loop below puts them back on each call, since
  // ResetWorld clears the world.
  static const Month* month = [] {
    auto* m = new Month;
    for (const auto& [name, text] : MonthDefinitions()) m->files.push_back({"D/" + name, text});
    m->files.push_back({"../STR21.RDA", MakeMonthFile("STRUK21.RDF", Struk21Rows())});
    m->files.push_back({"/MEM/../STRUK08.RDA", MakeMonthFile("STRUK08.RDF", Struk08Rows())});
    m->files.push_back({"W/P150.RDA", MakeMonthFile("PV150.RDF", P150Rows())});
    m->files.push_back({"W/OBRATY.RDA", MakeMonthFile("OBRATY.RDF", ObratyRows())});
    return m;
  }();
  for (const auto& [name, bytes] : month->files) World().Put(name, bytes);
}

void PutInput(std::string_view path, const uint8_t* data, size_t size) {
  World().Put(path, std::string_view(reinterpret_cast<const char*>(data), size));
}

void ReadRecords(RecordFile& file, int max_records, bool backwards) {
  const int32_t count = file.RecordCount();
  const int32_t n = count < max_records ? count : max_records;
  for (int32_t i = 0; i < n; i++) {
    // With 100 records and a limit of 40, the forward pass reads 0 to 39 and the backward pass 99
    // down to 60. A count of zero or less reads nothing.
    file.SeekRecord(backwards ? count - 1 - i : i);
    file.ReadRecord();
    if (file.ErrorCode() != 0) return;
    file.IsActiveRecord();
    for (const FieldDef& f : file.Fields()) {
      file.GetField(f.ident);
      file.GetFieldInt(f.ident);
    }
  }
}

void FillFields(RecordFile& file, int seed) {
  int i = seed;
  for (const FieldDef& f : file.Fields()) {
    // The field's position plus the seed picks the text, wrapping after twelve: seed 1 gives the
    // first field -3.5 and the twelfth 12. The seed must not be negative, or the remainder would
    // index before the table.
    file.PutField(f.ident, PStr(kTexts[i++ % kTextCount]));
  }
}

void ReadBack(std::string_view definition, std::string_view path, int max_records) {
  std::unique_ptr<RecordFile> f =
      RecordFile::Open('R', PStr(definition), PStr(path), WorldOptions());
  if (f->ErrorCode() == 0) ReadRecords(*f, max_records);
  f->Close();
}

void ExerciseWithTool() {
  InfoOptions info;
  info.path = "F.RDA";
  // The exit code is ignored, because refusing a damaged file is an acceptable outcome.
  Conclude(RunInfo(info));
  CheckOptions check;
  check.path = "F.RDA";
  Conclude(RunCheck(check));
  DumpOptions dump;
  dump.path = "F.RDA";
  dump.format = DumpFormat::kJson;
  dump.all = true;
  Conclude(RunDump(dump));
}

void ExerciseDataFile(bool backwards) {
  {
    std::unique_ptr<RecordFile> f = RecordFile::Open('R', PStr(""), PStr("F.RDA"), WorldOptions());
    if (f->ErrorCode() != 0) return;  // the file is refused as a whole
    ReadRecords(*f, 40, backwards);
    f->Close();
  }
  {
    // A new file made from the definition the damaged file carries.
    std::unique_ptr<RecordFile> g =
        RecordFile::CreateNew(PStr("F.RDA"), PStr("G.RDA"), WorldOptions());
    // Three records stay under the limit of 8 below, so the read back covers each one written.
    if (g->ErrorCode() == 0) {
      for (int seed = 0; seed < 3; seed++) {
        FillFields(*g, seed);
        g->WriteRecord();
      }
      g->Close();
      ReadBack("", "G.RDA", 8);
    }
  }
  {
    std::unique_ptr<RecordFile> u = RecordFile::Open('U', PStr(""), PStr("F.RDA"), WorldOptions());
    // The count is tested first because an empty file would give record number -1.
    if (u->ErrorCode() == 0 && u->RecordCount() > 0) {
      u->SeekRecord(u->RecordCount() - 1);
      u->ReadRecord();
      FillFields(*u, 1);
      u->WriteRecord();
    }
    u->Close();
  }
  {
    // Appending comes after the rewrite, so this open also meets whatever the rewrite left in the
    // file.
    std::unique_ptr<RecordFile> a = RecordFile::Open('A', PStr(""), PStr("F.RDA"), WorldOptions());
    if (a->ErrorCode() == 0) {
      for (int seed = 0; seed < 2; seed++) {
        FillFields(*a, seed);
        a->WriteRecord();
      }
    }
    a->Close();
  }
  // Reads forward from record 0, so it reaches the two appended records only in a short file: with
  // 5 records before, it reads 7; with 100, it stops at 39.
  ReadBack("", "F.RDA", 40);
}

}  // namespace pv::fuzz
