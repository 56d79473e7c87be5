// PV120 under failing file operations: a month with all three statements
// and a month with the regrouped statement 3, each run with every file
// operation failing in turn (see fault_loop.h).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fault_loop.h"
#include "pv120/main_pass.h"
#include "pv120/run_settings.h"
#include "testing/fixture.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using testing::RdfField;
using testing::Record;

// Builds a small PV120 month in a temporary directory and hands its run to the fault loop. The
// definition texts and the data records are made separately, so the word offsets used for the
// records must agree with those in the texts. Tree lays the files out on disk. For each set of
// arguments the test makes a new Tree, parses the arguments once, and gives the loop a function
// that performs the run, with lists of the files read and made.
const char* const kAmounts[10] = {"PM", "PD", "M1", "D1", "KM", "KD", "OM", "OD", "ZM", "ZD"};

std::string TurnoverRdf() {
  std::vector<std::string> lines = {"OBRATY.RDA", "34 68", RdfField("MD", 5, 1, 0, 6, 6)};
  // Each amount takes three words: PM starts at word 3, PD at 6 and the tenth, ZD, at 30. VM
  // follows at word 33, the last of the 34.
  for (int i = 0; i < 10; i++) lines.push_back(RdfField(kAmounts[i], 4, 3 + 3 * i, 200, 3, 14));
  lines.push_back(RdfField("VM", 1, 33, 15, 1, 1));
  lines.push_back("$");
  return testing::RdfText(lines);
}

std::string StructureRdf() {
  return testing::RdfText({"STR21.RDA", "13 26", RdfField("SUAU1", 4, 1, 0, 2, 8),
                           RdfField("SUAU2", 4, 3, 0, 2, 8), RdfField("TYPVYP", 1, 5, 0, 16, 5),
                           RdfField("VYKAZ", 1, 6, 0, 16, 5), RdfField("STRANA", 4, 7, 0, 2, 8),
                           RdfField("RAD", 4, 9, 0, 2, 8), RdfField("SLOUP", 1, 11, 0, 16, 5),
                           RdfField("VM", 1, 12, 15, 1, 1), "$"});
}

std::string StatementRdf() {
  return testing::RdfText({"P12A.RDA", "22 44", RdfField("STRANA", 4, 1, 0, 2, 8),
                           RdfField("RAD", 4, 3, 0, 2, 8), RdfField("SLOUP", 1, 5, 0, 8, 3),
                           RdfField("KCS", 4, 6, 200, 3, 14), RdfField("KCD", 4, 9, 200, 3, 14),
                           RdfField("KCStis", 4, 12, 0, 3, 12), RdfField("ODCH", 4, 15, 200, 3, 14),
                           RdfField("POMOC", 4, 18, 0, 3, 12), RdfField("VM", 1, 21, 15, 1, 1),
                           "$"});
}

// Structure lines: accounts from, to, formula, statement, page, row, column.
testing::Bytes Structure() {
  // The ranges overlap, so one account can fall under several lines: 311100 lies in the first,
  // second and fifth. The third and fourth lines share a range but name different cells of
  // statement 3.
  const int lines[][7] = {{311000, 311999, 1, 1, 1, 1, 1},
                          {311000, 399999, 3, 2, 1, 2, 1},
                          {500000, 599999, 4, 3, 2, 1, 2},
                          {500000, 599999, 1, 3, 2, 3, 1},
                          {100000, 999999, 11, 1, 3, 1, 1}};
  std::vector<Record> records;
  for (const auto& l : lines) {
    Record r(13);
    // Offsets and lengths repeat those in StructureRdf, such as words 1 and 2 for SUAU1, so a
    // change to one needs the same change in the other.
    r.Decimal(1, 2, l[0]).Decimal(3, 2, l[1]).Word(5, l[2]).Word(6, l[3]);
    r.Decimal(7, 2, l[4]).Decimal(9, 2, l[5]).Word(11, l[6]).Check();
    records.push_back(r);
  }
  return testing::PlainDataFile(records, 13, records.size());
}

testing::Bytes Turnovers() {
  // The accounts are not in ascending order, as 311300 follows 900000. The latter lies only in the
  // range 100000 to 999999 of Structure.
  const char* accounts[] = {"311100", "311200", "501000", "502000", "900000", "311300"};
  std::vector<Record> records;
  for (int i = 0; i < 6; i++) {
    Record r(34);
    r.Packed(1, 0, accounts[i]);
    // No amount occurs twice in the file: the first record runs from 800 to 1133, the second from
    // 1800 to 2133, and the sixth ends at 6133.
    for (int a = 0; a < 10; a++) r.Decimal(3 + 3 * a, 3, (i + 1) * 1000 + a * 37 - 200);
    // Only the fourth record, account 502000, gets its VM bit set.
    r.Bits(33, 15, 1, i == 3).Check();
    records.push_back(r);
  }
  return testing::PlainDataFile(records, 34, records.size());
}

struct Tree {
  testing::TempDir root;
  // Must stay declared after root, since members are initialised in declaration order and this one
  // calls root.Sub.
  std::string work = root.Sub("work");
  Tree() {
    fs::create_directories(root.Sub("def"));
    fs::create_directories(work);
    testing::WriteFile(root.Sub("def/OBRATY.RDF"), TurnoverRdf());
    testing::WriteFile(root.Sub("def/STRUK21.RDF"), StructureRdf());
    testing::WriteFile(root.Sub("def/PV120.RDF"), StatementRdf());
    testing::WriteFile(root.Sub("STR21.RDA"), Structure());
    testing::WriteFile(work + "/OBRATY.RDA", Turnovers());
  }
};

TEST(Pv120FaultLoop, EveryFailingFileOperationEndsTheRunWithAMessageAndSparesTheInputs) {
  struct Run {
    const char* title;
    std::vector<const char*> args;
    std::vector<std::string> outputs;
  };
  const Run runs[] = {
      {"PV120 all statements",
       {"07", "../def/", "OBRATY.RDA", "0"},
       {"P12A07.RDA", "P12B07.RDA", "P12C07.RDA"}},
      {"PV120 regrouped statement 3", {"07", "../def/", "OBRATY", "3", "", "4"}, {"P12C07.RDA"}},
  };
  for (const Run& r : runs) {
    // A new tree for each run keeps the statements written by one run out of the directory of the
    // next.
    Tree tree;
    fault_loop::Program p;
    p.work = tree.work;
    p.inputs = {tree.root.Sub("def/OBRATY.RDF"), tree.root.Sub("def/STRUK21.RDF"),
                tree.root.Sub("def/PV120.RDF"), tree.root.Sub("STR21.RDA"),
                tree.work + "/OBRATY.RDA"};
    for (const std::string& o : r.outputs) p.outputs.push_back(tree.work + "/" + o);
    std::vector<const char*> argv = {"PV120"};
    argv.insert(argv.end(), r.args.begin(), r.args.end());
    const Pv120Arguments parsed = ParsePv120Arguments(static_cast<int>(argv.size()), argv.data());
    ASSERT_FALSE(parsed.refused);
    const RunSettings settings = parsed.settings;
    p.run = [&settings](const Options& given) {
      // Starts from the program's own options and takes over only the environment and the
      // reporter, through which the loop reaches the run. The settings are captured by reference,
      // which holds because the loop is finished before this iteration ends.
      Options options = Pv120Options();
      options.env = given.env;
      options.reporter = given.reporter;
      return RunPV120(settings, options);
    };
    fault_loop::RunFaultLoop(r.title, p);
  }
}

}  // namespace
}  // namespace pv
