// Fuzz target: a structure file as `rda doctor` reads it through the
// programs' own loaders: as STRUK08 (the ranges of PV150) and as STR21
// (the lines of PV120), each beside a month whose other files are sound.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tools/cmd/doctor_pv120.h"
#include "tools/cmd/doctor_pv150.h"
#include "tools/common/findings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pv;
  using namespace pv::fuzz;
  ResetWorld();
  PutMonth();
  // The structures lie in the parent of the working directory.
  PutInput("/MEM/../STRUK08.RDA", data, size);
  PutInput("../STR21.RDA", data, size);
  {
    Findings findings(5);
    DoctorPv150({"03", "D/", "W/"}, &findings);
  }
  {
    Findings findings(5);
    DoctorPv120({"03", "D/", "W/OBRATY.RDA", "0"}, &findings);
  }
  return 0;
}
