/*
 * Checks how PV120 arguments become settings and when they are refused, without opening a data
 * file. The tests go through one helper that puts the program name in front, calls the parser and
 * flattens its result. Most are tables of arguments with the expected values, and the failure
 * messages name the row. Limits are tested on both sides, with the longest name that fits and one
 * that is a byte longer.
 */
#include "pv120/run_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/errors.h"
#include "support/kamenicky.h"
#include "support/paths.h"

namespace pv {
namespace {

// The parser's result in flat form; `ok` is the opposite of `refused`.
struct Parsed {
  bool ok;
  RunSettings s;
  PStr error;
  MessagePage page;
};

// Parses the arguments after the program name.
Parsed Parse(const std::vector<std::string>& args) {
  // The pointers refer to the strings in `args`, which must outlive the call. No null pointer
  // closes the array, so the parser has to rely on argc alone.
  std::vector<const char*> argv = {"PV120"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  const Pv120Arguments parsed = ParsePv120Arguments(static_cast<int>(argv.size()), argv.data());
  return {!parsed.refused, parsed.settings, parsed.refusal.message, parsed.refusal.page};
}

TEST(ParsePv120Arguments, RefusesANameThatWouldBeCutToFit) {
  // Each name is formed whole and must fit 255 bytes: the definitions
  // (prefix + name + ".RDF"), the structure ("..\\STR21" + suffix +
  // ".RDA"), the turnover file and the statement files beside it.
  const std::string d244(244, 'd'), d245(245, 'd');
  // With "OBRATY.RDA" or a statement name such as "P12A07.RDA", both 10 bytes, dir240 gives 250
  // and fits. With dir246 the turnover file "O.RDA" makes 251 and fits, but a statement file makes
  // 256.
  const std::string dir240 = std::string(239, 'a') + "/", dir246 = std::string(245, 'a') + "/";
  struct Case {
    std::vector<std::string> args;
    std::string refused;  // the name refused; empty: none
  };
  // The first row sits exactly on the limit: 244 + 7 + 4 = 255 for STRUK21.RDF and 8 + 243 + 4 =
  // 255 for the structure. The next two rows add one byte each. The last row asks for statement 2
  // alone, so P12B is the name reported, not P12A.
  for (const Case& c : std::vector<Case>{
           {{"07", d244, dir240 + "OBRATY.RDA", "0", std::string(243, 's')}, ""},
           {{"07", d245, "OBRATY.RDA", "0"}, d245 + "STRUK21.RDF"},
           {{"07", "", "OBRATY.RDA", "0", std::string(244, 's')},
            "..\\STR21" + std::string(244, 's') + ".RDA"},
           {{"07", "", std::string(256, 't'), "0"}, std::string(256, 't')},
           // The directory of the statements ends in the system's own "\\".
           {{"07", "", dir246 + "O.RDA", "0"}, std::string(245, 'a') + "\\P12A07.RDA"},
           {{"07", "", dir246 + "O.RDA", "2"}, std::string(245, 'a') + "\\P12B07.RDA"}}) {
    Parsed p = Parse(c.args);
    EXPECT_EQ(p.ok, c.refused.empty()) << c.refused;
    if (c.refused.empty()) continue;
    PStr subject;
    // The expected text comes from the same message function, so this fixes which name is refused,
    // not the wording.
    EXPECT_EQ(p.error.str(), NameTooLongMessage(c.refused, &subject).str()) << c.refused;
  }
}

TEST(ParsePv120Arguments, RefusesFewerThanFourArgumentsWithTheUsageAndReportsNothing) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  // Only the number of arguments counts, not their content: three empty ones are refused, four
  // empty ones are accepted.
  for (const Case& c : std::vector<Case>{{{}, false},
                                         {{"07"}, false},
                                         {{"07", "D\\", "OBRATY.RDA"}, false},
                                         {{"", "", ""}, false},
                                         {{"07", "D\\", "OBRATY.RDA", "1"}, true},
                                         {{"", "", "", ""}, true}}) {
    Parsed p = Parse(c.args);
    EXPECT_EQ(p.ok, c.ok) << c.args.size() << " arguments";
    EXPECT_EQ(p.error.str(), c.ok ? std::string() : Pv120UsageText().str())
        << c.args.size() << " arguments";
    // The page is the same for accepted and refused lines, so a default Failure must carry it too.
    EXPECT_EQ(p.page, MessagePage::kKamenicky) << c.args.size() << " arguments";
    // Parsing shows nothing and ends nothing: main does that.
  }
}

TEST(ParsePv120Arguments, MonthIsTwoCharactersWithALeadingZero) {
  struct Case {
    const char* arg;
    const char* month;
  };
  // The month is not checked for digits, so "x" becomes "0x", and an empty one gets the "0" but no
  // second character.
  for (const Case& c : std::initializer_list<Case>{
           {"7", "07"}, {"07", "07"}, {"2005", "20"}, {"123", "12"}, {"", "0"}, {"x", "0x"}}) {
    Parsed p = Parse({c.arg, "D\\", "T", "0"});
    EXPECT_EQ(p.s.month, c.month) << c.arg;
    // Assigning a month must not widen the field: its capacity of 2 is part of the setting.
    EXPECT_EQ(p.s.month.capacity(), 2) << c.arg;
  }
}

TEST(ParsePv120Arguments, StatementTypeFromTheFirstCharacter) {
  struct Case {
    const char* arg;
    int type;
  };
  // Later characters are ignored, so "31" means 3, while the leading blank of " 1" already decides
  // for 0.
  for (const Case& c : std::initializer_list<Case>{{"0", 0},
                                                   {"1", 1},
                                                   {"2", 2},
                                                   {"3", 3},
                                                   {"31", 3},
                                                   {"x", 0},
                                                   {"9", 0},
                                                   {"", 0},
                                                   {"4", 0},
                                                   {" 1", 0}}) {
    EXPECT_EQ(Parse({"07", "D\\", "T", c.arg}).s.statement_type, c.type) << c.arg;
  }
}

TEST(ParsePv120Arguments, RegroupOnlyForASixthArgumentOfExactly4) {
  struct Case {
    std::vector<std::string> args;
    bool regroup;
    const char* suffix;
  };
  // A "4" in fifth place is a suffix and does not regroup. In sixth place it must match whole, so
  // "04", "4 " and "44" leave the switch off, and a seventh argument changes nothing.
  for (const Case& c : std::vector<Case>{{{"07", "D\\", "T", "3"}, false, ""},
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

TEST(ParsePv120Arguments, PathsAreKeptUnchanged) {
  Parsed p = Parse({"07", "C:\\DEF\\", "C:\\DATA\\OBRATY.RDA", "1"});
  EXPECT_EQ(p.s.definition_prefix, "C:\\DEF\\");
  EXPECT_EQ(p.s.turnover_path, "C:\\DATA\\OBRATY.RDA");
  // The path carries no extension yet; the parser counts ".RDF" in its length check all the same.
  EXPECT_EQ(DefinitionPath(p.s, "STRUK21"), "C:\\DEF\\STRUK21");
  // No separator is put between prefix and name.
  EXPECT_EQ(DefinitionPath(Parse({"07", "DEF", "T", "1"}).s, "PV120"), "DEFPV120");
}

TEST(Pv120UsageText, BeginsWithABlankAndIsKamenicky) {
  // The byte is spelled out so that the test does not rest on the converter alone. The escape ends
  // after "98" because "k" is no hexadecimal digit.
  EXPECT_EQ(Pv120UsageText().str(), " PV120 MM Adresar-RDF Vstup-soubor Typ-v\x98kazu");
  EXPECT_EQ(Pv120UsageText().str(),
            Utf8ToKamenicky(" PV120 MM Adresar-RDF Vstup-soubor Typ-výkazu"));
}

}  // namespace
}  // namespace pv
