/*
 * Checks the names Pv150FilesOf derives from a command line, once without a variant and once with
 * variant "15". Only the three structure names differ between the cases; the other paths are
 * compared with the same texts both times.
 */
#include "pv150/run_files.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/fault_env.h"

namespace pv {
namespace {

// The working directory the structure is found beside.
class WorkingDirEnv : public FaultEnv {
 public:
  // A fixed directory makes the whole structure path predictable; the backslashes after it in the
  // expected texts come from StructureDataPath.
  std::string CurrentDir() override { return "/M/W"; }
};

TEST(Pv150FilesOf, NamesEveryFileOfTheRunOnceFromItsCommandLine) {
  struct Case {
    const char *variant, *structure_name, *structure_definition, *structure;
  };
  for (const Case& c : {Case{"", "STRUK08", "../DEF/STRUK08", "/M/W\\..\\STRUK08.RDA"},
                        Case{"15", "STR0816", "../DEF/STR0816", "/M/W\\..\\STR0816.RDA"}}) {
    CommandLine cl;
    cl.month = "07";
    cl.variant = c.variant;
    cl.definition_prefix = "../DEF/";
    // This prefix shows in the input and output paths but not in the structure's, which starts
    // from the working directory. The month appears only in the first output, "P150" + "07".
    cl.data_prefix = "./";
    WorkingDirEnv env;
    const Pv150Files files = Pv150FilesOf(cl, &env);
    EXPECT_EQ(files.structure_name, c.structure_name);
    EXPECT_EQ(files.structure_definition, c.structure_definition);
    EXPECT_EQ(files.structure, c.structure);
    EXPECT_EQ(files.definition, "../DEF/PV150");
    EXPECT_EQ(files.input, "./P150.RDA");
    EXPECT_EQ(files.outputs[0], "./P15007.RDA");
    EXPECT_EQ(files.outputs[1], "./P150MD.RDA");
  }
}

}  // namespace
}  // namespace pv
