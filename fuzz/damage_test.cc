// The programs on damaged files: a plain turnover file, a NEW input, a NEW
// input with a record directory and an index file, each cut short at every
// byte offset and with every byte of its header, descriptors (or, for the
// plain file, of its definition) and directory blocks complemented, one at
// a time. Every run must end with exit code 0, or with exit code 1 and a
// "Chyba: " message; never by a signal, a sanitizer report or a hang; and
// no input may change.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "recfile/record_file.h"
#include "testing/fixture.h"
#include "testing/index_builder.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::RdfField;
using testing::Record;

// A run still going after this many seconds is killed, so it ends with neither exit code 0 nor 1
// and fails the check in RunDamaged; that is how a hang shows up.
constexpr int kRunSeconds = 20;

// The order matters: TurnoverRdf gives entry i the word 3 + 3 * i, and PlainTurnovers writes by
// that word number while TurnoverRows writes by name.
const char* const kAmounts[10] = {"PM", "PD", "M1", "D1", "KM", "KD", "OM", "OD", "ZM", "ZD"};

// The ten amounts take three words each from word 3 on, so the last one (i = 9) fills words 30 to
// 32 and VM follows at 33. PlainTurnovers builds its 34-word records to the same layout by hand,
// so the two must change together.
std::string TurnoverRdf() {
  std::vector<std::string> lines = {"OBRATY.RDA", "34 68", RdfField("MD", 5, 1, 0, 6, 6)};
  for (int i = 0; i < 10; i++) lines.push_back(RdfField(kAmounts[i], 4, 3 + 3 * i, 200, 3, 14));
  lines.push_back(RdfField("VM", 1, 33, 15, 1, 1));
  lines.push_back("$");
  return testing::RdfText(lines);
}

// Builds the tree the PV120 runs expect: definitions in def, an empty work directory, and the data
// file STR21.RDA in the root itself, not beside its definition.
void WritePv120Definitions(const testing::TempDir& root) {
  fs::create_directories(root.Sub("def"));
  fs::create_directories(root.Sub("work"));
  testing::WriteFile(root.Sub("def/OBRATY.RDF"), TurnoverRdf());
  testing::WriteFile(
      root.Sub("def/STRUK21.RDF"),
      testing::RdfText({"STR21.RDA", "13 26", RdfField("SUAU1", 4, 1, 0, 2, 8),
                        RdfField("SUAU2", 4, 3, 0, 2, 8), RdfField("TYPVYP", 1, 5, 0, 16, 5),
                        RdfField("VYKAZ", 1, 6, 0, 16, 5), RdfField("STRANA", 4, 7, 0, 2, 8),
                        RdfField("RAD", 4, 9, 0, 2, 8), RdfField("SLOUP", 1, 11, 0, 16, 5),
                        RdfField("VM", 1, 12, 15, 1, 1), "$"}));
  testing::WriteFile(
      root.Sub("def/PV120.RDF"),
      testing::RdfText({"P12A.RDA", "22 44", RdfField("STRANA", 4, 1, 0, 2, 8),
                        RdfField("RAD", 4, 3, 0, 2, 8), RdfField("SLOUP", 1, 5, 0, 8, 3),
                        RdfField("KCS", 4, 6, 200, 3, 14), RdfField("KCD", 4, 9, 200, 3, 14),
                        RdfField("KCStis", 4, 12, 0, 3, 12), RdfField("ODCH", 4, 15, 200, 3, 14),
                        RdfField("POMOC", 4, 18, 0, 3, 12), RdfField("VM", 1, 21, 15, 1, 1), "$"}));
  std::vector<Record> lines;
  // The columns follow the fields of STRUK21.RDF from SUAU1 to SLOUP. The ranges overlap: of
  // kAccounts, 311100 lies in the first and third, 501000 in the second and third, and 900000 in
  // the third alone.
  const int structure[][7] = {{311000, 311999, 1, 1, 1, 1, 1},
                              {500000, 599999, 4, 3, 2, 1, 2},
                              {100000, 999999, 11, 2, 3, 1, 1}};
  for (const auto& l : structure) {
    Record r(13);
    // The word numbers repeat those in the STRUK21.RDF text above; a field moved there must be
    // moved here too, or the run reads other values than these.
    r.Decimal(1, 2, l[0]).Decimal(3, 2, l[1]).Word(5, l[2]).Word(6, l[3]);
    r.Decimal(7, 2, l[4]).Decimal(9, 2, l[5]).Word(11, l[6]).Check();
    lines.push_back(r);
  }
  testing::WriteFile(root.Sub("STR21.RDA"), testing::PlainDataFile(lines, 13, lines.size()));
}

const char* const kAccounts[3] = {"311100", "501000", "900000"};

