// Microbenchmarks of the units on the record path of both programs: field
// access by handle for decimal, packed and text fields, the number texts,
// the structure lookups, and reading and writing records in blocks.
//
//   pv_micro_bench [--benchmark_filter=REGEX]

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pv120/line_index.h"
#include "pv150/range_index.h"
#include "recfile/record_file.h"
#include "recfile/write_behind.h"
#include "support/errors.h"
#include "support/number_text.h"
#include "support/text.h"
#include "testing/fixture.h"

namespace pv {
namespace {

namespace fs = std::filesystem;

// A scratch directory with a definition of one field of each kind.
class Scratch {
 public:
  // A record here is 20 words: KM takes words 1 to 4, MD words 5 and 6, NAZEV words 7 to 18 and VM
  // word 19, which leaves word 20 for the check word.
  Scratch() : dir_(fs::temp_directory_path() / "pv_micro_bench") {
    fs::create_directories(dir_);
    testing::WriteFile(
        Path("B.RDF"),
        testing::RdfText({"B.RDA", "20 40", testing::RdfField("KM", 4, 1, 200, 4, 17),
                          testing::RdfField("MD", 5, 5, 0, 6, 6),
                          testing::RdfField("NAZEV", 2, 7, 0, 24, 24),
                          testing::RdfField("VM", 1, 19, 15, 1, 1), "$"}));
  }
  ~Scratch() { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

 private:
  fs::path dir_;
};

// Built on the first call, so the definition exists before a file is created from it; the
// directory goes when the process exits normally, after main has returned.
Scratch& TheScratch() {
  static Scratch scratch;
  return scratch;
}

// A group also switches block I/O on; without one the file is created with it off.
std::unique_ptr<RecordFile> NewFile(const char* name, WriteBehindGroup* group = nullptr) {
  Options options;
  options.block_io = group != nullptr;
  return RecordFile::CreateNew(PStr(TheScratch().Path("B.RDF")), PStr(TheScratch().Path(name)),
                               options, group);
}

// The handle is resolved and the value stored before the loop, so neither is timed; DoNotOptimize
// keeps the unused result from being dropped.
void BM_GetField(benchmark::State& state, const char* ident, const char* text) {
  auto f = NewFile("G");
  const RecordFile::FieldHandle h = f->ResolveField(ident);
  f->PutField(h, text);
  for (auto _ : state) benchmark::DoNotOptimize(f->GetField(h));
  f->Close();
}
// With two decimals the digits are 123456789, in words 0, 1, 2345, 6789; the sign turns them into
// 65535, 65534, 63190, 58747, so a read has to undo the two's complement.
BENCHMARK_CAPTURE(BM_GetField, decimal, "KM", "-1234567.89");
BENCHMARK_CAPTURE(BM_GetField, packed, "MD", "211001");
BENCHMARK_CAPTURE(BM_GetField, text, "NAZEV", "Pokladna");

void BM_GetFieldReal(benchmark::State& state) {
  auto f = NewFile("G");
  const RecordFile::FieldHandle h = f->ResolveField("KM");
  f->PutField(h, "-1234567.89");
  double v = 0;
  for (auto _ : state) {
    f->GetFieldReal(h, &v);
    benchmark::DoNotOptimize(v);
  }
  f->Close();
}
BENCHMARK(BM_GetFieldReal);

// The text becomes a PStr once, outside the timing. ClobberMemory makes the compiler treat the
// stored bytes as read, so repeated equal stores are not removed.
void BM_PutField(benchmark::State& state, const char* ident, const char* text) {
  auto f = NewFile("P");
  const RecordFile::FieldHandle h = f->ResolveField(ident);
  const PStr t(text);
  for (auto _ : state) {
    f->PutField(h, t);
    benchmark::ClobberMemory();
  }
  f->Close();
}
BENCHMARK_CAPTURE(BM_PutField, decimal, "KM", "-1234567.89");
BENCHMARK_CAPTURE(BM_PutField, packed, "MD", "211001");
BENCHMARK_CAPTURE(BM_PutField, text, "NAZEV", "Pokladna");

// Same field and value as the decimal case of BM_PutField, so the difference between the two is
// the cost of finding the field by its identifier.
void BM_PutFieldByIdentifier(benchmark::State& state) {
  auto f = NewFile("P");
  const PStr t("-1234567.89");
  for (auto _ : state) {
    f->PutField("KM", t);
    benchmark::ClobberMemory();
  }
  f->Close();
}
BENCHMARK(BM_PutFieldByIdentifier);

// The fixed seed gives each benchmark the same amounts, from -10000000.00 to 9999999.99. The size
// is a power of two so that `i++ & 4095` wraps without a division.
std::vector<double> Amounts() {
  std::mt19937_64 rng(1);
  std::vector<double> v(4096);
  for (double& x : v)
    x = static_cast<double>(static_cast<int64_t>(rng() % 2000000000) - 1000000000) / 100.0;
  return v;
}

// Width 12 just holds the longest amount, "-10000000.00".
void BM_RealToText(benchmark::State& state) {
  const std::vector<double> amounts = Amounts();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(RealToText(amounts[i++ & 4095], 12, 2));
}
BENCHMARK(BM_RealToText);

void BM_TextToReal(benchmark::State& state) {
  std::vector<PStr> texts;
  for (double x : Amounts()) texts.push_back(TrimBlanks(RealToText(x, 0, 2)));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(TextToReal(texts[i++ & 4095]));
}
BENCHMARK(BM_TextToReal);

void BM_NarrowTo40Bits(benchmark::State& state) {
  const std::vector<double> amounts = Amounts();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(NarrowTo40Bits(amounts[i++ & 4095]));
}
BENCHMARK(BM_NarrowTo40Bits);

// 5,000 ranges of six-digit accounts, and accounts to look up.
RangeList Ranges(std::vector<PStr>* accounts) {
  RangeList list;
  std::mt19937 rng(2);
  for (int n = 0; n < 5000; n++) {
    RangeEntry& e = list.entries.emplace_back();
    e.low = IntToText(100000 + n * 150, 0);
    // Each range holds 121 accounts of a step of 150, so some lookups miss: 100150 to 100270 is a
    // range, 100271 to 100299 lie in none.
    e.high = IntToText(100000 + n * 150 + 120, 0);
    e.postings[0] = Posting{static_cast<uint8_t>(1 + n % 91), '1'};
  }
  // Accounts run from 100000 to 859999, past the last range's end at 849970.
  for (int k = 0; k < 4096; k++)
    accounts->push_back(IntToText(100000 + static_cast<int>(rng() % 760000), 0));
  return list;
}

void BM_RangeLookup(benchmark::State& state) {
  std::vector<PStr> accounts;
  const RangeList list = Ranges(&accounts);
  const RangeIndex index(list);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(index.FindPostings(accounts[i++ & 4095]));
}
BENCHMARK(BM_RangeLookup);

// The same ranges and accounts as BM_RangeLookup, since Ranges seeds its generator itself; the two
// times compare directly.
void BM_RangeWalk(benchmark::State& state) {
  std::vector<PStr> accounts;
  const RangeList list = Ranges(&accounts);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(FindRange(list, accounts[i++ & 4095]));
}
BENCHMARK(BM_RangeWalk);

// 5,000 lines in three levels over the accounts, each account in three.
StructureList Lines() {
  StructureList list;
  // Percentages of the 5,000 lines: 500, 1,500 and 3,000 lines, of width 1800, 600 and 300. These
  // divide the 900,000 accounts exactly, so no line runs past 999999.
  for (int level : {10, 30, 60}) {
    const int width = 900000 / (5000 * level / 100);
    for (int32_t a = 100000; a < 1000000; a += width) {
      StructureLine line;
      line.suau1 = a;
      line.suau2 = a + width - 1;
      list.push_back(line);
    }
  }
  return list;
}

void BM_StructureLookup(benchmark::State& state) {
  const StructureList list = Lines();
  const LineIndex index(list);
  int32_t account = 100000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.Matches(account));
    // A step of 997 exceeds the widths 300 and 600, so successive accounts fall in different lines
    // of the two finer levels. Wrapping from 999000 on keeps the account below 1000000.
    account = account >= 999000 ? 100000 : account + 997;
  }
}
BENCHMARK(BM_StructureLookup);

void BM_StructureWalk(benchmark::State& state) {
  const StructureList list = Lines();
  int32_t account = 100000;
  for (auto _ : state) {
    int matched = 0;
    // Goes through the whole list without stopping at a match, as an account has a line in each
    // level.
    for (const StructureLine& line : list) matched += line.Holds(account);
    benchmark::DoNotOptimize(matched);
    account = account >= 999000 ? 100000 : account + 997;
  }
}
BENCHMARK(BM_StructureWalk);

// Appends records in blocks; the file starts anew every 1,000,000 records.
void BM_WriteRecord(benchmark::State& state) {
  // Declared before `f`, so it is destroyed after the file that was given it.
  WriteBehindGroup group;
  std::unique_ptr<RecordFile> f;
  int64_t written = 0;
  for (auto _ : state) {
    // Also true at 0, which creates the first file. Closing and creating are timed, but spread
    // over a million records.
    if (written % 1000000 == 0) {
      // The old file must be closed first: the assignment below creates the new one under the same
      // name before it destroys the old object.
      if (f) f->Close();
      f = NewFile("W", &group);
    }
    f->WriteRecord();
    written++;
  }
  f->Close();
  state.SetItemsProcessed(written);
}
BENCHMARK(BM_WriteRecord);

// Reads a file of 100,000 records in record order, over and over.
void BM_ReadRecord(benchmark::State& state) {
  {
    // The inner scope ends the writer and its group before the file is opened for reading.
    WriteBehindGroup group;
    auto w = NewFile("R", &group);
    for (int n = 0; n < 100000; n++) w->WriteRecord();
    w->Close();
  }
  auto f = RecordFile::Open('R', PStr(TheScratch().Path("B.RDF")), PStr(TheScratch().Path("R")));
  f->SetBlockIo(true);
  int32_t n = 0;
  for (auto _ : state) {
    f->SeekRecord(n);
    f->ReadRecord();
    // After record 99999 the next is 0, so the number sought stays within the file.
    n = n + 1 == f->RecordCount() ? 0 : n + 1;
  }
  f->Close();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadRecord);

}  // namespace
}  // namespace pv

int main(int argc, char** argv) {
  // Takes the library's own flags, such as the filter, out of argv; it has to come before the run
  // for them to count.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
