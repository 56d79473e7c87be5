// PV120 run end to end: the real program in a temporary tree
//
//   root/def/     OBRATY.RDF, STRUK21.RDF, PV120.RDF
//   root/         STR21.RDA (the structure, in the parent of the working dir)
//   root/work/    the working directory with the turnover file
//
// with every input built byte by byte, checking the exit code, the console
// bytes and the records of the statement files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "index/codepage.h"
#include "pv120/run_settings.h"
#include "support/console.h"
#include "support/kamenicky.h"
#include "support/platform.h"
#include "testing/fixture.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::NewFile;
using testing::Record;

// --- Definitions ------------------------------------------------------------

// Turnover record, 34 words: the account as six packed digits, ten amounts
// of three words with two decimals, the deletion bit, the check word.
constexpr int kTurnoverWords = 34;
// The order matters twice: TurnoverRdf puts name i at word 3 + 3 * i, and TurnoverFile has to list
// the amounts of a record in this same order.
const char* const kAmountNames[10] = {"PM", "PD", "M1", "D1", "KM", "KD", "OM", "OD", "ZM", "ZD"};

// Builds the definition as text: the name of the data file, the record length in words and in
// bytes (34 words are 68 bytes), one line for each field, and "$" as the end.
std::string TurnoverRdf() {
  std::vector<std::string> lines = {"OBRATY.RDA", "34 68", testing::RdfField("MD", 5, 1, 0, 6, 6)};
  // PM starts at word 3, PD at word 6 and ZD at 3 + 3 * 9 = 30. At three words each, ZD ends with
  // word 32, just before VM at word 33.
  for (int i = 0; i < 10; i++) {
    lines.push_back(testing::RdfField(kAmountNames[i], 4, 3 + 3 * i, 200, 3, 14));
  }
  lines.push_back(testing::RdfField("VM", 1, 33, 15, 1, 1));
  lines.push_back("$");
  return testing::RdfText(lines);
}

// Structure record, 13 words.
constexpr int kStructureWords = 13;
// The program reads the structure through this definition, so a field moved here has to move in
// StructureFile as well; the deletion bit, for one, is bit 15 of word 12 in both.
std::string StructureRdf() {
  return testing::RdfText(
      {"STR21.RDA", "13 26", testing::RdfField("SUAU1", 4, 1, 0, 2, 8),
       testing::RdfField("SUAU2", 4, 3, 0, 2, 8), testing::RdfField("TYPVYP", 1, 5, 0, 16, 5),
       testing::RdfField("VYKAZ", 1, 6, 0, 16, 5), testing::RdfField("STRANA", 4, 7, 0, 2, 8),
       testing::RdfField("RAD", 4, 9, 0, 2, 8), testing::RdfField("SLOUP", 1, 11, 0, 16, 5),
       testing::RdfField("VM", 1, 12, 15, 1, 1), "$"});
}

// Cell record, 22 words; "VM" is never set by the program.
std::string StatementRdf() {
  // SLOUP takes only eight bits here, against sixteen in the structure record. Bits count from the
  // top of the word, which is why Cell finds the column in the upper half of word 5. The word
  // numbers that Cell reads have to follow any change made here.
  return testing::RdfText(
      {"P12A.RDA", "22 44", testing::RdfField("STRANA", 4, 1, 0, 2, 8),
       testing::RdfField("RAD", 4, 3, 0, 2, 8), testing::RdfField("SLOUP", 1, 5, 0, 8, 3),
       testing::RdfField("KCS", 4, 6, 200, 3, 14), testing::RdfField("KCD", 4, 9, 200, 3, 14),
       testing::RdfField("KCStis", 4, 12, 0, 3, 12), testing::RdfField("ODCH", 4, 15, 200, 3, 14),
       testing::RdfField("POMOC", 4, 18, 0, 3, 12), testing::RdfField("VM", 1, 21, 15, 1, 1), "$"});
}

// --- Inputs -----------------------------------------------------------------

struct Line {  // one structure record
  int32_t suau1, suau2;
  // typvyp is the amount code, 1 to 20 in these tests, which picks the amounts and their sign.
  // vykaz is the statement the line belongs to: 1 goes to P12A, 2 to P12B and 3 to P12C.
  int typvyp, vykaz;
  // Page and row of the target cell, which with the column below become the first three values
  // that Cell prints. With regrouping, rad instead decides where the amount goes in statement 3.
  int32_t strana, rad;
  int sloup;
  // Set by an eighth value in the initializer; lines with seven values are live.
  bool deleted = false;
};

struct Turnover {  // one turnover record; amounts in hundredths
  // The account as six digit characters, which TurnoverFile stores packed.
  const char* md;
  int64_t pm = 0, pd = 0, m1 = 0, d1 = 0, km = 0, kd = 0, om = 0, od = 0, zm = 0, zd = 0;
  bool deleted = false;
};

// Shorthand for the many records that need only OM and OD. The arguments are hundredths too, so
// T("212000", 100) carries 1.00 in OM and zero elsewhere.
Turnover T(const char* md, int64_t om, int64_t od = 0) {
  Turnover t{md};
  t.om = om, t.od = od;
  return t;
}

// Puts the lines into records at the word positions of StructureRdf, in the order given, which is
// also the order in which matching lines yield their cells. An empty vector gives a data file with
// no records.
Bytes StructureFile(const std::vector<Line>& lines) {
  std::vector<Record> records;
  for (const Line& l : lines) {
    Record r(kStructureWords);
    r.Decimal(1, 2, l.suau1).Decimal(3, 2, l.suau2).Word(5, l.typvyp).Word(6, l.vykaz);
    r.Decimal(7, 2, l.strana).Decimal(9, 2, l.rad).Word(11, l.sloup);
    // A deleted line is still written and counted as a record, only with its VM bit set, so the
    // run itself has to pass over it.
    r.Bits(12, 15, 1, l.deleted).Check();
    records.push_back(r);
  }
  return testing::PlainDataFile(records, kStructureWords, records.size());
}

