/*
 * Runs the statement report from input file to printed result: CSV lines become statement files
 * through rda load, RunStatement or StatementCommand reads them with the console captured, and
 * exit code, output, error text and written files are compared with literal text. The fixture's
 * tests share one temporary directory, in which SetUp puts two definitions, Load makes the data
 * files and Run resolves bare file names. Files must be loaded before the run that reads them, and
 * their names matter, since the statement number and the month are taken from names such as
 * P12A03.RDA. Tests that need a layout file skip themselves where the build cannot read one. The
 * sample month test works without the fixture: it has PV120 write the statements, then changes an
 * input amount and runs both again.
 */
#include "tools/cmd/statement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "testing/fault_env.h"
#include "testing/fixture.h"
#include "tools/cmd/load.h"
#include "tools/rda_testing.h"
#include "tools/report/pdf_renderer.h"
#include "tools/report/statement_layout.h"
#include "tools/sample_month_testing.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using rda_testing::ConsoleFaultEnv;
using rda_testing::EnvScope;
using rda_testing::SampleMonth;
using testing::TempDir;

// The thin space U+2009 in UTF-8, which groups the thousands of an amount unless plain numbers are
// asked for. It is a macro-free constant of its own because the character is hard to tell from a
// blank inside an expected text.
constexpr char kThin[] = "\xE2\x80\x89";

// The statement record of PV120: STRANA, RAD (decimal, no decimals), SLOUP
// (8 bits), KCS, KCD (decimal with haléře), KCStis, POMOC (whole Kč), VM.
std::string StatementRdf() {
  // The starts and sizes of the fields must stay in step: STRANA starts at 1 with size 2, so RAD
  // starts at 3, SLOUP at 5 and KCS at 6, up to VM at 21 with size 1, which gives the 22 of the
  // header; 44 is twice that. A field put in between moves every later start and both header
  // numbers. ODCH has no column in kHead, so the loaded CSV gives it no value.
  return testing::RdfText(
      {"PV120.RDA", "22 44", testing::RdfField("STRANA", 4, 1, 0, 2, 8),
       testing::RdfField("RAD", 4, 3, 0, 2, 8), testing::RdfField("SLOUP", 1, 5, 0, 8, 3),
       testing::RdfField("KCS", 4, 6, 200, 3, 14), testing::RdfField("KCD", 4, 9, 200, 3, 14),
       testing::RdfField("KCStis", 4, 12, 0, 3, 12), testing::RdfField("ODCH", 4, 15, 200, 3, 14),
       testing::RdfField("POMOC", 4, 18, 0, 3, 12), testing::RdfField("VM", 1, 21, 15, 1, 1), "$"});
}

// The same fields as texts, so that a test can give them any text.
std::string TextRdf() {
  // Here a start grows by half the size of the field before it: KCS starts at 7 with size 24, so
  // KCStis starts at 19, and 19 + 12 = 31 is the first header number. With 24 characters an amount
  // has room for more digits than a sum in haléře can hold, which the overflow cases need.
  return testing::RdfText({"TEXTY.RDA", "31 62", testing::RdfField("STRANA", 2, 1, 0, 4, 0),
                           testing::RdfField("RAD", 2, 3, 0, 4, 0),
                           testing::RdfField("SLOUP", 2, 5, 0, 4, 0),
                           testing::RdfField("KCS", 2, 7, 0, 24, 0),
                           testing::RdfField("KCStis", 2, 19, 0, 24, 0), "$"});
}

// Gives each test a directory of its own with both definitions in it. The usual order is Load for
// the data files, WriteFile for captions or a layout, then Run; tests of the command line build a
// SubcommandCall with full paths instead, because Run takes options and not arguments.
class RdaStatement : public ::testing::Test {
 protected:
  // Load looks for its definition under these two names, so they must be in place before a test
  // body begins.
  void SetUp() override {
    testing::WriteFile(dir_.Sub("PV120.RDF"), StatementRdf());
    testing::WriteFile(dir_.Sub("TEXTY.RDF"), TextRdf());
  }

  // Makes a NEW file of a definition from CSV with rda load.
  void Load(const std::string& rdf, const std::string& name, const std::string& csv) {
    // The CSV text is handed to the console environment as input, since LoadOptions names only the
    // definition and the file to make.
    ConsoleFaultEnv env(csv);
    EnvScope scope(&env);
    LoadOptions o;
    o.definition = dir_.Sub(rdf);
    o.path = dir_.Sub(name);
    // ASSERT_EQ can stand only in a function that returns void, and it leaves this function alone,
    // not the test that called it. The captured error text says which CSV line was refused.
    ASSERT_EQ(Conclude(RunLoad(o)), 0) << env.err();
  }

