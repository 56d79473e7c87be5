/*
 * Tests how one turnover record turns into statement cells: the formula behind each amount code,
 * the choice of lines and statement, and the extra row for an unmatched account. The distribution
 * tests build a small list of structure lines, send records through DistributeTurnover, and
 * compare a text log that three recording sinks share, so the order of cells across statements is
 * checked too. In regroup mode the log has to stay empty and the regrouper's entries are checked
 * instead. Amounts are written back into the list, so some tests read them there.
 */
#include "pv120/distribute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pv120/line_index.h"

namespace pv {
namespace {

TEST(LineAmount, FormulaOfEveryAmountCode) {
  // Powers of two keep every combination distinct.
  TurnoverValues v;
  v.pm = 1, v.pd = 2, v.m1 = 4, v.d1 = 8, v.km = 16, v.kd = 32;
  v.om = 64, v.od = 128, v.zm = 256, v.zd = 512;
  struct Case {
    int code;
    double amount;
  };
  for (const Case& c : std::initializer_list<Case>{{1, -64},
                                                   {2, 64},
                                                   {3, 64},
                                                   {4, 128},
                                                   {5, -256},
                                                   {6, 256},
                                                   {7, -64},
                                                   {8, -128},
                                                   {9, -1},
                                                   {10, 1},
                                                   {11, -16},
                                                   {12, 16},
                                                   {13, 16},
                                                   {14, 32},
                                                   {17, -16},
                                                   {18, -32},
                                                   {19, -5},
                                                   {20, 5}}) {
    // 999 is a value no formula here yields, so an amount left unset would show.
    double amount = 999;
    EXPECT_TRUE(LineAmount(static_cast<uint8_t>(c.code), v, &amount)) << c.code;
    EXPECT_EQ(amount, c.amount) << c.code;
  }
  // Codes on both sides of the gaps and the largest a byte holds; the 999 must survive, because a
  // line without formula relies on its old amount being left alone.
  for (int code : {0, 15, 16, 21, 22, 255}) {
    double amount = 999;
    EXPECT_FALSE(LineAmount(static_cast<uint8_t>(code), v, &amount)) << code;
    EXPECT_EQ(amount, 999) << code;
  }
}

TEST(LineAmount, FourTermCodesEvaluateLeftToRight) {
  // (1e16 - 1e16) + 1 - 0 is 1; summing 1e16 + 1 first would lose the 1.
  TurnoverValues v;
  v.pm = 1e16, v.pd = 1e16, v.m1 = 1, v.d1 = 1;
  double amount = 0;
  // With d1 at zero, code 19 runs 1e16 - 1e16 = 0, then + 1, then - 0. Doubles near 1e16 lie 2
  // apart, which is why the order of the terms shows in the result.
  v.d1 = 0;
  LineAmount(19, v, &amount);
  EXPECT_EQ(amount, 1);
  v.m1 = 0, v.d1 = 1;
  LineAmount(20, v, &amount);
  EXPECT_EQ(amount, 1);
}

// Records the cells of one statement into a shared log.
class Recorder : public CellSink {
 public:
  // The log is borrowed, not owned, and has to outlive the recorder.
  Recorder(const char* name, std::vector<std::string>* log) : name_(name), log_(log) {}
  // An entry reads name, page/row/column, amount, second amount, as in "A 1/10/1 64 0". The casts
  // cut off fractions, so 3.5 would be logged as 3; a test that needs fractions must read the
  // amount from the list.
  void WriteCell(const StructureLine& l) override {
    log_->push_back(std::string(name_) + " " + std::to_string(l.strana) + "/" +
                    std::to_string(l.rad) + "/" + std::to_string(l.sloup) + " " +
                    std::to_string(static_cast<int64_t>(l.amount)) + " " +
                    std::to_string(static_cast<int64_t>(l.amount2)));
  }

