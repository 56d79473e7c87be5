#include "pv150/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/errors.h"
#include "support/kamenicky.h"

namespace pv {
namespace {

std::vector<std::string> g_reports;
void RecordReport(const PStr& message, MessagePage, const PStr&) { g_reports.push_back(message.str()); }

struct Parsed {
  bool ok;
  CommandLine cl;
  std::string error;
  MessagePage page;
  std::vector<std::string> reports;  // what reached the error hook
};

// Parses the arguments after the program name, with a hook that keeps
// whatever reaches it instead of ending the test.
Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "PV150");
  g_reports.clear();
  const ErrorHookFn old_hook = GetErrorHook();
  SetErrorHook(RecordReport);
  const Pv150Arguments parsed = ParsePv150Arguments(static_cast<int>(args.size()), args.data());
  SetErrorHook(old_hook);
  return {!parsed.refused, parsed.settings, parsed.error.str(), parsed.error_page, g_reports};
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
    EXPECT_TRUE(p.reports.empty()) << line;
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
    EXPECT_TRUE(p.reports.empty()) << c.args.size() << " arguments";
  }
}

}  // namespace
}  // namespace pv
