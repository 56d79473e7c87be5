#include "tools/cmd/diff.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/fixture.h"
#include "tools/cmd/load.h"
#include "tools/rda_testing.h"
#include "tools/sample_month_testing.h"

namespace pv {
namespace {

using rda_testing::ConsoleFaultEnv;
using rda_testing::EnvScope;
using rda_testing::kPv120Args;
using rda_testing::kPv150Args;
using rda_testing::SampleMonth;
using testing::RdfField;
using testing::RdfText;
using testing::TempDir;

class RdaDiff : public ::testing::Test {
 protected:
  void SetUp() override {
    // UCET and CASTKA as numbers, NAZEV a text, VM the deletion bit.
    testing::WriteFile(
        dir_.Sub("UCTY.RDF"),
        RdfText({"UCTY", "9 18", RdfField("UCET", 4, 1, 0, 2, 8), RdfField("NAZEV", 2, 3, 0, 6, 6),
                 RdfField("CASTKA", 4, 6, 200, 2, 10), RdfField("VM", 1, 8, 15, 1, 1), "$"}));
    // The same identifiers laid out otherwise: wider, in another order.
    testing::WriteFile(
        dir_.Sub("UCTY2.RDF"),
        RdfText({"UCTY2", "12 24", RdfField("VM", 1, 1, 15, 1, 1),
                 RdfField("CASTKA", 4, 2, 200, 3, 14), RdfField("NAZEV", 2, 5, 0, 10, 10),
                 RdfField("UCET", 4, 10, 0, 2, 8), "$"}));
  }

  void Load(const char* rdf, const char* name, const std::string& rows, bool plain = false) {
    ConsoleFaultEnv env("UCET,NAZEV,CASTKA,VM\n" + rows);
    EnvScope scope(&env);
    LoadOptions o;
    o.definition = dir_.Sub(rdf);
    o.path = dir_.Sub(name);
    o.plain = plain;
    ASSERT_EQ(Conclude(RunLoad(o)), 0) << env.err();
  }

  struct Result {
    int exit_code;
    std::string out, err;
  };
  Result Run(DiffOptions o) {
    o.a = dir_.Sub(o.a);
    o.b = dir_.Sub(o.b);
    if (!o.definition.empty()) o.definition = dir_.Sub(o.definition);
    ConsoleFaultEnv env;
    EnvScope scope(&env);
    const int code = Conclude(RunDiff(o));
    return {code, env.out(), env.err()};
  }
  std::string Body(const Result& r) const {  // without the two lines naming the files
    return r.out.substr(r.out.find('\n', r.out.find('\n') + 1) + 1);
  }