Bytes TurnoverFile(const std::vector<Turnover>& turnovers) {
  std::vector<Record> records;
  for (const Turnover& t : turnovers) {
    Record r(kTurnoverWords);
    r.Packed(1, 0, t.md);
    // Same order as kAmountNames: entry i lands at word 3 + 3 * i, where the definition names it.
    // Two entries swapped here would still make a readable file, but with the amounts under the
    // wrong names.
    const int64_t amounts[10] = {t.pm, t.pd, t.m1, t.d1, t.km, t.kd, t.om, t.od, t.zm, t.zd};
    for (int i = 0; i < 10; i++) r.Decimal(3 + 3 * i, 3, amounts[i]);
    r.Bits(33, 15, 1, t.deleted).Check();
    records.push_back(r);
  }
  return testing::PlainDataFile(records, kTurnoverWords, records.size());
}

// --- Outputs ----------------------------------------------------------------

// An ftDecimal of n words: two's complement over the words, base 10000.
int64_t DecimalAt(const NewFile& f, size_t r, int index, int n) {
  // The first word is the most significant one, so its top bit is the sign of the whole number.
  bool negative = f.Word(r, index) & 0x8000;
  std::vector<uint32_t> w(n);
  for (int i = 0; i < n; i++) w[i] = f.Word(r, index + i);
  // Undoes the two's complement from the last word upwards, so that the carry can climb. The words
  // FFFF 0000 invert to 0000 FFFF; adding one turns the last word into 0 and carries 1 into the
  // first, which leaves 1 and 0, or 10000, returned as -10000.
  if (negative) {
    uint32_t carry = 1;
    for (int i = n - 1; i >= 0; i--) {
      uint32_t v = (~w[i] & 0xFFFF) + carry;
      w[i] = v & 0xFFFF;
      carry = v >> 16;
    }
  }
  int64_t value = 0;
  // Each word counts 10000 times the one after it: the words 0, 13 and 25 give 13 * 10000 + 25 =
  // 130025, which Hundredths prints as 1300.25.
  for (int i = 0; i < n; i++) value = value * 10000 + w[i];
  return negative ? -value : value;
}

// Prints the sign apart from the digits, because -99 / 100 is 0 in integer division and the minus
// would be lost: -99 has to appear as "-0.99". Two digits are forced after the point, so 5 becomes
// "0.05".
std::string Hundredths(int64_t v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", v < 0 ? "-" : "",
                static_cast<long long>((v < 0 ? -v : v) / 100),
                static_cast<long long>((v < 0 ? -v : v) % 100));
  return buf;
}

// "STRANA RAD SLOUP KCS KCD KCStis ODCH POMOC" of a cell record.
std::string Cell(const NewFile& f, size_t r) {
  // The whole word is compared, so a stray bit beside VM fails as well. The failure is recorded
  // and the cell is still returned for the comparison of the contents.
  EXPECT_EQ(f.Word(r, 21), 0) << "VM set in record " << r;
  // KCS, KCD and ODCH are kept in hundredths, KCStis and POMOC in whole units, hence the two ways
  // of printing.
  return std::to_string(DecimalAt(f, r, 1, 2)) + " " + std::to_string(DecimalAt(f, r, 3, 2)) + " " +
         std::to_string(f.Word(r, 5) >> 8) + " " + Hundredths(DecimalAt(f, r, 6, 3)) + " " +
         Hundredths(DecimalAt(f, r, 9, 3)) + " " + std::to_string(DecimalAt(f, r, 12, 3)) + " " +
         Hundredths(DecimalAt(f, r, 15, 3)) + " " + std::to_string(DecimalAt(f, r, 18, 3));
}

// --- The run ----------------------------------------------------------------

struct Tree {
  // Has to be declared before `work`: members are initialized in the order of their declaration,
  // and `work` is made from `root`.
  testing::TempDir root;
  std::string work = root.Sub("work");

  // Lays out a complete set of inputs. The definitions are written in every case, while the
  // structure and the turnover file depend on their names, so a test can leave either one out.
  Tree(const std::vector<Line>& structure, const std::string& structure_name,
       const std::vector<Turnover>& turnovers, const std::string& turnover_file) {
    fs::create_directories(root.Sub("def"));
    fs::create_directories(work);
    testing::WriteFile(root.Sub("def/OBRATY.RDF"), TurnoverRdf());
    testing::WriteFile(root.Sub("def/STRUK21.RDF"), StructureRdf());
    testing::WriteFile(root.Sub("def/PV120.RDF"), StatementRdf());
    // An empty name means no structure file at all, which is how the tests of a missing file ask
    // for it.
    if (!structure_name.empty()) {
      testing::WriteFile(root.Sub(structure_name), StructureFile(structure));
    }
    if (!turnover_file.empty()) {
      // The name may carry a directory, as in "data/OBRATY.RDA"; the directory has to exist before
      // the file is written.
      fs::create_directories(fs::path(work) / fs::path(turnover_file).parent_path());
      testing::WriteFile(work + "/" + turnover_file, TurnoverFile(turnovers));
    }
  }

  // Runs the program with `work` as its current directory, so "../def/" reaches the definitions
  // and the parent holds the structure. A shell reads `args`, which is why the cases quote
  // backslashes and empty arguments and can redirect the input.
  testing::RunResult Run(const std::string& args) {
    return testing::Run(work, std::string(PV120_BINARY) + " " + args);
  }

  // The cells of a statement file, or "absent" when it does not exist.
  std::vector<std::string> Cells(const std::string& rel) {
    std::string path = work + "/" + rel;
    // Keeps a file that was never created apart from one created without records; the second gives
    // an empty vector.
    if (!fs::exists(path)) return {"absent"};
    NewFile f = testing::ReadNewFile(path);
    // A file that cannot be read as a NEW file is recorded as a failure, and the cells it did
    // yield are still compared.
    EXPECT_TRUE(f.ok) << rel;
    std::vector<std::string> cells;
    for (size_t r = 0; r < f.records.size(); r++) cells.push_back(Cell(f, r));
    return cells;
  }
};

using Cells = std::vector<std::string>;
// The two expectations are not interchangeable: kAbsent says that the run did not create the file,
// kEmpty that it created the file and put no live cell into it.
const Cells kAbsent = {"absent"};
const Cells kEmpty = {};

struct Out {
  std::string file;  // relative to the working directory
  Cells cells;
};

// One run with its inputs and what it must leave behind. Only the files named in `outputs` are
// checked, so a file that must not appear has to be listed with kAbsent.
struct Case {
  const char* name;
  std::vector<Line> structure;
  std::vector<Turnover> turnovers;
  std::string args;
  int exit_code;
  std::string console;  // bytes as printed
  std::vector<Out> outputs;
  // Has to fit the suffix in `args`: with no suffix the program opens STR21.RDA, with X it opens
  // STR21X.RDA, and with .OLD, which brings its own extension, STR21.OLD.
  std::string structure_name = "STR21.RDA";
  std::string turnover_file = "OBRATY.RDA";
};

