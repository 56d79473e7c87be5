#include "pv120/run_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kamenicky.h"

namespace pv {
namespace {

struct Parsed {
  bool ok;
  RunSettings s;
};

Parsed Parse(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  Parsed p;
  p.ok = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &p.s);
  return p;
}

TEST(ParseCommandLine, FewerThanFourArgumentsAreRefused) {
  EXPECT_FALSE(Parse({}).ok);
  EXPECT_FALSE(Parse({"07", "D\\", "OBRATY.RDA"}).ok);
  EXPECT_TRUE(Parse({"07", "D\\", "OBRATY.RDA", "1"}).ok);
}

TEST(ParseCommandLine, MonthIsTwoCharactersWithALeadingZero) {
  struct Case { const char* arg; const char* month; };
  for (const Case& c : std::initializer_list<Case>{
           {"7", "07"}, {"07", "07"}, {"2005", "20"}, {"123", "12"}, {"", "0"},
           {"x", "0x"}}) {
    Parsed p = Parse({c.arg, "D\\", "T", "0"});
    EXPECT_EQ(p.s.month, c.month) << c.arg;
    EXPECT_EQ(p.s.month.capacity(), 2) << c.arg;
  }
}

TEST(ParseCommandLine, StatementTypeFromTheFirstCharacter) {
  struct Case { const char* arg; int type; };
  for (const Case& c : std::initializer_list<Case>{
           {"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"31", 3}, {"x", 0},
           {"9", 0}, {"", 0}, {"4", 0}, {" 1", 0}}) {
    EXPECT_EQ(Parse({"07", "D\\", "T", c.arg}).s.statement_type, c.type) << c.arg;
  }
}

TEST(ParseCommandLine, RegroupOnlyForASixthArgumentOfExactly4) {
  struct Case { std::vector<std::string> args; bool regroup; const char* suffix; };
  for (const Case& c : std::vector<Case>{
           {{"07", "D\\", "T", "3"}, false, ""},
           {{"07", "D\\", "T", "3", "4"}, false, "4"},
           {{"07", "D\\", "T", "3", "", "4"}, true, ""},
           {{"07", "D\\", "T", "3", ".OLD", "4"}, true, ".OLD"},
           {{"07", "D\\", "T", "3", "X", "04"}, false, "X"},
           {{"07", "D\\", "T", "3", "X", "4 "}, false, "X"},
           {{"07", "D\\", "T", "3", "X", "44"}, false, "X"},
           {{"07", "D\\", "T", "3", "X", "4", "extra"}, true, "X"}}) {
    Parsed p = Parse(c.args);
    EXPECT_EQ(p.s.regroup, c.regroup) << c.args.size() << " " << c.args.back();
    EXPECT_EQ(p.s.structure_suffix, c.suffix) << c.args.size() << " " << c.args.back();
  }
}

TEST(ParseCommandLine, PathsAreKeptUnchanged) {
  Parsed p = Parse({"07", "C:\\DEF\\", "C:\\DATA\\OBRATY.RDA", "1"});
  EXPECT_EQ(p.s.definition_prefix, "C:\\DEF\\");
  EXPECT_EQ(p.s.turnover_path, "C:\\DATA\\OBRATY.RDA");
  EXPECT_EQ(DefinitionPath(p.s, "STRUK21"), "C:\\DEF\\STRUK21");
  // No separator is put between prefix and name.
  EXPECT_EQ(DefinitionPath(Parse({"07", "DEF", "T", "1"}).s, "PV120"), "DEFPV120");
}

TEST(UsageText, BeginsWithABlankAndIsKamenicky) {
  EXPECT_EQ(UsageText().str(), " PV120 MM Adresar-RDF Vstup-soubor Typ-v\x98kazu");
  EXPECT_EQ(UsageText().str(), Utf8ToKamenicky(" PV120 MM Adresar-RDF Vstup-soubor Typ-výkazu"));
}

}  // namespace
}  // namespace pv
