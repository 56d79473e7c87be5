// Faults found by the fuzz targets, the fault loops and the damage tests,
// each kept as the case that showed it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/seeds.h"
#include "recfile/record_file.h"
#include "support/errors.h"
#include "support/platform.h"
#include "testing/mem_env.h"
#include "tools/cmd/dump.h"
#include "tools/cmd/load.h"
#include "tools/common/csv.h"

namespace pv {
namespace {

std::vector<std::string> g_messages;
struct Recorder : Reporter {
  void Report(const Failure& failure) override { g_messages.emplace_back(failure.message.view()); }
};

// The engine on a MemEnv with a reporter that records.
class OnMemEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    g_messages.clear();
    old_env_ = SetEnv(&env_);
    options_.env = &env_;
    options_.reporter = &recorder_;
  }
  void TearDown() override { SetEnv(old_env_); }
  MemEnv env_;
  Env* old_env_ = nullptr;
  Recorder recorder_;
  Options options_;
};

TEST_F(OnMemEnv, ANewFileCutInsideItsHeaderIsRefusedNotReadAsAnEmptyPlainFile) {
  const std::string whole = fuzz::MakeNewFile(fuzz::AllTypesRdf(), 2);
  env_.Put("D.RDF", fuzz::AllTypesRdf());
  for (size_t cut : {4, 32, 46, 100, 141}) {
    SCOPED_TRACE("cut to " + std::to_string(cut) + " bytes");
    for (char mode : {'R', 'A', 'U'}) {
      env_.Put("F.RDA", whole.substr(0, cut));
      g_messages.clear();
      std::unique_ptr<RecordFile> f =
          RecordFile::Open(mode, PStr("D.RDF"), PStr("F.RDA"), options_);
      EXPECT_EQ(f->ErrorCode(), kErrFileStructure) << mode;
      EXPECT_EQ(g_messages.size(), 1u) << mode;
      f->Close();
      std::string after;
      env_.Get("F.RDA", &after);
      EXPECT_EQ(after, whole.substr(0, cut)) << mode;
    }
    // Making the file anew replaces the remains.
    env_.Put("F.RDA", whole.substr(0, cut));
    std::unique_ptr<RecordFile> made =
        RecordFile::CreateNew(PStr("D.RDF"), PStr("F.RDA"), options_);
    EXPECT_EQ(made->ErrorCode(), 0);
    made->Close();
    std::unique_ptr<RecordFile> again = RecordFile::Open('R', PStr(""), PStr("F.RDA"), options_);
    EXPECT_EQ(again->ErrorCode(), 0);
    EXPECT_EQ(again->RecordCount(), 0);
  }
}

// The descriptor size is kept in 16 bits: a header whose word count at
// offset 106 is 32768 or more must be judged by the size as kept, not read
// with descriptors smaller than their fixed part.
TEST_F(OnMemEnv, ADescriptorSizeBeyond16BitsIsJudgedAsKept) {
  std::string file = fuzz::MakeNewFile(fuzz::AllTypesRdf(), 1);
  struct Case {
    uint16_t words;
    int32_t error;
  };
  for (const Case& c : {Case{0x8004, kErrFileStructure}, Case{0x7FFF, kErrFileStructure},
                        Case{0x0007, kErrFileStructure}}) {
    file[106] = static_cast<char>(c.words & 0xFF);
    file[107] = static_cast<char>(c.words >> 8);
    env_.Put("F.RDA", file);
    std::unique_ptr<RecordFile> f = RecordFile::Open('R', PStr(""), PStr("F.RDA"), options_);
    EXPECT_EQ(f->ErrorCode(), c.error) << std::hex << c.words;
  }
}

// A definition of one text field: a record whose text is empty reads as
// an empty CSV record, which must not vanish between dump and load.
TEST_F(OnMemEnv, DumpAndLoadKeepARecordOfOneEmptyField) {
  std::string line;
  AppendCsvRecord({""}, &line);
  CsvReader reader(line);
  std::vector<std::string> fields;
  ASSERT_TRUE(reader.Next(&fields)) << line;
  EXPECT_EQ(fields, std::vector<std::string>{""});

  // The middle record's text bytes are all zero, as another program of the
  // suite may leave them: it reads as the empty text.
  env_.Put("D.RDF", "ONE.RDA\r\n5 10\r\nTEXT   2 1 0 8 0 8 0\r\n$\r\n");
  std::unique_ptr<RecordFile> one = RecordFile::CreateNew(PStr("D.RDF"), PStr("ONE.RDA"), options_);
  for (const char* text : std::initializer_list<const char*>{"A", nullptr, "B"}) {
    std::fill(one->MutableBuffer(), one->MutableBuffer() + one->RecordLength(), 0);
    if (text != nullptr) one->PutField(PStr("TEXT"), PStr(text));
    one->WriteRecord();
  }
  one->Close();
  ASSERT_EQ(one->ErrorCode(), 0);
  DumpOptions dump;
  dump.path = "ONE.RDA";
  dump.format = DumpFormat::kCsv;
  ASSERT_EQ(Conclude(RunDump(dump)), 0) << env_.stderr_text();
  const std::string csv = env_.stdout_text();
  EXPECT_EQ(csv, "TEXT\r\n\"A       \"\r\n\"\"\r\n\"B       \"\r\n");
  LoadOptions load;
  load.definition = "D.RDF";
  env_.SetStdin(csv);
  load.path = "TWO.RDA";
  ASSERT_EQ(Conclude(RunLoad(load)), 0) << env_.stderr_text();
  std::unique_ptr<RecordFile> two = RecordFile::Open('R', PStr(""), PStr("TWO.RDA"), options_);
  EXPECT_EQ(two->RecordCount(), 3);
}

}  // namespace
}  // namespace pv