// Expected messages are spelled in UTF-8 in this source, while the program's own messages reach a
// console in byte mode in the Kamenický code page.
std::string Kam(const char* utf8) { return Utf8ToKamenicky(utf8); }

// A turnover record with ten different amounts for the amount codes.
Turnover Powers() {
  Turnover t{"100000"};
  // In whole units the amounts are the powers of two from 1 to 512, so a wrong field or sign
  // shifts the result visibly. Code 1 takes OM - OD = 64 - 128 = -64.00, and code 4 takes OD
  // alone, 128.00.
  t.pm = 100, t.pd = 200, t.m1 = 400, t.d1 = 800, t.km = 1600;
  t.kd = 3200, t.om = 6400, t.od = 12800, t.zm = 25600, t.zd = 51200;
  return t;
}

// One line for each amount code, all on the account of Powers. The row equals the code, so the
// expected cell "1 4 1 128.00 ..." is the result of code 4.
std::vector<Line> EveryCode() {
  std::vector<Line> lines;
  for (int code = 1; code <= 20; code++) lines.push_back({100000, 100000, code, 1, 1, code, 1});
  return lines;
}

// Amounts at and near a half, for the rounding to whole units in KCStis. Ties go away from zero:
// 2.50 becomes 3 and -2.50 becomes -3. ZM - ZD = 0.50 - 1.49 = -0.99 becomes -1. The account
// differs from that of Powers, so the two sets of lines do not mix.
Turnover Ties() {
  Turnover t{"100001"};
  t.om = 250, t.od = -250, t.zm = 50, t.zd = 149;
  return t;
}

TEST(Pv120Run, WritesTheCellsOfTheSelectedStatements) {
  // The ranges overlap on purpose: account 211001 lies in the lines of rows 10, 11 and 20, and so
  // gives two cells of statement 1 and one of statement 2. The last three lines must leave no
  // trace in any statement.
  const std::vector<Line> month = {
      {211000, 211999, 1, 1, 1, 10, 1},
      {211001, 211001, 3, 1, 1, 11, 2},  // overlaps the line above
      {211000, 211999, 2, 2, 2, 20, 1},
      {211500, 212000, 5, 3, 3, 30, 3},
      {211000, 211999, 3, 1, 1, 99, 1, true},  // deleted
      {300000, 100000, 3, 1, 1, 98, 1},        // empty range
      {211000, 211999, 3, 4, 4, 97, 1},        // no such statement
  };
  // Gives 1500.50 - 200.25 = 1300.25 under code 1, the same amount negated under code 2, and OM
  // alone, 1500.50, under code 3. Its ZM and ZD go unused, since the only line with code 5 begins
  // at 211500.
  Turnover t1 = T("211001", 150050, 20025);
  t1.zm = 1000, t1.zd = 300;
  Turnover t2 = T("211999", 250);
  // If this record were not skipped, an additional cell of 2.50 would show up between those of t1
  // and t3.
  t2.deleted = true;
  Turnover t3 = T("211999", 700, 100);
  // Under code 5 this is ZM - ZD = 5.00 - 8.00 = -3.00, and under code 1 it is 7.00 - 1.00 = 6.00.
  t3.zm = 500, t3.zd = 800;
  Turnover t4 = T("212000", 100);
  // This account is the last of the range 211500 to 212000 and lies just past 211999, so only the
  // line of statement 3 takes it.
  t4.zm = 999;
  const std::vector<Turnover> month_turnovers = {t1, t2, t3, t4, T("210999", 100)};

  // Cells come in turnover order first and structure order within one record: both lines of t1,
  // then the one of t3. The sixth value is KCS rounded to whole units, so 1300.25 gives 1300 and
  // 1500.50 gives 1501.
  const Cells a = {"1 10 1 1300.25 0.00 1300 0.00 0", "1 11 2 1500.50 0.00 1501 0.00 0",
                   "1 10 1 6.00 0.00 6 0.00 0"};
  const Cells b = {"2 20 1 -1300.25 0.00 -1300 0.00 0", "2 20 1 -6.00 0.00 -6 0.00 0"};
  // Account 210999 lies below every range and has no cell here. Statement 3 gains a row for such
  // an account only when it is the one statement selected.
  const Cells c = {"3 30 3 -3.00 0.00 -3 0.00 0", "3 30 3 9.99 0.00 10 0.00 0"};

  // Several cases differ from their neighbour in one argument. "04" as the last argument does not
  // switch regrouping on, unlike the plain 4 in the test below. The rows for unmatched accounts
  // have page 0, the account as row and column 0, with OM in KCS and OD in KCD and ODCH. They
  // appear for 200000 and 998999, even with zero amounts, but not for 199999 or 999000.
  const std::vector<Case> cases = {
      {"all statements",
       month,
       month_turnovers,
       "07 ../def/ OBRATY.RDA 0",
       0,
       "",
       {{"P12A07.RDA", a}, {"P12B07.RDA", b}, {"P12C07.RDA", c}}},
      {"statement 1, month 7, backslashes, input in a subdirectory",
       month,
       month_turnovers,
       "7 '..\\def\\' 'data\\OBRATY.RDA' 1",
       0,
       "",
       {{"data/P12A07.RDA", a},
        {"data/P12B07.RDA", kAbsent},
        {"data/P12C07.RDA", kAbsent},
        {"P12A07.RDA", kAbsent}},
       "STR21.RDA",
       "data/OBRATY.RDA"},
      {"statement 2 with a structure suffix",
       month,
       month_turnovers,
       "07 ../def/ OBRATY.RDA 2 X",
       0,
       "",
       {{"P12A07.RDA", kAbsent}, {"P12B07.RDA", b}, {"P12C07.RDA", kAbsent}},
       "STR21X.RDA"},
      {"statement 3 without regrouping",
       month,
       month_turnovers,
       "07 ../def/ OBRATY.RDA 3 .OLD 04",
       0,
       "",
       {{"P12A07.RDA", kAbsent},
        {"P12B07.RDA", kAbsent},
        {"P12C07.RDA",
         {"0 211001 0 1500.50 200.25 1501 200.25 200", c[0], c[1],
          "0 210999 0 1.00 0.00 1 0.00 0"}}},
       "STR21.OLD"},
      {"unknown statement type selects all",
       month,
       month_turnovers,
       "07 ../def/ OBRATY.RDA x",
       0,
       "",
       {{"P12A07.RDA", a}, {"P12B07.RDA", b}, {"P12C07.RDA", c}}},
      {"every amount code reads its fields; rounding ties",
       [] {
         std::vector<Line> l = EveryCode();
         // Rows 103 to 106 keep these cells apart from rows 1 to 20. They apply codes 3 to 6 to
         // the account of Ties.
         for (int code : {3, 4, 5, 6}) l.push_back({100001, 100001, code, 1, 1, 100 + code, 1});
         return l;
       }(),
       {Powers(), Ties()},
       "07 ../def/ OBRATY.RDA 1",
       0,
       "",
       {{"P12A07.RDA", {"1 1 1 -64.00 0.00 -64 0.00 0",   "1 2 1 64.00 0.00 64 0.00 0",
                        "1 3 1 64.00 0.00 64 0.00 0",     "1 4 1 128.00 0.00 128 0.00 0",
                        "1 5 1 -256.00 0.00 -256 0.00 0", "1 6 1 256.00 0.00 256 0.00 0",
                        "1 7 1 -64.00 0.00 -64 0.00 0",   "1 8 1 -128.00 0.00 -128 0.00 0",
                        "1 9 1 -1.00 0.00 -1 0.00 0",     "1 10 1 1.00 0.00 1 0.00 0",
                        "1 11 1 -16.00 0.00 -16 0.00 0",  "1 12 1 16.00 0.00 16 0.00 0",
                        "1 13 1 16.00 0.00 16 0.00 0",    "1 14 1 32.00 0.00 32 0.00 0",
                        "1 15 1 0.00 0.00 0 0.00 0",      "1 16 1 0.00 0.00 0 0.00 0",
                        "1 17 1 -16.00 0.00 -16 0.00 0",  "1 18 1 -32.00 0.00 -32 0.00 0",
                        "1 19 1 -5.00 0.00 -5 0.00 0",    "1 20 1 5.00 0.00 5 0.00 0",
                        "1 103 1 2.50 0.00 3 0.00 0",     "1 104 1 -2.50 0.00 -3 0.00 0",
                        "1 105 1 -0.99 0.00 -1 0.00 0",   "1 106 1 0.99 0.00 1 0.00 0"}}}},
      {"statement 3 alone adds the rows of unmatched accounts",
       {{211001, 211001, 1, 2, 2, 2, 1}, {500000, 500999, 3, 3, 3, 7, 1}},
       {T("211001", 1500, 400), T("199999", 100), T("200000", 200, 50), T("998999", 0),
        T("999000", 100), T("500001", 300)},
       "07 ../def/ OBRATY.RDA 3",
       0,
       "",
       {{"P12C07.RDA",
         {"0 211001 0 15.00 4.00 15 4.00 4", "0 200000 0 2.00 0.50 2 0.50 1",
          "0 998999 0 0.00 0.00 0 0.00 0", "3 7 1 3.00 0.00 3 0.00 0"}}}},
      {"an empty turnover file",
       month,
       {},
       "07 ../def/ OBRATY.RDA 0",
       0,
       "",
       {{"P12A07.RDA", kEmpty}, {"P12B07.RDA", kEmpty}, {"P12C07.RDA", kEmpty}}},
      {"an empty structure",
       {},
       month_turnovers,
       "07 ../def/ OBRATY.RDA 0",
       0,
       "",
       {{"P12A07.RDA", kEmpty}, {"P12B07.RDA", kEmpty}, {"P12C07.RDA", kEmpty}}},
  };
  for (const Case& c : cases) {
    // A tree of its own for each case, so that a statement file left by an earlier run can neither
    // satisfy nor upset an expectation.
    Tree tree(c.structure, c.structure_name, c.turnovers, c.turnover_file);
    testing::RunResult r = tree.Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    // The whole output is compared; for a successful run it has to be empty.
    EXPECT_EQ(r.out, c.console) << c.name;
    for (const Out& o : c.outputs)
      EXPECT_EQ(tree.Cells(o.file), o.cells) << c.name << ": " << o.file;
  }
}

