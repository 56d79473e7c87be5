#include "tools/cmd/check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/fault_env.h"
#include "testing/fixture.h"
#include "tools/rda_testing.h"

namespace pv {
namespace {

using rda_testing::ConsoleFaultEnv;
using rda_testing::EnvScope;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The tool reads the bytes of the file itself after the engine opened it;
// a failure there is named by its Czech text, as the engine names it.
TEST(RdaCheck, NamesAFailedReadOfTheBytesByItsText) {
  testing::TempDir dir;
  testing::WriteFile(dir.Sub("UCTY.RDF"), rda_testing::AccountsRdf());
  testing::WriteFile(dir.Sub("UCTY.RDA"), rda_testing::AccountsFile(2));
  CheckOptions options;
  options.path = dir.Sub("UCTY.RDA");
  options.definition = dir.Sub("UCTY.RDF");

  // The tool's own open of the bytes is the last open of a check.
  int last_open;
  {
    ConsoleFaultEnv env;
    EnvScope scope(&env);
    ASSERT_EQ(Conclude(RunCheck(options)), 0) << env.out() << env.err();
    last_open = env.Calls(FaultEnv::kOpen);
  }
  struct Case {
    const char* what;
    std::function<void(FaultEnv&)> fault;
    const char* problem;
  };
  for (const Case& c : std::vector<Case>{
           {"the open refused",
            [&](FaultEnv& env) { env.FailNth(FaultEnv::kOpen, last_open, kDosAccessDenied); },
            "UCTY.RDA: soubor nelze číst: přístup odepřen"},
           {"every read after the open fails",
            [&](FaultEnv& env) {
              env.BeforeNth(FaultEnv::kOpen, last_open, [&env] {
                env.FailFrom(FaultEnv::kRead, env.Calls(FaultEnv::kRead) + 1, kDosReadFault);
              });
            },
            "věta 0: větu na pozici 0 nelze číst: chyba zařízení při čtení"}}) {
    ConsoleFaultEnv env;
    c.fault(env);
    EnvScope scope(&env);
    EXPECT_EQ(Conclude(RunCheck(options)), 1) << c.what;
    EXPECT_TRUE(Contains(env.out(), c.problem)) << c.what << "\n" << env.out() << env.err();
  }
}

}  // namespace
}  // namespace pv
