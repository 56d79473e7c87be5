#include "pv120/cell_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "recfile/recfile_testing.h"
#include "recfile/write_behind.h"
#include "support/options.h"
#include "testing/fault_env.h"
#include "testing/fixture.h"

namespace pv {
namespace {

// The eight texts joined by "|" in storing order.
std::string Texts(const StructureLine& line) {
  std::string out;
  for (const CellText& t : CellRecordTexts(line)) {
    if (!out.empty()) out += "|";
    out += t.text.str();
  }
  return out;
}

TEST(CellRecordTexts, FieldsInStoringOrder) {
  std::string idents;
  for (const CellText& t : CellRecordTexts(StructureLine{})) idents += std::string(t.ident) + " ";
  EXPECT_EQ(idents, "STRANA RAD SLOUP KCS KCD KCStis ODCH POMOC ");
}

TEST(CellRecordTexts, AmountsRoundHalfAwayFromZeroAfterNarrowing) {
  struct Case {
    double amount, amount2;
    const char* texts;
  };
  for (const Case& c : std::initializer_list<Case>{
           {1300.25, 0, "1|211001|3|1300.25|0.00|1300|0.00|0"},
           {2.5, 0, "1|211001|3|2.50|0.00|3|0.00|0"},
           {-2.5, 0, "1|211001|3|-2.50|0.00|-3|0.00|0"},
           {0.125, 0, "1|211001|3|0.13|0.00|0|0.00|0"},
           {-0.0, 0, "1|211001|3|0.00|0.00|0|0.00|0"},
           {-0.004, 0, "1|211001|3|-0.00|0.00|-0|0.00|0"},
           {1234.5, -12.3, "1|211001|3|1234.50|-12.30|1235|-12.30|-12"},
           {0, 200.25, "1|211001|3|0.00|200.25|0|200.25|200"},
           // Above 2^36 the 40 bits keep eighths only.
           {-123456789012.345, 0, "1|211001|3|-123456789012.38|0.00|-123456789012|0.00|0"},
           {100000000000.01, 0, "1|211001|3|100000000000.00|0.00|100000000000|0.00|0"}}) {
    StructureLine line;
    line.strana = 1;
    line.rad = 211001;
    line.sloup = 3;
    line.amount = c.amount;
    line.amount2 = c.amount2;
    EXPECT_EQ(Texts(line), c.texts) << c.amount << " " << c.amount2;
  }
}

TEST(CellRecordTexts, IntegersAreTrimmedAndNeverCut) {
  struct Case {
    int32_t strana, rad;
    uint8_t sloup;
    const char* texts;
  };
  for (const Case& c :
       std::initializer_list<Case>{{0, 0, 0, "0|0|0|0.00|0.00|0|0.00|0"},
                                   {-5, -211001, 255, "-5|-211001|255|0.00|0.00|0|0.00|0"},
                                   {123, 1234567, 41, "123|1234567|41|0.00|0.00|0|0.00|0"}}) {
    StructureLine line;
    line.strana = c.strana;
    line.rad = c.rad;
    line.sloup = c.sloup;
    EXPECT_EQ(Texts(line), c.texts) << c.strana << " " << c.rad;
  }
}

// The sink as first written, by texts alone: each text put through its
// handle, the record appended, nothing more once a record failed.
class TextSink : public CellSink {
 public:
  explicit TextSink(RecordFile* file) : file_(file) {
    const std::array<CellText, 8> texts = CellRecordTexts(StructureLine());
    for (size_t i = 0; i < texts.size(); i++) fields_[i] = file->ResolveField(texts[i].ident);
  }
  void WriteCell(const StructureLine& line) override {
    if (failed_) return;
    const std::array<CellText, 8> texts = CellRecordTexts(line);
    for (size_t i = 0; i < texts.size(); i++) file_->PutField(fields_[i], texts[i].text);
    file_->WriteRecord();
    failed_ = file_->ErrorCode() != 0;
  }