TEST(Pv120Run, RegroupedStatement3) {
  // Every line has page 0, and its row, its column and the sign of its amount decide where the
  // regrouped cell goes. Lines that must be dropped stand beside lines that are kept for the same
  // account, so a wrongly kept one would add a cell.
  const std::vector<Line> structure = {
      {100001, 100001, 3, 3, 0, 30, 1},  {100002, 100002, 7, 3, 0, 30, 1},  // negative: row 31
      {100003, 100003, 1, 3, 0, 391, 2},                                    // positive: row 39
      {100004, 100004, 7, 3, 0, 461, 1},                                    // a pair: column 1 ...
      {100004, 100004, 4, 3, 0, 461, 2},                                    // ... and column 2
      {100005, 100005, 3, 3, 0, 133, 1}, {100005, 100005, 8, 3, 0, 133, 41},
      {100001, 100006, 3, 3, 0, 3, 1},    // row 3 is never collected
      {100001, 100006, 3, 1, 0, 50, 1},   // statement 1 is not routed
      {100006, 100006, 3, 3, 0, 131, 2},  // row 131 outside column 1
      {100006, 100006, 3, 3, 0, 102, 1},  // folded into row 1
      {100006, 100006, 3, 3, 0, 60, 5},   // column 5 is never collected
  };
  // Codes 7 and 8 negate OM and OD, so 100002 gives -20.00 and moves from row 30 to row 31.
  // Account 250000 matches no line, and with regrouping it gets no row of its own either.
  const std::vector<Turnover> turnovers = {
      T("100001", 5000),       T("100002", 2000), T("100003", 10000), T("100004", 30000, 50000),
      T("100005", 7000, 2000), T("100006", 4000), T("250000", 100)};
  // A regrouped cell is laid out differently: its page is the resulting row, its row is the
  // account. Thus "39 100003 1 100.00" is the positive amount of row 391, moved to 39. The two
  // amounts of row 133 come out with their signs turned, 70.00 as -70.00 and -20.00 as 20.00. Row
  // 102 appears as page 1.
  const Cells regrouped = {
      "30 100001 3 50.00 0.00 50 0.00 0",   "31 100002 7 -20.00 0.00 -20 0.00 0",
      "39 100003 1 100.00 0.00 100 0.00 0", "14 100004 9 -300.00 0.00 -300 0.00 0",
      "46 100004 5 500.00 0.00 500 0.00 0", "13 100005 3 -70.00 0.00 -70 0.00 0",
      "13 100005 8 20.00 0.00 20 0.00 0",   "1 100006 3 40.00 0.00 40 0.00 0"};
  struct Invocation {
    const char* args;
    std::vector<Out> outputs;
  };
  // The quoted empty argument holds the place of the suffix, so that 4 is read as the argument
  // after it. With type 0 the file P12C07.RDA is still created, but the regrouped cells are
  // written only for type 3, which leaves it empty.
  for (const Invocation& run : std::vector<Invocation>{
           {"07 ../def/ OBRATY.RDA 3 '' 4",
            {{"P12A07.RDA", kAbsent}, {"P12B07.RDA", kAbsent}, {"P12C07.RDA", regrouped}}},
           // Other statement types collect but write nothing.
           {"07 ../def/ OBRATY.RDA 1 '' 4", {{"P12A07.RDA", kEmpty}, {"P12C07.RDA", kAbsent}}},
           {"07 ../def/ OBRATY.RDA 0 '' 4",
            {{"P12A07.RDA", kEmpty}, {"P12B07.RDA", kEmpty}, {"P12C07.RDA", kEmpty}}}}) {
    Tree tree(structure, "STR21.RDA", turnovers, "OBRATY.RDA");
    testing::RunResult r = tree.Run(run.args);
    EXPECT_EQ(r.exit_code, 0) << run.args;
    EXPECT_EQ(r.out, "") << run.args;
    for (const Out& o : run.outputs)
      EXPECT_EQ(tree.Cells(o.file), o.cells) << run.args << ": " << o.file;
  }
}

