// Fuzz target: a NEW data file with a record directory: records located
// through the pointer and leaf blocks (read from the last one backwards),
// appends that extend the directory, and a rewrite in place.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pv::fuzz::ResetWorld();
  pv::fuzz::PutInput("F.RDA", data, size);
  pv::fuzz::ExerciseDataFile(/*backwards=*/true);
  return 0;
}
