// End-to-end runs of the PV150 program in a directory tree built byte by
// byte: definitions and the structure files in the root, the data files in
// a working directory one level below it.

#include "pv150/main_pass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pv150/command_line.h"
#include "support/console.h"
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
// The word positions here (1, 3, 5, 7, 10, 14, 18) and the length 19 must agree with kDataWords,
// with what InputFile writes and with what Rows reads back. Word 19, the last of the record, is
// left out of the fields because it holds the check word that Whole adds up.
std::string DataDefinition() {
  return testing::RdfText(
      {"P150.RDA", "19 80", testing::RdfField("ZV", 2, 1, 0, 4, 4),
       testing::RdfField("HS", 2, 3, 0, 4, 4), testing::RdfField("VY", 2, 5, 0, 4, 4),
       testing::RdfField("MD", 2, 7, 0, 6, 6), testing::RdfField("KM", 4, 10, 200, 4, 17),
       testing::RdfField("KD", 4, 14, 200, 4, 17), testing::RdfField("VM", 1, 18, 0, 1, 1), "$"});
}

// "STRUK08" and "STR0816": bounds of 6 characters, TEXT15, VM.
constexpr int kStructureWords = 16;
// Both structures share one layout, so only the name in the first line differs. Positions 1, 4, 7
// and 15 must match those StructureFile writes, and the length 16 must match kStructureWords.
std::string StructureDefinition(const char* name) {
  return testing::RdfText(
      {std::string(name) + ".RDA", "16 80", testing::RdfField("SUAU1", 2, 1, 0, 6, 6),
       testing::RdfField("SUAU2", 2, 4, 0, 6, 6), testing::RdfField("TEXT15", 2, 7, 0, 15, 15),
       testing::RdfField("VM", 1, 15, 0, 1, 1), "$"});
}

struct Range {
  const char *low, *high, *text15;
  int vm = 0;
};

// One input record. Its amounts are whole hundredths, so 10000 stands for 100.00, and the expected
// rows can be compared without rounding.
struct Input {
  const char *zv, *hs, *vy, *md;
  int64_t km, kd;  // in hundredths
  int vm = 0;
};

// Builds the structure as a plain data file, which the program can read only through the matching
// definition. An empty list gives a file without records, the default for STR0816 in the
// scenarios.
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

// Builds the input as a plain data file, in the order given. That order matters, since a group
// ends wherever a key differs from the record before it, and the unmatched output keeps input
// order.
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
  // The first word is the most significant one, so the four words join into one 64-bit number.
  for (int i = 0; i < 4; i++) v = v << 16 | f.Word(record, index + i);
  // The top bit can serve as the sign because the leading base 10000 digit of a magnitude is at
  // most 9999 (0x270F) and never reaches it.
  bool negative = v >> 63;
  // The complement runs over all 64 bits, not word by word, so it must be undone before the base
  // 10000 digits are split off. For -7000 the last word is 0xE4A8, and negating gives 0x1B58,
  // which is 7000.
  if (negative) v = ~v + 1;
  int64_t mag = 0;
  // Goes from the most significant digit down: the digits 0, 0, 1, 2345 give 1 * 10000 + 2345 =
  // 12345.
  for (int i = 3; i >= 0; i--) mag = mag * 10000 + ((v >> (16 * i)) & 0xFFFF);
  return negative ? -mag : mag;
}

// The records of a NEW output as "ZV|HS|VY|MD|KM|KD", amounts in hundredths.
std::vector<std::string> Rows(const std::string& path) {
  NewFile f = testing::ReadNewFile(path);
  // A file that cannot be read becomes one row with its path, so the comparison with the expected
  // rows fails and shows the cause. An empty result would pass for an output without records.
  if (!f.ok) return {"not a NEW file: " + path};
  std::vector<std::string> rows;
  for (size_t r = 0; r < f.records.size(); r++) {
    rows.push_back(f.Text(r, 1, 0, 4) + "|" + f.Text(r, 3, 0, 4) + "|" + f.Text(r, 5, 0, 4) + "|" +
                   f.Text(r, 7, 0, 6) + "|" + std::to_string(DecimalAt(f, r, 10)) + "|" +
                   std::to_string(DecimalAt(f, r, 14)));
  }
  return rows;
}

