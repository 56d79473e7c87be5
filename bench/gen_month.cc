// Synthetic months for the benchmark, written with the engine itself
// (CreateNew, PutField, WriteRecord):
//
//   pv_bench_gen DIR RECORDS RANGES [SEED [LEVELS]]
//   pv_bench_gen --worst DIR RECORDS
//
// DIR/DEF/ holds the definitions PV150, STRUK08, OBRATY, STRUK21 and PV120;
// DIR/ the structure files STRUK08.RDA (PV150) and STR21.RDA (PV120) with
// RANGES ranges each; DIR/work/ the inputs P150.RDA (amounts with key groups)
// and OBRATY.RDA (turnovers), RECORDS records each. The programs run in
// DIR/work/, where they find their structure files in the parent:
//
//   cd DIR/work && PV150 07 ../DEF/ ""
//   cd DIR/work && PV120 07 ../DEF/ OBRATY.RDA 0
//
// Accounts come from a six-digit chart of accounts. A PV150 range covers a
// run of accounts of the chart; some accounts lie in no range (they go to
// the unmatched output), a few ranges overlap others. The PV120 structure
// has three levels of ranges over the same chart (statement 1 coarse,
// statement 2 finer, statement 3 finest), so every account of the chart
// feeds three cells, and its lines are ordered by statement, page and row,
// not by account. LEVELS (3 by default) sets how many levels of ranges the
// PV120 structure has, and so how many cells an account of the chart
// feeds: more levels are spread over the three statements in turn, like
// the rows and columns of statements whose totals take the same accounts
// many times.
//
// With --worst it writes the worst cases of rda's keyed diff and of a
// statement instead (WriteWorstCases): DIR/work/KEYSA.RDA and KEYSB.RDA,
// RECORDS records each, and DIR/work/P12A99.RDA with RECORDS distinct
// cells, with the definitions in DIR/DEF/.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "recfile/record_file.h"
#include "support/errors.h"
#include "support/number_text.h"
#include "support/text.h"
#include "testing/fixture.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using testing::RdfField;
using testing::RdfText;

// Field lines: identifier, type, word, position, length, width.
void WriteDefinitions(const fs::path& dir) {
  fs::create_directories(dir);
  testing::WriteFile(
      (dir / "PV150.RDF").string(),
      RdfText({"P150.RDA", "19 80", RdfField("ZV", 2, 1, 0, 3, 3), RdfField("HS", 2, 3, 0, 3, 3),
               RdfField("VY", 2, 5, 0, 3, 3), RdfField("MD", 2, 7, 0, 6, 6),
               RdfField("KM", 4, 10, 200, 4, 17), RdfField("KD", 4, 14, 200, 4, 17),
               RdfField("VM", 1, 18, 15, 1, 1), "$"}));
  testing::WriteFile((dir / "STRUK08.RDF").string(),
                     RdfText({"STRUK08.RDA", "16 80", RdfField("SUAU1", 2, 1, 0, 6, 6),
                              RdfField("SUAU2", 2, 4, 0, 6, 6), RdfField("TEXT15", 2, 7, 0, 15, 15),
                              RdfField("VM", 1, 15, 15, 1, 1), "$"}));
  std::vector<std::string> obraty = {"OBRATY.RDA", "56 80", RdfField("MD", 5, 1, 0, 6, 6),
                                     RdfField("NAZEV", 2, 3, 0, 24, 24)};
  const char* amounts[10] = {"PM", "PD", "M1", "D1", "KM", "KD", "OM", "OD", "ZM", "ZD"};
  for (int i = 0; i < 10; i++) obraty.push_back(RdfField(amounts[i], 4, 15 + 4 * i, 200, 4, 17));
  obraty.push_back(RdfField("VM", 1, 55, 15, 1, 1));
  obraty.push_back("$");
  testing::WriteFile((dir / "OBRATY.RDF").string(), RdfText(obraty));
  testing::WriteFile((dir / "STRUK21.RDF").string(),
                     RdfText({"STR21.RDA", "13 26", RdfField("SUAU1", 4, 1, 0, 2, 8),
                              RdfField("SUAU2", 4, 3, 0, 2, 8), RdfField("TYPVYP", 1, 5, 0, 16, 5),
                              RdfField("VYKAZ", 1, 6, 0, 16, 5), RdfField("STRANA", 4, 7, 0, 2, 8),
                              RdfField("RAD", 4, 9, 0, 2, 8), RdfField("SLOUP", 1, 11, 0, 16, 5),
                              RdfField("VM", 1, 12, 15, 1, 1), "$"}));
  testing::WriteFile(
      (dir / "PV120.RDF").string(),
      RdfText({"P12A.RDA", "27 54", RdfField("STRANA", 4, 1, 0, 2, 8),
               RdfField("RAD", 4, 3, 0, 2, 8), RdfField("SLOUP", 1, 5, 0, 8, 3),
               RdfField("KCS", 4, 6, 200, 4, 17), RdfField("KCD", 4, 10, 200, 4, 17),
               RdfField("KCStis", 4, 14, 0, 4, 16), RdfField("ODCH", 4, 18, 200, 4, 17),
               RdfField("POMOC", 4, 22, 0, 4, 16), RdfField("VM", 1, 26, 15, 1, 1), "$"}));
}