 private:
  const char* name_;
  std::vector<std::string>* log_;
};

// The page is set to the statement number, so a logged cell also shows which statement its line
// named.
StructureLine Line(int32_t from, int32_t to, int typvyp, int vykaz, int32_t rad, int sloup = 1) {
  StructureLine l;
  l.suau1 = from, l.suau2 = to;
  l.typvyp = static_cast<uint8_t>(typvyp);
  l.vykaz = static_cast<uint8_t>(vykaz);
  l.strana = vykaz, l.rad = rad, l.sloup = static_cast<uint8_t>(sloup);
  return l;
}

TurnoverValues Turnover(int32_t account, double om, double od) {
  TurnoverValues v;
  v.account = account, v.om = om, v.od = od;
  return v;
}

// One run with its sinks, regrouper and routing. The routing and the recorders hold pointers to
// members of this same object, so it is to be used where it was built and not copied.
struct Distribution {
  std::vector<std::string> log;
  Recorder a{"A", &log}, b{"B", &log}, c{"C", &log};
  Regrouper regrouper;
  Routing routing;
  Distribution(int type, bool regroup) {
    routing.statement_type = static_cast<uint8_t>(type);
    routing.regroup = regroup;
    routing.regrouper = &regrouper;
    CellSink* sinks[3] = {&a, &b, &c};
    for (int i = 0; i < 3; i++) {
      // A statement the run does not produce keeps its null sink, as Routing asks; type 2 sets
      // only the second.
      if (type == 0 || type == i + 1) routing.statements[i] = sinks[i];
    }
  }
  // Uses the overload that walks the list. The log is never cleared, so a second call would return
  // the earlier cells as well.
  std::string Distribute(StructureList& list, const std::vector<TurnoverValues>& records) {
    for (const TurnoverValues& v : records) DistributeTurnover(v, list, routing);
    std::string out;
    for (const std::string& s : log) out += s + "; ";
    return out;
  }
};

TEST(DistributeTurnover, StatementTypeSelectsWhichLinesAreWritten) {
  struct Case {
    int type;
    const char* cells;
  };
  for (const Case& c :
       std::initializer_list<Case>{{0, "A 1/10/1 64 0; B 2/20/1 64 0; C 3/30/1 64 0; "},
                                   {1, "A 1/10/1 64 0; "},
                                   {2, "B 2/20/1 64 0; "},
                                   {3, "C 3/30/1 64 0; "}}) {
    // All six lines hold account 150, so only the statement number decides. Numbers 4, 0 and 255
    // name no statement and give no cell even when the type is 0.
    StructureList list = {Line(100, 200, 3, 1, 10), Line(100, 200, 3, 2, 20),
                          Line(100, 200, 3, 3, 30), Line(100, 200, 3, 4, 40),
                          Line(100, 200, 3, 0, 50), Line(100, 200, 3, 255, 60)};
    Distribution run(c.type, false);
    EXPECT_EQ(run.Distribute(list, {Turnover(150, 64, 0)}), c.cells) << c.type;
  }
}

TEST(DistributeTurnover, RangesAreInclusiveAndWalkedInListOrder) {
  // The first range starts above the second, so cells in list order differ from cells in range
  // order. The range 301 to 299 is reversed and matches nothing: no cell of row 4 is expected.
  StructureList list = {Line(300, 400, 1, 1, 1), Line(100, 300, 3, 1, 2), Line(300, 300, 4, 1, 3),
                        Line(301, 299, 3, 1, 4), Line(-10, 99, 3, 1, 5)};
  Distribution run(1, false);
  EXPECT_EQ(run.Distribute(list, {Turnover(300, 10, 4), Turnover(100, 7, 0), Turnover(400, 5, 0),
                                  Turnover(401, 1, 0), Turnover(-10, 2, 0), Turnover(300, 1, 1)}),
            "A 1/1/1 6 0; A 1/2/1 10 0; A 1/3/1 4 0; "   // 300 in three lines
            "A 1/2/1 7 0; "                              // 100 = SUAU1
            "A 1/1/1 5 0; "                              // 400 = SUAU2
            "A 1/5/1 2 0; "                              // negative bounds
            "A 1/1/1 0 0; A 1/2/1 1 0; A 1/3/1 1 0; ");  // the same account again
}

TEST(DistributeTurnover, LineAmountIsKeptUntilTheNextMatch) {
  // A line without formula keeps the amount of nothing: 0 from the load.
  // The amount of a line that is not routed is still computed. The same
  // through the walk and through the index.
  for (bool indexed : {false, true}) {
    StructureList list = {Line(1, 9, 16, 1, 1), Line(1, 9, 3, 2, 2), Line(1, 9, 21, 1, 3),
                          Line(1, 9, 255, 1, 4), Line(1, 9, 20, 3, 5)};
    // The index is built from the ranges alone and yields positions in the list, so changing
    // amounts leaves it valid, while changing ranges or the order of lines would not.
    const LineIndex index(list);
    Distribution run(1, false);
    auto distribute = [&](const TurnoverValues& v) {
      if (indexed) {
        DistributeTurnover(v, list, index, run.routing);
      } else {
        DistributeTurnover(v, list, run.routing);
      }
    };
    TurnoverValues v = Turnover(5, 70, 0);
    // Code 20 gives 3 - 0 + 0.5 - 0 = 3.5 for the last line, which belongs to statement 3 and so
    // is computed but not written in this run.
    v.pd = 3, v.d1 = 0.5;
    distribute(v);
    // Lines without formula are still written, with the amount they already had.
    EXPECT_EQ(run.log, (std::vector<std::string>{"A 1/1/1 0 0", "A 1/3/1 0 0", "A 1/4/1 0 0"}))
        << indexed;
    EXPECT_EQ(list[0].amount, 0);
    EXPECT_EQ(list[1].amount, 70);
    EXPECT_EQ(list[4].amount, 3.5);
    // Account 10 lies just past every range, so no line is touched.
    distribute(Turnover(10, 1, 0));
    EXPECT_EQ(list[1].amount, 70);
    EXPECT_EQ(list[4].amount, 3.5);
  }
}

TEST(DistributeTurnover, UnmatchedAccountRowsOnlyForStatement3Alone) {
  struct Case {
    int type;
    bool regroup;
    int32_t account;
    const char* cells;
  };
  for (const Case& c :
       std::initializer_list<Case>{// Matched only by a statement-2 line: a row of its own.
                                   {3, false, 211001, "C 0/211001/0 15 4; "},
                                   {3, false, 200000, "C 0/200000/0 15 4; "},
                                   {3, false, 998999, "C 0/998999/0 15 4; "},
                                   {3, false, 199999, ""},
                                   {3, false, 999000, ""},
                                   // Matched by a statement-3 line: that line only.
                                   {3, false, 500000, "C 3/7/1 11 0; "},
                                   {0, false, 211001, "B 2/2/1 11 0; "},
                                   {2, false, 211001, "B 2/2/1 11 0; "},
                                   {3, true, 211001, ""}}) {
    // Code 1 makes 15 - 4 = 11 in a matched line, while a row of its own carries 15 and 4
    // unreduced, so the log tells the two apart.
    StructureList list = {Line(211001, 211001, 1, 2, 2), Line(500000, 500000, 1, 3, 7)};
    Distribution run(c.type, c.regroup);
    EXPECT_EQ(run.Distribute(list, {Turnover(c.account, 15, 4)}), c.cells)
        << c.type << " " << c.regroup << " " << c.account;
  }
}

TEST(DistributeTurnover, UnmatchedRowFollowsTheLinesOfItsRecord) {
  // The statement-2 line holds both accounts but does not count as a statement-3 match, and each
  // record is judged afresh, so both get a row.
  StructureList list = {Line(200000, 300000, 3, 2, 2)};
  Distribution run(3, false);
  EXPECT_EQ(run.Distribute(list, {Turnover(250000, 1, 2), Turnover(260000, 3, 4)}),
            "C 0/250000/0 1 2; C 0/260000/0 3 4; ");
}

TEST(DistributeTurnover, RegroupCollectsRoutedLinesExceptRow3) {
  // The first line is dropped for its row 3 and the third belongs to statement 1. The last, in
  // column 5, does reach CollectEntry, so it is the regrouper that makes no entry of it.
  StructureList list = {Line(1, 9, 3, 3, 3), Line(1, 9, 3, 3, 50), Line(1, 9, 3, 1, 60),
                        Line(1, 9, 3, 3, 70, 5)};
  Distribution run(3, true);
  EXPECT_EQ(run.Distribute(list, {Turnover(5, 100, 0)}), "");
  // Stops the test here on a wrong count, since entry 0 is read next.
  ASSERT_EQ(run.regrouper.entries().size(), 1u);
  EXPECT_EQ(run.regrouper.entries()[0].row, 50);
  EXPECT_EQ(run.regrouper.entries()[0].account, 5);

  // Other statement types collect their own statements' lines and write
  // nothing.
  Distribution run1(1, true);
  EXPECT_EQ(run1.Distribute(list, {Turnover(5, 100, 0)}), "");
  ASSERT_EQ(run1.regrouper.entries().size(), 1u);
  EXPECT_EQ(run1.regrouper.entries()[0].row, 60);
}

}  // namespace
}  // namespace pv