// Expected console text in the Kamenicky encoding, which the program uses when neither PV_CONSOLE
// nor the locale asks for UTF-8. Plain ASCII messages are written without it.
std::string K(const char* utf8) { return Utf8ToKamenicky(utf8); }

// The structure most runs use: 311xxx into lines 5 (KM - KD) and 7
// (KD - KM), 5xxxxx into line 1 (KM), 7xxxxx dead (VM 1).
const std::vector<Range> kRanges = {
    {"311", "311999", "051072"},
    {"5", "599999", "013"},
    {"7", "799999", "914", 1},
};

// What to look for in the working directory after the run: kChecked compares the rows of both
// outputs, kNone demands that neither was created, and kAny looks at neither, for a run that fails
// after it has emptied them.
enum class Outputs { kChecked, kNone, kAny };

// One run and its expected result. The defaults describe a silent, successful run for month 07
// over an empty input, so a scenario names only what differs. Designated initializers must follow
// the order of the fields here.
struct Scenario {
  const char* name = "";
  std::vector<Input> input = {};
  std::vector<std::string> lines = {};      // line output rows
  std::vector<std::string> unmatched = {};  // unmatched output rows
  // The program starts in the working directory, so "../" finds the definitions and structures in
  // the root and "./" the data files.
  std::string args = "07 ../ ./";
  // The name follows the month as the program settles it, not as typed: "7" gives P15007.RDA and
  // "123" gives P15012.RDA.
  std::string line_file = "P15007.RDA";
  int exit_code = 0;
  // Compared in full even when empty, so a successful run that prints anything fails the test.
  std::string out = "";           // the whole console output ...
  std::string out_contains = "";  // ... or a part of it, when not empty
  Outputs outputs = Outputs::kChecked;
  std::vector<Range> struk08 = kRanges;
  std::vector<Range> str0816 = {};
  const char* workdir = "work";
  bool has_input = true;
};

// Each scenario gets its own directory tree and one run of the real binary, then checks the exit
// code, the console, the outputs and finally that the input kept its bytes.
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
                 "A|H|V|1|200|0", "A|H2|V|1|300|0", "A|H2|V2|1|400|0", "ABC|H2|V2|1|1100|0"}},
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
      {.name = "an empty input gives empty outputs; month 7 is 07", .args = "7 ../ ./"},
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
    // Kept for the last check, which compares the file after the run with these bytes.
    const testing::Bytes input = InputFile(s.input);
    if (s.has_input) testing::WriteFile(work + "/P150.RDA", input);

    // The quotes keep a binary path with spaces in one piece for the shell; the arguments stay
    // outside them so that the shell splits them and turns '' into an empty argument.
    testing::RunResult r = testing::Run(work, std::string("'") + PV150_BINARY + "' " + s.args);

    EXPECT_EQ(r.exit_code, s.exit_code);
    if (s.out_contains.empty()) {
      EXPECT_EQ(r.out, s.out);
    } else {
      // A partial match serves messages whose remaining text the scenario leaves open, such as the
      // rest of the overflowing total.
      EXPECT_NE(r.out.find(s.out_contains), std::string::npos) << r.out;
    }
    if (s.outputs == Outputs::kChecked) {
      EXPECT_EQ(Rows(work + "/" + s.line_file), s.lines);
      EXPECT_EQ(Rows(work + "/P150MD.RDA"), s.unmatched);
    }
    if (s.outputs == Outputs::kNone) {
      // Lists the whole directory rather than asking for two names, so an output created under an
      // unexpected name is caught too. At most one file is expected, so the listing order does not
      // matter.
      std::vector<std::string> files;
      for (const auto& e : fs::directory_iterator(work)) files.push_back(e.path().filename());
      EXPECT_EQ(files,
                s.has_input ? std::vector<std::string>{"P150.RDA"} : std::vector<std::string>{});
    }
    // Holds for failed runs as well. An empty month, for example, would make the line output's
    // name "P150.RDA", the input itself.
    if (s.has_input) {
      EXPECT_EQ(testing::ReadFile(work + "/P150.RDA"), input);
    }
  }
}

}  // namespace
}  // namespace pv

