/*
 * Checks the file names derived from one set of run settings, comparing strings only and opening
 * no file. The turnover path varies by case while month, definition prefix and structure suffix
 * stay fixed.
 */
#include "pv120/run_files.h"

#include <gtest/gtest.h>

#include <string>

namespace pv {
namespace {

TEST(Pv120FilesOf, TakesTheTurnoverPathApartOnceAndPutsTheStatementsBesideIt) {
  struct Case {
    const char *turnover_path, *turnover, *statement_dir;
  };
  // The directory is put together again with the system's own "\\".
  for (const Case& c :
       {Case{"DATA/OBRATY.RDA", "DATA\\OBRATY.RDA", "DATA\\"},
        // A DOS name: eight characters and the extension
        // after the last dot.
        Case{"D/OBRATY2005.X.RDA", "D\\OBRATY20.RDA", "D\\"}, Case{"OBRATY", "OBRATY", ""}}) {
    RunSettings settings;
    settings.month = "07";
    settings.definition_prefix = "../DEF/";
    settings.turnover_path = c.turnover_path;
    settings.structure_suffix = "X";
    const Pv120Files files = Pv120FilesOf(settings, Pv120Options());
    EXPECT_EQ(files.turnover.str(), c.turnover) << c.turnover_path;
    const std::string dir = c.statement_dir;
    // The month follows the statement name directly and no extension is added, so
    // "DATA/OBRATY.RDA" with month "07" gives "DATA\P12A07".
    EXPECT_EQ(files.statements[0].str(), dir + "P12A07") << c.turnover_path;
    EXPECT_EQ(files.statements[1].str(), dir + "P12B07") << c.turnover_path;
    EXPECT_EQ(files.statements[2].str(), dir + "P12C07") << c.turnover_path;
    EXPECT_EQ(files.structure.str(), "..\\STR21X");
    // The definition prefix is joined as it stands, so its forward slashes survive, unlike those
    // of the turnover and structure paths.
    EXPECT_EQ(files.structure_definition, "../DEF/STRUK21");
    EXPECT_EQ(files.turnover_definition, "../DEF/OBRATY");
    EXPECT_EQ(files.statement_definition, "../DEF/PV120");
  }
}

}  // namespace
}  // namespace pv