  TempDir dir_;
};

TEST_F(RdaDiff, PairsRecordsByKeyAndNamesEveryFieldThatDiffers) {
  Load("UCTY.RDF", "A.RDA", "1,a,10.00,0\n2,b,20.00,0\n2,c,30.00,0\n3,d,40.00,0\n");
  Load("UCTY.RDF", "B.RDA", "2,b,20.00,0\n1,a,10.50,0\n2,c,30.00,1\n4,e,50.00,0\n");
  DiffOptions o;
  o.a = "A.RDA";
  o.b = "B.RDA";
  o.key = {"ucet"};
  Result r = Run(o);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  // The k-th record of a key pairs with the k-th of B; a deletion is a
  // difference of VM.
  EXPECT_EQ(Body(r),
            "věta 0 (v B věta 1), klíč ucet 1, CASTKA: A „10.00“, B „10.50“\n"
            "věta 2, klíč ucet 2, VM: A „0“, B „1“\n"
            "věta 3, klíč ucet 3: jen v A\n"
            "věta 3, klíč ucet 4: jen v B\n"
            "počítadla: kontrolní součet A 27270, B 28323\n"
            "souhrn: 3 dvojice vět, změněno 2, jen v A 1, jen v B 1\n"
            "soubory se liší\n");

  // By record number every record differs somewhere; --shown limits the
  // list, not the count.
  o.key.clear();
  o.shown = 2;
  r = Run(o);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(Body(r),
            "věta 0, UCET: A „1“, B „2“\n"
            "věta 0, NAZEV: A „a“, B „b“\n"
            "… a 8 dalších rozdílů vět (všechny ukáže --shown 0)\n"
            "počítadla: kontrolní součet A 27270, B 28323\n"
            "souhrn: 4 dvojice vět, změněno 4, jen v A 0, jen v B 0\n"
            "soubory se liší\n");
  EXPECT_NE(r.out.find("A: " + dir_.Sub("A.RDA") + " (NEW, 4 věty)\n"), std::string::npos);
}

TEST_F(RdaDiff, KeyedPairsAreThoseOfTheKthRecordOfEachKeyWhateverTheOrder) {
  // A common beginning, then B's records in another order, keys that come
  // back, and keys of one file alone: the listing follows A's records, the
  // records of B alone come last, as pairing each k-th record of a key in
  // A with the k-th in B gives them.
  struct Row {
    int key;
    int cents;
  };
  const std::vector<Row> a = {{1, 100}, {2, 200}, {3, 300}, {4, 400}, {3, 301}, {5, 500},
                              {6, 600}, {4, 401}, {7, 700}, {3, 302}, {8, 800}};
  const std::vector<Row> b = {{1, 100}, {2, 201}, {6, 600}, {9, 900}, {3, 300}, {4, 499},
                              {8, 800}, {3, 302}, {4, 401}, {5, 500}, {3, 399}};
  auto csv = [](const std::vector<Row>& rows) {
    std::string s;
    for (const Row& r : rows) {
      s += std::to_string(r.key) + ",x," + std::to_string(r.cents / 100) + "." +
           std::to_string(r.cents % 100 / 10) + std::to_string(r.cents % 10) + ",0\n";
    }
    return s;
  };
  Load("UCTY.RDF", "A.RDA", csv(a));
  Load("UCTY.RDF", "B.RDA", csv(b));
  // A short key, and one too long to be paired by sorting keys of a fixed
  // size: the same pairs.
  const std::vector<std::string> long_key = {"ucet",  "nazev", "ucet",  "nazev", "ucet",
                                             "nazev", "ucet",  "nazev", "ucet",  "nazev"};
  for (const std::vector<std::string>& names : {std::vector<std::string>{"ucet"}, long_key}) {
    auto key_text = [&](int key) {
      std::string k = "klíč ";
      for (size_t i = 0; i < names.size(); i++) {
        k += (i > 0 ? ", " : "") + names[i] + " ";
        k += names[i] == "ucet" ? std::to_string(key) : "x";
      }
      return k;
    };
    std::string expected;
    std::vector<bool> taken(b.size(), false);
    int pairs = 0, changed = 0, alone_a = 0, alone_b = 0;
    auto amount = [](int cents) {
      return std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) +
             std::to_string(cents % 10);
    };
    for (size_t n = 0; n < a.size(); n++) {
      size_t m = 0;
      while (m < b.size() && (taken[m] || b[m].key != a[n].key)) m++;
      const std::string key = key_text(a[n].key);
      if (m == b.size()) {
        alone_a++;
        expected += "věta " + std::to_string(n) + ", " + key + ": jen v A\n";
        continue;
      }
      taken[m] = true;
      pairs++;
      if (a[n].cents == b[m].cents) continue;
      changed++;
      expected += "věta " + std::to_string(n) +
                  (n == m ? "" : " (v B věta " + std::to_string(m) + ")") + ", " + key +
                  ", CASTKA: A „" + amount(a[n].cents) + "“, B „" + amount(b[m].cents) + "“\n";
    }
    for (size_t m = 0; m < b.size(); m++) {
      if (taken[m]) continue;
      alone_b++;
      expected += "věta " + std::to_string(m) + ", " + key_text(b[m].key) + ": jen v B\n";
    }
    DiffOptions o;
    o.a = "A.RDA";
    o.b = "B.RDA";
    o.key = names;
    o.shown = 0;
    const Result r = Run(o);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    const std::string body = Body(r);
    EXPECT_EQ(body.substr(0, expected.size()), expected) << body;
    EXPECT_NE(body.find("souhrn: " + std::to_string(pairs) + " dvojic vět, změněno " +
                        std::to_string(changed) + ", jen v A " + std::to_string(alone_a) +
                        ", jen v B " + std::to_string(alone_b) + "\n"),
              std::string::npos)
        << body;
  }
}

TEST_F(RdaDiff, FilesOfOtherDefinitionsCompareByIdentifierAndText) {
  Load("UCTY.RDF", "A.RDA", "1,a,10.00,0\n2,b,-20.50,0\n", /*plain=*/true);
  Load("UCTY2.RDF", "B.RDA", "1,a,10.00,0\n2,b,-20.50,0\n");
  DiffOptions o;
  o.a = "A.RDA";
  o.b = "B.RDA";
  o.definition = "UCTY.RDF";
  Result r = Run(o);
  // Equal texts in fields of other widths and places; the check totals
  // of other layouts are not compared.
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(Body(r),
            "počítadla: kontrolní součet neporovnán (definice kladou položky jinak)\n"
            "souhrn: 2 dvojice vět, změněno 0, jen v A 0, jen v B 0\n"
            "soubory jsou shodné\n");

  o.json = true;
  r = Run(o);
  EXPECT_NE(r.out.find("\"counters\": {\"records\": {\"a\": 2, \"b\": 2}, \"appended\": {\"a\": 2, "
                       "\"b\": 2}},\n  \"check_total_compared\": false"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"equal\": true"), std::string::npos);

  // A key the files do not both have is refused.
  o.json = false;
  o.key = {"POZN"};
  r = Run(o);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "rda: klíčová položka POZN není v obou souborech (položky s textovou podobou)\n");
}

