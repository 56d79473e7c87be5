#include "pv150/line_totals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pv {
namespace {

RangeEntry Entry(std::initializer_list<Posting> postings) {
  RangeEntry e;
  int k = 0;
  for (const Posting& p : postings) e.postings[k++] = p;
  return e;
}

TEST(AddToLines, EachSignPostsItsAmountInPostingOrder) {
  LineTotals t;
  AddToLines(Entry({{5, '1'}, {7, '2'}, {9, '3'}, {9, '4'}}), 100.0, 30.0, &t);
  EXPECT_EQ(t.total[5], 70.0);
  EXPECT_EQ(t.total[7], -70.0);
  EXPECT_EQ(t.total[9], 130.0);
  AddToLines(Entry({{5, '2'}, {0, '0'}, {91, '4'}}), 100.0, 30.0, &t);
  EXPECT_EQ(t.total[5], 0.0);  // cancelled
  EXPECT_EQ(t.total[91], 30.0);
  for (int line : {0, 1, 6, 8, 90}) EXPECT_EQ(t.total[line], 0.0) << line;
}

TEST(AddToLines, KeepsTheMiddleResultInExtendedPrecision) {
  // 2^53 + 1 is no double: summed in doubles, (2^53 + 1) - 1 would give
  // 2^53 - 1.
  const double big = std::ldexp(1.0, 53);
  LineTotals t;
  t.total[3] = big;
  t.total[4] = big;
  AddToLines(Entry({{3, '1'}, {4, '2'}}), 1.0, 1.0, &t);
  EXPECT_EQ(t.total[3], big);
  EXPECT_EQ(t.total[4], big);
}

TEST(TotalText, TwoDecimalsNoBlanksAndNoCut) {
  struct Case {
    double total;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {1234.5, "1234.50"},
           {-12.5, "-12.50"},
           {0.125, "0.13"},
           {2.675, "2.67"},
           {-0.004, "-0.00"},
           {99999999999.99, "99999999999.99"},
           {123456789012.34, "123456789012.34"},    // 15 characters, kept whole
           {-12345678901.5, "-12345678901.50"},
       }) {
    EXPECT_EQ(TotalText(c.total), c.text) << c.total;
  }
}

TEST(PostUnmatched, DirectoryCode352PostsFourAccountsIntoLines90And91) {
  LineTotals t;
  InputRecord r;
  r.km = 100.0;
  r.kd = 30.0;
  for (const char* account : {"648407", "648408"}) {
    r.account = account;
    PostUnmatched(r, "352", &t, nullptr);  // nothing is written
  }
  r.account = "648401";
  PostUnmatched(r, "352", &t, nullptr);
  r.account = "648402";
  r.kd = 130.0;
  PostUnmatched(r, "352", &t, nullptr);
  EXPECT_EQ(t.total[90], 140.0);
  EXPECT_EQ(t.total[91], 40.0);
}

}  // namespace
}  // namespace pv
