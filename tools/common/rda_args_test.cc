/*
 * Runs SubcommandCall over tables of command lines, first those it reads for the subcommand, then
 * those it ends itself. A ConsoleFaultEnv, put in force by an EnvScope, collects both output
 * streams, so that the texts are checked along with the results. In the second test each Status
 * passes through Conclude, which gives the exit code, before the streams are compared.
 */
#include "tools/common/rda_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/rda_testing.h"

namespace pv {
namespace {

using rda_testing::ConsoleFaultEnv;
using rda_testing::EnvScope;

// Two options that take a value and one flag, so that both kinds can be mixed, repeated and
// misused in the cases.
constexpr Option kOptions[] = {{"--def", true}, {"--format", true}, {"--all", false}};
constexpr const char* kUsage = "Použití: rda dump ...\n";

// Puts the arguments back on one line, to tell in a failure message which case it was.
std::string Line(const std::vector<std::string>& args) {
  std::string line = "dump";
  for (const std::string& a : args) line += " " + a;
  return line;
}

TEST(SubcommandCall, ReadsPositionalArgumentsValuesAndFlags) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> positional;
    std::string def, format;
    bool all;
  };
  for (const Case& c : std::vector<Case>{
           {{"A.RDA"}, {"A.RDA"}, "", "", false},
           {{"--def", "D.RDF", "A.RDA", "--format=csv", "--all"}, {"A.RDA"}, "D.RDF", "csv", true},
           // The last value counts; a value is taken as it stands.
           {{"--def=X", "A", "--def", "--all"}, {"A"}, "--all", "", false},
           {{"--format="}, {}, "", "", false},
           // A lone "-" and whatever follows "--" are positional.
           {{"-", "--", "--all", "-h"}, {"-", "--all", "-h"}, "", "", false}}) {
    // Each case has its own environment, so output of an earlier case cannot show up in a later
    // one.
    ConsoleFaultEnv env;
    EnvScope scope(&env);
    SubcommandCall call("dump", kUsage, c.args);
    // The expected number of positional arguments is also the number asked for, so a wrong split
    // fails already here, and ASSERT then stops the test.
    ASSERT_TRUE(call.Read(kOptions, c.positional.size(), "").ok()) << Line(c.args);
    EXPECT_EQ(call.positional(), c.positional) << Line(c.args);
    EXPECT_EQ(call.Value("--def"), c.def) << Line(c.args);
    EXPECT_EQ(call.Value("--format"), c.format) << Line(c.args);
    EXPECT_EQ(call.Flag("--all"), c.all) << Line(c.args);
    // A successful Read must leave both streams empty.
    EXPECT_EQ(env.out() + env.err(), "") << Line(c.args);
  }
}

TEST(SubcommandCall, AnswersHelpAndWrongUsageItself) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out, err;
  };
  const std::string help = "(nápověda: rda dump --help)\n";
  // One positional argument is wanted throughout. "-h --all" has none and still ends with 0,
  // because help is answered before counting, and "-x=1" is reported whole, not cut at its "=".
  for (const Case& c :
       std::vector<Case>{{{"A.RDA", "--help"}, 0, kUsage, ""},
                         {{"-h", "--all"}, 0, kUsage, ""},
                         // Wrong usage wins over a request for help.
                         {{"-h", "--bad"}, 2, "", "rda: neznámá volba --bad " + help},
                         {{"--all=1"}, 2, "", "rda: neznámá volba --all=1 " + help},
                         {{"-x=1"}, 2, "", "rda: neznámá volba -x=1 " + help},
                         {{"A.RDA", "--def"}, 2, "", "rda: volba --def potřebuje hodnotu " + help},
                         {{"A.RDA", "B.RDA"}, 2, "", "rda: čeká jeden soubor " + help},
                         {{}, 2, "", "rda: čeká jeden soubor " + help}}) {
    ConsoleFaultEnv env;
    EnvScope scope(&env);
    SubcommandCall call("dump", kUsage, c.args);
    const Status status = call.Read(kOptions, 1, "čeká jeden soubor");
    // Not ok even after help, whose exit code is 0: the subcommand must not go on to its work.
    EXPECT_FALSE(status.ok()) << Line(c.args);
    EXPECT_EQ(Conclude(status), c.exit_code) << Line(c.args);
    EXPECT_EQ(env.out(), c.out) << Line(c.args);
    EXPECT_EQ(env.err(), c.err) << Line(c.args);
  }
  // Shared by both calls below, so the last check sees their lines together and in order.
  ConsoleFaultEnv env;
  EnvScope scope(&env);
  // UsageError needs no Read before it, as it uses only the subcommand's name.
  EXPECT_EQ(Conclude(SubcommandCall("load", kUsage, {}).UsageError("rda load čeká definici")),
            kUsageError);
  EXPECT_EQ(Conclude(UsageFailure("neznámý podpříkaz x", "")), kUsageError);
  EXPECT_EQ(env.err(),
            "rda: rda load čeká definici (nápověda: rda load --help)\n"
            "rda: neznámý podpříkaz x (nápověda: rda --help)\n");
}

}  // namespace
}  // namespace pv