 private:
  RecordFile* file_;
  std::array<RecordFile::FieldHandle, 8> fields_;
  bool failed_ = false;
};

// An amount of every kind: ties, negative zero, values too large for a
// field, no number; whole hundredths of every size and sign; and binary
// fractions, which lie between hundredths.
double SampleAmount(std::mt19937& rng) {
  static const double kSpecial[] = {0.0,
                                    -0.0,
                                    1300.25,
                                    -2.5,
                                    0.125,
                                    -0.004,
                                    1e20,
                                    -123456789012.345,
                                    99999999999999.99,
                                    2147483647.99,
                                    std::numeric_limits<double>::quiet_NaN()};
  switch (rng() % 4) {
    case 0: return kSpecial[rng() % std::size(kSpecial)];
    case 1: {
      const int64_t cents = static_cast<int64_t>(rng() % 200000001) - 100000000;
      return static_cast<double>(cents) / static_cast<double>(int64_t{1} << (rng() % 3 * 10)) /
             100.0;
    }
    case 2: return static_cast<double>(static_cast<int64_t>(rng() % 20000) - 10000) + 0.5;
    default:
      return std::ldexp(static_cast<double>(static_cast<int32_t>(rng())),
                        -static_cast<int>(rng() % 40));
  }
}

// Lines whose values repeat, in runs and scattered, with the same amount
// or another one; the second amount mostly 0, as in a structure line. A
// line that comes again keeps its record number; lines of equal values
// may have different ones.
std::vector<StructureLine> SampleLines(std::mt19937& rng, int count) {
  std::vector<StructureLine> lines;
  StructureLine line;
  for (int i = 0; i < count; i++) {
    if (rng() % 3 != 0) {  // else the line comes again
      line.strana = static_cast<int32_t>(rng() % 3);
      line.rad = rng() % 4 == 0 ? -211001 : static_cast<int32_t>(rng() % 5) * 1000;
      line.sloup = static_cast<uint8_t>(rng() % 3 == 0 ? 255 : rng() % 4);
      line.amount2 = rng() % 4 == 0 ? SampleAmount(rng) : 0.0;
      line.amount = SampleAmount(rng);
      // Its record in the structure file; none for a row a run makes up.
      line.record = rng() % 5 == 0 ? -1 : i;
    } else if (rng() % 2 == 0) {
      line.amount = SampleAmount(rng);
    }
    lines.push_back(line);
  }
  return lines;
}

// What writing the lines into a new statement file left: the file's bytes
// without the creation time, and the messages without the directory.
struct Written {
  testing::Bytes bytes;
  std::vector<std::string> messages;
};

// Writes the lines through `Sink` into a new statement file of the
// definition, record by record or written behind in blocks; with
// `fail_write`, the write of that number after the creation fails as on a
// full disk.
template <typename Sink>
Written WriteLines(const std::string& definition, const std::string& data,
                   const std::vector<StructureLine>& lines, bool blocks, int fail_write) {
  recfile_testing::ReportRecorder hook;
  FaultEnv env;
  WriteBehindGroup group;
  Options options;
  options.env = &env;
  options.block_io = blocks;
  options.reporter = &hook;
  std::unique_ptr<RecordFile> file =
      RecordFile::CreateNew(PStr(definition), PStr(data), options, &group);
  if (fail_write > 0) {
    env.FailNth(FaultEnv::kWrite, env.Calls(FaultEnv::kWrite) + fail_write, kDosDiskFull);
  }
  Sink sink(file.get());
  for (const StructureLine& line : lines) sink.WriteCell(line);
  file->Close();
  Written written{testing::ReadFile(data), hook.messages()};
  for (size_t i = 54; i < 62 && i < written.bytes.size(); i++) written.bytes[i] = 0;
  const std::string directory = std::filesystem::path(data).parent_path().string();
  for (std::string& m : written.messages) {
    for (size_t at; (at = m.find(directory)) != std::string::npos;) m.erase(at, directory.size());
  }
  return written;
}

TEST(StatementFileSink, WritesWhatPuttingTheTextsWrites) {
  using testing::RdfField;
  struct Case {
    const char* name;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases = {
      {"the program's own",
       {RdfField("STRANA", 4, 1, 0, 2, 8), RdfField("RAD", 4, 3, 0, 2, 8),
        RdfField("SLOUP", 1, 5, 0, 8, 3), RdfField("KCS", 4, 6, 200, 4, 17),
        RdfField("KCD", 4, 10, 200, 3, 14), RdfField("KCStis", 4, 13, 0, 4, 16),
        RdfField("ODCH", 4, 17, 200, 2, 10), RdfField("POMOC", 4, 19, 0, 2, 8)}},
      // Amounts cut to the last digits of one to three words, and with
      // other decimals than their texts.
      {"amounts in fewer words",
       {RdfField("STRANA", 4, 1, 0, 2, 8), RdfField("RAD", 4, 3, 0, 2, 8),
        RdfField("SLOUP", 1, 5, 0, 8, 3), RdfField("KCS", 4, 6, 200, 2, 10),
        RdfField("KCD", 4, 10, 200, 3, 14), RdfField("KCStis", 4, 13, 0, 1, 4),
        RdfField("ODCH", 4, 17, 200, 2, 10), RdfField("POMOC", 4, 19, 0, 2, 8)}},
      {"an amount of five words",
       {RdfField("STRANA", 4, 1, 0, 2, 8), RdfField("RAD", 4, 3, 0, 2, 8),
        RdfField("SLOUP", 1, 5, 0, 8, 3), RdfField("KCS", 4, 6, 200, 5, 21),
        RdfField("KCD", 4, 11, 200, 2, 10), RdfField("KCStis", 4, 13, 0, 4, 16),
        RdfField("ODCH", 4, 17, 200, 2, 10), RdfField("POMOC", 4, 19, 0, 2, 8)}},
      {"amounts with other decimals",
       {RdfField("STRANA", 4, 1, 0, 2, 8), RdfField("RAD", 4, 3, 0, 2, 8),
        RdfField("SLOUP", 1, 5, 0, 8, 3), RdfField("KCS", 4, 6, 300, 4, 17),
        RdfField("KCD", 4, 10, 0, 3, 14), RdfField("KCStis", 4, 13, 100, 3, 16),
        RdfField("ODCH", 4, 17, 200, 2, 10), RdfField("POMOC", 4, 19, 0, 2, 8)}},
      // A row a bit number takes only when it is not negative; the column
      // in the word of the deletion bit, which no cell record sets.
      {"row a bit number, column beside the deletion bit",
       {RdfField("STRANA", 4, 1, 0, 2, 8), RdfField("RAD", 1, 3, 0, 16, 5),
        RdfField("SLOUP", 1, 21, 0, 8, 3), RdfField("KCS", 4, 6, 200, 4, 17),
        RdfField("KCD", 4, 10, 200, 3, 14), RdfField("KCStis", 4, 13, 0, 4, 16),
        RdfField("ODCH", 4, 17, 200, 2, 10), RdfField("POMOC", 4, 19, 0, 2, 8)}},
      // An amount over the check word (and the deletion bit), an amount
      // over another field: the amount would not fill its words alone.
      {"amount over the check word",
       {RdfField("STRANA", 4, 1, 0, 2, 8), RdfField("RAD", 4, 3, 0, 2, 8),
        RdfField("SLOUP", 1, 5, 0, 8, 3), RdfField("KCS", 4, 6, 200, 4, 17),
        RdfField("KCD", 4, 10, 200, 3, 14), RdfField("KCStis", 4, 19, 0, 4, 16),
        RdfField("ODCH", 4, 13, 200, 2, 10), RdfField("POMOC", 4, 15, 0, 2, 8)}},
      {"amount over another field",
       {RdfField("STRANA", 4, 1, 0, 2, 8), RdfField("RAD", 4, 3, 0, 2, 8),
        RdfField("SLOUP", 1, 5, 0, 8, 3), RdfField("KCS", 4, 6, 200, 4, 17),
        RdfField("KCD", 4, 9, 200, 3, 14), RdfField("KCStis", 4, 13, 0, 4, 16),
        RdfField("ODCH", 4, 17, 200, 2, 10), RdfField("POMOC", 4, 19, 0, 2, 8)}},
      // Fields over each other, over the flag word and over the check word.
      {"overlapping",
       {RdfField("STRANA", 4, 1, 0, 2, 8), RdfField("RAD", 4, 3, 0, 2, 8),
        RdfField("SLOUP", 1, 2, 4, 8, 3), RdfField("KCS", 4, 6, 200, 4, 17),
        RdfField("KCD", 4, 6, 200, 4, 17), RdfField("KCStis", 4, 8, 0, 4, 16),
        RdfField("ODCH", 4, 7, 200, 2, 10), RdfField("POMOC", 4, 20, 0, 3, 8)}},
      // Sizes and decimals the numbers do not fit, and types that take
      // texts only; a refused last put fails the record.
      {"odd types and decimals",
       {RdfField("STRANA", 4, 1, 0, 1, 8), RdfField("RAD", 4, 3, 200, 2, 8),
        RdfField("SLOUP", 9, 5, 0, 8, 3), RdfField("KCS", 4, 6, 300, 5, 17),
        RdfField("KCD", 2, 11, 0, 10, 10), RdfField("KCStis", 5, 16, 0, 6, 6),
        RdfField("ODCH", 4, 18, -100, 2, 10), RdfField("POMOC", 1, 20, 0, 4, 8)}},
      // A refused put followed by puts of repeated values: these clear
      // the error again, skipped or not.
      {"refused before repeated",
       {RdfField("STRANA", 4, 1, 0, 2, 8), RdfField("RAD", 4, 3, 0, 2, 8),
        RdfField("SLOUP", 1, 5, 0, 8, 3), RdfField("KCS", 4, 6, 200, 4, 17),
        RdfField("KCD", 4, 10, 200, 3, 14), RdfField("KCStis", 5, 13, 0, 6, 6),
        RdfField("ODCH", 4, 17, 200, 2, 10), RdfField("POMOC", 4, 19, 0, 2, 8)}},
      {"fields missing", {RdfField("RAD", 4, 3, 0, 2, 8), RdfField("KCS", 4, 6, 200, 4, 17)}},
  };
  std::mt19937 rng(120);
  // Enough records for several blocks written behind.
  const std::vector<StructureLine> lines = SampleLines(rng, 4000);
  for (const Case& c : cases) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir.Sub("text"));
    std::filesystem::create_directories(dir.Sub("sink"));
    std::vector<std::string> rdf = {"P12A.RDA", "22 44"};
    rdf.insert(rdf.end(), c.fields.begin(), c.fields.end());
    rdf.push_back(testing::RdfField("VM", 1, 21, 15, 1, 1));
    rdf.push_back("$");
    const std::string definition = dir.Sub("PV120.RDF");
    testing::WriteFile(definition, testing::RdfText(rdf));
    // Record by record and in blocks; with no failure, and with a full
    // disk at the first write, within the first block and at a later one.
    for (bool blocks : {false, true}) {
      for (int fail_write : {0, 1, 2, 1500}) {
        const std::string what = std::string(c.name) + (blocks ? ", in blocks" : "") + ", write " +
                                 std::to_string(fail_write) + " fails";
        // The same data name in two directories: the name is in the header.
        const Written expected =
            WriteLines<TextSink>(definition, dir.Sub("text/P12A07.RDA"), lines, blocks, fail_write);
        const Written written = WriteLines<StatementFileSink>(
            definition, dir.Sub("sink/P12A07.RDA"), lines, blocks, fail_write);
        EXPECT_EQ(written.bytes, expected.bytes) << what;
        EXPECT_EQ(written.messages, expected.messages) << what;
      }
    }
  }
}

}  // namespace
}  // namespace pv