  // What a run left behind: the exit code after Conclude, and the two console streams kept apart,
  // so that a test can require that an error left standard output empty.
  struct Result {
    int exit_code;
    std::string out, err;
  };
  // Takes the options by value: the names are turned into paths in the copy, so a test can change
  // one option and call Run again with the same bare names. The definition files of the options
  // are passed on as they are.
  Result Run(StatementOptions o) {
    for (std::string& p : o.paths) p = dir_.Sub(p);
    // An empty name means that the option was not given. It must stay empty, for a path made from
    // it would name the directory and ask for a caption list there.
    if (!o.captions.empty()) o.captions = dir_.Sub(o.captions);
    if (!o.output.empty()) o.output = dir_.Sub(o.output);
    if (!o.layout.empty()) o.layout = dir_.Sub(o.layout);
    for (std::string& p : o.compare) p = dir_.Sub(p);
    ConsoleFaultEnv env;
    // Declared after env, so that it ends first, while env still exists; the returned texts are
    // taken from env before either is gone.
    EnvScope scope(&env);
    const int code = Conclude(RunStatement(o));
    return {code, env.out(), env.err()};
  }
  // Takes names relative to the temporary directory. Their order is kept, and it counts: a file
  // whose name tells no statement gets its number from its place.
  static StatementOptions Files(std::initializer_list<const char*> paths) {
    StatementOptions o;
    for (const char* p : paths) o.paths.push_back(p);
    return o;
  }
  // The path as Run makes it, for expected texts, since headings, CSV rows and messages show the
  // full path of a file.
  std::string Path(const char* name) const { return dir_.Sub(name); }

  TempDir dir_;
};

// The column order of the CSV rows in these tests. The last value, VM, is 1 for a deleted record,
// which the report must leave out.
constexpr char kHead[] = "STRANA,RAD,SLOUP,KCS,KCD,KCSTIS,POMOC,VM\n";

TEST_F(RdaStatement, SumsLiveRecordsIntoCellsOfPagesRowsAndColumns) {
  // Rows and columns out of order, columns 1, 2 and 41 mixed, a cell whose
  // records disagree in sign, a deleted record, two pages.
  Load("PV120.RDF", "P12A03.RDA",
       std::string(kHead) +
           "2,5,1,100.00,0,100,0,0\n"
           "1,3,41,0.01,0,0,0,0\n"
           "1,3,1,1250000.00,0,1250000,0,0\n"
           "1,1,2,-543650.01,0,-543650,0,0\n"
           "1,3,1,-250000.50,0,-250001,0,0\n"
           "1,1,2,99.99,0,100,0,1\n"
           "1,1,2,0.02,0,0,0,0\n");
  // Only rows 1 and 3 of page 1 get a caption. Row 5 of page 2 has none and shows an empty text,
  // yet its table keeps the caption column because a caption list was given.
  testing::WriteFile(Path("popisy.csv"),
                     "statement,page,row,caption\n1,1,1,B.II. Majetek\n1,1,3,C. Pohledávky\n");
  StatementOptions o = Files({"P12A03.RDA"});
  o.captions = "popisy.csv";
  Result r = Run(o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string t = kThin;
  // Widths are counted in characters, not bytes: the thin space takes three bytes but one place,
  // so 999 999,50 fills the ten dashes of its column exactly.
  EXPECT_EQ(r.out, "Výkaz 1, strana 1 (" + Path("P12A03.RDA") + ")\n" +
                       "řádek  text řádku          sl. 1        sl. 2  sl. 41\n"
                       "-----  -------------  ----------  -----------  ------\n"
                       "    1  B.II. Majetek              -543" +
                       t + "649,99\n" + "    3  C. Pohledávky  999" + t +
                       "999,50                 0,01\n" +
                       "\n"
                       "Výkaz 1, strana 2 (" +
                       Path("P12A03.RDA") + ")\n" +
                       "řádek  text řádku   sl. 1\n"
                       "-----  ----------  ------\n"
                       "    5              100,00\n");

  // Whole Kč, plain numbers and no captions: rows show their numbers only.
  o = Files({"P12A03.RDA"});
  // The whole figures are sums of KCStis, not rounded sums of KCS: 1250000 - 250001 = 999999,
  // where the exact cell is 999999.50. Column 41 shows 0 and not an empty cell, because a record
  // was there.
  o.whole = true;
  o.plain_numbers = true;
  r = Run(o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string page1 =
      "řádek   sl. 1    sl. 2  sl. 41\n"
      "-----  ------  -------  ------\n"
      "    1          -543650\n"
      "    3  999999                0\n\n";
  // The first line is passed over because it holds the path of the temporary directory; the rest
  // is compared up to the blank line after page 1.
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1, page1.size()), page1);
}