using Rng = std::mt19937_64;

int Uniform(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// Sorted distinct accounts of a six-digit chart: classes 0 to 7, a handful
// of synthetic accounts per group and analytic accounts under each.
std::vector<int32_t> MakeChart(Rng& rng, int size) {
  std::vector<int32_t> chart;
  while (static_cast<int>(chart.size()) < size) {
    const int synthetic = Uniform(rng, 10, 799);  // class and group, then a digit
    const int analytics = Uniform(rng, 1, 12);
    for (int k = 0; k < analytics; k++) chart.push_back(synthetic * 1000 + Uniform(rng, 0, 999));
    std::sort(chart.begin(), chart.end());
    chart.erase(std::unique(chart.begin(), chart.end()), chart.end());
  }
  chart.resize(size);
  return chart;
}

PStr AccountText(int32_t account) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06d", account);
  return PStr(buf);
}

// An amount in hundredths as its text: most are small, a few large, some
// zero.
PStr AmountText(Rng& rng) {
  const int kind = Uniform(rng, 0, 9);
  int64_t cents = 0;
  if (kind >= 3) cents = Uniform(rng, 1, 9999999);
  if (kind == 9) cents = int64_t{Uniform(rng, 1, 999999)} * 10000 + Uniform(rng, 0, 9999);
  return RealToText(static_cast<double>(cents) / 100.0, 0, 2);
}

// Splits the chart into `parts` runs of consecutive accounts; gives the
// first and last index of each.
std::vector<std::pair<int, int>> SplitChart(Rng& rng, int chart_size, int parts) {
  std::vector<int> cuts;
  for (int i = 1; i < chart_size; i++) cuts.push_back(i);
  std::shuffle(cuts.begin(), cuts.end(), rng);
  cuts.resize(std::min<size_t>(cuts.size(), parts - 1));
  std::sort(cuts.begin(), cuts.end());
  std::vector<std::pair<int, int>> runs;
  int start = 0;
  for (int c : cuts) {
    runs.push_back({start, c - 1});
    start = c;
  }
  runs.push_back({start, chart_size - 1});
  return runs;
}

std::unique_ptr<RecordFile> Create(const fs::path& def, const fs::path& data) {
  std::unique_ptr<RecordFile> f = RecordFile::CreateNew(PStr(def.string()), PStr(data.string()));
  if (f->ErrorCode() != 0) {
    std::fprintf(stderr, "cannot create %s\n", data.string().c_str());
    std::exit(1);
  }
  return f;
}

// PV150's structure: ranges over runs of the chart, some left out, some
// with a three-digit lower bound, and a few overlapping others.
void WriteRangeStructure(Rng& rng, const fs::path& root, const std::vector<int32_t>& chart,
                         int ranges) {
  auto file = Create(root / "DEF" / "STRUK08", root / "STRUK08.RDA");
  const int overlapping = std::max(1, ranges / 50);
  const auto runs =
      SplitChart(rng, static_cast<int>(chart.size()), ranges - overlapping + ranges / 20);
  std::vector<std::pair<PStr, PStr>> bounds;
  for (size_t i = 0; i < runs.size(); i++) {
    if (i % 20 == 7) continue;  // accounts of no range
    PStr low = AccountText(chart[runs[i].first]);
    if (Uniform(rng, 0, 9) == 0) low.Truncate(3);
    bounds.push_back({low, AccountText(chart[runs[i].second])});
  }
  if (static_cast<int>(bounds.size()) > ranges - overlapping) bounds.resize(ranges - overlapping);
  for (int i = 0; i < overlapping; i++) {
    const int a = Uniform(rng, 0, static_cast<int>(chart.size()) - 40);
    const auto at = bounds.begin() + Uniform(rng, 0, static_cast<int>(bounds.size()));
    bounds.insert(at, {AccountText(chart[a]), AccountText(chart[a + Uniform(rng, 1, 39)])});
  }
  for (const auto& [low, high] : bounds) {
    char text15[16];
    int pos = 0;
    const int postings = Uniform(rng, 1, 4);
    for (int k = 0; k < 4; k++) {
      const int line = k < postings ? Uniform(rng, 1, 91) : 0;
      const int sign = k < postings ? Uniform(rng, 1, 4) : 0;
      pos += std::snprintf(text15 + pos, sizeof text15 - pos, "%02d%d", line, sign);
    }
    file->PutField("SUAU1", low);
    file->PutField("SUAU2", high);
    file->PutField("TEXT15", PStr(text15));
    file->PutField("VM", "0");
    file->WriteRecord();
  }
  file->Close();
}

