// Fuzz target: `rda load` reading CSV from standard input into a NEW and a
// plain file of a definition with a field of every type, and as a
// spreadsheet saves it (`--excel`: ";" between fields, decimal commas) in
// UTF-8 and in Windows-1250; a loaded file is read back. The CSV reader on its own must read again
// what its writer makes of the records it read.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/seeds.h"
#include "tools/cmd/load.h"
#include "tools/common/csv.h"

namespace {

void RoundTrip(std::string_view text) {
  pv::CsvReader reader(text);
  std::vector<std::string> fields;
  for (int n = 0; n < 1000 && reader.Next(&fields); n++) {
    std::string line;
    pv::AppendCsvRecord(fields, &line);
    pv::CsvReader again(line);
    std::vector<std::string> back;
    if (!again.Next(&back) || back != fields) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pv;
  using namespace pv::fuzz;
  static const std::string kRdf = AllTypesRdf();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RoundTrip(text);

  struct Profile {
    bool plain, excel;
    TextEncoding encoding;
  };
  for (const Profile& p :
       {Profile{false, false, TextEncoding::kUtf8}, Profile{true, false, TextEncoding::kUtf8},
        Profile{false, true, TextEncoding::kUtf8}, Profile{false, true, TextEncoding::kCp1250}}) {
    ResetWorld();
    World().Put("D.RDF", kRdf);
    World().SetStdin(text);
    LoadOptions o;
    o.definition = "D.RDF";
    o.path = "OUT.RDA";
    o.plain = p.plain;
    if (p.excel) {
      o.separator = ';';
      o.decimal_comma = true;
    }
    o.encoding = p.encoding;
    if (Conclude(RunLoad(o)) == 0) ReadBack("D.RDF", "OUT.RDA", 16);
  }
  return 0;
}