// The two records of row 2 make one cell, 10.50 - 0.50 = 10.00, and row 1 comes first though it
// was loaded last. Two decimals are kept in both formats; a value that does not exist is an empty
// field in CSV and null in JSON.
TEST_F(RdaStatement, CsvAndJsonGiveOneRowPerCellWithPlainNumbers) {
  Load("PV120.RDF", "P12B03.RDA",
       std::string(kHead) + "1,2,1,10.50,0,11,0,0\n1,2,1,-0.50,0,-1,0,0\n1,1,2,7,0,7,0,0\n");
  // In the list the caption is quoted with its inner quotes doubled, so its text is A. "Spotřeba".
  // It must come back doubled in CSV and with backslashes in JSON, which shows that it was read
  // and then written by the rules of each format.
  testing::WriteFile(Path("popisy.csv"),
                     "statement,page,row,caption\n2,1,2,\"A. \"\"Spotřeba\"\"\"\n");
  StatementOptions o = Files({"P12B03.RDA"});
  o.captions = "popisy.csv";
  o.format = ReportFormat::kCsv;
  Result r = Run(o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string file = Path("P12B03.RDA");
  EXPECT_EQ(r.out, "file,statement,page,row,column,account,caption,amount,second_amount\r\n" +
                       file + ",2,1,1,2,,,7.00,\r\n" + file +
                       ",2,1,2,1,,\"A. \"\"Spotřeba\"\"\",10.00,\r\n");
  o.format = ReportFormat::kJson;
  r = Run(o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("{\"file\": \"" + file +
                       "\", \"statement\": 2, \"page\": 1, \"row\": 2, \"column\": 1, "
                       "\"account\": null, \"caption\": \"A. \\\"Spotřeba\\\"\", "
                       "\"amount\": 10.00, \"second_amount\": null}"),
            std::string::npos)
      << r.out;
}

// Account 518100 has two records, which add up on both sides: 35000.00 + 1.00 = 35001.00 from KCS
// and 0.50 + 2.00 = 2.50 from KCD. In the regrouped file the rows are ordered by target row, 1,
// 20, 46, and account 82100 is shown with six digits as 082100.
TEST_F(RdaStatement, UnmatchedAccountsAndTheRegroupedStatementHaveTablesOfTheirOwn) {
  // Statement 3 with the rows of unmatched accounts (STRANA 0, SLOUP 0).
  Load("PV120.RDF", "P12C03.RDA",
       std::string(kHead) +
           "1,20,1,-543650.01,0,-543650,0,0\n"
           "0,518100,0,35000.00,0.50,35000,1,0\n"
           "0,518100,0,1.00,2.00,1,2,0\n");
  // Statement 3 regrouped: STRANA the target row, RAD the account, SLOUP
  // the amount code.
  Load("PV120.RDF", "R.RDA",
       std::string(kHead) +
           "46,211000,5,41072.00,0,41072,0,0\n"
           "20,82100,5,543650.01,0,543650,0,0\n"
           "1,211000,9,18432.00,0,18432,0,0\n");
  // The caption belongs to row 20 of statement 3 only. The regrouped file also has a target row
  // 20, but it counts as statement 2, so its caption stays empty.
  testing::WriteFile(Path("popisy.csv"), "statement,page,row,caption\n3,1,20,Oprávky\n");
  StatementOptions o = Files({"P12C03.RDA", "R.RDA"});
  o.captions = "popisy.csv";
  o.plain_numbers = true;
  Result r = Run(o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Výkaz 3, strana 1 (" + Path("P12C03.RDA") + ")\n" +
                       "řádek  text řádku       sl. 1\n"
                       "-----  ----------  ----------\n"
                       "   20  Oprávky     -543650.01\n"
                       "\n"
                       "Výkaz 3, účty mimo řádky výkazu (" +
                       Path("P12C03.RDA") + ")\n" +
                       "řádek        částka (OM)  druhá částka (OD)\n"
                       "-----------  -----------  -----------------\n"
                       "účet 518100     35001.00               2.50\n"
                       "\n"
                       // The second file is statement 2 by its place: not named P12x.
                       "Výkaz 2, přeskupený (" +
                       Path("R.RDA") + ")\n" +
                       "řádek  text řádku  účet    kód     částka\n"
                       "-----  ----------  ------  ---  ---------\n"
                       "    1              211000    9   18432.00\n"
                       "   20              082100    5  543650.01\n"
                       "   46              211000    5   41072.00\n");
  o.format = ReportFormat::kCsv;
  r = Run(o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // An unmatched account keeps page 0 and column 0 in CSV, with its number both as row and as
  // account, and it is the kind of row that fills second_amount.
  EXPECT_NE(r.out.find(",3,0,518100,0,518100,účet 518100,35001.00,2.50\r\n"), std::string::npos)
      << r.out;
  // A regrouped row has no page: the field is empty, the row is the target row 20, and the column
  // field carries the amount code 5.
  EXPECT_NE(r.out.find(",2,,20,5,082100,,543650.01,\r\n"), std::string::npos) << r.out;
}

// The first file has two pages and the second one, so that a break between pages of one statement
// can be told from a break between statements.
TEST_F(RdaStatement, HtmlIsOnePageWithTheFileNamesAsTitleAndStatementsThatFlowUnlessAsked) {
  Load("PV120.RDF", "P12A03.RDA", std::string(kHead) + "1,1,1,1,0,1,0,0\n2,1,1,2,0,2,0,0\n");
  Load("PV120.RDF", "P12B03.RDA", std::string(kHead) + "1,1,1,1,0,1,0,0\n");
  StatementOptions o = Files({"P12A03.RDA", "P12B03.RDA"});
  o.format = ReportFormat::kHtml;
  Result r = Run(o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("<title>" + Path("P12A03.RDA") + ", " + Path("P12B03.RDA") + "</title>"),
            std::string::npos);
  // The pages and statements follow one another on a sheet ...
  EXPECT_EQ(r.out.find("new-page"), r.out.rfind("new-page")) << r.out;  // only in the styles
  // ... unless each statement is to begin one.
  o.page_per_statement = true;
  r = Run(o);
  // The first statement already begins the first sheet, so it gets no break. The text looked for
  // ends before the page number, so it covers page 2 of statement 1 as well: a new sheet begins
  // per file, not per page.
  EXPECT_EQ(r.out.find("<section class=\"new-page\">\n<h2>Výkaz 1"), std::string::npos);
  EXPECT_NE(r.out.find("<section class=\"new-page\">\n<h2>Výkaz 2, strana 1</h2>"),
            std::string::npos)
      << r.out;
  // A given title takes the place of the file names, and its angle brackets must be escaped to be
  // shown as text.
  o.title = "Březen <03>";
  r = Run(o);
  EXPECT_NE(r.out.find("<h1>Březen &lt;03&gt;</h1>"), std::string::npos);
}

// The letter after P12 decides: A, B and C give 1, 2 and 3, in either case and after either kind
// of slash. Anything else gives 0, including a name that ends before the letter. Only the last
// part of a path counts, so a directory called P12A does not make OBRATY.RDA a statement.
TEST_F(RdaStatement, TheStatementOfAFileComesFromItsName) {
  struct Case {
    const char* path;
    int statement;
  };
  for (const Case& c : std::initializer_list<Case>{{"P12A03.RDA", 1},
                                                   {"data/p12b07.rda", 2},
                                                   {"..\\X\\P12C03.RDA", 3},
                                                   {"P12D03.RDA", 0},
                                                   {"P12", 0},
                                                   {"P12A/OBRATY.RDA", 0}}) {
    EXPECT_EQ(StatementOfName(c.path), c.statement) << c.path;
  }
}

TEST_F(RdaStatement, BadInputEndsWithItsFileAndRecordNamedAndNothingWritten) {
  Load("PV120.RDF", "P12A03.RDA", std::string(kHead) + "1,1,1,1,0,1,0,0\n");
  testing::WriteFile(Path("UCTY.RDF"), rda_testing::AccountsRdf());
  testing::WriteFile(Path("UCTY.RDA"), rda_testing::AccountsFile(2));
  const std::string text_head = "STRANA,RAD,SLOUP,KCS,KCSTIS\n";
  Load("TEXTY.RDF", "ZNAKY.RDA", text_head + "1,1,1,1.00,1\n1,1,1,deset,10\n");
  Load("TEXTY.RDF", "HALERE.RDA", text_head + "1,1,1,1.005,1\n");
  Load("TEXTY.RDF", "VELKA.RDA", text_head + "1,1,1,99999999999999999999,1\n");
  // A sum is held in 64 bits as haléře, at most 9223372036854775807, that is 92233720368547758.07
  // Kč. The first two records reach exactly that and are still accepted; the 0.01 of record 2 goes
  // over it, so record 2 is the one named.
  Load("TEXTY.RDF", "SOUCET.RDA",
       text_head + "1,2,3,92233720368547758.00,1\n1,2,3,0.07,1\n1,2,3,0.01,1\n");
  // A sum that fails before a text that is no number: the sum is told.
  Load("TEXTY.RDF", "SOUCET2.RDA",
       text_head + "1,2,3,92233720368547758.00,1\n1,2,3,0.08,1\n1,1,1,deset,1\n");
  Load("TEXTY.RDF", "STRANA.RDA", text_head + "1.5,1,1,1,1\n");
  // Without its last five bytes the file no longer holds its only record whole, so the error is
  // about record 0.
  testing::Bytes cut = testing::ReadFile(Path("P12A03.RDA"));
  cut.resize(cut.size() - 5);
  testing::WriteFile(Path("USEKNUTY.RDA"), cut);
  testing::WriteFile(Path("popisy.csv"), "statement,page,row,caption\n1,1,x,A\n");
  // Content from before the run. It must survive each failure unchanged, which would not hold if
  // the output were opened before the input is read to its end.
  testing::WriteFile(Path("out.html"), "old");

  struct Case {
    std::vector<const char*> files;
    const char* captions;
    std::string error;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{"UCTY.RDA"},
            "",
            Path("UCTY.RDA") + ": není soubor výkazu (definice PV120): chybí položka STRANA"},
           {{"P12A03.RDA", "ZNAKY.RDA"},
            "",
            Path("ZNAKY.RDA") + ": věta 1: položka KCS „deset“ není číslo"},
           {{"HALERE.RDA"},
            "",
            Path("HALERE.RDA") + ": věta 0: položka KCS „1.005“ má víc desetinných míst než 2"},
           {{"VELKA.RDA"},
            "",
            Path("VELKA.RDA") + ": věta 0: položka KCS „99999999999999999999“ je příliš velké"},
           {{"SOUCET.RDA"},
            "",
            Path("SOUCET.RDA") +
                ": věta 2: součet buňky (strana 1, řádek 2, sloupec 3) je příliš velký"},
           {{"SOUCET2.RDA"},
            "",
            Path("SOUCET2.RDA") +
                ": věta 1: součet buňky (strana 1, řádek 2, sloupec 3) je příliš velký"},
           {{"STRANA.RDA"},
            "",
            Path("STRANA.RDA") + ": věta 0: položka STRANA „1.5“ má víc desetinných míst než 0"},
           {{"USEKNUTY.RDA"}, "", "věta 0: "},
           {{"CHYBI.RDA"}, "", Path("CHYBI.RDA")},
           {{"P12A03.RDA"},
            "popisy.csv",
            Path("popisy.csv") + ": řádek 2: row „x“ není celé číslo"}}) {
    StatementOptions o;
    for (const char* f : c.files) o.paths.push_back(f);
    o.captions = c.captions;
    o.output = "out.html";
    o.format = ReportFormat::kHtml;
    Result r = Run(o);
    EXPECT_EQ(r.exit_code, 1) << c.error;
    // The 5 is the length of "rda: ". Only the beginning is compared, because some messages go on
    // with details, such as the reason why CHYBI.RDA cannot be opened.
    EXPECT_EQ(r.err.substr(0, 5 + c.error.size()), "rda: " + c.error) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testing::ReadFile(Path("out.html")), testing::Bytes({'o', 'l', 'd'})) << c.error;
  }
  // Counts names that contain ".~"; after the ten failed runs none may be left in the directory.
  // The comparison adds 1 for a match and 0 otherwise.
  int others = 0;
  for (const auto& e : fs::directory_iterator(dir_.path())) {
    others += e.path().filename().string().find(".~") != std::string::npos;
  }
  EXPECT_EQ(others, 0);

  // A report never replaces the file it is made from.
  const testing::Bytes before = testing::ReadFile(Path("P12A03.RDA"));
  // The output is the input itself. The message names the path twice, first as output and then as
  // input, and the bytes must be the same as before the run.
  StatementOptions same = Files({"P12A03.RDA"});
  same.output = "P12A03.RDA";
  Result r = Run(same);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "rda: " + Path("P12A03.RDA") + ": výstup by přepsal vstupní soubor " +
                       Path("P12A03.RDA") + "\n");
  EXPECT_EQ(testing::ReadFile(Path("P12A03.RDA")), before);
}

