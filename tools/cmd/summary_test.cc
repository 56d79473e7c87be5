/*
 * Runs the summary over small PV150 files and compares what it prints, character by character.
 * Each test first turns CSV rows into a data file through the code of `rda load`, then has
 * RunSummary read that file, and checks exit code, standard output and standard error. The files
 * share one temporary directory and one definition, so a file must be loaded before it is run
 * under the same name.
 */
#include "tools/cmd/summary.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "testing/fixture.h"
#include "tools/cmd/load.h"
#include "tools/rda_testing.h"

namespace pv {
namespace {

using rda_testing::ConsoleFaultEnv;
using rda_testing::EnvScope;
using testing::TempDir;

// The record of PV150's input and outputs.
std::string SummaryRdf() {
  // One definition serves both kinds of file: MD takes a line number such as 30 as well as an
  // account such as 562000. The definition therefore can't tell the kinds apart; only the file's
  // name or its MD values can.
  return testing::RdfText(
      {"P150.RDA", "19 38", testing::RdfField("ZV", 2, 1, 0, 3, 3),
       testing::RdfField("HS", 2, 3, 0, 3, 3), testing::RdfField("VY", 2, 5, 0, 3, 3),
       testing::RdfField("MD", 2, 7, 0, 6, 6), testing::RdfField("KM", 4, 10, 200, 4, 17),
       testing::RdfField("KD", 4, 14, 200, 4, 17), testing::RdfField("VM", 1, 18, 15, 1, 1), "$"});
}

class RdaSummary : public ::testing::Test {
 protected:
  // Load names this definition in its options, so it has to exist before a test body starts.
  void SetUp() override { testing::WriteFile(dir_.Sub("PV150.RDF"), SummaryRdf()); }

  // The heading row is put in front here, so `csv` holds data rows only, in the order ZV, HS, VY,
  // MD, KM, KD, VM. A failed ASSERT_EQ leaves only this helper: the test is marked failed but its
  // body goes on.
  void Load(const std::string& name, const std::string& csv) {
    ConsoleFaultEnv env("ZV,HS,VY,MD,KM,KD,VM\n" + csv);
    EnvScope scope(&env);
    LoadOptions o;
    o.definition = dir_.Sub("PV150.RDF");
    o.path = dir_.Sub(name);
    ASSERT_EQ(Conclude(RunLoad(o)), 0) << env.err();
  }

  // Holds strings of its own, because the console they come from ends with the call of Run.
  struct Result {
    int exit_code;
    std::string out, err;
  };
  Result Run(const char* name, ReportFormat format = ReportFormat::kText,
             const char* captions = "") {
    SummaryOptions o;
    o.path = dir_.Sub(name);
    o.format = format;
    // Fixed for all tests, so amounts are expected as 2925.00, without the Czech blanks and
    // decimal comma.
    o.plain_numbers = true;
    // With no caption list the path stays empty; dir_.Sub would make a path even of an empty name.
    if (*captions != '\0') o.captions = dir_.Sub(captions);
    ConsoleFaultEnv env;
    EnvScope scope(&env);
    const int code = Conclude(RunSummary(o));
    return {code, env.out(), env.err()};
  }

