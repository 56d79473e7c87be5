#include "recfile/live_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recfile/recfile_testing.h"
#include "testing/fault_env.h"
#include "testing/fixture.h"

namespace pv {
namespace {

using recfile_testing::BuildNewFile;
using recfile_testing::EnvScope;
using recfile_testing::NewField;
using recfile_testing::NewSpec;
using recfile_testing::ReportRecorder;
using testing::Record;
using testing::TempDir;

// 3-word records: "A" in word 1, the deletion mark "VM" in the first bit of
// word 2, the check word last. Record n holds A = 100 + n; records 0, 2, 3
// and 5 are deleted: the first, a run of two and the last.
const std::vector<bool> kDeleted = {true, false, true, true, false, true};

std::vector<Record> Records() {
  std::vector<Record> records;
  for (size_t n = 0; n < kDeleted.size(); n++) {
    records.push_back(Record(3).Word(1, static_cast<uint16_t>(100 + n)).Bits(2, 0, 1, kDeleted[n]));
    records.back().Check();
  }
  return records;
}

std::string WriteDefinition(const TempDir& dir) {
  const std::string path = dir.Sub("T.RDF");
  testing::WriteFile(path, testing::RdfText({"T", "3 6", testing::RdfField("A", 1, 1, 0, 16, 5),
                                             testing::RdfField("VM", 1, 2, 0, 1, 1), "$"}));
  return path;
}

testing::Bytes NewFile(bool directory) {
  NewSpec spec;
  spec.fields = {NewField("A"), NewField("VM")};
  spec.fields[1].word = 2;
  spec.fields[1].length = 1;
  spec.fields[1].width = 1;
  spec.records = Records();
  spec.directory = directory;
  return BuildNewFile(spec).bytes;
}

// The records a walk gives: their numbers and their field A.
struct Walked {
  std::vector<int32_t> numbers;
  bool failed = false;
};

Walked Walk(RecordFile* f, LiveRecords::Which which) {
  Walked w;
  LiveRecords records(f, which);
  while (records.Next()) {
    EXPECT_EQ(f->GetFieldInt(PStr("A")), 100 + records.number());
    w.numbers.push_back(records.number());
  }
  w.failed = records.failed();
  return w;
}

TEST(LiveRecords, PassesOverDeletedRecordsOfEveryKindOfFileUnlessAllAreWanted) {
  ReportRecorder hook;
  TempDir dir;
  const std::string def = WriteDefinition(dir);
  struct Kind {
    const char* name;
    testing::Bytes bytes;
  };
  for (const Kind& k : std::vector<Kind>{{"P.RDA", testing::PlainDataFile(Records(), 3, 6)},
                                         {"N.RDA", NewFile(false)},
                                         {"D.RDA", NewFile(true)}}) {
    testing::WriteFile(dir.Sub(k.name), k.bytes);
    std::unique_ptr<RecordFile> f = OpenToRead(PStr(def), PStr(dir.Sub(k.name)));
    ASSERT_NE(f, nullptr) << k.name << " " << hook.last();
    const Walked live = Walk(f.get(), LiveRecords::Which::kLive);
    EXPECT_EQ(live.numbers, (std::vector<int32_t>{1, 4})) << k.name;
    EXPECT_FALSE(live.failed) << k.name;
    const Walked every = Walk(f.get(), LiveRecords::Which::kEvery);
    EXPECT_EQ(every.numbers, (std::vector<int32_t>{0, 1, 2, 3, 4, 5})) << k.name;
    EXPECT_FALSE(every.failed) << k.name;
    f->Close();
  }
  // No records, or none live: the walk simply ends.
  testing::WriteFile(dir.Sub("E.RDA"), testing::PlainDataFile({}, 3, 0));
  std::unique_ptr<RecordFile> empty = OpenToRead(PStr(def), PStr(dir.Sub("E.RDA")));
  ASSERT_NE(empty, nullptr) << hook.last();
  EXPECT_EQ(Walk(empty.get(), LiveRecords::Which::kEvery).numbers, std::vector<int32_t>{});
  EXPECT_TRUE(hook.messages().empty()) << hook.last();
}

TEST(LiveRecords, KeepGoingIsAskedAfterEveryReadAndEndsTheWalkAsFailed) {
  ReportRecorder hook;
  TempDir dir;
  testing::WriteFile(dir.Sub("P.RDA"), testing::PlainDataFile(Records(), 3, 6));
  std::unique_ptr<RecordFile> f = OpenToRead(PStr(WriteDefinition(dir)), PStr(dir.Sub("P.RDA")));
  ASSERT_NE(f, nullptr) << hook.last();
  LiveRecords records(f.get());
  std::vector<int32_t> asked, given;
  auto keep_going = [&] {
    asked.push_back(records.number());
    return records.number() < 3;
  };
  while (records.Next(keep_going)) given.push_back(records.number());
  // Deleted records 0, 2 and 3 are asked about too; 3 stops the walk.
  EXPECT_EQ(asked, (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(given, std::vector<int32_t>{1});
  EXPECT_TRUE(records.failed());
  EXPECT_EQ(records.number(), 3);
  EXPECT_FALSE(records.Next(keep_going));
  EXPECT_EQ(asked.size(), 4u);
}

TEST(LiveRecords, AReadThatFailsEndsTheWalkAfterTheEngineReportedIt) {
  ReportRecorder hook;
  TempDir dir;
  const std::string def = WriteDefinition(dir);
  testing::WriteFile(dir.Sub("P.RDA"), testing::PlainDataFile(Records(), 3, 6));
  FaultEnv env;
  EnvScope scope(&env);
  // Record by record, so that the third read after the open is record 2.
  std::unique_ptr<RecordFile> f =
      RecordFile::Open('R', PStr(def), PStr(dir.Sub("P.RDA")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  env.FailNth(FaultEnv::kRead, env.Calls(FaultEnv::kRead) + 3, kDosReadFault);
  const Walked w = Walk(f.get(), LiveRecords::Which::kLive);
  EXPECT_EQ(w.numbers, std::vector<int32_t>{1});
  EXPECT_TRUE(w.failed);
  ASSERT_EQ(hook.messages().size(), 1u);
  EXPECT_NE(f->ErrorCode(), 0);
  f->Close();

  // A file that cannot be opened gives no file, after the engine's message.
  hook.clear();
  EXPECT_EQ(OpenToRead(PStr(def), PStr(dir.Sub("MISSING.RDA")), hook.options()), nullptr);
  EXPECT_EQ(hook.messages().size(), 1u);
}

}  // namespace
}  // namespace pv