// A wrong command line ends with 2, while an error in the work itself ends with 1. The same file
// may be given twice and is then reported twice, and --whole is a plain switch, so it is unknown
// when written with a value.
TEST_F(RdaStatement, TheCommandTakesOneFileOrMoreAndKnownFormats) {
  Load("PV120.RDF", "P12A03.RDA", std::string(kHead) + "1,1,1,1,0,1,0,0\n");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* err;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{Path("P12A03.RDA"), Path("P12A03.RDA"), "--format=csv"}, 0, ""},
           {{}, 2, "rda: rda statement čeká aspoň jeden soubor výkazu"},
           {{Path("P12A03.RDA"), "--format", "xml"}, 2, "rda: neznámý formát xml"},
           {{Path("P12A03.RDA"), "--whole=1"}, 2, "rda: neznámá volba --whole=1"},
           {{"--help"}, 0, ""}}) {
    ConsoleFaultEnv env;
    EnvScope scope(&env);
    SubcommandCall call("statement", kStatementUsage, c.args);
    EXPECT_EQ(Conclude(StatementCommand(call)), c.exit_code) << env.err();
    EXPECT_EQ(env.err().substr(0, std::string(c.err).size()), c.err);
    if (c.args.size() == 3 && c.exit_code == 0) {
      // Both files, one after the other.
      EXPECT_EQ(env.out().find("file,statement"), 0u);
      // The end of the first file's row is followed directly by the path again: the second file
      // continues the rows without a second heading line.
      EXPECT_NE(env.out().find(",1,1,1,1,,,1.00,\r\n" + Path("P12A03.RDA")), std::string::npos);
    }
    if (c.args.size() == 1 && c.exit_code == 0) {
      EXPECT_EQ(env.out(), kStatementUsage);
    }
  }
}