TEST(RdaDiffSampleMonth, TwoRunsOfAMonthAreEqualAndAChangedAmountIsFound) {
  SampleMonth month;
  std::filesystem::create_directories(month.Path("again"));
  std::filesystem::copy_file(month.Path("data/OBRATY.RDA"), month.Path("again/OBRATY.RDA"));
  std::filesystem::copy_file(month.Path("data/P150.RDA"), month.Path("again/P150.RDA"));
  ASSERT_EQ(month.Run("PV120", kPv120Args).exit_code, 0);
  ASSERT_EQ(month.Run("PV150", kPv150Args).exit_code, 0);
  ASSERT_EQ(month.In("again", "PV120", kPv120Args).exit_code, 0);
  ASSERT_EQ(month.In("again", "PV150", kPv150Args).exit_code, 0);
  for (const char* file : {"P12A03.RDA", "P12B03.RDA", "P12C03.RDA", "P15003.RDA", "P150MD.RDA"}) {
    const testing::RunResult r =
        month.Run("rda", std::string("diff ") + file + " ../again/" + file);
    EXPECT_EQ(r.exit_code, 0) << file << "\n" << r.out;
    EXPECT_NE(r.out.find("soubory jsou shodné\n"), std::string::npos) << r.out;
  }

  // The receivables of 311000 a haléř higher at the end of the month.
  month.Load("OBRATY", "again/OBRATY.RDA", [] {
    std::string csv = SampleMonth::Source("OBRATY");
    const size_t line = csv.find("\n311000,");
    const size_t end = csv.find('\n', line + 1);
    const size_t last = csv.rfind(',', end);  // ZD
    const size_t zm = csv.rfind(',', last - 1);
    return csv.substr(0, zm + 1) + "578667.11,0.00" + csv.substr(end);
  }());
  ASSERT_EQ(month.In("again", "PV120", kPv120Args).exit_code, 0);
  const testing::RunResult r = month.Run("rda", "diff P12A03.RDA ../again/P12A03.RDA --records");
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("věta 16, KCS: A „578667.10“, B „578667.11“\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("souhrn: 52 dvojic vět, změněno 1, jen v A 0, jen v B 0\n"),
            std::string::npos)
      << r.out;

  // Statement files compare by their figures: the cell the record feeds.
  const testing::RunResult cells = month.Run("rda", "diff P12A03.RDA ../again/P12A03.RDA");
  EXPECT_EQ(cells.exit_code, 1) << cells.out;
  EXPECT_NE(cells.out.find("řádek 3, sloupec 1: 618\u2009667,10 → 618\u2009667,11\n"),
            std::string::npos)
      << cells.out;
  EXPECT_NE(cells.out.find("změněno 1, jen v A 0, jen v B 0\nsoubory se liší\n"), std::string::npos)
      << cells.out;
}

