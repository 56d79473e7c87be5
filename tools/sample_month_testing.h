#ifndef PV_TOOLS_SAMPLE_MONTH_TESTING_H_
#define PV_TOOLS_SAMPLE_MONTH_TESTING_H_

// The sample month of examples/ in a temporary tree, laid out as the
// programs expect it and as examples/demo.sh makes it:
//
//   root/RDF/       the definitions (a test may change one)
//   root/           STR21.RDA, STRUK08.RDA, STR0816.RDA, the structures
//   root/data/      the working directory: OBRATY.RDA, P150.RDA
//
// The data files are loaded from the CSV sources with the real `rda load
// --plain`, so a test can load a source it changed first, and the real
// programs and `rda` run in data/. Header only, for the tool's tests.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "testing/fixture.h"

namespace pv::rda_testing {

class SampleMonth {
 public:
  // The whole month, every source as it stands.
  SampleMonth() {
    std::filesystem::create_directories(dir_.Sub("data"));
    std::filesystem::copy(Examples("RDF"), dir_.Sub("RDF"));
    Load("STRUK21", "STR21.RDA", Source("STR21"));
    Load("STRUK08", "STRUK08.RDA", Source("STRUK08"));
    Load("STR0816", "STR0816.RDA", Source("STR0816"));
    Load("OBRATY", "data/OBRATY.RDA", Source("OBRATY"));
    Load("PV150", "data/P150.RDA", Source("P150"));
  }

  static std::string Examples(const std::string& rel) {
    return std::string(PV_EXAMPLES_DIR) + "/" + rel;
  }
  // A CSV source of examples/data/.
  static std::string Source(const std::string& name) {
    return Read(Examples("data/" + name + ".csv"));
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Loads `csv` into the plain data file `target` (relative to the root)
  // with the definition RDF/`definition`.RDF.
  void Load(const std::string& definition, const std::string& target, const std::string& csv) {
    testing::WriteFile(dir_.Sub(".csv"), csv);
    const testing::RunResult r = testing::Run(
        dir_.path().string(), std::string("{ '") + RDA_BINARY + "' load --plain RDF/" + definition +
                                  ".RDF " + target + " <.csv >/dev/null; }");
    if (r.exit_code != 0) throw std::runtime_error("rda load " + target + ": " + r.out);
  }

  std::string Path(const std::string& rel) const { return dir_.Sub(rel); }

  // Runs a command in data/, `program` being "PV120", "PV150" or "rda"
  // (the built executables); standard error goes with standard output.
  testing::RunResult In(const std::string& dir, const std::string& program,
                        const std::string& args) const {
    const char* binary = program == "PV120"   ? PV120_BINARY
                         : program == "PV150" ? PV150_BINARY
                                              : RDA_BINARY;
    return testing::Run(dir_.Sub(dir), std::string("'") + binary + "' " + args);
  }
  testing::RunResult Run(const std::string& program, const std::string& args) const {
    return In("data", program, args);
  }

 private:
  testing::TempDir dir_;
};

// The month's command lines, as README shows them.
inline constexpr char kPv120Args[] = "03 ../RDF/ OBRATY.RDA 0";
inline constexpr char kPv150Args[] = "03 ../RDF/ ./";

}  // namespace pv::rda_testing

#endif  // PV_TOOLS_SAMPLE_MONTH_TESTING_H_