TEST(Pv120Run, ErrorsEndTheRunWithTheirMessage) {
  // The range takes in the account of the one turnover, so an attempt that got past the error
  // would have a cell to write.
  const std::vector<Line> structure = {{1, 999999, 3, 1, 1, 1, 1}};
  const std::vector<Turnover> turnovers = {T("211001", 100)};
  // The messages pin down what is opened first. The RDF argument is a plain prefix put before the
  // name, so "../def/X" asks for ../def/XSTRUK21, and the slash at the end of "../def/" is needed.
  // The structure is shown with a backslash, as "..\STR21.RDA", although the shell arguments use
  // slashes.
  const std::vector<Case> cases = {
      {"three arguments",
       structure,
       turnovers,
       "07 ../def/ OBRATY.RDA",
       1,
       "Chyba: " + Kam(" PV120 MM Adresar-RDF Vstup-soubor Typ-výkazu") + "\n",
       {{"P12A07.RDA", kAbsent}, {"P12B07.RDA", kAbsent}, {"P12C07.RDA", kAbsent}}},
      {"no arguments",
       structure,
       turnovers,
       "",
       1,
       "Chyba: " + Kam(" PV120 MM Adresar-RDF Vstup-soubor Typ-výkazu") + "\n",
       {{"P12A07.RDA", kAbsent}}},
      // The turnover file is opened before any statement file is created.
      {"missing turnover file",
       structure,
       {},
       "07 ../def/ OBRATY.RDA 0",
       1,
       "Chyba: OBRATY.RDA: soubor nenalezen 31\n",
       {{"P12A07.RDA", kAbsent}, {"P12B07.RDA", kAbsent}, {"P12C07.RDA", kAbsent}},
       "STR21.RDA",
       ""},
      {"missing structure file",
       structure,
       turnovers,
       "07 ../def/ OBRATY.RDA 0",
       1,
       "Chyba: ..\\STR21.RDA: soubor nenalezen 31\n",
       {{"P12A07.RDA", kAbsent}, {"P12B07.RDA", kAbsent}, {"P12C07.RDA", kAbsent}},
       ""},
      {"missing structure file with a suffix",
       structure,
       turnovers,
       "07 ../def/ OBRATY.RDA 1 .OLD",
       1,
       "Chyba: ..\\STR21.OLD: soubor nenalezen 31\n",
       {{"P12A07.RDA", kAbsent}}},
      // Engine messages are shown in Windows-1250.
      {"missing definition",
       structure,
       turnovers,
       "07 ../def/X OBRATY.RDA 1",
       1,
       "Chyba: ../def/XSTRUK21: chyb\xED .RDF\n",
       {{"P12A07.RDA", kAbsent}}},
  };
  for (const Case& c : cases) {
    // Where a case passes an empty file name, the constructor leaves that input out, and this
    // alone produces the error.
    Tree tree(c.structure, c.structure_name, c.turnovers, c.turnover_file);
    testing::RunResult r = tree.Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(r.out, c.console) << c.name;
    for (const Out& o : c.outputs)
      EXPECT_EQ(tree.Cells(o.file), o.cells) << c.name << ": " << o.file;
  }
}

