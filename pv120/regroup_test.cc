#include "pv120/regroup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pv {
namespace {

// One routed line: row, column, amount code, amount, account.
struct In {
  int32_t rad;
  int sloup;
  int typvyp;
  double amount;
  int32_t account;
};

class Writer : public CellSink {
 public:
  void WriteCell(const StructureLine& l) override {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d/%d/%d %g; ", l.strana, l.rad, l.sloup, l.amount);
    out += buf;
    EXPECT_EQ(l.amount2, 0);
  }
  std::string out;
};

// Collects the lines in order and writes the regrouped listing as
// "page/account/kind amount; ".
std::string Regroup(const std::vector<In>& lines, Regrouper* r = nullptr) {
  Regrouper local;
  Regrouper& regrouper = r ? *r : local;
  for (const In& in : lines) {
    StructureLine l;
    l.rad = in.rad;
    l.sloup = static_cast<uint8_t>(in.sloup);
    l.typvyp = static_cast<uint8_t>(in.typvyp);
    l.amount = in.amount;
    l.vykaz = 3;
    regrouper.CollectEntry(l, in.account);
  }
  Writer w;
  regrouper.WriteRegrouped(w);
  return w.out;
}

TEST(IsNearZero, BelowNineThousandthsAfterNarrowing) {
  for (double x : {0.0, -0.0, 0.005, -0.0089, 0.00899999}) EXPECT_TRUE(IsNearZero(x)) << x;
  for (double x : {0.009, -0.009, 0.01, 100.0}) EXPECT_FALSE(IsNearZero(x)) << x;
}

TEST(Regroup, OnlyColumns1_2_41WithAnAmountAreCollected) {
  EXPECT_EQ(Regroup({{50, 1, 3, 0.005, 1},
                     {50, 1, 3, 0.01, 2},
                     {50, 5, 3, 10, 3},
                     {50, 2, 3, 10, 4},
                     {50, 41, 3, 10, 5},
                     {50, 0, 3, 10, 6},
                     {50, 1, 3, -0.008, 7}}),
            "50/2/3 0.01; 50/4/3 10; 50/5/3 10; ");
}

TEST(Regroup, RowsAreRenumberedAndFolded) {
  EXPECT_EQ(Regroup({{391, 1, 1, 100, 1},
                     {391, 1, 1, -100, 2},
                     {391, 1, 1, 0.01, 3},
                     {19, 1, 1, 5, 4},
                     {20, 2, 1, -6, 5},
                     {21, 41, 1, 7, 6},
                     {102, 1, 2, 8, 7},
                     {103, 1, 2, 9, 8},
                     {462, 1, 2, 10, 9},
                     {463, 1, 2, 11, 10},
                     {22, 1, 2, 12, 11}}),
            "39/1/1 100; 43/2/1 -100; 39/3/1 0.01; 19/4/1 -5; 20/5/1 6; 21/6/1 -7; "
            "1/7/2 8; 1/8/2 9; 46/9/2 10; 46/10/2 11; 22/11/2 12; ");
}

TEST(Regroup, Row391OfNearZeroIsNotCollected) {
  // Zero goes to row 43 when it gets through; 0.005 does not.
  EXPECT_EQ(Regroup({{391, 1, 1, 0.005, 1}}), "");
}

TEST(Regroup, Rows30_32_34MoveToTheNextPageWhenTheirTotalIsNegative) {
  struct Case {
    std::vector<In> lines;
    const char* out;
  };
  for (const Case& c :
       std::vector<Case>{// T30 = 60: the negative entry alone moved, on collection.
                         {{{30, 1, 1, 50, 1}, {30, 1, 1, -20, 2}, {30, 1, 1, 10, 3}},
                          "30/1/1 50; 31/2/1 -20; 30/3/1 10; "},
                         {{{32, 1, 1, 50, 1}, {32, 2, 1, -80, 2}}, "33/1/1 50; 33/2/1 -80; "},
                         {{{32, 1, 1, 50, 1}, {32, 2, 1, -50, 2}}, "32/1/1 50; 32/2/1 -50; "},
                         {{{34, 1, 1, -1, 1}, {34, 41, 1, 0.5, 2}}, "35/1/1 -1; 35/2/1 0.5; "},
                         {{{34, 1, 1, 1, 1}}, "34/1/1 1; "}}) {
    EXPECT_EQ(Regroup(c.lines), c.out) << c.out;
  }
}

TEST(Regroup, Rows131To137AreNegatedOntoPage13Or14ByTheirTotal) {
  struct Case {
    std::vector<In> lines;
    const char* out;
  };
  for (const Case& c : std::vector<Case>{
           {{{133, 1, 4, 70, 1}, {133, 2, 4, -20, 2}}, "13/1/4 -70; 13/2/4 20; "},
           {{{133, 1, 4, 15, 1}, {133, 2, 4, -20, 2}}, "14/1/4 -15; 14/2/4 20; "},
           {{{133, 1, 4, 20, 1}, {133, 2, 4, -20, 2}}, "13/1/4 -20; 13/2/4 20; "},
           // Each row has its own total.
           {{{132, 1, 1, -5, 1}, {137, 1, 1, 5, 2}, {136, 1, 1, -1, 3}},
            "14/1/1 5; 13/2/1 -5; 14/3/1 1; "},
           // Row 131: only column 1 is written, by the column-1 total.
           {{{131, 1, 1, 10, 1}, {131, 2, 1, -50, 2}, {131, 41, 1, -60, 3}}, "13/1/1 -10; "},
           {{{131, 2, 1, 50, 1}, {131, 1, 1, -10, 2}}, "14/2/1 10; "},
           {{{131, 41, 1, 50, 1}}, ""}}) {
    EXPECT_EQ(Regroup(c.lines), c.out) << c.out;
  }
}

TEST(Regroup, TotalsAreTakenAfterRenumbering) {
  Regrouper r;
  Regroup({{30, 1, 1, 50, 1},
           {30, 1, 1, -20, 2},
           {131, 1, 1, 3, 3},
           {131, 41, 1, 4, 4},
           {131, 2, 1, 5, 5},
           {135, 1, 1, 6, 6},
           {19, 1, 1, 7, 7}},
          &r);
  EXPECT_EQ(r.totals().t30, 50);
  EXPECT_EQ(r.totals().t131a, 3);
  EXPECT_EQ(r.totals().t13x[3], 6);
}

TEST(Regroup, Row461PairsBecomeTwoEntries) {
  struct Case {
    std::vector<In> lines;
    const char* out;
  };
  for (const Case& c :
       std::vector<Case>{// Column 1 then column 2 of one account.
                         {{{461, 1, 1, -300, 7}, {461, 2, 1, 500, 7}}, "14/7/9 -300; 46/7/5 500; "},
                         {{{461, 1, 1, 300, 7}, {461, 2, 1, -500, 7}}, "1/7/9 300; 14/7/6 500; "},
                         // Zero amounts are not dropped in a pair.
                         {{{461, 1, 1, 0, 7}, {461, 2, 1, 0, 7}}, "1/7/9 0; 46/7/5 0; "},
                         // Column 2 before the column 1 of its account, or of another account.
                         {{{461, 2, 1, 500, 7}, {461, 1, 1, -300, 7}}, ""},
                         {{{461, 1, 1, -300, 7}, {461, 2, 1, 500, 8}}, ""},
                         // Column 41 and other columns of row 461 leave nothing.
                         {{{461, 41, 1, 5, 7}, {461, 3, 1, 5, 7}}, ""},
                         // The pending pair stays for a later column 2 of the same account.
                         {{{461, 1, 1, 1, 7}, {461, 2, 1, 2, 7}, {461, 2, 1, 3, 7}},
                          "1/7/9 1; 46/7/5 2; 1/7/9 1; 46/7/5 3; "},
                         // Pair entries are not renumbered or totalled further.
                         {{{461, 1, 1, 10, 7}, {461, 2, 1, 20, 7}, {50, 1, 1, 1, 8}},
                          "1/7/9 10; 46/7/5 20; 50/8/1 1; "}}) {
    EXPECT_EQ(Regroup(c.lines), c.out) << c.out;
  }
}

}  // namespace
}  // namespace pv