namespace pv {
namespace {

// A tree with a good month already run; each refusal below then finds its
// outputs from that run, which must stay byte for byte as they were.
struct GoodMonth {
  // Must stay above the working directory's path, whose initializer calls it; members are
  // initialized in the order they are declared.
  TempDir root;
  std::string work = root.Sub("work");
  GoodMonth() {
    testing::WriteFile(root.Sub("PV150.RDF"), DataDefinition());
    testing::WriteFile(root.Sub("STRUK08.RDF"), StructureDefinition("STRUK08"));
    testing::WriteFile(root.Sub("STRUK08.RDA"), StructureFile(kRanges));
    fs::create_directory(work);
    testing::WriteFile(work + "/P150.RDA", InputFile({{"A", "H", "V", "311000", 10000, 3000},
                                                      {"A", "H", "V", "100000", 100, 0}}));
  }
  // Standard input is empty, so a program that reads from it meets the end of the file instead of
  // waiting on the test's terminal.
  testing::RunResult Run(const std::string& args = "07 ../ ./") {
    return testing::Run(work, std::string("'") + PV150_BINARY + "' " + args + " </dev/null");
  }
};

// Each case makes a good run, removes or damages one file the next run needs, and runs again. This
// holds RunPv150 to its order: MakeNew on the outputs may come only after OpenPv150Run has
// succeeded.
TEST(Pv150Program, ARunRefusedForAnInputLeavesLastMonthsOutputs) {
  struct Refusal {
    const char* name;
    const char* file;     // relative to the root
    const char* damage;   // "" removes the file, else its new bytes
    const char* console;  // what the console line names
    const char* remove_also;
  };
  for (const Refusal& c : std::vector<Refusal>{
           {"structure definition", "STRUK08.RDF", "", "Chyba: ../STRUK08: ", ""},
           {"structure file", "STRUK08.RDA", "", "\\..\\STRUK08.RDA: ", ""},
           {"structure file without its end", "STRUK08.RDA", "\x05", "\\..\\STRUK08.RDA: ", ""},
           {"input", "work/P150.RDA", "", "Chyba: ./P150.RDA: ", ""},
           // The input is a NEW file here, so only the outputs need the
           // definition; one of them is a NEW file that does not.
           {"data definition", "PV150.RDF", "", "Chyba: ../PV150: ", "work/P150MD.RDA"}}) {
    SCOPED_TRACE(c.name);
    GoodMonth month;
    ASSERT_EQ(month.Run().exit_code, 0);
    if (std::string(c.file) == "PV150.RDF") {
      // The line output has the layout of the input, so it can stand in as an input that is
      // already a NEW file.
      fs::copy_file(month.work + "/P15007.RDA", month.work + "/P150.RDA",
                    fs::copy_options::overwrite_existing);
    }
    // Without this file the run has to create it, and for that it needs the definition that is
    // about to disappear.
    if (*c.remove_also != '\0') fs::remove(month.root.Sub(c.remove_also));
    // Taken after the good run and after any removal, so it holds just the outputs that exist when
    // the refused run starts.
    std::vector<std::pair<std::string, testing::Bytes>> before;
    for (const char* out : {"P15007.RDA", "P150MD.RDA"}) {
      if (fs::exists(month.work + "/" + out)) {
        before.emplace_back(out, testing::ReadFile(month.work + "/" + out));
      }
    }
    if (*c.damage == '\0') {
      fs::remove(month.root.Sub(c.file));
    } else {
      // The view is built from a C string and so ends at the first zero byte; damage bytes
      // containing one would be cut short.
      testing::WriteFile(month.root.Sub(c.file), std::string_view(c.damage));
    }
    testing::RunResult r = month.Run();
    EXPECT_EQ(r.exit_code, 1);
    // A search backwards from position 0 can match only at the start, so this asks whether the
    // output begins with the error prefix.
    EXPECT_EQ(r.out.rfind("Chyba: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.console), std::string::npos) << r.out;
    for (const auto& [out, bytes] : before) {
      EXPECT_EQ(testing::ReadFile(month.work + "/" + out), bytes) << out;
    }
    if (*c.remove_also != '\0') {
      // An output that was missing before the refused run must not have been created by it.
      EXPECT_FALSE(fs::exists(month.root.Sub(c.remove_also)));
    }
  }
}

// An output name is linked to a file the run reads, so emptying the output would destroy that file
// through the link. The refusal must therefore come before anything is written, and the target
// must keep its bytes.
TEST(Pv150Program, AnOutputThatIsAFileTheRunReadsIsRefused) {
  const std::string same = K(": výstupní soubor je totožný se vstupním souborem");
  struct Case {
    const char* link;    // in the working directory
    const char* target;  // relative to it
    std::string console;
  };
  for (const Case& c :
       std::vector<Case>{{"P150MD.RDA", "P150.RDA", "Chyba: ./P150MD.RDA" + same + "\n"},
                         {"P15007.RDA", "../STRUK08.RDA", "Chyba: ./P15007.RDA" + same + "\n"},
                         // The definitions are read too, under any letter case.
                         {"P150MD.RDA", "../PV150.RDF", "Chyba: ./P150MD.RDA" + same + "\n"},
                         {"p15007.rda", "../STRUK08.RDF", "Chyba: ./P15007.RDA" + same + "\n"}}) {
    GoodMonth month;
    // No run has been made in this tree yet, so the output name is still free for the link. The
    // target is resolved from the directory holding the link, which is the working directory.
    fs::create_symlink(c.target, month.work + "/" + c.link);
    const std::string target = month.work + "/" + c.target;
    const testing::Bytes before = testing::ReadFile(target);
    testing::RunResult r = month.Run();
    EXPECT_EQ(r.exit_code, 1) << c.link << " -> " << c.target;
    // The message carries the name the program composes, P15007.RDA, even where the link is
    // spelled p15007.rda.
    EXPECT_EQ(r.out, c.console) << c.link << " -> " << c.target;
    EXPECT_EQ(testing::ReadFile(target), before) << c.link << " -> " << c.target;
  }
}

}  // namespace
}  // namespace pv

namespace pv {
namespace {

TEST(Pv150Program, AnOutputCutAnywhereIsReplacedByTheNextRun) {
  // A run killed while writing leaves its outputs cut at any byte; the next
  // run must replace them, whatever is left, with the right records.
  GoodMonth month;
  ASSERT_EQ(month.Run().exit_code, 0);
  const std::vector<std::string> lines = Rows(month.work + "/P15007.RDA");
  const std::vector<std::string> unmatched = Rows(month.work + "/P150MD.RDA");
  // These two checks make sure there are records to lose; with empty outputs the comparisons below
  // would prove little.
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(unmatched.size(), 1u);
  for (const char* name : {"P15007.RDA", "P150MD.RDA"}) {
    const std::string path = month.work + "/" + name;
    const testing::Bytes whole = testing::ReadFile(path);
    // Runs from 0, an empty file, up to and including the full size, an undamaged one. Only one
    // output is cut at a time; the other is whole from the run before.
    for (size_t cut = 0; cut <= whole.size(); cut++) {
      testing::WriteFile(path, testing::Bytes(whole.begin(), whole.begin() + cut));
      testing::RunResult r = month.Run();
      ASSERT_EQ(r.exit_code, 0) << name << " cut at " << cut << ": " << r.out;
      // Both outputs are compared each time, since damage to one must not change what is written
      // to the other.
      ASSERT_EQ(Rows(month.work + "/P15007.RDA"), lines) << name << " cut at " << cut;
      ASSERT_EQ(Rows(month.work + "/P150MD.RDA"), unmatched) << name << " cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace pv

namespace pv {
namespace {

// True when a NEW output holds exactly the records its header counts, and
// their check words add up to its check total.
bool Whole(const std::string& path) {
  // The raw bytes are needed beside the parsed file because the size check below must see what
  // follows the last counted record.
  const testing::Bytes b = testing::ReadFile(path);
  const NewFile f = testing::ReadNewFile(path);
  if (!f.ok) return false;
  // Bytes 4 and 5 of the header give the offset of the first record, low byte first: 0 and 1 would
  // mean 256.
  const size_t start = (b[4] | b[5] << 8);
  // The size must match exactly. A shorter file lacks records, and a longer one still has the tail
  // of another run's output.
  if (b.size() != start + f.records.size() * f.record_length) return false;
  // The total is kept in 16 bits and wraps at 65536 like the one in the header; the cast below
  // brings the sum back from int to that width.
  uint16_t total = 0;
  for (size_t r = 0; r < f.records.size(); r++) {
    // The record length is in bytes, so half of it is the number of the last word, counted from 1,
    // where the check word lies.
    total = static_cast<uint16_t>(total + f.Word(r, f.record_length / 2));
  }
  return total == f.check_total;
}

TEST(Pv150Program, TwoRunsAtOnceNeverMixTheirOutputs) {
  // Both structures write the same two outputs, with different lines. The
  // second run starts while the first is at different points of its work;
  // whichever comes second must leave its own outputs, whole.
  GoodMonth month;
  testing::WriteFile(month.root.Sub("STR0816.RDF"), StructureDefinition("STR0816"));
  // The ranges are those of the other structure but the lines differ: 6 and 2 here, against 5, 7
  // and 1 there. With four keys that makes 8 rows against 12, so the line output tells which run
  // wrote it.
  testing::WriteFile(month.root.Sub("STR0816.RDA"),
                     StructureFile({{"311", "311999", "061"}, {"5", "599999", "023"}}));
  std::vector<Input> input;
  // Each key covers 15000 consecutive records and so forms one group. The accounts take turns,
  // which leaves every third record unmatched and keeps both outputs busy during the run.
  for (int i = 0; i < 60000; i++) {
    static const char* const kKeys[] = {"A", "B", "C", "D"};
    input.push_back({kKeys[i / 15000], "H", "V",
                     i % 3 == 0   ? "311100"
                     : i % 3 == 1 ? "500000"
                                  : "100000",
                     100 + i % 7, i % 5});
  }
  testing::WriteFile(month.work + "/P150.RDA", InputFile(input));
  std::vector<std::string> lines[2], unmatched[2];
  // Runs one after the other to record what each structure yields undisturbed; the rows are the
  // reference for the simultaneous runs.
  for (int v = 0; v < 2; v++) {
    ASSERT_EQ(month.Run(v == 0 ? "07 ../ ./" : "07 ../ ./ 15").exit_code, 0);
    lines[v] = Rows(month.work + "/P15007.RDA");
    unmatched[v] = Rows(month.work + "/P150MD.RDA");
  }
  // If both structures gave the same lines, the winner below could not be told.
  ASSERT_NE(lines[0], lines[1]);
  const std::string prog = std::string("'") + PV150_BINARY + "'";
  for (int first = 0; first < 2; first++) {
    for (const char* delay : {"0", "0.005", "0.01", "0.02", "0.04"}) {
      SCOPED_TRACE(std::string("first ") + (first == 0 ? "STRUK08" : "STR0816") + ", delay " +
                   delay);
      const std::string a = prog + (first == 0 ? " 07 ../ ./" : " 07 ../ ./ 15");
      const std::string b = prog + (first == 0 ? " 07 ../ ./ 15" : " 07 ../ ./");
      // The shell starts the first run in the background, sleeps, runs the second in the
      // foreground and then waits for the first. It prints both exit codes, the first run's first,
      // so "0 0" alone also shows that neither run wrote a message.
      testing::RunResult r =
          testing::Run(month.work, "{ " + a + " </dev/null & p=$!; sleep " + delay + "; " + b +
                                       " </dev/null; rb=$?; wait $p; echo \"$? $rb\"; }");
      EXPECT_EQ(r.out, "0 0\n");
      EXPECT_TRUE(Whole(month.work + "/P15007.RDA"));
      EXPECT_TRUE(Whole(month.work + "/P150MD.RDA"));
      // Both outputs of one run: the second run waited for the first.
      const std::vector<std::string> got = Rows(month.work + "/P15007.RDA");
      // The winner is the run whose lines were left in place, the last to write. Rows that equal
      // neither reference, such as a mixture, give -1.
      const int winner = got == lines[0] ? 0 : got == lines[1] ? 1 : -1;
      ASSERT_NE(winner, -1);
      EXPECT_EQ(Rows(month.work + "/P150MD.RDA"), unmatched[winner]);
      // With a clear head start the first run is the first to hold the
      // outputs (a loaded machine or a sanitizer build may start a process
      // more slowly than a shorter one).
      if (std::string(delay) >= "0.04") {
        // The winner has the same numbering as the structures, so 1 - first is the run started
        // second: it waits for the first and then replaces its outputs.
        EXPECT_EQ(winner, 1 - first);
      }
    }
  }
}

// Covers the requests answered before any file is opened, and the choice of console encoding,
// shown by refusals that contain accented letters.
TEST(Pv150Program, AnswersHelpAndVersionAndSpeaksUtf8InAUtf8Locale) {
  GoodMonth month;
  const std::string usage = "PV150 MM číslo-uživatele pracovní-adresář";
  struct Case {
    const char* vars;
    const char* args;
    int exit_code;
    std::string out;
  };
  // PV_CONSOLE set to utf-8 or bytes fixes the encoding directly. Otherwise the locale decides: an
  // empty LC_ALL lets LANG take effect, while LC_ALL=C overrides it and brings back the Kamenicky
  // bytes.
  for (const Case& c : std::vector<Case>{
           {"", "--help", 0, std::string(Pv150HelpText())},
           {"", "-h", 0, std::string(Pv150HelpText())},
           {"", "--version", 0, VersionText("PV150")},
           {"", "--version ./", 1, K(("Chyba: " + usage + "\n").c_str())},  // not alone
           {"PV_CONSOLE=utf-8", "07 ../", 1, "Chyba: " + usage + "\n"},
           {"PV_CONSOLE=utf-8", "md ../ ./", 1, "Chyba: PV150: neplatný měsíc md\n"},
           {"PV_CONSOLE=bytes", "md ../ ./", 1, K("Chyba: PV150: neplatný měsíc md\n")},
           {"LANG=cs_CZ.UTF-8 LC_ALL=", "md ../ ./", 1, "Chyba: PV150: neplatný měsíc md\n"},
           {"LC_ALL=C LANG=cs_CZ.UTF-8", "md ../ ./", 1, K("Chyba: PV150: neplatný měsíc md\n")}}) {
    // A PV_CONSOLE inherited from the tester's environment is removed first, so only a case that
    // sets it is affected by it.
    testing::RunResult r = testing::Run(month.work, std::string("env -u PV_CONSOLE ") + c.vars +
                                                        " '" + PV150_BINARY + "' " + c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.vars << " " << c.args;
    EXPECT_EQ(r.out, c.out) << c.vars << " " << c.args;
  }
  // The help shows the optional variant that the usage line in the refusals leaves out, so the two
  // texts are tied together here.
  EXPECT_NE(std::string(Pv150HelpText()).find(usage + " [15]"), std::string::npos);
}

}  // namespace
}  // namespace pv
