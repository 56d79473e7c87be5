/*
 * Checks the line totals from the arithmetic up to the bytes of an output file. The first tests
 * post amounts into a LineTotals in memory and compare doubles or texts, with no file involved.
 * The last one writes the same records twice, once through OutputFile, which skips stores whose
 * bytes are still in the record buffer, and once with plain PutField calls for the six fields.
 * Both files must then agree byte for byte, so a wrongly skipped store shows up as a difference.
 */
#include "pv150/line_totals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "recfile/recfile_testing.h"
#include "support/number_text.h"
#include "support/text.h"
#include "testing/fixture.h"

namespace pv {
namespace {

// Fills the postings from the front; those not given keep the defaults of RangeEntry. Give at most
// four, the number AddToLines reads.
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
  // Signs '1' and '2' add and subtract in opposite order of KM and KD, so both paths pass through
  // 2^53 + 1, which a 64-bit mantissa holds exactly.
  AddToLines(Entry({{3, '1'}, {4, '2'}}), 1.0, 1.0, &t);
  EXPECT_EQ(t.total[3], big);
  EXPECT_EQ(t.total[4], big);
}

TEST(TotalText, TwoDecimalsNoBlanksAndNoCut) {
  struct Case {
    double total;
    const char* text;
  };
  // 0.125 is an exact double, and its tie goes away from zero. The double nearest 2.675 lies just
  // below it, hence "2.67". A negative total that rounds to zero keeps its sign.
  for (const Case& c : std::initializer_list<Case>{
           {1234.5, "1234.50"},
           {-12.5, "-12.50"},
           {0.125, "0.13"},
           {2.675, "2.67"},
           {-0.004, "-0.00"},
           {99999999999.99, "99999999999.99"},
           {123456789012.34, "123456789012.34"},  // 15 characters, kept whole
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
    // The null output also proves the early return: going on to the copy would dereference it.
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

// The group's keys and "0.00" are stored once per group, and the keys of
// copied records once for a run of the same keys, only where no other
// field and no check word shares their bytes. Whatever the layout, the
// file is the one that storing every field of every record gives.
TEST(FlushGroup, WritesWhatStoringEveryFieldGives) {
  using testing::RdfField;
  struct Layout {
    // Also selects the expected flags below, so a renamed layout needs the checks of keys_stay and
    // fields_apart changed with it.
    const char* what;
    std::vector<std::string> fields;
    // Record length in words, the check word being the last: with 18 words, a four-word KD
    // starting at word 15 covers it.
    int words;
  };
  const Layout layouts[] = {
      {"apart",
       {RdfField("ZV", 2, 1, 0, 3, 3), RdfField("HS", 2, 3, 0, 3, 3), RdfField("VY", 2, 5, 0, 3, 3),
        RdfField("MD", 2, 7, 0, 6, 6), RdfField("KM", 4, 10, 200, 4, 17),
        RdfField("KD", 4, 14, 200, 4, 17)},
       19},
      {"ZV inside MD",
       {RdfField("ZV", 2, 8, 0, 3, 3), RdfField("HS", 2, 3, 0, 3, 3), RdfField("VY", 2, 5, 0, 3, 3),
        RdfField("MD", 2, 7, 0, 6, 6), RdfField("KM", 4, 10, 200, 4, 17),
        RdfField("KD", 4, 14, 200, 4, 17)},
       19},
      {"KD on the check word",
       {RdfField("ZV", 2, 1, 0, 3, 3), RdfField("HS", 2, 3, 0, 3, 3), RdfField("VY", 2, 5, 0, 3, 3),
        RdfField("MD", 2, 7, 0, 6, 6), RdfField("KM", 4, 10, 200, 4, 17),
        RdfField("KD", 4, 15, 200, 4, 17)},
       18},
      {"KD over KM",
       {RdfField("ZV", 2, 1, 0, 3, 3), RdfField("HS", 2, 3, 0, 3, 3), RdfField("VY", 2, 5, 0, 3, 3),
        RdfField("MD", 2, 7, 0, 6, 6), RdfField("KM", 4, 10, 200, 4, 17),
        RdfField("KD", 4, 12, 200, 4, 17)},
       19},
      // The keys stay, but MD's bytes are also KM's.
      {"MD over KM",
       {RdfField("ZV", 2, 1, 0, 3, 3), RdfField("HS", 2, 3, 0, 3, 3), RdfField("VY", 2, 5, 0, 3, 3),
        RdfField("MD", 2, 10, 0, 6, 6), RdfField("KM", 4, 11, 200, 4, 17),
        RdfField("KD", 4, 15, 200, 4, 17)},
       19},
      // KM with other decimals, and too narrow for the largest totals.
      {"KM of three decimals",
       {RdfField("ZV", 2, 1, 0, 3, 3), RdfField("HS", 2, 3, 0, 3, 3), RdfField("VY", 2, 5, 0, 3, 3),
        RdfField("MD", 2, 7, 0, 6, 6), RdfField("KM", 4, 10, 300, 4, 17),
        RdfField("KD", 4, 14, 200, 4, 17)},
       19},
      {"KM of two words",
       {RdfField("ZV", 2, 1, 0, 3, 3), RdfField("HS", 2, 3, 0, 3, 3), RdfField("VY", 2, 5, 0, 3, 3),
        RdfField("MD", 2, 7, 0, 6, 6), RdfField("KM", 4, 10, 200, 2, 9),
        RdfField("KD", 4, 14, 200, 4, 17)},
       19},
  };
  recfile_testing::ReportRecorder hook;
  for (const Layout& layout : layouts) {
    testing::TempDir dir;
    std::vector<std::string> lines = {"P150.RDA", std::to_string(layout.words) + " 80"};
    lines.insert(lines.end(), layout.fields.begin(), layout.fields.end());
    lines.push_back("$");
    testing::WriteFile(dir.Sub("D.RDF"), testing::RdfText(lines));
    std::filesystem::create_directories(dir.Sub("fast"));
    std::filesystem::create_directories(dir.Sub("slow"));
    auto fast =
        RecordFile::CreateNew(PStr(dir.Sub("D.RDF")), PStr(dir.Sub("fast/OUT")), hook.options());
    auto slow =
        RecordFile::CreateNew(PStr(dir.Sub("D.RDF")), PStr(dir.Sub("slow/OUT")), hook.options());
    ASSERT_EQ(fast->ErrorCode(), 0) << layout.what;
    OutputFile out(fast.get());
    const std::string what = layout.what;
    // An overlap that touches ZV, HS, VY or KD clears both flags; MD sharing bytes only with KM
    // clears fields_apart alone.
    EXPECT_EQ(out.keys_stay, what == "apart" || what == "MD over KM" || what.starts_with("KM of"))
        << layout.what;
    EXPECT_EQ(out.fields_apart, what == "apart" || what.starts_with("KM of")) << layout.what;
    GroupKeys previous;
    // Each key differs in every group, so a key left over from the group before would change the
    // file.
    const char* keys[][3] = {{"001", "100", "V01"}, {"002", "101", "V02"}, {"003", "102", "V03"}};
    for (auto& k : keys) {
      previous.zv = k[0];
      previous.hs = k[1];
      previous.vy = k[2];
      LineTotals totals;
      for (int line : {1, 7, 8, 50, 91}) totals.total[line] = line * 12.5 - 300;
      // Totals off whole hundredths, at half a hundredth, of the text
      // "-0.00", and of as many digits as two words hold.
      totals.total[3] = 1.0 / 3;
      totals.total[4] = -0.005;
      totals.total[5] = -0.001;
      // In hundredths this is 99999999, just below the 10000 * 10000 that a KM of two words holds
      // whole.
      totals.total[6] = 999999.99;
      // Every field of every record, in the order the program stores them.
      for (int line = 1; line <= kSummaryLines; line++) {
        if (totals.total[line] == 0.0) continue;
        slow->PutField("ZV", previous.zv);
        slow->PutField("HS", previous.hs);
        slow->PutField("VY", previous.vy);
        slow->PutField("MD", IntToText(line, 0));
        slow->PutField("KM", TotalText(totals.total[line]));
        slow->PutField("KD", "0.00");
        slow->WriteRecord();
      }
      // Passing the same keys as previous and current leaves them unchanged for the copies below.
      ASSERT_TRUE(FlushGroup(&totals, &previous, previous, &out)) << layout.what;
      // Records copied as they came, two of each group's keys.
      for (const char* account : {"999001", "999002"}) {
        InputRecord record;
        record.keys = previous;
        record.account = account;
        record.km_text = "12.50";
        record.kd_text = "-0.01";
        slow->PutField("ZV", record.keys.zv);
        slow->PutField("HS", record.keys.hs);
        slow->PutField("VY", record.keys.vy);
        slow->PutField("MD", record.account);
        slow->PutField("KM", record.km_text);
        slow->PutField("KD", record.kd_text);
        slow->WriteRecord();
        // With an empty directory code the site rule does not apply, so the record is copied and
        // the totals stay as they are.
        PostUnmatched(record, "", &totals, &out);
      }
    }
    fast->Close();
    slow->Close();
    ASSERT_TRUE(hook.messages().empty()) << layout.what << ": " << hook.last();
    const testing::Bytes a = testing::ReadFile(dir.Sub("fast/OUT.RDA"));
    const testing::Bytes b = testing::ReadFile(dir.Sub("slow/OUT.RDA"));
    // Equal sizes keep the index into b within range in the loop below.
    ASSERT_EQ(a.size(), b.size()) << layout.what;
    // Header bytes 54..61 hold the time of creation.
    for (size_t i = 0; i < a.size(); i++) {
      if (i < 54 || i >= 62) {
        ASSERT_EQ(a[i], b[i]) << layout.what << ", byte " << i;
      }
    }
  }
}

}  // namespace
}  // namespace pv
