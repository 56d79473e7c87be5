// Fuzz target: a caption list (CSV) read for the rows of statements and
// for the lines of summaries, then asked for captions.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/report/captions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pv::fuzz::ResetWorld();
  pv::fuzz::PutInput("C.csv", data, size);
  pv::Captions rows;
  if (rows.LoadStatementRows("C.csv", "").ok()) {
    for (int64_t row = 0; row < 4; row++) rows.Find({1, 1, row});
  }
  pv::Captions lines;
  if (lines.LoadSummaryLines("C.csv").ok()) {
    for (int64_t line = 0; line < 4; line++) lines.Find({line});
  }
  return 0;
}