// A balance sheet of two pages whose totals must agree.
constexpr char kLayout[] =
    "[firm]\nname = \"Dub\"\n"
    "[[statement]]\nnumber = 1\ntitle = \"Rozvaha\"\ncolumns = { 1 = \"Běžné\" }\n"
    "[[statement.page]]\nnumber = 1\ntitle = \"Aktiva\"\n"
    "row = [{ id = \"AKTIVA\", caption = \"AKTIVA CELKEM\", sum = \"1..9\" },\n"
    "       { row = 1, caption = \"Zásoby\" }]\n"
    "[[statement.page]]\nnumber = 2\ntitle = \"Pasiva\"\n"
    "row = [{ row = 1 }, { row = 2 }, { id = \"PASIVA\", formula = \"1 + 2\" }]\n"
    "[[check]]\nname = \"aktiva = pasiva\"\n"
    "left = { statement = 1, page = 1, row = \"AKTIVA\" }\n"
    "right = { statement = 1, page = 2, row = \"PASIVA\" }\n";

// AKTIVA sums rows 1 to 9 of page 1, 60 + 40 = 100; PASIVA is 70 + 30 = 100 in column 1 and 5 in
// column 2. Row 2 of page 1 is not in the layout, yet it is shown and counted in the total. Page 1
// has nothing in column 2, which the check takes as 0.00, so the difference, left minus right, is
// -5.00.
TEST_F(RdaStatement, TotalRowsAndChecksOfALayoutAndAFailedCheckWithCheck) {
  if (!LayoutSupported()) GTEST_SKIP() << kLayoutUnsupported;
  testing::WriteFile(Path("vykazy.toml"), kLayout);
  Load("PV120.RDF", "P12A03.RDA",
       std::string(kHead) +
           "1,1,1,60,0,60,0,0\n1,2,1,40,0,40,0,0\n2,1,1,70,0,70,0,0\n"
           "2,2,1,30,0,30,0,0\n2,2,2,5,0,5,0,0\n");
  StatementOptions o = Files({"P12A03.RDA"});
  o.layout = "vykazy.toml";
  // Only the year is given; the month comes from the 03 in P12A03.RDA, which makes the heading
  // read 31. 3. 2026.
  o.period = "2026";
  o.plain_numbers = true;
  Result r = Run(o);
  // Without the check option a check that does not hold is only shown in the report, and the exit
  // code stays 0.
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* line :
       {"Rozvaha k 31. 3. 2026, v Kč\n", "         AKTIVA CELKEM  100.00\n",
        "    1    Zásoby          60.00\n", "    2                    40.00\n",
        "-----  ----------  ------  -----\n                   100.00   5.00\n",
        "aktiva = pasiva  sloupec 1 (Běžné)       100.00        100.00    0.00  v pořádku\n",
        "aktiva = pasiva  sloupec 2                 0.00          5.00   -5.00  nesouhlasí\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  }
  // Column 2 has a figure on the liabilities' side only: --check fails,
  // after the report, naming the column and the difference.
  o.check = true;
  // The report is written to the file even though the exit code is 1. The message on standard
  // error uses the decimal comma although plain numbers are set, while the CSV uses the point.
  o.format = ReportFormat::kCsv;
  o.output = "vykazy.csv";
  r = Run(o);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "rda: kontrola „aktiva = pasiva“ nesouhlasí, sloupec 2: 0,00 a 5,00, rozdíl -5,00\n");
  const testing::Bytes bytes = testing::ReadFile(Path("vykazy.csv"));
  const std::string csv(bytes.begin(), bytes.end());
  EXPECT_NE(csv.find(",1,1,,1,,AKTIVA CELKEM,100.00,,total,AKTIVA,item,Dub,,Rozvaha,k 31. 3. 2026,"
                     "Kč,Aktiva,Běžné,"),
            std::string::npos)
      << csv;
  // A check is a row of its own kind in the CSV: the fields of a cell stay empty except the
  // column, and both sides, the difference and the verdict stand at the end.
  EXPECT_NE(
      csv.find(",,,,2,,,,,check,,,,,,,,,sloupec 2,aktiva = pasiva,0.00,5.00,-5.00,differs\r\n"),
      std::string::npos)
      << csv;
}

