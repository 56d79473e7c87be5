#include "tools/cmd/load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/kamenicky.h"
#include "testing/fault_env.h"
#include "testing/fixture.h"
#include "tools/cmd/dump.h"
#include "tools/rda_testing.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using rda_testing::ConsoleFaultEnv;
using rda_testing::EnvScope;
using testing::Bytes;
using testing::TempDir;

constexpr char kOld[] = "old contents";

std::string Csv(int rows) {
  std::string csv = "UCET,NAZEV\n";
  for (int i = 0; i < rows; i++) {
    csv += std::to_string(i % 30000) + ",n" + std::to_string(i % 999) + "\n";
  }
  return csv;
}

// The names in a directory, sorted, the definition left out.
std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    if (e.path().filename() != "UCTY.RDF") names.push_back(e.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// True when two NEW files made by loads are equal but for the creation
// time in their headers (offsets 54 to 61).
bool SameLoad(Bytes a, Bytes b) {
  if (a.size() != b.size() || a.size() < 62) return false;
  std::fill(a.begin() + 54, a.begin() + 62, 0);
  std::fill(b.begin() + 54, b.begin() + 62, 0);
  return a == b;
}

std::string Listing(const TempDir& dir) {
  std::string text;
  for (const std::string& n : Names(dir)) text += n + " ";
  return text;
}

// What a killed load can leave beside the definition: the target as it
// was (or none, as before), the whole new file under the target's name,
// or, killed in the one window between the link beside the target and
// the rename over it, the old target and the whole new file beside it.
constexpr char kLeftOld[] = "the target as it was";
constexpr char kLeftNew[] = "the new file";
constexpr char kLeftNewBeside[] = "the old target and the new file beside it";

std::string WhatIsLeft(const TempDir& dir, bool had_target, const Bytes& fresh) {
  const std::vector<std::string> names = Names(dir);
  const Bytes old(kOld, kOld + sizeof kOld - 1);
  if (names.empty() && !had_target) return kLeftOld;
  if (!names.empty() && names[0] == "OUT.RDA") {
    const Bytes target = testing::ReadFile(dir.Sub("OUT.RDA"));
    if (names.size() == 1 && had_target && target == old) return kLeftOld;
    if (names.size() == 1 && SameLoad(target, fresh)) return kLeftNew;
    if (names.size() == 2 && names[1].rfind("OUT.RDA.~", 0) == 0 && had_target && target == old &&
        SameLoad(testing::ReadFile(dir.Sub(names[1])), fresh)) {
      return kLeftNewBeside;
    }
  }
  return "other files: " + Listing(dir);
}

// Sets up a directory for a load: the definition, and the target with old
// contents when `had_target`.
void Prepare(const TempDir& dir, bool had_target) {
  for (const std::string& n : Names(dir)) fs::remove(dir.Sub(n));
  testing::WriteFile(dir.Sub("UCTY.RDF"), rda_testing::AccountsRdf());
  if (had_target) testing::WriteFile(dir.Sub("OUT.RDA"), kOld);
}

TEST(RdaLoad, ADefinitionThatCannotBeReadIsNamed) {
  TempDir dir;
  testing::WriteFile(dir.Sub("UCTY.RDF"), rda_testing::AccountsRdf());
  for (bool plain : {false, true}) {
    ConsoleFaultEnv env("UCET\n1\n");
    env.FailNth(FaultEnv::kOpen, 1, kDosGeneralFailure);
    EnvScope scope(&env);
    LoadOptions options;
    options.definition = dir.Sub("UCTY.RDF");
    options.path = dir.Sub("OUT.RDA");
    options.plain = plain;
    EXPECT_EQ(Conclude(RunLoad(options)), 1);
    EXPECT_EQ(env.err(), "rda: " + options.definition + ": chyba hardware  1\n") << plain;
    EXPECT_TRUE(Names(dir).empty()) << Listing(dir);
  }
}

TEST(RdaLoad, AFileThatCannotBeNamedLeavesTheTargetAsItWas) {
  struct Case {
    FaultEnv::Op op;
    int code;
    const char* message;
  };
  TempDir dir;
  for (const Case& c : std::initializer_list<Case>{
           {FaultEnv::kSyncFile, kDosWriteFault, "chyba zařízení při zápisu"},
           {FaultEnv::kLinkTemp, kDosAccessDenied, "přístup odepřen"},
           {FaultEnv::kRename, kDosAccessDenied, "přístup odepřen"}}) {
    Prepare(dir, /*had_target=*/true);
    ConsoleFaultEnv env(Csv(3));
    env.FailNth(c.op, 1, c.code);
    EnvScope scope(&env);
    LoadOptions options;
    options.definition = dir.Sub("UCTY.RDF");
    options.path = dir.Sub("OUT.RDA");
    EXPECT_EQ(Conclude(RunLoad(options)), 1) << c.op;
    EXPECT_EQ(env.err(), "rda: " + options.path + ": soubor nelze uložit: " + c.message + "\n");
    EXPECT_EQ(WhatIsLeft(dir, true, Bytes()), kLeftOld) << c.op;
    EXPECT_EQ(env.OpenFiles(), 0) << c.op;
  }
}

// A load of `csv` into OUT.RDA of `dir` with the options given; standard
// error, or "" after a load that succeeded.
std::string LoadForm(const TempDir& dir, LoadOptions options, const std::string& csv) {
  Prepare(dir, /*had_target=*/false);
  ConsoleFaultEnv env(csv);
  EnvScope scope(&env);
  options.definition = dir.Sub("UCTY.RDF");
  options.path = dir.Sub("OUT.RDA");
  return Conclude(RunLoad(options)) == 0 ? std::string() : env.err();
}

// The records' NAZEV of OUT.RDA, as UTF-8, and UCET.
std::string Records(const TempDir& dir) {
  const testing::NewFile f = testing::ReadNewFile(dir.Sub("OUT.RDA"));
  std::string text;
  for (size_t n = 0; n < f.records.size(); n++) {
    std::string name = KamenickyToUtf8(f.Text(static_cast<int>(n), 2, 0, 6));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    text += std::to_string(f.Word(static_cast<int>(n), 1)) + " " + name + ";";
  }
  return text;
}

TEST(RdaLoadForms, ReadsWindows1250AndSaysWhenAFileIsNotUtf8) {
  TempDir dir;
  const std::string cp1250 = "UCET;NAZEV\r\n7;\xC8\xE1p\r\n8;\x8Eluv\r\n";  // Čáp, Žluv
  LoadOptions o;
  o.separator = ';';
  o.encoding = TextEncoding::kCp1250;
  EXPECT_EQ(LoadForm(dir, o, cp1250), "");
  EXPECT_EQ(Records(dir), "7 Čáp;8 Žluv;");
  // Read as UTF-8, as it would be without --encoding.
  o.encoding = TextEncoding::kUtf8;
  EXPECT_EQ(LoadForm(dir, o, cp1250),
            "rda: řádek 2, sloupec 2 (NAZEV): bajt 0xC8 (znak 1) není UTF-8: soubor je nejspíš "
            "v kódování Windows-1250, zadejte --encoding cp1250\n");
  EXPECT_FALSE(fs::exists(dir.Sub("OUT.RDA")));
  // A byte-order mark says UTF-8, whatever --encoding says.
  EXPECT_EQ(LoadForm(dir, o, "\xEF\xBB\xBFUCET;NAZEV\n9;Čáp\n"), "");
  EXPECT_EQ(Records(dir), "9 Čáp;");
  o.encoding = TextEncoding::kCp1250;
  EXPECT_NE(LoadForm(dir, o, "\xEF\xBB\xBFUCET;NAZEV\n9;x\n").find("značkou BOM UTF-8"),
            std::string::npos);
  // A byte neither encoding has, and a Windows-1250 letter Kamenický has not.
  EXPECT_NE(LoadForm(dir, o, "UCET;NAZEV\n9;a\x98\n").find("řádek 2, sloupec 2 (NAZEV): bajt 0x98"),
            std::string::npos);
  EXPECT_NE(LoadForm(dir, o, "UCET;NAZEV\n9;\xA3\n").find("znak 1 „Ł“ (bajt 0xA3)"),
            std::string::npos);
}

TEST(RdaLoadForms, AHugeRecordOrNameIsRefusedWithAShortQuote) {
  TempDir dir;
  // A head line of 3 MB: refused once it passes the bound, its text not
  // repeated in the message.
  const std::string huge(3 << 20, 'X');
  std::string said = LoadForm(dir, LoadOptions(), huge + ",NAZEV\n1,a\n");
  EXPECT_EQ(said,
            "rda: řádek 1: záznam CSV je delší než 1 MiB (neukončené uvozovky, nebo soubor "
            "není CSV)\n");
  // An open quotation mark makes the rest of the input one record.
  said = LoadForm(dir, LoadOptions(), "UCET,NAZEV\n1,\"a\n" + huge);
  EXPECT_NE(said.find("rda: řádek 2: záznam CSV je delší"), std::string::npos) << said;
  // A long name that fits the bound is quoted by its beginning only.
  said = LoadForm(dir, LoadOptions(), std::string(5000, 'Y') + ",NAZEV\n1,a\n");
  EXPECT_EQ(said,
            "rda: řádek 1, sloupec 1: položka „" + std::string(60, 'Y') + "…“ v definici není\n");
  EXPECT_FALSE(fs::exists(dir.Sub("OUT.RDA")));
}

TEST(RdaLoadForms, ExcelTakesOffTheApostropheThatGuardsAFormula) {
  TempDir dir;
  LoadOptions o;
  o.separator = ';';
  o.formula_guard = true;
  // What dump --excel writes for "=1+1", "-x", "'a" and "@b"; a name too.
  EXPECT_EQ(LoadForm(dir, o, "'UCET;NAZEV\n1;'=1+1\n2;'-x\n3;''a\n4;'@b\n5;ab\n"), "");
  EXPECT_EQ(Records(dir), "1 =1+1;2 -x;3 'a;4 @b;5 ab;");
  // Without --excel an apostrophe is a character like any other.
  o.formula_guard = false;
  EXPECT_EQ(LoadForm(dir, o, "UCET;NAZEV\n1;'=1\n"), "");
  EXPECT_EQ(Records(dir), "1 '=1;");
}

// Standard input that comes in pieces of uneven sizes, as from a pipe: a
// record, a quoted line end, the byte-order mark lie across pieces.
class TricklingEnv : public ConsoleFaultEnv {
 public:
  using ConsoleFaultEnv::ConsoleFaultEnv;
  int ReadStdin(void* buf, size_t n, size_t* got) override {
    static constexpr size_t kPieces[] = {1, 2, 997, 5, 4096, 13};
    const size_t piece = kPieces[calls_++ % std::size(kPieces)];
    return ConsoleFaultEnv::ReadStdin(buf, std::min(n, piece), got);
  }

 private:
  size_t calls_ = 0;
};

TEST(RdaLoadForms, InputInPiecesIsReadAcrossRecordsAndQuotedLineEnds) {
  TempDir dir;
  std::string csv = "\xEF\xBB\xBFUCET,NAZEV\n";
  int lines = 1;
  const int rows = 3000;
  for (int i = 0; i < rows; i++) {
    csv += std::to_string(i) + (i % 7 == 0 ? ",\"a\r\nb\"\n" : ",n\n");
    lines += i % 7 == 0 ? 2 : 1;
  }
  auto load = [&](const std::string& input) {
    Prepare(dir, /*had_target=*/false);
    TricklingEnv env(input);
    EnvScope scope(&env);
    LoadOptions o;
    o.definition = dir.Sub("UCTY.RDF");
    o.path = dir.Sub("OUT.RDA");
    return Conclude(RunLoad(o)) == 0 ? std::string() : env.err();
  };
  EXPECT_EQ(load(csv), "");
  const testing::NewFile f = testing::ReadNewFile(dir.Sub("OUT.RDA"));
  ASSERT_EQ(f.records.size(), static_cast<size_t>(rows));
  for (int i = 0; i < rows; i++) {
    ASSERT_EQ(f.Word(static_cast<size_t>(i), 1), i) << i;
    ASSERT_EQ(f.Text(static_cast<size_t>(i), 2, 0, 6), i % 7 == 0 ? "a\r\nb" : "n") << i;
  }
  // A fault at the end is named by its line.
  EXPECT_EQ(load(csv + "1,\"open\n"),
            "rda: řádek " + std::to_string(lines + 2) + ", sloupec 2: neukončené uvozovky\n");
  EXPECT_EQ(load(csv + "x,y\n"),
            "rda: řádek " + std::to_string(lines + 1) +
                ", sloupec 1 (UCET): položka typu ftBitNumber hodnotu „x“ nepřijala\n");
  // Empty lines before the head, each read apart from it, are skipped and
  // counted.
  const std::string late = "\n\r\n" + csv.substr(3);
  EXPECT_EQ(load(late), "");
  EXPECT_EQ(testing::ReadNewFile(dir.Sub("OUT.RDA")).records.size(), static_cast<size_t>(rows));
  EXPECT_EQ(load(late + "x,y\n"),
            "rda: řádek " + std::to_string(lines + 3) +
                ", sloupec 1 (UCET): položka typu ftBitNumber hodnotu „x“ nepřijala\n");
}

TEST(RdaLoadForms, DecimalCommaNumbersWithTheirThousandsApart) {
  TempDir dir;
  testing::WriteFile(
      dir.Sub("CASTKY.RDF"),
      testing::RdfText({"C", "5 10", testing::RdfField("KC", 4, 1, 200, 4, 17), "$"}));
  struct Case {
    const char* value;
    const char* stored;  // "" when refused
  };
  for (const Case& c : std::initializer_list<Case>{{"1 250,5", "1250.50"},
                                                   {"1\xC2\xA0"
                                                    "250\xC2\xA0"
                                                    "000,00",
                                                    "1250000.00"},
                                                   {"1\xE2\x80\xAF"
                                                    "250,00",
                                                    "1250.00"},
                                                   {"-3,25", "-3.25"},
                                                   {"  12", "12.00"},
                                                   {"1.250,00", ""},
                                                   {"1,2,3", ""},
                                                   {"12 3,5 x", ""}}) {
    ConsoleFaultEnv env(std::string("KC\n") + c.value + "\n");
    EnvScope scope(&env);
    LoadOptions o;
    o.definition = dir.Sub("CASTKY.RDF");
    o.path = dir.Sub("C.RDA");
    o.separator = ';';
    o.decimal_comma = true;
    const int code = Conclude(RunLoad(o));
    EXPECT_EQ(code, *c.stored == 0 ? 1 : 0) << c.value << env.err();
    if (code != 0) continue;
    ConsoleFaultEnv dump_env;
    EnvScope dump_scope(&dump_env);
    DumpOptions d;
    d.path = o.path;
    d.format = DumpFormat::kCsv;
    ASSERT_EQ(Conclude(RunDump(d)), 0);
    EXPECT_EQ(dump_env.out(), std::string("KC\r\n") + c.stored + "\r\n") << c.value;
  }
  // A value longer than any field's text is refused, blanks or not.
  ConsoleFaultEnv env("KC\n" + std::string(300, ' ') + "5\n");
  EnvScope scope(&env);
  LoadOptions o;
  o.definition = dir.Sub("CASTKY.RDF");
  o.path = dir.Sub("C.RDA");
  EXPECT_EQ(Conclude(RunLoad(o)), 1);
  EXPECT_EQ(env.err(), "rda: řádek 2, sloupec 1 (KC): hodnota je delší než 255 znaků\n");
}

TEST(RdaLoadForms, ASpreadsheetsCsvWithoutItsOptionsIsToldWhichToAdd) {
  TempDir dir;
  testing::WriteFile(dir.Sub("UCTY.RDF"), rda_testing::AccountsRdf());
  testing::WriteFile(
      dir.Sub("CASTKY.RDF"),
      testing::RdfText({"C", "5 10", testing::RdfField("KC", 4, 1, 200, 4, 17), "$"}));
  const std::string excel =
      "; záhlaví je oddělené středníkem, jak CSV ukládá český Excel či LibreOffice: přidejte "
      "--excel (středník a desetinná čárka), nebo jen --sep ';'\n";
  const std::string comma =
      "; číslo má desetinnou čárku: přidejte --decimal-comma (nebo --excel pro CSV z českého "
      "Excelu či LibreOffice)\n";
  struct Case {
    const char* rdf;
    char separator;
    const char* input;
    std::string err;  // the end of the message
  };
  for (const Case& c : std::initializer_list<Case>{
           {"UCTY.RDF", ',', "UCET;NAZEV\n7;x\n", "položka „UCET;NAZEV“ v definici není" + excel},
           {"UCTY.RDF", ',', "UCET\tNAZEV\n",
            "v definici není; záhlaví je oddělené znakem "
            "tab: přidejte --sep 'tab'\n"},
           {"UCTY.RDF", ';', "UCET,NAZEV\n",
            "v definici není; záhlaví je oddělené znakem ,: "
            "přidejte --sep ','\n"},
           {"UCTY.RDF", ',', "UCTY\n", "položka „UCTY“ v definici není\n"},  // a plain typo
           {"CASTKY.RDF", ';', "KC\n1250,50\n", comma},
           {"CASTKY.RDF", ';', "KC\n-1 250,5\n", comma},
           // No number either way: the engine's reading, and no word of a comma.
           {"CASTKY.RDF", ';', "KC\n1,2,3\n", "nevejde celá (uložilo by se „0.00“)\n"},
           {"CASTKY.RDF", ';', "KC\nx,5\n", "nevejde celá (uložilo by se „0.00“)\n"}}) {
    ConsoleFaultEnv env(c.input);
    EnvScope scope(&env);
    LoadOptions o;
    o.definition = dir.Sub(c.rdf);
    o.path = dir.Sub("OUT.RDA");
    o.separator = c.separator;
    EXPECT_EQ(Conclude(RunLoad(o)), 1) << c.input;
    ASSERT_GE(env.err().size(), c.err.size()) << env.err();
    EXPECT_EQ(env.err().substr(env.err().size() - c.err.size()), c.err) << c.input;
  }
}

TEST(RdaLoad, AtATerminalItSaysItReadsStandardInput) {
  TempDir dir;
  testing::WriteFile(dir.Sub("UCTY.RDF"), rda_testing::AccountsRdf());
  for (const bool terminal : {true, false}) {
    ConsoleFaultEnv env("UCET,NAZEV\n7,x\n");
    env.stdin_terminal = terminal;
    EnvScope scope(&env);
    SubcommandCall call("load", kLoadUsage, {dir.Sub("UCTY.RDF"), dir.Sub("OUT.RDA")});
    EXPECT_EQ(Conclude(LoadCommand(call)), 0) << env.err();
    EXPECT_EQ(env.err(), terminal
                             ? "rda: čtu CSV ze standardního vstupu, tedy z terminálu: "
                               "vložte řádky a ukončete je Ctrl-D, nebo přerušte Ctrl-C a "
                               "zadejte soubor přesměrováním, rda load " +
                                   dir.Sub("UCTY.RDF") + " " + dir.Sub("OUT.RDA") + " < data.csv\n"
                             : "");
  }
}

// Run as a child process by the test below: loads standard input into
// OUT.RDA of the working directory and stops before the chosen call of
// the file operations (PV_LOAD_STOP_OP, PV_LOAD_STOP_AT), where it waits
// to be killed.
TEST(RdaLoadKilled, DISABLED_StopsAtTheChosenCall) {
  const char* op = std::getenv("PV_LOAD_STOP_OP");
  const char* at = std::getenv("PV_LOAD_STOP_AT");
  if (op == nullptr || at == nullptr) GTEST_SKIP();
  FaultEnv env;
  env.BeforeNth(static_cast<FaultEnv::Op>(std::atoi(op)), std::atoi(at), [] {
    testing::WriteFile(".stopped", "");
    for (int i = 0; i < 300; i++) PosixEnv()->SleepMs(100);
    std::_Exit(3);
  });
  EnvScope scope(&env);
  LoadOptions options;
  options.definition = "UCTY.RDF";
  options.path = "OUT.RDA";
  Conclude(RunLoad(options));
}

TEST(RdaLoadKilled, AtAnyFileOperationLeavesTheTargetOldOrNewAndWhole) {
  TempDir input_dir, dir;
  const std::string input = input_dir.Sub("in.csv");
  testing::WriteFile(input, Csv(20000));

  // A whole load: the new file, and how many writes and closes it makes.
  Prepare(dir, /*had_target=*/false);
  Bytes fresh;
  int writes, closes;
  {
    ConsoleFaultEnv env(Csv(20000));
    EnvScope scope(&env);
    LoadOptions options;
    options.definition = dir.Sub("UCTY.RDF");
    options.path = dir.Sub("OUT.RDA");
    ASSERT_EQ(Conclude(RunLoad(options)), 0) << env.err();
    fresh = testing::ReadFile(dir.Sub("OUT.RDA"));
    writes = env.Calls(FaultEnv::kWrite);
    closes = env.Calls(FaultEnv::kClose);
  }
  ASSERT_GE(writes, 3);

  struct Case {
    const char* when;
    FaultEnv::Op op;
    int at;
    bool had_target;
    const char* left;
  };
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  for (const Case& c : std::initializer_list<Case>{
           {"before the file is made", FaultEnv::kCreateTemp, 1, true, kLeftOld},
           {"at the first write", FaultEnv::kWrite, 1, true, kLeftOld},
           {"at the last write", FaultEnv::kWrite, writes, true, kLeftOld},
           {"before the data go to the disk", FaultEnv::kSyncFile, 1, true, kLeftOld},
           {"before the file takes the free name", FaultEnv::kLinkTemp, 1, false, kLeftOld},
           {"before the file takes a name beside the target", FaultEnv::kLinkTemp, 1, true,
            kLeftOld},
           {"between the link beside the target and the rename", FaultEnv::kRename, 1, true,
            kLeftNewBeside},
           {"before the directory goes to the disk", FaultEnv::kSyncDir, 1, true, kLeftNew},
           {"before the file is closed", FaultEnv::kClose, closes, false, kLeftNew}}) {
    Prepare(dir, c.had_target);
    const std::string command =
        "{ PV_LOAD_STOP_OP=" + std::to_string(c.op) + " PV_LOAD_STOP_AT=" + std::to_string(c.at) +
        " '" + self +
        "' --gtest_also_run_disabled_tests"
        " --gtest_filter=RdaLoadKilled.DISABLED_StopsAtTheChosenCall <'" +
        input +
        "' >/dev/null 2>&1 & pid=$!;"
        " while [ ! -e .stopped ] && kill -0 $pid 2>/dev/null; do sleep 0.01; done;"
        " kill -9 $pid 2>/dev/null; wait $pid; }";
    testing::Run(dir.path().string(), command);
    ASSERT_TRUE(fs::exists(dir.Sub(".stopped"))) << c.when << ": the load never got there";
    fs::remove(dir.Sub(".stopped"));
    EXPECT_EQ(WhatIsLeft(dir, c.had_target, fresh), c.left) << c.when;
  }
}

TEST(RdaLoadKilled, AfterAnyDelayLeavesTheTargetOldOrNewAndWhole) {
  TempDir input_dir, dir;
  const std::string input = input_dir.Sub("in.csv");
  testing::WriteFile(input, Csv(20000));
  const std::string load =
      std::string("'") + RDA_BINARY + "' load UCTY.RDF OUT.RDA <'" + input + "'";

  // A whole load, timed.
  Prepare(dir, /*had_target=*/false);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(testing::Run(dir.path().string(), "{ " + load + "; }").exit_code, 0);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  const Bytes fresh = testing::ReadFile(dir.Sub("OUT.RDA"));

  // Killed from the start to past the end of a load, and long after it.
  std::vector<long long> delays;
  for (int k = 0; k <= 10; k++) delays.push_back(took * k / 8);
  delays.push_back(3 * took);
  for (const long long delay_ms : delays) {
    Prepare(dir, /*had_target=*/true);
    char delay[32];
    std::snprintf(delay, sizeof delay, "%lld.%03lld", delay_ms / 1000, delay_ms % 1000);
    testing::Run(dir.path().string(), "{ " + load + " >/dev/null 2>&1 & pid=$!; sleep " + delay +
                                          "; kill -9 $pid 2>/dev/null; wait $pid; }");
    const std::string left = WhatIsLeft(dir, true, fresh);
    EXPECT_TRUE(left == kLeftOld || left == kLeftNew || left == kLeftNewBeside)
        << "killed after " << delay << " s: " << left;
    if (delay_ms == delays.back()) {
      EXPECT_EQ(left, kLeftNew) << "a load takes " << took << " ms";
    }
  }
}

}  // namespace
}  // namespace pv
