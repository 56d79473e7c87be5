#include "pv150/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/errors.h"
#include "support/kamenicky.h"
#include "support/paths.h"
#include "testing/fault_env.h"

namespace pv {
namespace {

struct Parsed {
  bool ok;
  CommandLine cl;
  std::string error;
  MessagePage page;
};

// Parses the arguments after the program name.
// The working directory of the runs parsed here.
class WorkingDirEnv : public FaultEnv {
 public:
  std::string dir = "/M";
  std::string CurrentDir() override { return dir; }
};

Parsed Parse(std::vector<const char*> args, const std::string& working_dir = "/M") {
  args.insert(args.begin(), "PV150");
  WorkingDirEnv env;
  env.dir = working_dir;
  const Pv150Arguments parsed =
      ParsePv150Arguments(static_cast<int>(args.size()), args.data(), &env);
  return {!parsed.refused, parsed.settings, parsed.refusal.message.str(), parsed.refusal.page};
}

TEST(CommandLine, FormsTheFileNamesFromMonthAndPrefixes) {
  struct Case {
    std::vector<const char*> args;
    const char *structure, *line_output;
  };
  for (const Case& c : std::vector<Case>{
           {{"07", "D:\\DEF\\", "C:\\DATA\\"}, "STRUK08", "C:\\DATA\\P15007.RDA"},
           {{"7", "", "x/"}, "STRUK08", "x/P15007.RDA"},
           {{"123", "", ""}, "STRUK08", "P15012.RDA"},
           {{"12", "", "", "15"}, "STR0816", "P15012.RDA"},
           {{"12", "", "", "150"}, "STR0816", "P15012.RDA"},
           {{"12", "", "", "1"}, "STRUK08", "P15012.RDA"},
           {{"12", "", "", "16"}, "STRUK08", "P15012.RDA"},
           {{"12", "", "", "015"}, "STRUK08", "P15012.RDA"},
       }) {
    Parsed p = Parse(c.args);
    std::string line = std::string(c.args[0]) + " " + c.args[1] + " " + c.args[2];
    ASSERT_TRUE(p.ok) << line;
    EXPECT_EQ(StructureName(p.cl), c.structure) << line;
    EXPECT_EQ(LineOutputPath(p.cl), c.line_output) << line;
    EXPECT_EQ(p.error, "") << line;
  }
  Parsed p = Parse({"01", "D:\\DEF\\", "C:\\DATA\\"});
  EXPECT_EQ(DefinitionPath(p.cl, "PV150"), "D:\\DEF\\PV150");
  EXPECT_EQ(InputPath(p.cl), "C:\\DATA\\P150.RDA");
  EXPECT_EQ(UnmatchedPath(p.cl), "C:\\DATA\\P150MD.RDA");
}

TEST(CommandLine, RefusesShortLinesAndMonthsThatNameAnotherFileAndReportsNothing) {
  const std::string usage = Utf8ToKamenicky("PV150 MM číslo-uživatele pracovní-adresář");
  struct Case {
    std::vector<const char*> args;
    std::string report;
  };
  for (const Case& c : std::vector<Case>{
           {{}, usage},
           {{"07", "DEF"}, usage},
           // An empty month would make the line output "P150.RDA", the input.
           {{"", "", ""}, usage},
           // Month "MD" would make it "P150MD.RDA", the unmatched output.
           {{"MD", "", ""}, Utf8ToKamenicky("PV150: neplatný měsíc MD")},
           // Data files are found ignoring letter case: "md" is the same file.
           {{"md", "", ""}, Utf8ToKamenicky("PV150: neplatný měsíc md")},
           // Only the first two characters of the month count.
           {{"MDX", "", ""}, Utf8ToKamenicky("PV150: neplatný měsíc MD")},
       }) {
    Parsed p = Parse(c.args);
    EXPECT_FALSE(p.ok) << c.args.size() << " arguments";
    EXPECT_EQ(p.error, c.report) << c.args.size() << " arguments";
    EXPECT_EQ(p.page, MessagePage::kKamenicky) << c.args.size() << " arguments";
    // Parsing shows nothing and ends nothing: main does that.
  }
}

TEST(CommandLine, RefusesANameThatWouldBeCutToFit) {
  // Each name is formed whole and must fit 255 bytes: the definitions
  // (prefix + name + ".RDF"), the structure in the parent of the working
  // directory, the input and both outputs (prefix + name).
  const std::string d244(244, 'd'), d245(245, 'd'), p245(245, 'p'), p246(246, 'p');
  const std::string w240 = "/" + std::string(239, 'w'), w241 = "/" + std::string(240, 'w');
  struct Case {
    std::string definitions, data, working_dir, variant;
    std::string refused;  // the name refused; empty: none
  };
  for (const Case& c : std::vector<Case>{
           {d244, p245, w240, "", ""},
           {d245, "", "/M", "", d245 + "STRUK08.RDF"},
           {d245, "", "/M", "15", d245 + "STR0816.RDF"},
           {"", p246, "/M", "", p246 + "P15007.RDA"},
           {"", "", w241, "", w241 + "\\..\\STRUK08.RDA"},
           // An argument longer than any name, not only its sum.
           {"", std::string(300, 'p'), "/M", "", std::string(300, 'p') + "P150.RDA"}}) {
    Parsed p =
        Parse({"07", c.definitions.c_str(), c.data.c_str(), c.variant.c_str()}, c.working_dir);
    EXPECT_EQ(p.ok, c.refused.empty()) << c.refused;
    if (c.refused.empty()) continue;
    PStr subject;
    EXPECT_EQ(p.error, NameTooLongMessage(c.refused, &subject).str()) << c.refused;
  }
}

}  // namespace
}  // namespace pv
