// rda doctor on the sample month of examples/ and on broken variants of it
// made at test time, run as a person runs it: the real rda in the month's
// working directory, next to the real programs.

#include "tools/cmd/doctor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/sample_month_testing.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using rda_testing::kPv120Args;
using rda_testing::kPv150Args;
using rda_testing::SampleMonth;

// `text` with the first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // Only the first match changes, so `from` has to be long enough to pick its line: the callers
  // pass the start of a CSV line with its account range.
  const size_t at = text.find(from);
  // A sample that no longer holds `from` would otherwise be loaded unspoiled, and the case would
  // fail later for a reason hard to trace back to here.
  if (at == std::string::npos) throw std::runtime_error("not in the source: " + from);
  return text.replace(at, from.size(), to);
}

// A definition without the line of one field.
void DropField(const SampleMonth& month, const std::string& rdf, const std::string& ident) {
  const std::string path = month.Path("RDF/" + rdf + ".RDF");
  std::string text = SampleMonth::Read(path);
  // The line end in front and the blank behind make this match a whole identifier at the start of
  // a line: "KM" is not found inside a longer name. The first line of a definition has no line end
  // before it and so cannot be dropped this way.
  const size_t at = text.find("\r\n" + ident + " ");
  // A fatal assertion returns from this helper alone. The calling case goes on with its definition
  // unchanged and then fails on its expected report lines too.
  ASSERT_NE(at, std::string::npos);
  // The search starts at + 2 to step over the line end just found; from `at` it would find that
  // same one and erase nothing. What goes is the leading CR LF and the line's text, while the next
  // CR LF stays. On the last line without a line end, npos makes the count too large and erase
  // stops at the end of the text.
  text.erase(at, text.find("\r\n", at + 2) - at);
  testing::WriteFile(path, text);
}

// The names and sizes of the files of a directory.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    // With the size beside the name, a file that grows or shrinks shows up as well as one that is
    // added or removed.
    names.push_back(e.path().filename().string() + " " + std::to_string(e.file_size()));
  }
  // Directory iteration has no promised order; two listings can be compared only once sorted.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RdaDoctor, SampleMonthIsCleanAndNothingIsWritten) {
  SampleMonth month;
  // Taken before the first doctor call and compared after both programs were looked at, so a file
  // written by either call shows.
  const std::vector<std::string> before = Listing(month.Path("data"));
  for (const std::string program : {"PV120", "PV150"}) {
    const std::string args = program == "PV120" ? kPv120Args : kPv150Args;
    const testing::RunResult r = month.Run("rda", "doctor " + program + " " + args);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    // The word with a blank behind it is how a finding's line begins. The summary expected below,
    // "0 chyb, 0 varování", contains neither text by itself.
    EXPECT_EQ(r.out.find("chyba "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("varování "), std::string::npos) << r.out;
    // Notes count neither as errors nor as warnings and leave the exit code at 0: the PV150 report
    // on this same month carries the one on account 562000.
    EXPECT_NE(r.out.find(program + ": 0 chyb, 0 varování"), std::string::npos) << r.out;
  }
  EXPECT_EQ(Listing(month.Path("data")), before);

  // The financial accounts lie in no range on purpose: noted with their
  // totals, not warned of.
  const testing::RunResult r = month.Run("rda", std::string("doctor PV150 ") + kPv150Args);
  EXPECT_NE(r.out.find("poznámka  ./P150.RDA, věta 20: účet 562000 nepatří do žádného "
                       "rozsahu struktury: 1 věta, KM 2925.00, KD 0.00"),
            std::string::npos)
      << r.out;
  // After the runs, their outputs are noted as files a new run replaces.
  ASSERT_EQ(month.Run("PV120", kPv120Args).exit_code, 0);
  // The output name is made of the statement's letter and the month: statement 1 of month 03 is
  // P12A03.RDA, just as statement 2 of month 13 is P12B13.RDA in the test of hints.
  EXPECT_NE(month.Run("rda", std::string("doctor PV120 ") + kPv120Args)
                .out.find("poznámka  P12A03.RDA: výkaz 1 existuje a běh ho vytvoří znovu"),
            std::string::npos);
}

