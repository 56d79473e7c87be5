#include "tools/common/status.h"

#include <gtest/gtest.h>

#include "tools/rda_testing.h"

namespace pv {
namespace {

using rda_testing::ConsoleFaultEnv;
using rda_testing::EnvScope;

// What each kind of end leaves on standard error and the exit code it
// gives, and that a prefix reaches only a message there is.
TEST(Status, EachEndGivesItsLineAndExitCode) {
  struct Case {
    Status status;
    bool ok;
    int exit_code;
    std::string err;
  };
  for (const Case& c :
       std::vector<Case>{{Status(), true, 0, ""},
                         {Status().Prefixed("A.RDA"), true, 0, ""},
                         {Status::Answered(), false, 0, ""},
                         {Status::Error("soubor nenalezen").Prefixed("A.RDA"), false, 1,
                          "rda: A.RDA: soubor nenalezen\n"},
                         {Status::ProblemsShown().Prefixed("A.RDA"), false, 1, ""},
                         {Status::Usage("neznámá volba -x"), false, 2, "rda: neznámá volba -x\n"},
                         {OutputRefused(), false, 1, "rda: výstup nelze zapsat\n"}}) {
    ConsoleFaultEnv env;
    EnvScope scope(&env);
    EXPECT_EQ(c.status.ok(), c.ok) << c.err;
    EXPECT_EQ(Conclude(c.status), c.exit_code) << c.err;
    EXPECT_EQ(env.err(), c.err);
    EXPECT_EQ(env.out(), "");
  }
}

}  // namespace
}  // namespace pv