// Records of a statement file: page, row, column and the amount; the
// figures are the sums by cell.
class RdaDiffCells : public RdaDiff {
 protected:
  void SetUp() override {
    RdaDiff::SetUp();
    testing::WriteFile(
        dir_.Sub("PV120.RDF"),
        RdfText({"P12A", "15 30", RdfField("STRANA", 4, 1, 0, 2, 8), RdfField("RAD", 4, 3, 0, 2, 8),
                 RdfField("SLOUP", 1, 5, 0, 8, 3), RdfField("KCS", 4, 6, 200, 4, 17),
                 RdfField("KCD", 4, 10, 200, 4, 17), RdfField("VM", 1, 14, 15, 1, 1), "$"}));
  }
  void Cells(const char* name, const std::string& rows) {
    ConsoleFaultEnv env("STRANA,RAD,SLOUP,KCS,KCD,VM\n" + rows);
    EnvScope scope(&env);
    LoadOptions o;
    o.definition = dir_.Sub("PV120.RDF");
    o.path = dir_.Sub(name);
    ASSERT_EQ(Conclude(RunLoad(o)), 0) << env.err();
  }
};

TEST_F(RdaDiffCells, ComparesTheFiguresOfCellsNotTheirRecords) {
  // Row 4 is two records in A and one in B with the same sum; row 5 grows;
  // row 6 is only in A, row 7 only in B; a deleted record counts nowhere.
  Cells("P12A03.RDA",
        "1,4,1,700000.00,0,0\n1,4,1,9014.38,0,0\n1,5,1,709014.38,0,0\n1,6,2,5.00,0,0\n"
        "1,8,1,99.00,0,1\n");
  Cells("P12A03B.RDA", "1,5,1,1327681.48,0,0\n1,4,1,709014.38,0,0\n1,7,1,-3.50,0,0\n");
  DiffOptions o;
  o.a = "P12A03.RDA";
  o.b = "P12A03B.RDA";
  Result r = Run(o);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(Body(r),
            "výkaz 1, strana 1, řádek 5, sloupec 1: 709\u2009014,38 → 1\u2009327\u2009681,48\n"
            "výkaz 1, strana 1, řádek 6, sloupec 2: 5,00 → –\n"
            "výkaz 1, strana 1, řádek 7, sloupec 1: – → -3,50\n"
            "souhrn: buňky výkazu, v A 3, v B 3, změněno 1, jen v A 1, jen v B 1\n"
            "soubory se liší\n");

  o.json = true;
  r = Run(o);
  EXPECT_NE(r.out.find("{\"statement\": 1, \"page\": 1, \"row\": 7, \"column\": 1, "
                       "\"figure\": \"KCS\", \"a\": null, \"b\": -3.50}"),
            std::string::npos)
      << r.out;

  // The same cells in other records are equal figures; --records still
  // compares the records.
  Cells("P12A03C.RDA",
        "1,4,1,709014.38,0,0\n1,5,1,709014.38,0,0\n1,6,2,2.00,0,0\n"
        "1,6,2,3.00,0,0\n");
  o = DiffOptions();
  o.a = "P12A03.RDA";
  o.b = "P12A03C.RDA";
  r = Run(o);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("v A 3, v B 3, změněno 0, jen v A 0, jen v B 0\nsoubory jsou shodné\n"),
            std::string::npos)
      << r.out;
  o.compare = DiffOptions::Compare::kRecords;
  EXPECT_EQ(Run(o).exit_code, 1);
}

TEST_F(RdaDiffCells, CellsOfFilesWithoutStatementFieldsAreRefused) {
  Cells("P12A03.RDA", "1,4,1,1.00,0,0\n");
  Load("UCTY.RDF", "A.RDA", "1,a,10.00,0\n");
  DiffOptions o;
  o.a = "P12A03.RDA";
  o.b = "A.RDA";
  // Without --cells two other files compare by records.
  Result r = Run(o);
  EXPECT_NE(r.out.find("dvojic"), std::string::npos) << r.out;
  o.compare = DiffOptions::Compare::kCells;
  r = Run(o);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("A.RDA: není soubor výkazu (definice PV120): chybí položka STRANA"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace pv
