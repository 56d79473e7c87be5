#ifndef PV_TOOLS_REPORT_RENDER_FLAT_H_
#define PV_TOOLS_REPORT_RENDER_FLAT_H_

// The machine forms of a report: one flat row per figure, the same columns
// in every row. CSV (RFC 4180, CR LF) has a header row of the column names;
// JSON is an array of objects keyed by the column names, texts as strings,
// numbers as numbers, nothing as null. Rows are written as they come, into
// a ReportSink, so that no table of them is held.

#include <string>
#include <vector>

#include "tools/report/report_layout.h"

namespace pv {

struct FlatValue {
  enum Kind { kText, kNumber, kNone };
  Kind kind = kNone;
  std::string text;  // a number as a plain number text ("-1250.50")

  static FlatValue Text(std::string s) { return {kText, std::move(s)}; }
  static FlatValue Number(std::string s) { return {kNumber, std::move(s)}; }
  static FlatValue None() { return {}; }
  // A text, or nothing when it is empty.
  static FlatValue TextOrNone(std::string s) { return s.empty() ? None() : Text(std::move(s)); }
};

class FlatWriter {
 public:
  // format: kCsv or kJson.
  FlatWriter(ReportFormat format, std::vector<std::string> columns, ReportSink* sink);
  // One value per column.
  void Row(const std::vector<FlatValue>& values);
  // Closes the JSON array; call once after the last row.
  void Finish();

 private:
  bool csv_;
  std::vector<std::string> columns_;
  std::vector<std::string> keys_;  // JSON: "name":
  ReportSink& sink_;
  bool first_ = true;
};

}  // namespace pv

#endif  // PV_TOOLS_REPORT_RENDER_FLAT_H_