// PV150's input: groups of 20 to 400 records with equal keys; one account
// in twenty lies outside the chart's ranges.
void WriteAmounts(Rng& rng, const fs::path& root, const std::vector<int32_t>& chart, int records) {
  auto file = Create(root / "DEF" / "PV150", root / "work" / "P150.RDA");
  int left = 0;
  char zv[4], hs[4], vy[4];
  for (int n = 0; n < records; n++) {
    if (left == 0) {
      left = Uniform(rng, 20, 400);
      std::snprintf(zv, sizeof zv, "%03d", Uniform(rng, 1, 40));
      std::snprintf(hs, sizeof hs, "%03d", Uniform(rng, 100, 140));
      std::snprintf(vy, sizeof vy, "V%02d", Uniform(rng, 1, 12));
      file->PutField("ZV", zv);
      file->PutField("HS", hs);
      file->PutField("VY", vy);
    }
    left--;
    const int32_t account = Uniform(rng, 0, 19) == 0
                                ? 800000 + Uniform(rng, 0, 199999)
                                : chart[Uniform(rng, 0, static_cast<int>(chart.size()) - 1)];
    file->PutField("MD", AccountText(account));
    file->PutField("KM", AmountText(rng));
    file->PutField("KD", AmountText(rng));
    file->WriteRecord();
  }
  file->Close();
}

// The number of lines of each level of PV120's structure: three levels
// from coarse to fine, or `levels` levels of equal size.
std::vector<int> LevelSizes(int ranges, int levels) {
  if (levels == 3) {
    const int coarse = std::max(1, ranges / 10);
    const int medium = std::max(1, 3 * ranges / 10);
    return {coarse, medium, ranges - coarse - medium};
  }
  std::vector<int> sizes(levels, std::max(1, ranges / levels));
  sizes.back() = std::max(1, ranges - (levels - 1) * sizes[0]);
  return sizes;
}

// PV120's structure: levels of ranges over the chart, each level covering
// every account once, the levels of statement 1 first, then those of 2 and
// 3; listed by statement, page and row.
void WriteStatementStructure(Rng& rng, const fs::path& root, const std::vector<int32_t>& chart,
                             int ranges, int levels) {
  auto file = Create(root / "DEF" / "STRUK21", root / "STR21.RDA");
  const int chart_size = static_cast<int>(chart.size());
  const std::vector<int> sizes = LevelSizes(ranges, levels);
  int row = 0;
  for (int level = 0; level < levels; level++) {
    const int lines = sizes[level];
    const int vykaz = 1 + level * 3 / levels;
    if (level == 0 || vykaz != 1 + (level - 1) * 3 / levels) row = 0;
    auto runs = SplitChart(rng, chart_size, lines);
    std::shuffle(runs.begin(), runs.end(), rng);  // cells are not in account order
    for (const auto& [first, last] : runs) {
      row++;
      const int typvyp = Uniform(rng, 1, 20);
      file->PutField("SUAU1", IntToText(chart[first], 0));
      file->PutField("SUAU2", IntToText(chart[last], 0));
      file->PutField("TYPVYP", IntToText(typvyp == 15 || typvyp == 16 ? 1 : typvyp, 0));
      file->PutField("VYKAZ", IntToText(vykaz, 0));
      file->PutField("STRANA", IntToText(1 + row / 200, 0));
      file->PutField("RAD", IntToText(1 + row % 200, 0));
      file->PutField("SLOUP", IntToText(Uniform(rng, 1, 4), 0));
      file->PutField("VM", "0");
      file->WriteRecord();
    }
  }
  file->Close();
}