TEST_F(RdaStatement, ABadLayoutOrAnUnknownYearIsNamedAndNothingIsWritten) {
  if (!LayoutSupported()) GTEST_SKIP() << kLayoutUnsupported;
  Load("PV120.RDF", "P12A03.RDA", std::string(kHead) + "1,1,1,60,0,60,0,0\n");
  struct Case {
    std::string layout, period, error;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"[[statement]]\nnumber = 7\n", "2026-03", "vykazy.toml:2:10: neznámý výkaz 7"},
           {"[[statement]]\nnumber = 1\n[[statement.page]]\nnumber = 1\n"
            "row = [{ id = \"A\", formula = \"B\" }, { id = \"B\", formula = \"A\" }]\n",
            "2026-03", "vykazy.toml:5:30: výkaz 1, strana 1: součtový řádek"},
           {"[firm\n", "2026-03", "vykazy.toml:1:6: neplatný TOML"},
           {"[firm]\n", "", "rok období není znám: zadejte --period RRRR-03"},
           {"[firm]\n", "2026-02",
            "soubory výkazů jsou podle jmen za měsíc 03, období je 2026-02"}}) {
    testing::WriteFile(Path("vykazy.toml"), c.layout);
    StatementOptions o = Files({"P12A03.RDA"});
    o.layout = "vykazy.toml";
    o.period = c.period;
    o.output = "out.txt";
    const Result r = Run(o);
    EXPECT_EQ(r.exit_code, 1) << c.layout;
    EXPECT_EQ(r.err.substr(0, 5), "rda: ") << r.err;
    // Looked for anywhere in the message, since the path of the temporary directory stands before
    // vykazy.toml.
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Path("out.txt"))) << c.layout;
  }
}

