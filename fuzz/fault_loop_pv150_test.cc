// PV150 under failing file operations: a month with several key groups,
// matched and unmatched accounts, run with every file operation failing in
// turn (see fault_loop.h).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fault_loop.h"
#include "pv150/main_pass.h"
#include "testing/fixture.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using testing::RdfField;
using testing::Record;

// Sets up one PV150 month on disk and passes its run to the fault loop. Two definition texts
// describe the amounts and the structure, and the matching record builders fill the data files at
// the same word offsets. The test writes the definitions and the structure one level above the
// working directory and the amounts inside it, then gives the loop the file lists and a function
// that parses the arguments and runs the program.
std::string DataRdf() {
  return testing::RdfText({"P150.RDA", "19 80", RdfField("ZV", 2, 1, 0, 4, 4),
                           RdfField("HS", 2, 3, 0, 4, 4), RdfField("VY", 2, 5, 0, 4, 4),
                           RdfField("MD", 2, 7, 0, 6, 6), RdfField("KM", 4, 10, 200, 4, 17),
                           RdfField("KD", 4, 14, 200, 4, 17), RdfField("VM", 1, 18, 0, 1, 1), "$"});
}

std::string StructureRdf() {
  // Offsets count words of two characters: the six of SUAU1 fill words 1 to 3, and the 15 of
  // TEXT15 need eight words, 7 to 14, which puts VM at 15.
  return testing::RdfText({"STRUK08.RDA", "16 80", RdfField("SUAU1", 2, 1, 0, 6, 6),
                           RdfField("SUAU2", 2, 4, 0, 6, 6), RdfField("TEXT15", 2, 7, 0, 15, 15),
                           RdfField("VM", 1, 15, 0, 1, 1), "$"});
}

testing::Bytes Structure() {
  const char* ranges[][3] = {
      {"311", "311999", "051072"}, {"5", "599999", "013024"}, {"6", "6", "903"}};
  std::vector<Record> records;
  for (const auto& r : ranges) {
    records.push_back(
        Record(16).Text(1, 0, 6, r[0]).Text(4, 0, 6, r[1]).Text(7, 0, 15, r[2]).Check());
  }
  return testing::PlainDataFile(records, 16, records.size());
}

testing::Bytes Input() {
  struct In {
    const char *zv, *hs, *vy, *md;
    int64_t km, kd;
  };
  // Rows with the same ZV, HS and VY stand together, giving groups of three, two and one. In text
  // order 700000 and 100000 lie outside the ranges of Structure, so the last group has no matched
  // account. The third and sixth rows have KD above KM.
  const In inputs[] = {{"A", "H", "V", "311000", 10000, 3000}, {"A", "H", "V", "500000", 1000, 0},
                       {"A", "H", "V", "700000", 5, 7},        {"B", "H", "V", "500000", 100, 0},
                       {"B", "H", "V", "600000", 20, 10},      {"C", "H", "W", "100000", 1, 2}};
  std::vector<Record> records;
  for (const In& in : inputs) {
    records.push_back(Record(19)
                          .Text(1, 0, 4, in.zv)
                          .Text(3, 0, 4, in.hs)
                          .Text(5, 0, 4, in.vy)
                          .Text(7, 0, 6, in.md)
                          .Decimal(10, 4, in.km)
                          .Decimal(14, 4, in.kd)
                          .Check());
  }
  return testing::PlainDataFile(records, 19, records.size());
}

TEST(Pv150FaultLoop, EveryFailingFileOperationEndsTheRunWithAMessageAndSparesTheInputs) {
  testing::TempDir root;
  const std::string work = root.Sub("work");
  fs::create_directories(work);
  testing::WriteFile(root.Sub("PV150.RDF"), DataRdf());
  testing::WriteFile(root.Sub("STRUK08.RDF"), StructureRdf());
  testing::WriteFile(root.Sub("STRUK08.RDA"), Structure());
  testing::WriteFile(work + "/P150.RDA", Input());

  fault_loop::Program p;
  p.work = work;
  p.inputs = {root.Sub("PV150.RDF"), root.Sub("STRUK08.RDF"), root.Sub("STRUK08.RDA"),
              work + "/P150.RDA"};
  p.outputs = {work + "/P15007.RDA", work + "/P150MD.RDA"};
  p.run = [](const Options& options) {
    // The directories are relative to the working directory, so ../ finds the definitions and the
    // structure, and ./ the amounts. The 07 returns in the output name P15007.RDA.
    const char* const argv[] = {"PV150", "07", "../", "./"};
    // Parsing takes the environment too, so it is done inside the run with the one the loop
    // supplies. A zero result counts as success.
    return RunPv150(ParsePv150Arguments(4, argv, options.env).settings, options) == 0;
  };
  fault_loop::RunFaultLoop("PV150", p);
}

}  // namespace
}  // namespace pv
