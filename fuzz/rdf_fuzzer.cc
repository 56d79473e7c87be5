// Fuzz target: the .RDF definition reader, and every definition it accepts
// driven through a plain file (mode 'W', then read back) and a NEW file
// made by CreateNew (descriptors, value lists, directory; then read back).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pv;
  using namespace pv::fuzz;
  ResetWorld();
  PutInput("D.RDF", data, size);

  std::unique_ptr<RecordFile> plain =
      RecordFile::Open('W', PStr("D"), PStr("P.RDA"), WorldOptions());
  if (plain->ErrorCode() != 0) return 0;  // the definition is refused
  for (int seed = 0; seed < 2; seed++) {
    FillFields(*plain, seed);
    plain->WriteRecord();
  }
  plain->Close();
  ReadBack("D", "P.RDA", 4);

  std::unique_ptr<RecordFile> made =
      RecordFile::CreateNew(PStr("D"), PStr("N.RDA"), WorldOptions());
  if (made->ErrorCode() == 0) {
    for (int seed = 0; seed < 2; seed++) {
      FillFields(*made, seed);
      made->WriteRecord();
    }
  }
  made->Close();
  ReadBack("", "N.RDA", 4);
  return 0;
}
