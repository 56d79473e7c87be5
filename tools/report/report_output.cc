/*
 * Turns the shared command-line options into a ReportOptions and puts finished report bytes out to
 * standard output or a file. The output path is read before the format, because it takes part in
 * choosing the format and in the demands that pdf and xlsx make.
 */
#include "tools/report/report_output.h"

#include "support/platform.h"
#include "tools/common/output_file.h"
#include "tools/common/output_format.h"
#include "tools/common/rda_console.h"
#include "tools/report/pdf_renderer.h"

namespace pv {

Status ReadReportOptions(const SubcommandCall& call, ReportOptions* options) {
  options->plain_numbers = call.Flag("--plain-numbers");
  options->output = call.Value("--output");
  options->title = call.Value("--title");
  std::string format;
  if (Status s = ChooseOutputFormat(call.Value("--format"), options->output, "text", &format);
      !s.ok()) {
    return call.UsageError(s.message());
  }
  // An empty format leaves options->format as the caller set it.
  if (!format.empty() && !ParseReportFormat(format, &options->format)) {
    return call.UsageError("neznámý formát " + format + " (text, csv, json, html, xlsx nebo pdf)");
  }
  if (options->format == ReportFormat::kPdf) {
    if (!PdfSupported()) return Status::Error(kPdfUnsupported);
    // Only a terminal is refused; a PDF may go to redirected standard output without --output.
    if (options->output.empty() && GetEnv()->IsTerminal(Env::Stream::kStdout)) {
      return call.UsageError("PDF se na terminál nevypisuje: zadejte --output SOUBOR.pdf");
    }
  }
  if (options->format == ReportFormat::kXlsx) {
    if (options->output.empty()) {
      return call.UsageError("sešit xlsx se zapisuje jen do souboru: zadejte --output SOUBOR.xlsx");
    }
    // Set after the flag was read, so it holds even without --plain-numbers.
    options->plain_numbers = true;  // the workbook's numbers are read from plain texts
  }
  return Status();
}

Status WriteReport(const std::string& path, std::string_view bytes) {
  if (path.empty()) {
    std::string held;
    if (WriteStdoutShown(bytes, GetEnv()->IsTerminal(Env::Stream::kStdout), &held)) {
      return Status();
    }
    return OutputRefused();
  }
  return WriteWholeFile(path, bytes);
}

}  // namespace pv