// PV120's input: turnovers of accounts of the chart, one in fifty of an
// account that may lie outside it; one record in a hundred is deleted.
void WriteTurnovers(Rng& rng, const fs::path& root, const std::vector<int32_t>& chart,
                    int records) {
  auto file = Create(root / "DEF" / "OBRATY", root / "work" / "OBRATY.RDA");
  const char* amounts[10] = {"PM", "PD", "M1", "D1", "KM", "KD", "OM", "OD", "ZM", "ZD"};
  file->PutField("NAZEV", "Synteticky obrat");
  for (int n = 0; n < records; n++) {
    const int32_t account = Uniform(rng, 0, 49) == 0
                                ? Uniform(rng, 100000, 999999)
                                : chart[Uniform(rng, 0, static_cast<int>(chart.size()) - 1)];
    file->PutField("MD", AccountText(account));
    for (const char* a : amounts) file->PutField(a, AmountText(rng));
    file->PutField("VM", Uniform(rng, 0, 99) == 0 ? "1" : "0");
    file->WriteRecord();
  }
  file->Close();
}

// The worst cases of rda's keyed diff and of a statement: two PV150 files
// of the same records with all keys (ZV, HS, VY, MD) distinct, in two
// unrelated orders and with one amount in a thousand changed, and a
// statement file of as many distinct cells (pages of 1,000 rows of four
// columns), in no order.
void WriteWorstCases(Rng& rng, const fs::path& root, int records) {
  std::vector<int32_t> order(static_cast<size_t>(records));
  for (int n = 0; n < records; n++) order[static_cast<size_t>(n)] = n;
  std::vector<PStr> km(order.size()), kd(order.size());
  for (size_t n = 0; n < order.size(); n++) {
    km[n] = AmountText(rng);
    kd[n] = AmountText(rng);
  }
  for (const char* name : {"KEYSA.RDA", "KEYSB.RDA"}) {
    std::shuffle(order.begin(), order.end(), rng);
    auto file = Create(root / "DEF" / "PV150", root / "work" / name);
    const bool changed = name[4] == 'B';
    for (const int32_t n : order) {
      char zv[4], hs[4], vy[4];
      std::snprintf(zv, sizeof zv, "%03d", 1 + n % 40);
      std::snprintf(hs, sizeof hs, "%03d", 100 + n / 40 % 41);
      std::snprintf(vy, sizeof vy, "V%02d", 1 + n / 1640 % 12);
      file->PutField("ZV", zv);
      file->PutField("HS", hs);
      file->PutField("VY", vy);
      file->PutField("MD", AccountText(n / 19680));
      file->PutField("KM", changed && n % 1000 == 7 ? PStr("1.00") : km[static_cast<size_t>(n)]);
      file->PutField("KD", kd[static_cast<size_t>(n)]);
      file->WriteRecord();
    }
    file->Close();
  }
  std::shuffle(order.begin(), order.end(), rng);
  auto file = Create(root / "DEF" / "PV120", root / "work" / "P12A99.RDA");
  for (const int32_t n : order) {
    file->PutField("STRANA", IntToText(1 + n / 4000, 0));
    file->PutField("RAD", IntToText(1 + n / 4 % 1000, 0));
    file->PutField("SLOUP", IntToText(1 + n % 4, 0));
    file->PutField("KCS", km[static_cast<size_t>(n)]);
    file->PutField("KCD", "0.00");
    file->PutField("VM", "0");
    file->WriteRecord();
  }
  file->Close();
}

}  // namespace
}  // namespace pv

int main(int argc, char** argv) {
  using namespace pv;
  const bool worst = argc > 1 && std::string(argv[1]) == "--worst";
  if (worst ? argc != 4 : argc < 4) {
    std::fprintf(stderr,
                 "usage: pv_bench_gen DIR RECORDS RANGES [SEED [LEVELS]]\n"
                 "       pv_bench_gen --worst DIR RECORDS\n");
    return 2;
  }
  if (worst) {
    const fs::path root = fs::absolute(argv[2]);
    Rng rng(20051);
    fs::create_directories(root / "work");
    WriteDefinitions(root / "DEF");
    WriteWorstCases(rng, root, std::max(1, std::atoi(argv[3])));
    return 0;
  }
  const fs::path root = fs::absolute(argv[1]);
  const int records = std::atoi(argv[2]);
  const int ranges = std::max(10, std::atoi(argv[3]));
  Rng rng(argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 20051);
  const int levels = argc > 5 ? std::clamp(std::atoi(argv[5]), 1, ranges) : 3;
  fs::create_directories(root / "work");
  WriteDefinitions(root / "DEF");
  const std::vector<int32_t> chart = MakeChart(rng, std::max(4000, 3 * ranges));
  WriteRangeStructure(rng, root, chart, ranges);
  WriteStatementStructure(rng, root, chart, ranges, levels);
  WriteAmounts(rng, root, chart, records);
  WriteTurnovers(rng, root, chart, records);
  return 0;
}