// Each amount gets a value of its own: for i = 1 and a = 2 it is 2 * 1000 + 2 = 2002, stored in
// the three words from 9 on.
Bytes PlainTurnovers() {
  std::vector<Record> records;
  for (int i = 0; i < 3; i++) {
    Record r(34);
    r.Packed(1, 0, kAccounts[i]);
    for (int a = 0; a < 10; a++) r.Decimal(3 + 3 * a, 3, (i + 1) * 1000 + a);
    records.push_back(r.Check());
  }
  return testing::PlainDataFile(records, 34, records.size());
}

// A NEW file made by the engine from `rdf`, one record per row of
// (identifier, text) pairs.
Bytes EngineNewFile(const testing::TempDir& scratch, const std::string& rdf,
                    const std::vector<std::vector<std::pair<const char*, std::string>>>& rows) {
  testing::WriteFile(scratch.Sub("MAKE.RDF"), rdf);
  std::unique_ptr<RecordFile> f =
      RecordFile::CreateNew(PStr(scratch.Sub("MAKE.RDF")), PStr(scratch.Sub("MAKE.RDA")));
  // The gtest ASSERT macros need a function returning void, so an error is only recorded here.
  EXPECT_EQ(f->ErrorCode(), 0);
  for (const auto& row : rows) {
    for (const auto& [ident, text] : row) f->PutField(PStr(ident), PStr(text));
    f->WriteRecord();
  }
  // The file is closed before its bytes are taken, and then removed so that just the returned copy
  // remains. MAKE.RDF stays in the scratch directory, which for the callers here is the root of
  // their own tree.
  f->Close();
  Bytes b = testing::ReadFile(scratch.Sub("MAKE.RDA"));
  fs::remove(scratch.Sub("MAKE.RDA"));
  return b;
}

// The texts differ from field to field: row i = 2, amount a = 3 gives "23.25". The number of rows
// is repeated as the record count of the index in AnIndexFile.
std::vector<std::vector<std::pair<const char*, std::string>>> TurnoverRows() {
  std::vector<std::vector<std::pair<const char*, std::string>>> rows;
  for (int i = 0; i < 3; i++) {
    std::vector<std::pair<const char*, std::string>> row = {{"MD", kAccounts[i]}};
    for (int a = 0; a < 10; a++) row.push_back({kAmounts[a], std::to_string(i * 10 + a) + ".25"});
    rows.push_back(row);
  }
  return rows;
}

std::string Pv150Rdf(bool directory) {
  std::vector<std::string> lines = {"P150.RDA",
                                    "23 80",
                                    RdfField("ZV", 2, 1, 0, 4, 4),
                                    RdfField("HS", 2, 3, 0, 4, 4),
                                    RdfField("VY", 2, 5, 0, 4, 4),
                                    RdfField("MD", 2, 7, 0, 6, 6),
                                    RdfField("KM", 4, 10, 200, 4, 17),
                                    RdfField("KD", 4, 14, 200, 4, 17),
                                    RdfField("VM", 1, 18, 0, 1, 1)};
  // This field is the only difference between the two definitions. Its four words, 19 to 22, lie
  // within the 23 words that the size line gives in both cases.
  if (directory) lines.push_back(RdfField("SKRYT", 22, 19, 0, 4, 0));
  lines.push_back("$");
  return testing::RdfText(lines);
}

// The MD values are chosen against the ranges in STRUK08.RDA: 311000 falls in the first, 500000 in
// the second and 700000 in neither.
std::vector<std::vector<std::pair<const char*, std::string>>> Pv150Rows() {
  return {{{"ZV", "A"}, {"HS", "H"}, {"VY", "V"}, {"MD", "311000"}, {"KM", "100.50"}, {"KD", "3"}},
          {{"ZV", "A"}, {"HS", "H"}, {"VY", "V"}, {"MD", "500000"}, {"KM", "7"}, {"KD", "0"}},
          {{"ZV", "B"}, {"HS", "H"}, {"VY", "V"}, {"MD", "700000"}, {"KM", "1"}, {"KD", "2"}}};
}

void WritePv150Tree(const testing::TempDir& root) {
  fs::create_directories(root.Sub("work"));
  // The definition on disk is the one without SKRYT, even for the test whose input was made with
  // that field.
  testing::WriteFile(root.Sub("PV150.RDF"), Pv150Rdf(false));
  testing::WriteFile(
      root.Sub("STRUK08.RDF"),
      testing::RdfText({"STRUK08.RDA", "16 80", RdfField("SUAU1", 2, 1, 0, 6, 6),
                        RdfField("SUAU2", 2, 4, 0, 6, 6), RdfField("TEXT15", 2, 7, 0, 15, 15),
                        RdfField("VM", 1, 15, 0, 1, 1), "$"}));
  std::vector<Record> ranges = {
      Record(16).Text(1, 0, 6, "311").Text(4, 0, 6, "311999").Text(7, 0, 15, "051072").Check(),
      Record(16).Text(1, 0, 6, "5").Text(4, 0, 6, "599999").Text(7, 0, 15, "013").Check()};
  testing::WriteFile(root.Sub("STRUK08.RDA"), testing::PlainDataFile(ranges, 16, ranges.size()));
}