TEST_F(RdaStatement, AnotherPeriodBesideThisOneWithRowsOfOnlyOnePeriod) {
  Load("PV120.RDF", "P12A03.RDA", std::string(kHead) + "1,1,1,150,0,150,0,0\n1,2,1,40,0,40,0,0\n");
  Load("PV120.RDF", "P12A02.RDA", std::string(kHead) + "1,1,1,100,0,100,0,0\n1,3,1,25,0,25,0,0\n");
  StatementOptions o = Files({"P12A03.RDA"});
  o.compare = {"P12A02.RDA"};
  o.period = "2026-03";
  o.format = ReportFormat::kCsv;
  Result r = Run(o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string file = Path("P12A03.RDA");
  EXPECT_EQ(r.out,
            "file,statement,page,row,column,account,caption,amount,second_amount,other_amount,"
            "change,change_percent\r\n" +
                file + ",1,1,1,1,,,150.00,,100.00,50.00,50.0\r\n" + file +
                ",1,1,2,1,,,40.00,,,40.00,\r\n" + file + ",1,1,3,1,,,,,25.00,-25.00,-100.0\r\n");
  o.format = ReportFormat::kText;
  // All three rows changed, so none is dropped here. The heading shows that the other period was
  // told from the name P12A02.RDA, as compare_period is empty.
  o.changed_only = true;
  r = Run(o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("řádek  sl. 1, březen 2026  sl. 1, únor 2026   změna   změna %\n"),
            std::string::npos)
      << r.out;
}

// Guards the size of the output when a page has many rows and columns but few cells. The 256
// columns are as many as the 8 bits of SLOUP can tell apart.
TEST_F(RdaStatement, ASparsePageAndAHugeCaptionCostBytesByTheCellsNotRowsTimesColumns) {
  // 20,000 rows of one cell each over 256 columns, and a caption of a
  // megabyte: a grid of every row and column would be some 40 MB of text.
  std::string csv = kHead;
  for (int i = 0; i < 20000; i++) {
    csv += "1," + std::to_string(i + 1) + "," + std::to_string(i % 256) + ",1.00,0,1,0,0\n";
  }
  Load("PV120.RDF", "P12A03.RDA", csv);
  testing::WriteFile(Path("popisy.csv"),
                     "statement,page,row,caption\n1,1,5," + std::string(1 << 20, 'x') + "\n");
  StatementOptions o = Files({"P12A03.RDA"});
  o.captions = "popisy.csv";
  for (ReportFormat format : {ReportFormat::kText, ReportFormat::kHtml}) {
    o.format = format;
    const Result r = Run(o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The limit is 1 MB for text and 5 MB for HTML, whose markup adds to each cell. The caption
    // alone has 1 MB, so the text passes only if the caption is cut.
    EXPECT_LT(r.out.size(), (format == ReportFormat::kText ? 1u : 5u) << 20) << r.out.size();
  }
  o.format = ReportFormat::kText;
  const Result r = Run(o);
  // Such a page is written as one line per row with labelled values instead of a grid. Row 5 comes
  // from i = 4, so its one cell is in column 4, and the caption is cut to 60 characters and an
  // ellipsis.
  EXPECT_NE(r.out.find("řádek: 5  text řádku: " + std::string(60, 'x') + "…  sl. 4: 1,00\n"),
            std::string::npos);
}

// Runs the whole chain on the sample month: PV120 writes the statements from OBRATY, then rda
// statement checks them by the sample layout. Exit code 0 with --check means that no check of the
// layout failed.
TEST(RdaStatementSampleMonth, TheSampleLayoutsChecksHoldAndAChangedAmountBreaksThem) {
  if (!LayoutSupported()) GTEST_SKIP() << kLayoutUnsupported;
  SampleMonth month;
  ASSERT_EQ(month.Run("PV120", rda_testing::kPv120Args).exit_code, 0);
  const std::string args = "statement P12A03.RDA P12B03.RDA --layout '" +
                           SampleMonth::Examples("data/statements.toml") +
                           "' --period 2026-03 --check --plain-numbers";
  testing::RunResult r = month.Run("rda", args);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  for (const char* part : {"AKTIVA CELKEM                        2657940.06     2479571.77\n",
                           "PASIVA CELKEM                                          2657940.06",
                           "výsledek = řádek A.V.  sloupec 1 (Od počátku roku)    170621.78     "
                           "170621.78    0.00  v pořádku\n"}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part << r.out;
  }
  // One hundred Kč more in the cash at the end of the month, and nowhere
  // else: the assets no longer equal the liabilities in column 1.
  std::string obraty = SampleMonth::Source("OBRATY");
  const std::string cash =
      "211000,Pokladna,18432.00,0.00,19498.50,4370.00,9779.50,2268.00,"
      "29278.00,6638.00,41072.00,0.00";
  // Without this stop a sample whose cash line has changed would make the replace below throw,
  // since find would give npos as the position.
  ASSERT_NE(obraty.find(cash), std::string::npos);
  obraty.replace(obraty.find(cash), cash.size(),
                 "211000,Pokladna,18432.00,0.00,19498.50,4370.00,9779.50,2268.00,"
                 "29278.00,6638.00,41172.00,0.00");
  // The statements are made from OBRATY, so after the load PV120 has to run again; otherwise the
  // report would still read the old figures. The closing balance goes from 41072.00 to 41172.00,
  // which lifts the assets from 2657940.06 to 2658040.06.
  month.Load("OBRATY", "data/OBRATY.RDA", obraty);
  ASSERT_EQ(month.Run("PV120", rda_testing::kPv120Args).exit_code, 0);
  r = month.Run("rda", args);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("rda: kontrola „aktiva = pasiva“ nesouhlasí, sloupec 1 (Běžné období): "
                       "2\u2009658\u2009040,06 a 2\u2009657\u2009940,06, rozdíl 100,00\n"),
            std::string::npos)
      << r.out;
}

// The ending of the output name decides the format, in capitals too, and a name without one means
// text. An unknown ending needs --format; a known ending that contradicts it is refused with 2 as
// a wrong command line. A build without PDF ends with 1 instead, because the request itself is
// well formed.
TEST_F(RdaStatement, TheOutputNameChoosesTheFormatAndAContradictionIsRefused) {
  Load("PV120.RDF", "P12A03.RDA", std::string(kHead) + "1,1,1,1,0,1,0,0\n");
  struct Case {
    const char* output;
    const char* format;  // --format, or nullptr
    int exit_code;
    const char* starts;  // the file's first bytes, or the message
  };
  for (const Case& c : std::initializer_list<Case>{
           {"v.csv", nullptr, 0, "file,statement,page"},
           {"v.JSON", nullptr, 0, "["},
           {"v.html", nullptr, 0, "<!DOCTYPE html>"},
           {"v.txt", nullptr, 0, "Výkaz 1, strana 1"},
           {"v", nullptr, 0, "Výkaz 1, strana 1"},
           {"v.dat", "csv", 0, "file,statement,page"},
           {"v.txt", "csv", 2, "rda: --format csv se neshoduje s příponou souboru"},
           {"v.dat", nullptr, 2, "rda: z přípony souboru"},
           {"v.pdf", nullptr, PdfSupported() ? 0 : 1,
            PdfSupported() ? "%PDF" : "rda: tento rda je sestaven bez formátu pdf"}}) {
    SCOPED_TRACE(c.output);
    // Names come up more than once: v.txt and v.dat are first written and later refused. Without
    // the removal the file of the earlier case would still be there and the check that nothing was
    // written would fail.
    fs::remove(Path(c.output));
    std::vector<std::string> args = {Path("P12A03.RDA"), "--output", Path(c.output)};
    if (c.format != nullptr) args.insert(args.end(), {"--format", c.format});
    ConsoleFaultEnv env;
    EnvScope scope(&env);
    SubcommandCall call("statement", kStatementUsage, args);
    EXPECT_EQ(Conclude(StatementCommand(call)), c.exit_code) << env.err();
    if (c.exit_code == 0) {
      const testing::Bytes written = testing::ReadFile(Path(c.output));
      // rfind with position 0 looks only at the very start, so this asks whether the file begins
      // with the given bytes.
      EXPECT_EQ(std::string(written.begin(), written.end()).rfind(c.starts, 0), 0u);
    } else {
      EXPECT_EQ(env.err().rfind(c.starts, 0), 0u) << env.err();
      EXPECT_FALSE(fs::exists(Path(c.output)));
    }
  }
}

}  // namespace
}  // namespace pv
