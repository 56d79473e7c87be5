/*
 * Runs WriteWholeFile and ReadWholeFile in temporary directories, with a FaultEnv put in place to
 * make a chosen Env step fail. The write tests check the directory's listing beside the file's
 * contents, so a leftover temp name fails them just as wrong bytes do.
 */
#include "tools/common/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "testing/fault_env.h"
#include "testing/fixture.h"
#include "tools/rda_testing.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using rda_testing::EnvScope;
using testing::TempDir;

// Each name is followed by a space, so a result equal to "out.html " proves a single entry. The
// iteration order is unspecified, so a listing of several names could not be compared this way.
std::string Listing(const TempDir& dir) {
  std::string names;
  for (const auto& e : fs::directory_iterator(dir.path()))
    names += e.path().filename().string() + " ";
  return names;
}

std::string Contents(const std::string& path) {
  const testing::Bytes b = testing::ReadFile(path);
  return std::string(b.begin(), b.end());
}

TEST(OutputFile, WritesAWholeFileAndReplacesAnOlderOne) {
  TempDir dir;
  Status s = WriteWholeFile(dir.Sub("out.html"), "first");
  ASSERT_TRUE(s.ok()) << s.message();
  // The name is taken now, so this write goes through NameFile's rename.
  s = WriteWholeFile(dir.Sub("out.html"), "second");
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(Contents(dir.Sub("out.html")), "second");
  EXPECT_EQ(Listing(dir), "out.html ");
  std::string text;
  s = ReadWholeFile(dir.Sub("out.html"), &text);
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(text, "second");
}

TEST(OutputFile, AFailureLeavesTheOlderFileAsItWasAndNothingBeside) {
  struct Case {
    FaultEnv::Op op;
    int code;
    const char* text;
  };
  // The rename case depends on the older file: with the name free, the first link would succeed
  // and no rename would follow.
  for (const Case& c : std::initializer_list<Case>{
           {FaultEnv::kCreateTemp, kDosAccessDenied, "přístup odepřen"},
           {FaultEnv::kWrite, kDosDiskFull, "chyba zápisu na disk (plný disk)"},
           {FaultEnv::kSyncFile, kDosWriteFault, "chyba zařízení při zápisu"},
           {FaultEnv::kLinkTemp, kDosAccessDenied, "přístup odepřen"},
           {FaultEnv::kRename, kDosAccessDenied, "přístup odepřen"}}) {
    TempDir dir;
    testing::WriteFile(dir.Sub("out.html"), "old");
    FaultEnv env;
    env.FailFrom(c.op, 1, c.code);
    Status s;
    {
      EnvScope scope(&env);
      // Three times kChunk, so the write loop has to go round more than once.
      s = WriteWholeFile(dir.Sub("out.html"), std::string(3 << 20, 'x'));
    }
    EXPECT_EQ(s.exit_code(), 1) << c.op;
    EXPECT_EQ(s.message(), dir.Sub("out.html") + ": soubor nelze zapsat: " + c.text) << c.op;
    EXPECT_EQ(Contents(dir.Sub("out.html")), "old") << c.op;
    EXPECT_EQ(Listing(dir), "out.html ") << c.op;
  }
}

TEST(OutputFile, AFileThatCannotBeReadIsNamed) {
  TempDir dir;
  std::string text;
  const Status s = ReadWholeFile(dir.Sub("popisy.csv"), &text);
  EXPECT_EQ(s.exit_code(), 1);
  EXPECT_EQ(s.message(), dir.Sub("popisy.csv") + ": soubor nenalezen");
}

}  // namespace
}  // namespace pv