// Byte offset of record 0 of a NEW file: everything before it is header,
// descriptors, value lists and directory blocks.
size_t DataStart(const Bytes& b) { return b.size() >= 6 ? (b[4] | b[5] << 8) : 0; }

// A run that ends with a code other than 0 or 1 counts in runs alone, so completed and failed need
// not add up to runs.
struct Tally {
  int runs = 0, completed = 0, failed = 0;
  std::string completed_at;  // the damages after which the run completed
};

// One kind of damaged file: the tree, the file that is damaged, the
// command line, and the bytes whose complement is tried.
struct Target {
  explicit Target(const char* t) : title(t) {}
  const char* title;
  std::string work;                 // the working directory of the run
  std::string command;              // the program and its arguments
  std::string damaged;              // the file that is cut and changed
  Bytes intact;                     // its bytes
  std::string flipped;              // the file whose bytes are complemented
  size_t flip_end = 0;              // ... from 0 up to this offset
  std::vector<std::string> inputs;  // every input of the run
};

// Makes one run on the tree as the caller has just damaged it, adds the outcome to the tally and
// checks it. The checks are EXPECTs, so one bad run does not stop the loop in DamageEveryByte.
void RunDamaged(const Target& t, const std::string& what, Tally* tally) {
  // Taken after the damage was done, so the comparison at the end shows what the program itself
  // changed, not the damage.
  std::vector<Bytes> before;
  for (const std::string& i : t.inputs) before.push_back(testing::ReadFile(i));
  for (const auto& e : fs::directory_iterator(t.work)) {
    const std::string name = e.path().filename().string();
    // Clears what an earlier run may have left, so that each run starts alike. P150.RDA matches
    // the prefix too but is the input of the PV150 runs and must stay.
    if (name.rfind("P12", 0) == 0 || (name.rfind("P150", 0) == 0 && name != "P150.RDA")) {
      fs::remove(e.path());
    }
  }
  testing::RunResult r =
      testing::Run(t.work, "timeout -s KILL " + std::to_string(kRunSeconds) + " " + t.command);
  tally->runs++;
  const bool message = r.out.find("Chyba: ") != std::string::npos;
  // The exit code alone is not enough: a sanitizer may itself end the program with 1, and a
  // "runtime error" report may let it go on to 0. The output is therefore searched as well.
  const bool sanitizer = r.out.find("Sanitizer") != std::string::npos ||
                         r.out.find("runtime error") != std::string::npos;
  if (r.exit_code == 0) {
    tally->completed++;
    // Keeps the description from its first digit on: "cut to 57 bytes" adds " 57 bytes". The
    // description must contain a digit, or substr throws.
    tally->completed_at += " " + what.substr(what.find_first_of("0123456789"));
  }
  if (r.exit_code == 1) tally->failed++;
  EXPECT_TRUE((r.exit_code == 0 || (r.exit_code == 1 && message)) && !sanitizer)
      << t.title << ", " << what << ": exit code " << r.exit_code << ", output:\n"
      << r.out;
  for (size_t i = 0; i < t.inputs.size(); i++) {
    EXPECT_EQ(testing::ReadFile(t.inputs[i]), before[i])
        << t.title << ", " << what << ": input " << t.inputs[i] << " changed";
  }
}

void DamageEveryByte(const Target& t) {
  Tally cut, flip;
  // Starts with the empty file and stops one byte short of the full length, so every cut really
  // removes something.
  for (size_t n = 0; n < t.intact.size(); n++) {
    testing::WriteFile(t.damaged, Bytes(t.intact.begin(), t.intact.begin() + n));
    RunDamaged(t, "cut to " + std::to_string(n) + " bytes", &cut);
  }
  // The last cut is still on disk, and the flipped file may be the same file. It has to be whole
  // again before its bytes are read as the intact copy.
  testing::WriteFile(t.damaged, t.intact);
  const Bytes flip_intact = testing::ReadFile(t.flipped);
  for (size_t at = 0; at < t.flip_end && at < flip_intact.size(); at++) {
    // Starting from a fresh copy keeps exactly one byte wrong per run; a byte 0x22, for example,
    // becomes 0xDD.
    Bytes b = flip_intact;
    b[at] ^= 0xFF;
    testing::WriteFile(t.flipped, b);
    RunDamaged(t, "byte " + std::to_string(at) + " complemented", &flip);
  }
  testing::WriteFile(t.flipped, flip_intact);
  std::printf(
      "[ damage   ] %s: %d cuts (%d completed, %d failed with a message), "
      "%d complemented bytes (%d completed, %d failed with a message)\n",
      t.title, cut.runs, cut.completed, cut.failed, flip.runs, flip.completed, flip.failed);
  std::printf("[ damage   ] %s: completed after the cuts to%s\n", t.title,
              cut.completed_at.c_str());
}

