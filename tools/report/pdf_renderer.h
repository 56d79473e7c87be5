#ifndef PV_TOOLS_REPORT_PDF_RENDERER_H_
#define PV_TOOLS_REPORT_PDF_RENDERER_H_

// Reports as PDF, drawn by cairo's PDF surface with the text set by pango,
// sheet by sheet as the print rules (tools/report/print_rules.h) lay them
// out, where rda was built with both libraries.
//
// The type is DejaVu Sans, found through fontconfig; only the glyphs used
// are embedded. A character DejaVu Sans lacks is taken from another
// installed font that has it (fontconfig's fallback), which is then
// embedded too; a character no installed font has is refused with its
// code and the text it is in, and no PDF is made.
//
// The document is laid out twice, once to count its sheets (the footer
// says "strana N z M") and once to draw them; each sheet goes to the sink
// when it is finished, so that memory does not grow with the rows beyond
// the report itself.

#include <string>
#include <string_view>

#include "tools/common/status.h"
#include "tools/report/report_layout.h"

namespace pv {

// Whether this rda writes PDF; the reason when not, for a message.
bool PdfSupported();
extern const char kPdfUnsupported[];

// Where the bytes of a PDF go as they are made.
class PdfSink {
 public:
  virtual ~PdfSink() = default;
  // False when the bytes could not be taken; the PDF is then abandoned.
  virtual bool Write(std::string_view bytes) = 0;
};

// Writes the report as a PDF into the sink. A failure (Czech) when rda has
// no PDF, the font is missing, a character has no glyph, or the sink
// refused bytes; what the sink got is then no PDF to keep.
Status RenderPdf(const ReportDocument& doc, PdfSink* sink);

// The PDF as bytes in memory, for a report of a bounded size (a summary).
Status RenderPdfBytes(const ReportDocument& doc, std::string* bytes);

// Writes the report as a PDF as the file `path` (made whole or not at all,
// as ReportFileWriter makes it), or to standard output when `path` is
// empty, sheet by sheet.
Status WritePdfReport(const std::string& path, const ReportDocument& doc);

}  // namespace pv

#endif  // PV_TOOLS_REPORT_PDF_RENDERER_H_