TEST(Pv120Run, ARunRefusedForAnInputLeavesLastMonthsStatements) {
  // Each input missing or damaged in turn after a good run; the console
  // line starts as shown. PV120.RDF is needed only for a statement file
  // that is not a NEW file already, so P12B07.RDA is removed for it.
  struct Refusal {
    const char* name;
    // The input to spoil between the two runs.
    const char* file;     // relative to the root
    const char* damage;   // "" removes the file, else its new bytes
    const char* console;  // the start of the console line
    const char* remove_also;
  };
  for (const Refusal& c : std::vector<Refusal>{
           {"turnover definition", "def/OBRATY.RDF", "", "Chyba: ../def/OBRATY: ", ""},
           {"structure definition", "def/STRUK21.RDF", "", "Chyba: ../def/STRUK21: ", ""},
           {"statement definition", "def/PV120.RDF", "",
            "Chyba: ../def/PV120: ", "work/P12B07.RDA"},
           {"broken turnover definition", "def/OBRATY.RDF", "OBRATY.RDA\r\nxx\r\n",
            "Chyba: ../def/OBRATY: ", ""},
           {"structure file", "STR21.RDA", "", "Chyba: ..\\STR21.RDA: ", ""},
           {"turnover file", "work/OBRATY.RDA", "", "Chyba: OBRATY.RDA: ", ""},
           {"turnover file without its end", "work/OBRATY.RDA", "\x01\x02\x03",
            "Chyba: OBRATY.RDA: ", ""}}) {
    // One line for each statement over nearly all accounts, so that all three files hold records
    // after the good run and a file emptied by the second run would be noticed.
    Tree tree({{1, 999999, 3, 1, 1, 1, 1}, {1, 999999, 3, 2, 1, 1, 1}, {1, 999999, 3, 3, 1, 1, 1}},
              "STR21.RDA", {T("211001", 100), T("311001", 250)}, "OBRATY.RDA");
    ASSERT_EQ(tree.Run("07 ../def/ OBRATY.RDA 0 </dev/null").exit_code, 0) << c.name;
    // Has to come after the good run and before the bytes are saved; otherwise the removed file
    // would be listed in `before` and its absence taken for a change.
    if (*c.remove_also != '\0') fs::remove(tree.root.Sub(c.remove_also));
    std::vector<std::pair<std::string, Bytes>> before;
    for (const char* out : {"P12A07.RDA", "P12B07.RDA", "P12C07.RDA"}) {
      if (fs::exists(tree.work + "/" + out))
        before.emplace_back(out, testing::ReadFile(tree.work + "/" + out));
    }
    if (*c.damage == '\0') {
      fs::remove(tree.root.Sub(c.file));
    } else {
      // The bytes replace the whole file. Both damaged inputs still exist and can be found, so the
      // run has to notice their contents and not merely a missing name.
      testing::WriteFile(tree.root.Sub(c.file), std::string_view(c.damage));
    }
    testing::RunResult r = tree.Run("07 ../def/ OBRATY.RDA 0 </dev/null");
    EXPECT_EQ(r.exit_code, 1) << c.name;
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix; the rest of the message is left open.
    EXPECT_EQ(r.out.rfind(c.console, 0), 0u) << c.name << ": " << r.out;
    for (const auto& [out, bytes] : before) {
      // Compared byte by byte, headers included, so a statement file recreated with the same cells
      // but other bytes would fail too.
      EXPECT_EQ(testing::ReadFile(tree.work + "/" + out), bytes) << c.name << ": " << out;
    }
    if (*c.remove_also != '\0') {
      // The file taken away beforehand must not come back: the refusal has to fall before the
      // first statement file is created.
      EXPECT_FALSE(fs::exists(tree.root.Sub(c.remove_also))) << c.name;
    }
  }
}

TEST(Pv120Run, AStatementFileNeverReplacesAnInputOfTheRun) {
  // Follows the name of the statement file in its regular upper case spelling, even where the file
  // on disk is called p12b07.rda.
  const std::string same = Kam(": výstupní soubor je totožný se vstupním souborem");
  struct SameCase {
    const char* name;
    const char* args;
    // Makes the clash in the tree (root, work); returns the input to keep.
    std::string (*arrange)(const std::string& root, const std::string& work);
    std::string console;
    // Holds the other statements of the run. The clashing name itself is left out, because the
    // file or link of that name exists before the run.
    std::vector<std::string> absent;  // statement files that must not appear
  };
  for (const SameCase& c :
       std::vector<SameCase>{{"the turnover file named as a statement",
                              "07 ../def/ P12A07.RDA 1",
                              [](const std::string&, const std::string&work) {
                                // Month 07 and type 1 make the output P12A07.RDA, which is now the
                                // very file given as input.
                                fs::rename(work + "/OBRATY.RDA", work + "/P12A07.RDA");
                                return work + "/P12A07.RDA";
                              },
                              "Chyba: P12A07.RDA" + same + "\n",
                              {}},
                             {"the turnover file in other letter case",
                              "07 ../def/ p12b07.rda 0",
                              [](const std::string&, const std::string&work) {
                                // The name on disk and the name of the statement differ only in
                                // letter case, so comparing the two as exact strings would miss
                                // this clash.
                                fs::rename(work + "/OBRATY.RDA", work + "/p12b07.rda");
                                return work + "/p12b07.rda";
                              },
                              "Chyba: P12B07.RDA" + same + "\n",
                              {"P12A07.RDA", "P12C07.RDA"}},
                             {"a statement linked to the turnover file",
                              "07 ../def/ OBRATY.RDA 0",
                              [](const std::string&, const std::string&work) {
                                // A relative link target is resolved from the directory of the
                                // link, so this points to OBRATY.RDA in `work`.
                                fs::create_symlink("OBRATY.RDA", work + "/P12C07.RDA");
                                return work + "/OBRATY.RDA";
                              },
                              "Chyba: P12C07.RDA" + same + "\n",
                              {"P12A07.RDA", "P12B07.RDA"}},
                             {"a statement hard-linked to the structure file",
                              "07 ../def/ OBRATY.RDA 2",
                              [](const std::string&root, const std::string&work) {
                                // A hard link leaves no path to follow from one name to the other;
                                // the two can be recognized only as the same file of the file
                                // system.
                                fs::create_hard_link(root + "/STR21.RDA", work + "/P12B07.RDA");
                                return root + "/STR21.RDA";
                              },
                              "Chyba: P12B07.RDA" + same + "\n",
                              {}},
                             {"a statement linked to its own definition",
                              "07 ../def/ OBRATY.RDA 3",
                              [](const std::string&root, const std::string&work) {
                                // Definitions count as inputs too, here the one that describes the
                                // statement itself.
                                fs::create_symlink(root + "/def/PV120.RDF", work + "/P12C07.RDA");
                                return root + "/def/PV120.RDF";
                              },
                              "Chyba: P12C07.RDA" + same + "\n",
                              {}},
                             {"a statement linked to the turnover definition, in other letter case",
                              "07 ../def/ OBRATY.RDA 0",
                              [](const std::string&root, const std::string&work) {
                                // Joins two of the earlier conditions: the link has to be found
                                // under a lower case name and then followed to the definition.
                                fs::create_symlink(root + "/def/OBRATY.RDF", work + "/p12a07.rda");
                                return root + "/def/OBRATY.RDF";
                              },
                              "Chyba: P12A07.RDA" + same + "\n",
                              {"P12B07.RDA", "P12C07.RDA"}}}) {
    Tree tree({{1, 999999, 3, 1, 1, 1, 1}}, "STR21.RDA", {T("211001", 100)}, "OBRATY.RDA");
    std::string input = c.arrange(tree.root.path().string(), tree.work);
    // Read after the clash is arranged, since `arrange` may have renamed the input, and before the
    // run that could overwrite it.
    Bytes before = testing::ReadFile(input);
    testing::RunResult r = tree.Run(c.args);
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_EQ(r.out, c.console) << c.name;
    EXPECT_EQ(testing::ReadFile(input), before) << c.name;
    for (const std::string& f : c.absent)
      EXPECT_FALSE(fs::exists(tree.work + "/" + f)) << c.name << ": " << f;
  }
}

