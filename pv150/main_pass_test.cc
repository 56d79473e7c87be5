// End-to-end runs of the PV150 program in a directory tree built byte by
// byte: definitions and the structure files in the root, the data files in
// a working directory one level below it.

#include "pv150/main_pass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/kamenicky.h"
#include "testing/fixture.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using testing::NewFile;
using testing::Record;
using testing::TempDir;

// "PV150": keys of 4 characters (so that longer keys can be cut to 3),
// account of 6, KM and KD as 16-digit decimals with 2 decimals, VM.
constexpr int kDataWords = 19;
std::string DataDefinition() {
  return testing::RdfText({"P150.RDA", "19 80",
                           testing::RdfField("ZV", 2, 1, 0, 4, 4),
                           testing::RdfField("HS", 2, 3, 0, 4, 4),
                           testing::RdfField("VY", 2, 5, 0, 4, 4),
                           testing::RdfField("MD", 2, 7, 0, 6, 6),
                           testing::RdfField("KM", 4, 10, 200, 4, 17),
                           testing::RdfField("KD", 4, 14, 200, 4, 17),
                           testing::RdfField("VM", 1, 18, 0, 1, 1), "$"});
}

// "STRUK08" and "STR0816": bounds of 6 characters, TEXT15, VM.
constexpr int kStructureWords = 16;
std::string StructureDefinition(const char* name) {
  return testing::RdfText({std::string(name) + ".RDA", "16 80",
                           testing::RdfField("SUAU1", 2, 1, 0, 6, 6),
                           testing::RdfField("SUAU2", 2, 4, 0, 6, 6),
                           testing::RdfField("TEXT15", 2, 7, 0, 15, 15),
                           testing::RdfField("VM", 1, 15, 0, 1, 1), "$"});
}

struct Range {
  const char *low, *high, *text15;
  int vm = 0;
};

struct Input {
  const char *zv, *hs, *vy, *md;
  int64_t km, kd;  // in hundredths
  int vm = 0;
};

testing::Bytes StructureFile(const std::vector<Range>& ranges) {
  std::vector<Record> records;
  for (const Range& r : ranges) {
    records.push_back(Record(kStructureWords)
                          .Text(1, 0, 6, r.low)
                          .Text(4, 0, 6, r.high)
                          .Text(7, 0, 15, r.text15)
                          .Bits(15, 0, 1, r.vm)
                          .Check());
  }
  return testing::PlainDataFile(records, kStructureWords, records.size());
}

testing::Bytes InputFile(const std::vector<Input>& inputs) {
  std::vector<Record> records;
  for (const Input& in : inputs) {
    records.push_back(Record(kDataWords)
                          .Text(1, 0, 4, in.zv)
                          .Text(3, 0, 4, in.hs)
                          .Text(5, 0, 4, in.vy)
                          .Text(7, 0, 6, in.md)
                          .Decimal(10, 4, in.km)
                          .Decimal(14, 4, in.kd)
                          .Bits(18, 0, 1, in.vm)
                          .Check());
  }
  return testing::PlainDataFile(records, kDataWords, records.size());
}

// A 4-word decimal of a record read back: base 10000, two's complement.
int64_t DecimalAt(const NewFile& f, size_t record, int index) {
  uint64_t v = 0;
  for (int i = 0; i < 4; i++) v = v << 16 | f.Word(record, index + i);
  bool negative = v >> 63;
  if (negative) v = ~v + 1;
  int64_t mag = 0;
  for (int i = 3; i >= 0; i--) mag = mag * 10000 + ((v >> (16 * i)) & 0xFFFF);
  return negative ? -mag : mag;
}

// The records of a NEW output as "ZV|HS|VY|MD|KM|KD", amounts in hundredths.
std::vector<std::string> Rows(const std::string& path) {
  NewFile f = testing::ReadNewFile(path);
  if (!f.ok) return {"not a NEW file: " + path};
  std::vector<std::string> rows;
  for (size_t r = 0; r < f.records.size(); r++) {
    rows.push_back(f.Text(r, 1, 0, 4) + "|" + f.Text(r, 3, 0, 4) + "|" + f.Text(r, 5, 0, 4) +
                   "|" + f.Text(r, 7, 0, 6) + "|" + std::to_string(DecimalAt(f, r, 10)) + "|" +
                   std::to_string(DecimalAt(f, r, 14)));
  }
  return rows;
}

