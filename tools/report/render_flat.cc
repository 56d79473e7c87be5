/*
 * Writes rows as CSV or JSON straight into the sink, the constructor opening the output, Row
 * adding to it and Finish closing it. LineDone follows each finished line, so the sink can pass
 * text on.
 */
#include "tools/report/render_flat.h"

#include "tools/common/csv.h"
#include "tools/common/rda_text.h"

namespace pv {

FlatWriter::FlatWriter(ReportFormat format, std::vector<std::string> columns, ReportSink* sink)
    : csv_(format == ReportFormat::kCsv), columns_(std::move(columns)), sink_(*sink) {
  if (csv_) {
    AppendCsvRecord(columns_, &sink_.out());
    sink_.LineDone();
    return;
  }
  // The keys are quoted and escaped once here, then reused for each row.
  for (const std::string& c : columns_) keys_.push_back(JsonString(c) + ": ");
  sink_.out() += "[";
}

void FlatWriter::Row(const std::vector<FlatValue>& values) {
  std::string& out = sink_.out();
  if (csv_) {
    for (size_t c = 0; c < values.size(); c++) {
      if (c > 0) out += ',';
      if (values[c].kind != FlatValue::kNone) AppendCsvField(values[c].text, &out);
    }
    out += "\r\n";
  } else {
    // The comma goes before a row, not after it, so the last object has none trailing.
    out += first_ ? "\n  {" : ",\n  {";
    for (size_t c = 0; c < values.size() && c < keys_.size(); c++) {
      if (c > 0) out += ", ";
      out += keys_[c];
      switch (values[c].kind) {
        case FlatValue::kText: out += JsonString(values[c].text); break;
        case FlatValue::kNumber: out += values[c].text; break;
        case FlatValue::kNone: out += "null"; break;
      }
    }
    out += "}";
  }
  first_ = false;
  sink_.LineDone();
}

void FlatWriter::Finish() {
  // Without rows the bracket closes on the same line, giving "[]".
  if (!csv_) sink_.out() += first_ ? "]\n" : "\n]\n";
  sink_.LineDone();
}

}  // namespace pv