// --- The console -------------------------------------------------------------

// PV120 run in the tree's working directory with the variables `vars`; the
// console variables of the environment the tests run in are not passed on.
testing::RunResult RunWith(const Tree& tree, const std::string& vars, const std::string& args) {
  // `env` first removes the two variables and then sets those in `vars`, so PV_CONSOLE or PV_WAIT
  // given there still takes effect. The quotes keep a program path with spaces in one piece.
  return testing::Run(tree.work,
                      "env -u PV_CONSOLE -u PV_WAIT " + vars + " '" + PV120_BINARY + "' " + args);
}

TEST(Pv120Console, HelpAndVersionAnswerWhenAloneAndEndWithCode0) {
  // No run gets as far as its data here, so empty inputs are enough.
  Tree tree({}, "STR21.RDA", {}, "OBRATY.RDA");
  const std::string usage = "Chyba: " + Kam(" PV120 MM Adresar-RDF Vstup-soubor Typ-výkazu") + "\n";
  struct Case {
    const char* args;
    int exit_code;
    std::string out;
  };
  // An information request counts only as the sole argument. In a longer command line the same
  // word is an ordinary argument: "--help ../def/ OBRATY.RDA" makes three, one too few, and ends
  // with the usage error and code 1.
  for (const Case& c : std::vector<Case>{{"--help", 0, std::string(Pv120HelpText())},
                                         {"-h", 0, std::string(Pv120HelpText())},
                                         {"--version", 0, VersionText("PV120")},
                                         // Not alone: the command line as it always was.
                                         {"--help ../def/ OBRATY.RDA", 1, usage},
                                         {"--version -h", 1, usage}}) {
    testing::RunResult r = RunWith(tree, "", c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args;
    EXPECT_EQ(r.out, c.out) << c.args;
  }
  // The help shows the optional suffix and 4 in its usage line, which the error message above
  // leaves out.
  EXPECT_NE(std::string(Pv120HelpText())
                .find("PV120 MM Adresar-RDF Vstup-soubor Typ-výkazu [přípona [4]]"),
            std::string::npos);
}

TEST(Pv120Console, TheLocaleAndPvConsoleChooseBetweenTodaysBytesAndUtf8) {
  Tree tree({{1, 999999, 3, 1, 1, 1, 1}}, "STR21.RDA", {T("211001", 100)}, "OBRATY.RDA");
  // A definition directory whose name has accents, spelled in UTF-8 as the
  // file system has it; it holds no definition.
  fs::create_directories(tree.root.Sub("účty"));
  // The turnover file under the name of a statement, so that the rows which pass it as input fail
  // with the message about identical files. OBRATY.RDA stays in place for the other rows.
  fs::copy_file(tree.work + "/OBRATY.RDA", tree.work + "/P12A07.RDA");
  // Today's bytes: the engine converts its whole message, path included,
  // from Kamenický to Windows-1250.
  const std::string engine_bytes =
      ConvertCodePage(PStr("../účty/STRUK21" + Kam(": chybí .RDF")), kKamenicky, kWindows1250)
          .str();
  struct Case {
    const char* vars;
    const char* args;
    std::string out;
  };
  // Two kinds of message are tried because their bytes differ: the program's own texts come out in
  // Kamenický, those of the engine in Windows-1250. In UTF-8 mode both are readable text. The last
  // row sets a UTF-8 locale and PV_CONSOLE=bytes together, and the variable wins.
  for (const Case& c : std::vector<Case>{
           {"PV_CONSOLE=utf-8", "", "Chyba:  PV120 MM Adresar-RDF Vstup-soubor Typ-výkazu\n"},
           {"PV_CONSOLE=utf-8", "07 ../účty/ OBRATY.RDA 1", "Chyba: ../účty/STRUK21: chybí .RDF\n"},
           {"PV_CONSOLE=utf-8", "07 ../def/ P12A07.RDA 0",
            "Chyba: P12A07.RDA: výstupní soubor je totožný se vstupním souborem\n"},
           {"PV_CONSOLE=bytes", "07 ../účty/ OBRATY.RDA 1", "Chyba: " + engine_bytes + "\n"},
           {"", "07 ../účty/ OBRATY.RDA 1", "Chyba: " + engine_bytes + "\n"},  // a file
           {"", "07 ../def/ P12A07.RDA 0",
            "Chyba: P12A07.RDA" + Kam(": výstupní soubor je totožný se vstupním souborem") + "\n"},
           // The locale decides on a file as on a terminal.
           {"LC_ALL=cs_CZ.UTF-8", "07 ../účty/ OBRATY.RDA 1",
            "Chyba: ../účty/STRUK21: chybí .RDF\n"},
           {"LC_ALL=C.utf8", "", "Chyba:  PV120 MM Adresar-RDF Vstup-soubor Typ-výkazu\n"},
           {"LC_ALL=cs_CZ.ISO-8859-2", "07 ../účty/ OBRATY.RDA 1", "Chyba: " + engine_bytes + "\n"},
           {"LC_ALL=C.UTF-8 PV_CONSOLE=bytes", "07 ../účty/ OBRATY.RDA 1",
            "Chyba: " + engine_bytes + "\n"}}) {
    testing::RunResult r = RunWith(tree, c.vars, c.args);
    // Every row ends in an error on purpose, as only errors print a message to compare.
    EXPECT_EQ(r.exit_code, 1) << c.vars << " " << c.args;
    EXPECT_EQ(r.out, c.out) << c.vars << " " << c.args;
  }
}

TEST(Pv120Console, AnErrorDoesNotWaitForAPipeThatNeverEndsALine) {
  // Bytes keep coming, but never a line end: a run that waited for one
  // would sit until `timeout` ended it with 124.
  Tree tree({}, "STR21.RDA", {}, "OBRATY.RDA");
  // The status of a pipeline is that of its last command, here `timeout`, which passes on the exit
  // code of the program. The loop on the left ends by itself once `printf` can no longer write
  // into the closed pipe.
  testing::RunResult r = testing::Run(
      tree.work,
      "{ while printf x 2>/dev/null; do sleep 0.2; done | env -u PV_CONSOLE timeout 5 '" +
          std::string(PV120_BINARY) + "' 07; }");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "Chyba: " + Kam(" PV120 MM Adresar-RDF Vstup-soubor Typ-výkazu") + "\n");
}