std::string K(const char* utf8) { return Utf8ToKamenicky(utf8); }

// The structure most runs use: 311xxx into lines 5 (KM - KD) and 7
// (KD - KM), 5xxxxx into line 1 (KM), 7xxxxx dead (VM 1).
const std::vector<Range> kRanges = {
    {"311", "311999", "051072"},
    {"5", "599999", "013"},
    {"7", "799999", "914", 1},
};

enum class Outputs { kChecked, kNone, kAny };

struct Scenario {
  const char* name = "";
  std::vector<Input> input = {};
  std::vector<std::string> lines = {};      // line output rows
  std::vector<std::string> unmatched = {};  // unmatched output rows
  std::string args = "07 ../ ./";
  std::string line_file = "P15007.RDA";
  int exit_code = 0;
  std::string out = "";           // the whole console output ...
  std::string out_contains = "";  // ... or a part of it, when not empty
  Outputs outputs = Outputs::kChecked;
  std::vector<Range> struk08 = kRanges;
  std::vector<Range> str0816 = {};
  const char* workdir = "work";
  bool has_input = true;
};

TEST(Pv150Program, RunsFromCommandLineToOutputs) {
  const std::vector<Scenario> scenarios = {
      {.name = "groups end on any key; keys are cut to 3; groups come back",
       .input = {{"A", "H", "V", "311000", 10000, 3000},
                 {"A", "H", "V", "500000", 1000, 0},
                 {"B", "H", "V", "500000", 100, 0},
                 {"A", "H", "V", "500000", 200, 0},
                 {"A", "H2", "V", "500000", 300, 0},
                 {"A", "H2", "V2", "500000", 400, 0},
                 {"ABCD", "H2", "V2", "500000", 500, 0},
                 {"ABCE", "H2", "V2", "500000", 600, 0}},
       .lines = {"A|H|V|1|1000|0", "A|H|V|5|7000|0", "A|H|V|7|-7000|0", "B|H|V|1|100|0",
                 "A|H|V|1|200|0", "A|H2|V|1|300|0", "A|H2|V2|1|400|0",
                 "ABC|H2|V2|1|1100|0"}},
      {.name = "cancelled lines vanish, negative totals, unmatched in input order",
       .input = {{"K", "K", "K", "311000", 5000, 0},
                 {"K", "K", "K", "700000", 1250, 300},  // its range is dead
                 {"K", "K", "K", "311500", 0, 5000},
                 {"K", "K", "K", "500000", -1250, 0},
                 {"K", "K", "K", "100000", 100, 200, 1},  // dead input counts
                 {"K", "K", "K", "599999", 1, 0}},
       .lines = {"K|K|K|1|-1249|0"},
       .unmatched = {"K|K|K|700000|1250|300", "K|K|K|100000|100|200"},
       .args = "123 ../ ./",
       .line_file = "P15012.RDA"},
      {.name = "an empty input gives empty outputs; month 7 is 07",
       .args = "7 ../ ./"},
      {.name = "variant 15 loads STR0816",
       .input = {{"A", "B", "C", "500000", 1000, 0}},
       .lines = {"A|B|C|2|1000|0"},
       .args = "07 ../ ./ 15",
       .str0816 = {{"5", "599999", "023"}}},
      {.name = "a total of 15 characters is written whole",
       .input = {{"A", "B", "C", "500000", 9999999999999, 0},
                 {"A", "B", "C", "500000", 2345678901235, 0}},
       .lines = {"A|B|C|1|12345678901234|0"}},
      {.name = "a total the KM field cannot hold ends the run",
       .input = {{"A", "B", "C", "500000", 9999999999999999, 0},
                 {"A", "B", "C", "500000", 9999999999999999, 0}},
       .exit_code = 1,
       .out_contains = K("Chyba: PV150: součet řádku 1 se nevejde do položky KM: 19999999"),
       .outputs = Outputs::kAny},
      {.name = "the 352 rule never applies to the program's own paths",
       .input = {{"A", "B", "C", "648407", 500, 0}},
       .unmatched = {"A|B|C|648407|500|0"},
       .workdir = "352"},
      {.name = "a bad sign in the structure",
       .exit_code = 1,
       .out = "Chyba:  STRUK08: znak napoctu = 7\n",
       .outputs = Outputs::kNone,
       .struk08 = {{"1", "2", "011"}, {"3", "4", "051017"}}},
      {.name = "a line above 91 in the structure",
       .exit_code = 1,
       .out = "Chyba:  STRUK08: radek =  95\n",
       .outputs = Outputs::kNone,
       .struk08 = {{"1", "2", "951"}}},
      {.name = "a line 0 with a sign in the structure",
       .exit_code = 1,
       .out = "Chyba:  STRUK08: radek =   0\n",
       .outputs = Outputs::kNone,
       .struk08 = {{"1", "2", "001"}}},
      {.name = "the messages name STRUK08 also for STR0816",
       .args = "07 ../ ./ 15",
       .exit_code = 1,
       .out = "Chyba:  STRUK08: radek = 255\n",
       .outputs = Outputs::kNone,
       .str0816 = {{"1", "2", "-11"}}},
      {.name = "too few arguments",
       .args = "07 ../",
       .exit_code = 1,
       .out = K("Chyba: PV150 MM číslo-uživatele pracovní-adresář\n"),
       .outputs = Outputs::kNone},
      {.name = "an empty month would overwrite the input",
       .input = {{"A", "B", "C", "500000", 100, 0}},
       .args = "'' ../ ./",
       .exit_code = 1,
       .out = K("Chyba: PV150 MM číslo-uživatele pracovní-adresář\n"),
       .outputs = Outputs::kNone},
      {.name = "month MD would name the unmatched output",
       .args = "md ../ ./",
       .exit_code = 1,
       .out = K("Chyba: PV150: neplatný měsíc md\n"),
       .outputs = Outputs::kNone},
      {.name = "a missing input",
       .exit_code = 1,
       .out_contains = "P150.RDA: soubor nenalezen",
       .outputs = Outputs::kNone,
       .has_input = false},
  };

  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    TempDir root;
    testing::WriteFile(root.Sub("PV150.RDF"), DataDefinition());
    testing::WriteFile(root.Sub("STRUK08.RDF"), StructureDefinition("STRUK08"));
    testing::WriteFile(root.Sub("STR0816.RDF"), StructureDefinition("STR0816"));
    testing::WriteFile(root.Sub("STRUK08.RDA"), StructureFile(s.struk08));
    testing::WriteFile(root.Sub("STR0816.RDA"), StructureFile(s.str0816));
    const std::string work = root.Sub(s.workdir);
    fs::create_directory(work);
    const testing::Bytes input = InputFile(s.input);
    if (s.has_input) testing::WriteFile(work + "/P150.RDA", input);

    testing::RunResult r = testing::Run(work, std::string("'") + PV150_BINARY + "' " + s.args);

    EXPECT_EQ(r.exit_code, s.exit_code);
    if (s.out_contains.empty()) {
      EXPECT_EQ(r.out, s.out);
    } else {
      EXPECT_NE(r.out.find(s.out_contains), std::string::npos) << r.out;
    }
    if (s.outputs == Outputs::kChecked) {
      EXPECT_EQ(Rows(work + "/" + s.line_file), s.lines);
      EXPECT_EQ(Rows(work + "/P150MD.RDA"), s.unmatched);
    }
    if (s.outputs == Outputs::kNone) {
      std::vector<std::string> files;
      for (const auto& e : fs::directory_iterator(work)) files.push_back(e.path().filename());
      EXPECT_EQ(files, s.has_input ? std::vector<std::string>{"P150.RDA"}
                                   : std::vector<std::string>{});
    }
    if (s.has_input) {
      EXPECT_EQ(testing::ReadFile(work + "/P150.RDA"), input);
    }
  }
}

}  // namespace
}  // namespace pv