  TempDir dir_;
};

TEST_F(RdaSummary, LinesMakeATablePerKeyGroupAndOneOfAllGroups) {
  // The group 01/100/NAB comes back after another: its lines are summed.
  Load("P15003.RDA",
       "01,100,NAB,30,80.50,0,0\n"
       "01,100,NAB,1,286.00,0,0\n"
       "01,200,,30,-100.00,0,0\n"
       "01,100,NAB,30,0.50,0,0\n"
       "01,200,,11,5.00,0,1\n");
  testing::WriteFile(dir_.Sub("radky.csv"), "line,caption\n30,Výsledek\n");
  Result r = Run("P15003.RDA", ReportFormat::kText, "radky.csv");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string file = dir_.Sub("P15003.RDA");
  EXPECT_EQ(r.out, "Skupina ZV 01, HS 100, VY NAB (" + file + ")\n" +
                       "řádek  text řádku  částka\n"
                       "-----  ----------  ------\n"
                       "    1              286.00\n"
                       "   30  Výsledek     81.00\n"
                       "\n"
                       "Skupina ZV 01, HS 200, VY  (" +
                       file + ")\n" +
                       "řádek  text řádku   částka\n"
                       "-----  ----------  -------\n"
                       "   30  Výsledek    -100.00\n"
                       "\n"
                       "Všechny skupiny celkem (" +
                       file + ")\n" +
                       "řádek  text řádku  částka\n"
                       "-----  ----------  ------\n"
                       "    1              286.00\n"
                       "   30  Výsledek    -19.00\n");
  // Run without captions: the CSV form still keeps its caption column, empty, so the columns stay
  // the same. Total rows leave the three keys empty.
  r = Run("P15003.RDA", ReportFormat::kCsv);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "table,zv,hs,vy,line,caption,amount\r\n"
            "group,01,100,NAB,1,,286.00\r\n"
            "group,01,100,NAB,30,,81.00\r\n"
            "group,01,200,,30,,-100.00\r\n"
            "total,,,,1,,286.00\r\n"
            "total,,,,30,,-19.00\r\n");
}

TEST_F(RdaSummary, ManyGroupsAreLaidOutOneAfterAnotherAsOneDocument) {
  // More groups than the text form lays out at a time.
  std::string csv, expected;
  const std::string file = dir_.Sub("P15005.RDA");
  // Keys 100 to 249 make 150 groups of 1.00 each, hence the closing 150.00. Without captions the
  // text tables have no caption column.
  for (int g = 100; g < 250; g++) {
    csv += "01," + std::to_string(g) + ",NAB,1,1.00,0,0\n";
    expected += "Skupina ZV 01, HS " + std::to_string(g) + ", VY NAB (" + file + ")\n" +
                "řádek  částka\n-----  ------\n    1    1.00\n\n";
  }
  expected +=
      "Všechny skupiny celkem (" + file + ")\nřádek  částka\n-----  ------\n" + "    1  150.00\n";
  Load("P15005.RDA", csv);
  const Result r = Run("P15005.RDA");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, expected);
}

// The same records go in under two names: the first is recognised by its name, the second by MD
// values longer than two characters. KM and KD are totalled apart, and in JSON the total's keys
// and account are null.
TEST_F(RdaSummary, TheUnmatchedOutputIsItsRecordsWithTheirTotal) {
  const char* records =
      "01,200,000,562000,2925.00,0,0\n"
      "01,200,000,662000,0,47.12,0\n";
  Load("P150MD.RDA", records);
  Load("JINE.RDA", records);  // told by its accounts
  for (const char* name : {"P150MD.RDA", "JINE.RDA"}) {
    Result r = Run(name);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "Věty s účtem mimo rozsahy struktury (" + dir_.Sub(name) + ")\n" +
                         "ZV      HS   VY   účet         KM     KD\n"
                         "------  ---  ---  ------  -------  -----\n"
                         "01      200  000  562000  2925.00   0.00\n"
                         "01      200  000  662000     0.00  47.12\n"
                         "------  ---  ---  ------  -------  -----\n"
                         "celkem                    2925.00  47.12\n");
  }
  Result json = Run("P150MD.RDA", ReportFormat::kJson);
  EXPECT_NE(json.out.find("{\"table\": \"total\", \"zv\": null, \"hs\": null, \"vy\": null, "
                          "\"account\": null, \"km\": 2925.00, \"kd\": 47.12}"),
            std::string::npos)
      << json.out;
}

// Record numbers in the messages start at 0, so the 92 in the second row is reported as record 1.
// Both bad values have at most two characters, so neither turns its file into the unmatched
// output. Standard output must stay empty even where a good record comes before the bad one.
TEST_F(RdaSummary, BadInputIsNamedWithItsRecord) {
  Load("P15003.RDA", "01,100,NAB,1,1.00,0,0\n01,100,NAB,92,1.00,0,0\n");
  Load("P15004.RDA", "01,100,NAB,x,1.00,0,0\n");
  testing::WriteFile(dir_.Sub("UCTY.RDF"), rda_testing::AccountsRdf());
  testing::WriteFile(dir_.Sub("UCTY.RDA"), rda_testing::AccountsFile(1));
  struct Case {
    const char* file;
    std::string error;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"P15003.RDA", ": věta 1: položka MD „92“ není číslo řádku 1 až 91"},
           {"P15004.RDA", ": věta 0: položka MD „x“ není číslo řádku 1 až 91"},
           {"UCTY.RDA", ": není výstup PV150 (definice PV150): chybí položka ZV"}}) {
    Result r = Run(c.file);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "rda: " + dir_.Sub(c.file) + c.error + "\n");
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace pv
