// Fuzz target: a data file shown by `rda statement` (as the statement file
// P12A03) and by `rda summary` (as the line file P15003), each in a format
// chosen by the size of the input, with the month's definitions beside it.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "tools/cmd/statement.h"
#include "tools/cmd/summary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pv;
  using namespace pv::fuzz;
  static constexpr ReportFormat kFormats[] = {ReportFormat::kText, ReportFormat::kCsv,
                                              ReportFormat::kJson, ReportFormat::kHtml};
  const ReportFormat format = kFormats[size % 4];
  ResetWorld();
  PutMonth();
  PutInput("P12A03.RDA", data, size);
  PutInput("P15003.RDA", data, size);
  StatementOptions statement;
  statement.paths = {"P12A03.RDA"};
  statement.definition = "D/PV120.RDF";
  statement.format = format;
  Conclude(RunStatement(statement));
  SummaryOptions summary;
  summary.path = "P15003.RDA";
  summary.definition = "D/PV150.RDF";
  summary.format = format;
  Conclude(RunSummary(summary));
  return 0;
}