TEST(Pv120Console, OnAUtf8TerminalTheMessageIsReadableAndTheRunWaitsForEnterUnlessPvPauseIs0) {
  // Only asks whether the locale is installed, as the child process will need it. The next line
  // puts this process back to "C", so that the following tests do not run under another locale.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  std::setlocale(LC_CTYPE, "C");
  Tree tree({}, "STR21.RDA", {}, "OBRATY.RDA");
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  // The other side of the terminal can be opened only after both grantpt and unlockpt.
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // Copied into a string at once, because ptsname returns a buffer that a later call may
  // overwrite.
  const std::string slave = ptsname(master);
  // Held open here as well, so that the terminal stays whole between runs.
  const int slave_fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave_fd, 0);
  // The program has the terminal as input, output and error stream, while `echo $?` writes to the
  // pipe of popen. The pipe therefore carries nothing but the exit code and stays silent as long
  // as the program runs. `timeout 20` bounds a run that never ends.
  const std::string command = "cd '" + tree.work +
                              "' && env -u PV_CONSOLE LC_ALL=C.UTF-8 timeout 20 '" + PV120_BINARY +
                              "' 07 <" + slave + " >" + slave + " 2>&1; echo $?";
  FILE* run = popen(command.c_str(), "r");
  ASSERT_NE(run, nullptr);

  // What the terminal shows, up to the prompt.
  const std::string prompt = "Stiskněte Enter.";
  std::string screen;
  pollfd screen_poll{master, POLLIN, 0};
  // One read may bring only part of the text, so the pieces are collected and the whole is
  // searched. Ten seconds without output end the loop, and the comparison further down then fails
  // instead of the test hanging.
  while (screen.find(prompt) == std::string::npos && poll(&screen_poll, 1, 10000) == 1) {
    char buf[256];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    screen.append(buf, static_cast<size_t>(n));
  }
  // The run waits: no exit code yet.
  pollfd exit_poll{fileno(run), POLLIN, 0};
  // Nothing on the pipe for 300 milliseconds means that the shell has not reached `echo $?`. The
  // Enter must not be sent before this check.
  EXPECT_EQ(poll(&exit_poll, 1, 300), 0);
  EXPECT_EQ(write(master, "\n", 1), 1);
  char exit_code[16] = "";
  // Blocks until the shell prints the code, so the first run is over before the terminal is used
  // again.
  EXPECT_NE(fgets(exit_code, sizeof exit_code, run), nullptr);
  pclose(run);
  EXPECT_EQ(std::string(exit_code), "1\n");
  // The terminal ends its lines with CR LF.
  EXPECT_EQ(screen, "Chyba:  PV120 MM Adresar-RDF Vstup-soubor Typ-výkazu\r\n" + prompt + "\r\n");

  // PV_PAUSE=0: the same terminal, and the run ends at once. What the
  // terminal still holds of the first run (the echo of the Enter) goes.
  auto drain = [&] {
    std::string rest;
    // The terminal has no end of file to wait for while it is held open here, so 200 milliseconds
    // of silence count as the end.
    while (poll(&screen_poll, 1, 200) == 1) {
      char buf[256];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      rest.append(buf, static_cast<size_t>(n));
    }
    return rest;
  };
  drain();
  // The setting goes in before LC_ALL=, among the assignments of `env`, so the second command is
  // otherwise the same as the first.
  const size_t env_at = command.find("LC_ALL=");
  run = popen((command.substr(0, env_at) + "PV_PAUSE=0 " + command.substr(env_at)).c_str(), "r");
  ASSERT_NE(run, nullptr);
  char paused_exit_code[16] = "";
  // No Enter is sent this time. A run that still waited would be ended by `timeout` with 124 and
  // not 1.
  EXPECT_NE(fgets(paused_exit_code, sizeof paused_exit_code, run), nullptr);
  pclose(run);
  // Read after the run has ended and before both ends are closed, while the terminal still holds
  // the output.
  screen = drain();
  close(slave_fd);
  close(master);
  EXPECT_EQ(std::string(paused_exit_code), "1\n");
  // The same message without the prompt line.
  EXPECT_EQ(screen, "Chyba:  PV120 MM Adresar-RDF Vstup-soubor Typ-výkazu\r\n");
}

TEST(Pv120Console, PvWaitEndsTheWaitForAFileHeldByAnotherProgram) {
  Tree tree({{1, 999999, 3, 1, 1, 1, 1}}, "STR21.RDA", {T("211001", 100)}, "OBRATY.RDA");
  // The turnover file held with no sharing, as another program of the
  // suite would.
  FileId held = kNoFile;
  // Opened by the test process itself, so the program, a process of its own, meets a file that
  // someone else holds. ASSERT stops the test here if the file could not be held, as the run would
  // then prove nothing.
  ASSERT_EQ(PosixEnv()->OpenFile(PStr(tree.work + "/OBRATY.RDA"), Access::kRead, 1, &held), kDosOk);
  testing::RunResult r = RunWith(tree, "PV_WAIT=0", "07 ../def/ OBRATY.RDA 1");
  // Released as soon as the run is over; the checks below need only its result.
  PosixEnv()->CloseFile(held);
  EXPECT_EQ(r.exit_code, 1);
  // An engine message, hence the Windows-1250 bytes. A hex escape takes in every hex digit that
  // follows it, so the character after each one here must not be such a digit.
  EXPECT_EQ(r.out, "Chyba: OBRATY.RDA: chyba p\xF8i sd\xEDlen\xED soubor\xF9 31\n");
  // The turnover file is opened before any statement file is created, so giving up on it leaves no
  // output behind.
  EXPECT_EQ(tree.Cells("P12A07.RDA"), kAbsent);
}

}  // namespace
}  // namespace pv