// Lets the shell take a path with spaces as one word; the path must not contain a single quote
// itself.
std::string Quoted(const char* binary) { return std::string("'") + binary + "'"; }

TEST(DamagedInputs, APlainTurnoverFileAndItsDefinition) {
  testing::TempDir root;
  WritePv120Definitions(root);
  Target t("PV120, plain turnover file");
  t.work = root.Sub("work");
  t.command = Quoted(PV120_BINARY) + " 07 ../def/ OBRATY.RDA 0";
  t.damaged = t.work + "/OBRATY.RDA";
  t.intact = PlainTurnovers();
  testing::WriteFile(t.damaged, t.intact);
  // Cuts hit the data file while complemented bytes hit the definition, over its whole text. Both
  // are listed as inputs, so a program that rewrites either is caught.
  t.flipped = root.Sub("def/OBRATY.RDF");
  t.flip_end = testing::ReadFile(t.flipped).size();
  t.inputs = {t.damaged, t.flipped, root.Sub("STR21.RDA"), root.Sub("def/STRUK21.RDF"),
              root.Sub("def/PV120.RDF")};
  DamageEveryByte(t);
}

void Pv150Input(bool directory) {
  testing::TempDir root;
  WritePv150Tree(root);
  Target t(directory ? "PV150, NEW input with a record directory" : "PV150, NEW input");
  t.work = root.Sub("work");
  t.command = Quoted(PV150_BINARY) + " 07 ../ ./";
  t.damaged = t.work + "/P150.RDA";
  t.intact = EngineNewFile(root, Pv150Rdf(directory), Pv150Rows());
  // Makes sure that there is record data after the header part. DataStart reads the offset from
  // bytes 4 and 5, low byte first: 0x00 and 0x02 would give 512. Bytes below it are complemented,
  // while the cuts run through the records too.
  ASSERT_GT(t.intact.size(), DataStart(t.intact));
  testing::WriteFile(t.damaged, t.intact);
  t.flipped = t.damaged;
  t.flip_end = DataStart(t.intact);
  t.inputs = {t.damaged, root.Sub("PV150.RDF"), root.Sub("STRUK08.RDF"), root.Sub("STRUK08.RDA")};
  DamageEveryByte(t);
}

TEST(DamagedInputs, ANewInput) { Pv150Input(false); }
TEST(DamagedInputs, ANewInputWithARecordDirectory) { Pv150Input(true); }

TEST(DamagedInputs, AnIndexFile) {
  testing::TempDir root;
  WritePv120Definitions(root);
  const std::string work = root.Sub("work");
  const Bytes data = EngineNewFile(root, TurnoverRdf(), TurnoverRows());
  testing::WriteFile(work + "/OBRATY.RDA", data);
  IndexBuilder b;
  // The index is built from the record images the engine really wrote, taken in file order, so it
  // agrees with the data file until it is damaged.
  for (const Bytes& image : testing::ReadNewFile(work + "/OBRATY.RDA").records) b.AddRecord(image);
  BuilderKey key;
  key.key_number = 1;
  key.entry_size = 4 + 12;
  // The key part describes MD as TurnoverRdf does: packed digits from word 1, six long.
  key.parts.push_back({"MD", {ftPackedDigits, 1, 6, 0}, {ftPackedDigits, 1, 6, 0}, cmBytes, 6});
  b.AddKey(key);
  b.set_new_record_count(3);
  const std::vector<uint8_t> index = b.Build().bytes;

  Target t("PV120, index file of a NEW turnover file");
  t.work = work;
  // The argument ends in X01, while the file on disk, damaged below, is OBRATY.X__. The data file
  // stays intact throughout, so only the index is put to the test, and every byte of it is
  // complemented.
  t.command = Quoted(PV120_BINARY) + " 07 ../def/ OBRATY.X01 0";
  t.damaged = work + "/OBRATY.X__";
  t.intact = Bytes(index.begin(), index.end());
  testing::WriteFile(t.damaged, t.intact);
  t.flipped = t.damaged;
  t.flip_end = t.intact.size();
  t.inputs = {t.damaged, work + "/OBRATY.RDA", root.Sub("def/OBRATY.RDF"), root.Sub("STR21.RDA")};
  DamageEveryByte(t);
}

}  // namespace
}  // namespace pv
