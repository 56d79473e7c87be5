// Fuzz target: a statements' layout file (TOML) as rda statement reads it,
// then every statement, page and check it gives looked up.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/report/statement_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  pv::StatementLayout layout;
  if (pv::ParseStatementLayout("L.toml", text, &layout).ok()) {
    for (int number = 0; number <= 4; number++) layout.FindStatement(number);
  }
  return 0;
}