// Each case spoils a fresh month, has the doctor report on it, and then runs the program itself on
// the same files. The second run ties the report to reality: in this table the cases reported as
// errors end the run with 1, those reported as warnings let it end with 0.
TEST(RdaDoctor, NamesEachProblemOfABrokenMonthAsTheRunMeetsIt) {
  struct Case {
    const char* what;
    // Receives the case's own month before anything runs. It is empty where the command line alone
    // is at fault.
    std::function<void(SampleMonth&)> spoil;
    const char* program;
    std::string args;
    std::vector<std::string> lines;  // lines of the report, in part
    int run_exit;                    // what the program itself then does
  };
  const std::vector<Case> cases = {
      {"turnover definition lacking KM: read as 0, the run ends well",
       [](SampleMonth& m) { DropField(m, "OBRATY", "KM"); },
       "PV120",
       kPv120Args,
       {"varování  OBRATY.RDA: definice nemá položku KM: PV120 ji čte jako prázdný text, tedy "
        "0, a 8 řádků struktury s kódy částky 12, 11 z ní dostane nesprávné částky"},
       0},
      {"input definition lacking KM: PV150 stops at the first record",
       [](SampleMonth& m) { DropField(m, "PV150", "KM"); },
       "PV150",
       kPv150Args,
       {"chyba     ./P150.RDA: definice nemá položku KM: Chyba: KM: identifikátor položky "
        "není v RDF"},
       1},
      {"overlapping range: the cash accounts count in two rows of the balance sheet",
       [](SampleMonth& m) {
         // The range of record 2 is stretched from 199999 to 229999 and so swallows 210000–229999
         // of record 4. Turnover accounts 211000 and 221100 lie in both, hence one warning about
         // the structure and one for each account.
         m.Load("STRUK21", "STR21.RDA",
                Replaced(SampleMonth::Source("STR21"), "110000,199999,5,", "110000,229999,5,"));
       },
       "PV120",
       kPv120Args,
       {"varování  ..\\STR21.RDA, věta 2: rozsah 110000–229999 (strana 1, řádek 2) se ve výkazu "
        "1, sloupci 1 překrývá s rozsahem 210000–229999 věty 4 (strana 1, řádek 4): účty "
        "210000–229999 se započtou dvakrát",
        // Each turnover account inside both, with its cells.
        "varování  OBRATY.RDA, věta 6: účet 211000 se ve výkazu 1, sloupci 1 započte dvakrát: "
        "věty struktury 2 (strana 1, řádek 2) a 4 (strana 1, řádek 4)",
        "varování  OBRATY.RDA, věta 7: účet 221100 se ve výkazu 1, sloupci 1 započte dvakrát"},
       0},
      {"structure lines that write nothing, or 0, and an account no line of the statements holds",
       [](SampleMonth& m) {
         // Both lines of 461000–461999 must go, since either one left would still cover account
         // 461000. That leaves records 0 to 45, so the three appended lines are records 46 to 48.
         std::string csv = SampleMonth::Source("STR21");
         csv = Replaced(csv, "461000,461999,6,1,2,4,1,C. Závazky k úvěrovým institucím\n", "");
         csv = Replaced(csv, "461000,461999,10,1,2,4,2,C. Závazky k úvěrovým institucím\n", "");
         // Each appended line has one thing wrong: a range with its ends swapped, amount code 15,
         // and statement 4.
         m.Load("STRUK21", "STR21.RDA",
                csv +
                    "900000,800000,5,1,1,9,1,Obrácený rozsah\n"
                    "601000,602999,15,2,1,9,1,Bez vzorce\n"
                    "601000,602999,2,4,1,9,1,Výkaz 4\n");
       },
       "PV120",
       kPv120Args,
       {"varování  ..\\STR21.RDA, věta 46: rozsah 900000–800000 (SUAU1 > SUAU2) nezahrne žádný "
        "účet",
        "varování  ..\\STR21.RDA, věta 47: kód částky TYPVYP 15 nemá vzorec: buňky řádku (strana "
        "1, "
        "řádek 9) dostanou 0",
        "varování  ..\\STR21.RDA, věta 48: výkaz VYKAZ 4 neexistuje (jen 1, 2, 3): řádek "
        "601000–602999 se nikam nezapíše",
        "varování  OBRATY.RDA, věta 17: účet 461000 má částky, ale žádný řádek výkazu 1 ani 2 ho "
        "nezahrnuje: ve výkazech chybí"},
       0},
      {"regrouping asked for with statement 1 alone",
       [](SampleMonth&) {},
       "PV120",
       "03 ../RDF/ OBRATY.RDA 1 \"\" 4",
       {"varování  příkazová řádka: šestý argument 4 platí jen s typem výkazu 3: s typem 1 "
        "zůstanou "
        "vytvořené výkazy prázdné"},
       0},
      {"ungrouped input: the first record of 01/100/NAB moved to the end",
       [](SampleMonth& m) {
         std::string csv = SampleMonth::Source("P150");
         // The line end belongs to the text, so the line is taken out whole and can be appended as
         // a line of its own.
         const std::string first = "01,100,NAB,501100,48236.50,0.00\n";
         // Records count from 0. The group's next record moves up to 0, where the report says the
         // group was first met, and the moved one comes last as record 25.
         csv = Replaced(csv, first, "") + first;
         m.Load("PV150", "data/P150.RDA", csv);
       },
       "PV150",
       kPv150Args,
       {"varování  ./P150.RDA, věta 25: skupina 01/100/NAB (poprvé ve větě 0) se vrací po "
        "skupině 01/300/000: PV150 zapíše její řádky znovu"},
       0},
      {"a posting with sign 7",
       [](SampleMonth& m) {
         // The last digit of the posting is its sign: 131302 becomes 131307, and the message names
         // 7.
         m.Load(
             "STRUK08", "STRUK08.RDA",
             Replaced(SampleMonth::Source("STRUK08"), "511,518999,131302,", "511,518999,131307,"));
       },
       "PV150",
       kPv150Args,
       {"STRUK08.RDA, věta 2: rozúčtování TEXT15 běh odmítne: Chyba:  STRUK08: znak napoctu = 7"},
       1},
      {"a statement file that is the turnover file",
       [](SampleMonth& m) { fs::copy_file(m.Path("data/OBRATY.RDA"), m.Path("data/P12A03.RDA")); },
       "PV120",
       "03 ../RDF/ P12A03.RDA 1",
       {"chyba     P12A03.RDA: Chyba: P12A03.RDA: výstupní soubor je totožný se vstupním "
        "souborem"},
       1},
      {"month MD would name the unmatched output",
       [](SampleMonth&) {},
       "PV150",
       "MD ../RDF/ ./",
       {"chyba     příkazová řádka: Chyba: PV150: neplatný měsíc MD"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so neither the damage nor the files written by a run reach the next
    // one.
    SampleMonth month;
    c.spoil(month);
    const testing::RunResult r =
        month.Run("rda", std::string("doctor ") + c.program + " " + c.args);
    // Warnings alone give exit code 1 too, even where the program itself then ends with 0.
    EXPECT_EQ(r.exit_code, 1);
    for (const std::string& line : c.lines) EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    // The program comes after the doctor because it may write outputs, and the doctor has to see
    // the month as it was before the run.
    EXPECT_EQ(month.Run(c.program, c.args).exit_code, c.run_exit);
  }
}

TEST(RdaDoctor, HintsNameTheFixOfACommandLine) {
  // One month serves all the cases here, as they differ in working directory and command line and
  // leave the input files alone.
  SampleMonth month;
  // The sample tree's parent: the structure would be looked for there from
  // the tree itself.
  const std::string outside = fs::canonical(month.Path(".")).parent_path().string();
  struct Case {
    // Matters because PV120 and PV150 look for their structure in the parent of the working
    // directory: from "data" that is the tree, from "." it is the directory above the tree, where
    // STR21.RDA and STRUK08.RDA are not found.
    const char* dir;  // the working directory in the tree
    const char* program;
    const char* args;
    std::vector<std::string> lines;
    // Not to be derived from the severity: a DEF-PREFIX without its slash is a warning and the run
    // ends with 1, month 13 is a warning and the run ends with 0.
    int run_exit;
  };
  // The list is a temporary that the loop keeps alive to its end; its texts are put together at
  // run time because one of them contains `outside`.
  for (const Case& c : std::vector<Case>{
           {".",
            "PV120",
            "03 RDF/ data/OBRATY.RDA 0",
            {"chyba     ..\\STR21.RDA: struktura: Chyba: ..\\STR21.RDA: soubor nenalezen 31\n"
             "          rada: PV120 čte strukturu vždy z nadřazeného adresáře pracovního "
             "adresáře, zde z " +
             outside +
             ", a STR21.RDA tam není: spusťte PV120 v adresáři "
             "měsíce, jehož nadřazený adresář strukturu má\n"},
            1},
           {".",
            "PV150",
            "03 RDF/ data/",
            {"a STRUK08.RDA tam není: spusťte PV150 v adresáři měsíce"},
            1},
           {"data",
            "PV120",
            "03 ../RDF OBRATY.RDA 0",
            {"varování  příkazová řádka: DEF-PREFIX ../RDF nekončí „/“: běh k němu přidá "
             "jméno, jak stojí (../RDFSTRUK21.RDF), ale STRUK21.RDF leží v ../RDF/\n"
             "          rada: zadejte ../RDF/\n"},
            1},
           {"data",
            "PV150",
            "03 ../RDF/ .",
            {"varování  příkazová řádka: DATA-PREFIX . nekončí „/“", "rada: zadejte ./"},
            1},
           {"data",
            "PV120",
            "13 ../RDF/ OBRATY.RDA 2",
            {"varování  příkazová řádka: měsíc 13 není 01 až 12: běh ho přesto vezme a "
             "zapíše P12B13.RDA\n"
             "          rada: první argument je měsíc dvěma číslicemi, 01 až 12"},
            0},
           {"data",
            "PV150",
            "00 ../RDF/ ./",
            {"měsíc 00 není 01 až 12: běh ho přesto vezme a "
             "zapíše ./P15000.RDA"},
            0},
           {"data",
            "PV120",
            "03 ../RDF/ ../RDF/OBRATY.RDF 0",
            {"varování  příkazová řádka: ../RDF/OBRATY.RDF je definice (.RDF), ne datový "
             "soubor: na jeho místě čeká běh soubor obratů (OBRATY.RDA)"},
            1},
           {"data",
            "PV150",
            "03 ../RDF/PV150.RDF ./",
            {"varování  příkazová řádka: DEF-PREFIX ../RDF/PV150.RDF je definice, ne adresář",
             "rada: DEF-PREFIX je adresář s „/“ na konci, v němž leží PV150.RDF"},
            1},
           {"data",
            "PV150",
            "03 ../RDF/ P150.RDA",
            {"DATA-PREFIX P150.RDA je datový soubor, ne adresář"},
            1}}) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    const testing::RunResult r =
        month.In(c.dir, "rda", std::string("doctor ") + c.program + " " + c.args);
    EXPECT_EQ(r.exit_code, 1);
    // Where an expected text spans a line end, it also fixes that the hint stands directly under
    // its finding.
    for (const std::string& line : c.lines) EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    EXPECT_EQ(month.In(c.dir, c.program, c.args).exit_code, c.run_exit);
  }
  // The sample month as it is asks for no fix.
  EXPECT_EQ(month.Run("rda", std::string("doctor PV120 ") + kPv120Args).out.find("rada:"),
            std::string::npos);
}

TEST(RdaDoctor, JsonGivesSeverityKindFileAndRecord) {
  SampleMonth month;
  month.Load(
      "STRUK08", "STRUK08.RDA",
      Replaced(Replaced(SampleMonth::Source("STRUK08"), "511,518999,131302,", "511,518999,131307,"),
               "551,551999,151302,", "551,551999,951302,"));
  // The program's name is given in small letters here, and the doctor's own option follows the
  // program's arguments.
  const testing::RunResult r =
      month.Run("rda", std::string("doctor pv150 ") + kPv150Args + " --format json");
  EXPECT_EQ(r.exit_code, 1);
  // Both refused postings, not only the first that ends the run.
  EXPECT_NE(r.out.find("{\"severity\": \"error\", \"kind\": \"posting\", \"file\": "),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"record\": 2, \"message\": \"rozúčtování TEXT15 běh odmítne: Chyba:  "
                       "STRUK08: znak napoctu = 7\"}"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"record\": 4, \"message\": \"rozúčtování TEXT15 běh odmítne: Chyba:  "
                       "STRUK08: radek =  95\"}"),
            std::string::npos)
      << r.out;
  // The totals agree with the two findings above; a doctor that stopped at the first refused
  // posting, as the run does, would count 1.
  EXPECT_NE(r.out.find("\"errors\": 2, \"warnings\": 0"), std::string::npos) << r.out;
}

// Code 2 keeps a command that rda cannot take apart from code 1, which means that the doctor found
// something.
TEST(RdaDoctor, WrongUsageIsExitCode2) {
  SampleMonth month;
  // In turn: no program named, a program the doctor does not know, an unknown output format, and
  // an unknown option after valid arguments.
  for (const char* args : {"doctor", "doctor PV130 03 ../RDF/ ./", "doctor PV150 --format xml",
                           "doctor PV150 03 ../RDF/ ./ --shown x"}) {
    EXPECT_EQ(month.Run("rda", args).exit_code, 2) << args;
  }
}

}  // namespace
}  // namespace pv
