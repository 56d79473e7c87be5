/*
 * Opens a three-byte file through an Env whose first open is made to fail, and checks the code
 * returned, the number of opens and, after success, the size.
 */
#include "tools/common/raw_file.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "testing/fault_env.h"
#include "testing/fixture.h"
#include "tools/rda_testing.h"

namespace pv {
namespace {

using rda_testing::EnvScope;

TEST(RawFile, AFileHeldByAnotherProcessIsWaitedForAndNoOtherFailure) {
  struct Case {
    int first_open;  // what the first open meets
    int result;
    int opens;
  };
  testing::TempDir dir;
  testing::WriteFile(dir.Sub("F.RDA"), "abc");
  // A sharing violation is tried again and the second open succeeds; denied access comes back
  // after a single open.
  for (const Case& c : std::initializer_list<Case>{{kDosSharingViolation, kDosOk, 2},
                                                   {kDosAccessDenied, kDosAccessDenied, 1}}) {
    FaultEnv env;
    env.FailNth(FaultEnv::kOpen, 1, c.first_open);
    EnvScope scope(&env);
    RawFile raw;
    EXPECT_EQ(raw.Open(dir.Sub("F.RDA")), c.result) << c.first_open;
    EXPECT_EQ(env.Calls(FaultEnv::kOpen), c.opens) << c.first_open;
    if (c.result == kDosOk) {
      EXPECT_EQ(raw.size(), 3u);
    }
  }
}

}  // namespace
}  // namespace pv
