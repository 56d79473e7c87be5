// Fuzz target: a NEW data file as it comes from a disk: its header, field
// descriptors and value lists read by Open, its records read, appended and
// rewritten, and a new file made from the definition it carries.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pv::fuzz::ResetWorld();
  pv::fuzz::PutInput("F.RDA", data, size);
  pv::fuzz::ExerciseDataFile(/*backwards=*/false);
  return 0;
}
