// The write-behind group as the run's own object: what it holds is written
// when it ends or its files end, in either order, and a failed write cuts
// back the files of its own group only.

#include "recfile/write_behind.h"

#include <filesystem>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "recfile/recfile_testing.h"
#include "support/number_text.h"
#include "support/text.h"
#include "testing/fault_env.h"
#include "testing/fixture.h"

namespace pv {
namespace {

using recfile_testing::EnvScope;
using recfile_testing::ReportRecorder;
using recfile_testing::WriteDefinition;
using testing::TempDir;

uintmax_t SizeOf(const TempDir& dir, const char* name) {
  return std::filesystem::file_size(dir.Sub(name));
}

void Append(RecordFile* f, int a) {
  f->PutField("A", IntToText(a, 0));
  f->WriteRecord();
}

TEST(WriteBehindGroup, WritesWhatIsHeldWhenTheGroupOrTheFileEnds) {
  ReportRecorder hook;
  TempDir dir;
  const std::string def = WriteDefinition(dir);
  // The group ends first: the file writes record by record after it.
  auto first = std::make_unique<WriteBehindGroup>();
  Options options;
  options.block_io = true;
  auto out =
      RecordFile::CreateNew(PStr(def), PStr(dir.Sub("OUT")), hook.options(options), first.get());
  const uintmax_t start = SizeOf(dir, "OUT.RDA");
  for (int n = 0; n < 3; n++) Append(out.get(), n);
  EXPECT_EQ(SizeOf(dir, "OUT.RDA"), start);  // held back
  first.reset();
  EXPECT_EQ(SizeOf(dir, "OUT.RDA"), start + 3 * 6);
  Append(out.get(), 3);
  EXPECT_EQ(SizeOf(dir, "OUT.RDA"), start + 4 * 6);
  out->Close();
  EXPECT_EQ(out->RecordCount(), 4);

  // The file ends first: it writes its records and leaves the group.
  WriteBehindGroup group;
  {
    auto gone =
        RecordFile::CreateNew(PStr(def), PStr(dir.Sub("GONE")), hook.options(options), &group);
    for (int n = 0; n < 2; n++) Append(gone.get(), n);
  }
  EXPECT_EQ(SizeOf(dir, "GONE.RDA"), start + 2 * 6);
  EXPECT_TRUE(group.Flush());
  EXPECT_TRUE(hook.messages().empty()) << hook.last();
}

TEST(WriteBehindGroup, AFailedWriteCutsBackTheFilesOfItsOwnGroupOnly) {
  ReportRecorder hook;
  TempDir dir;
  const std::string def = WriteDefinition(dir);
  FaultEnv env;
  EnvScope scope(&env);
  WriteBehindGroup run;
  WriteBehindGroup other_run;
  Options run_options;
  run_options.block_io = true;
  auto a1 = RecordFile::CreateNew(PStr(def), PStr(dir.Sub("A1")), hook.options(run_options), &run);
  auto a2 = RecordFile::CreateNew(PStr(def), PStr(dir.Sub("A2")), hook.options(run_options), &run);
  auto b =
      RecordFile::CreateNew(PStr(def), PStr(dir.Sub("B")), hook.options(run_options), &other_run);
  const uintmax_t start = SizeOf(dir, "A1.RDA");
  // In this order: a1, b, a2, a1, b. The group writes the file that held
  // its first record last first: a2's block is the first write, and fails.
  Append(a1.get(), 1);
  Append(b.get(), 2);
  Append(a2.get(), 3);
  Append(a1.get(), 4);
  Append(b.get(), 5);
  env.FailNth(FaultEnv::kWrite, env.Calls(FaultEnv::kWrite) + 1, kDosDiskFull, 0);
  EXPECT_FALSE(run.Flush());
  // a2's record fails as its own write would have; a1 keeps the record
  // made before it and drops the one made after; b, of another run, keeps
  // both of its records, made before and after.
  EXPECT_EQ(a2->ErrorCode(), 9);
  ASSERT_EQ(hook.messages().size(), 1u);
  EXPECT_EQ(a2->RecordCount(), 0);
  EXPECT_EQ(a1->RecordCount(), 1);
  EXPECT_EQ(b->RecordCount(), 2);
  EXPECT_EQ(SizeOf(dir, "A2.RDA"), start);
  EXPECT_EQ(SizeOf(dir, "A1.RDA"), start + 6);
  EXPECT_EQ(SizeOf(dir, "B.RDA"), start);  // another run's report is not b's
  EXPECT_TRUE(other_run.Flush());
  EXPECT_EQ(SizeOf(dir, "B.RDA"), start + 2 * 6);
  EXPECT_EQ(b->ErrorCode(), 0);
}

}  // namespace
}  // namespace pv
