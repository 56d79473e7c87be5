// rda trace on the sample month of examples/: every figure it ends with is
// the one rda statement and rda summary show for the outputs of the real
// runs.

#include "tools/cmd/trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/common/csv.h"
#include "tools/sample_month_testing.h"

namespace pv {
namespace {

using rda_testing::kPv120Args;
using rda_testing::kPv150Args;
using rda_testing::SampleMonth;

// The rows of a CSV text after its header.
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  CsvReader reader(text);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> fields;
  while (reader.Next(&fields)) rows.push_back(fields);
  EXPECT_TRUE(reader.error().empty()) << reader.error();
  if (!rows.empty()) rows.erase(rows.begin());
  return rows;
}

// The figure a JSON trace ends with.
std::string TotalOf(const std::string& json) {
  const size_t at = json.find("\"total\": ");
  if (at == std::string::npos) return "(no total) " + json;
  return json.substr(at + 9, json.find(',', at) - at - 9);
}

TEST(RdaTrace, EveryBalanceSheetCellIsTheSumOfItsTurnoverRecords) {
  SampleMonth month;
  ASSERT_EQ(month.Run("PV120", kPv120Args).exit_code, 0);
  const testing::RunResult statement = month.Run("rda", "statement P12A03.RDA --format csv");
  ASSERT_EQ(statement.exit_code, 0) << statement.out;
  // file,statement,page,row,column,account,caption,amount,second_amount
  const auto cells = CsvRows(statement.out);
  ASSERT_EQ(cells.size(), 17u);
  for (const auto& c : cells) {
    const std::string cell = c[1] + "/" + c[2] + "/" + c[3] + "/" + c[4];
    const testing::RunResult r = month.Run(
        "rda", std::string("trace PV120 ") + kPv120Args + " --cell " + cell + " --format json");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(TotalOf(r.out), c[7]) << cell;
  }

  // Receivables at the end of the month: two accounts of one range, each
  // named by its record in the turnover file, the line by its record in
  // the structure file.
  const testing::RunResult r = month.Run(
      "rda", std::string("trace PV120 ") + kPv120Args + " --cell 1/1/3/1 --plain-numbers");
  EXPECT_EQ(r.out,
            "PV120: výkaz 1, strana 1, řádek 3, sloupec 1 (P12A03.RDA)\n"
            "  věta  účet    věta struktury  rozsah         kód     částka   průběžně\n"
            "------  ------  --------------  -------------  ---  ---------  ---------\n"
            "     8  311000               3  311000–315999  5    578667.10  578667.10\n"
            "     9  314000               3  311000–315999  5     40000.00  618667.10\n"
            "------  ------  --------------  -------------  ---  ---------  ---------\n"
            "celkem  2 věty                                                 618667.10\n");
}

TEST(RdaTrace, EverySummaryLineIsTheSumOfWhatItsGroupWrites) {
  // The input ungrouped: the first record of 01/100/NAB comes back at the
  // end, so that group's lines are written twice and summed by rda summary.
  SampleMonth month;
  std::string csv = SampleMonth::Source("P150");
  const std::string first = "01,100,NAB,501100,48236.50,0.00\n";
  csv.erase(csv.find(first), first.size());
  month.Load("PV150", "data/P150.RDA", csv + first);
  ASSERT_EQ(month.Run("PV150", kPv150Args).exit_code, 0);
  const testing::RunResult summary = month.Run("rda", "summary P15003.RDA --format csv");
  ASSERT_EQ(summary.exit_code, 0) << summary.out;
  // table,zv,hs,vy,line,caption,amount
  int lines = 0;
  for (const auto& l : CsvRows(summary.out)) {
    if (l[0] != "group") continue;
    lines++;
    const std::string line = l[1] + "/" + l[2] + "/" + l[3] + "/" + l[4];
    const testing::RunResult r = month.Run(
        "rda", std::string("trace PV150 ") + kPv150Args + " --line " + line + " --format json");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(TotalOf(r.out), l[6]) << line;
  }
  EXPECT_GT(lines, 20);

  // The group's two runs of records, each with what the run writes for it.
  const testing::RunResult r = month.Run(
      "rda", std::string("trace PV150 ") + kPv150Args + " --line 01/100/NAB/41 --plain-numbers");
  EXPECT_EQ(r.out,
            "PV150: skupina 01/100/NAB, řádek 41 (./P15003.RDA)\n"
            "  věta  účet       věta struktury  rozsah      znaménko    částka  průběžně\n"
            "------  ---------  --------------  ----------  --------  --------  --------\n"
            "     0  501200                  0  501–501999  3 (KM)     3120.40   3120.40\n"
            "------  ---------  --------------  ----------  --------  --------  --------\n"
            "   0–6  zapíše se                                         3120.40   3120.40\n"
            "    25  501100                  0  501–501999  3 (KM)    48236.50  48236.50\n"
            "------  ---------  --------------  ----------  --------  --------  --------\n"
            " 25–25  zapíše se                                        48236.50  51356.90\n"
            "------  ---------  --------------  ----------  --------  --------  --------\n"
            "celkem  2 věty                                                     51356.90\n");
}

TEST(RdaTrace, RefusesWhatTheRunDoesNotWrite) {
  SampleMonth month;
  struct Case {
    std::string args;
    int exit_code;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"PV120 03 ../RDF/ OBRATY.RDA 1 --cell 2/1/1/1", 1,
            "rda: běh s typem výkazu 1 výkaz 2 nevytváří"},
           {"PV120 03 ../RDF/ OBRATY.RDA 3 \"\" 4 --cell 3/1/20/1", 1,
            "rda: přeskupený výkaz 3 nemá buňky"},
           {"PV120 03 ../RDF/ OBRATY.RDA 0 --cell 4/1/1/1", 2, "rda: --cell čeká"},
           {"PV150 03 ../RDF/ ./ --line 01/100/NAB/92", 2, "rda: --line čeká"},
           {"PV150 03 ../RDF/ ./ --cell 1/1/1/1", 2, "rda: PV150 chce --line"},
           {"PV120 03 ../XX/ OBRATY.RDA 0 --cell 1/1/1/1", 1,
            "rda: Chyba: ..\\STR21.RDA: adresář nenalezen"},
       }) {
    const testing::RunResult r = month.Run("rda", "trace " + c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args << "\n" << r.out;
    EXPECT_EQ(r.out.rfind(c.message, 0), 0u) << c.args << "\n" << r.out;
  }
}

}  // namespace
}  // namespace pv
