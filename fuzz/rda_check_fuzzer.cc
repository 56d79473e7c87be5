// Fuzz target: a NEW data file (with or without a record directory) read
// by the companion tool, which reads the bytes on its own: `rda info`,
// `rda check` (check words, counters, the whole directory, the value
// lists) and `rda dump`.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pv::fuzz::ResetWorld();
  pv::fuzz::PutInput("F.RDA", data, size);
  pv::fuzz::ExerciseWithTool();
  return 0;
}
