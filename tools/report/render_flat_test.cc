/*
 * Compares whole CSV and JSON outputs with expected text, then checks that a sink with a callback
 * hands rows on while they are still being written.
 */
#include "tools/report/render_flat.h"

#include <gtest/gtest.h>

#include <string>

namespace pv {
namespace {

std::string Flat(ReportFormat format, bool rows) {
  std::string out;
  ReportSink sink(&out);
  FlatWriter w(format, {"caption", "amount", "second"}, &sink);
  if (rows) {
    // Comma, quotation marks and line break each force CSV quoting; the missing third value
    // becomes an empty field or null.
    w.Row({FlatValue::Text("a, \"b\"\nc"), FlatValue::Number("-1250.50"), FlatValue::None()});
    w.Row({FlatValue::Text("Žluť\\"), FlatValue::Number("3"), FlatValue::Number("0.00")});
  }
  w.Finish();
  return out;
}

TEST(ReportFlat, CsvAndJsonQuoteTextsAndLeaveNumbersPlain) {
  EXPECT_EQ(Flat(ReportFormat::kCsv, true),
            "caption,amount,second\r\n"
            "\"a, \"\"b\"\"\nc\",-1250.50,\r\n"
            "Žluť\\,3,0.00\r\n");
  EXPECT_EQ(Flat(ReportFormat::kJson, true),
            "[\n"
            "  {\"caption\": \"a, \\\"b\\\"\\nc\", \"amount\": -1250.50, \"second\": null},\n"
            "  {\"caption\": \"Žluť\\\\\", \"amount\": 3, \"second\": 0.00}\n"
            "]\n");
  EXPECT_EQ(Flat(ReportFormat::kJson, false), "[]\n");
}

TEST(ReportFlat, PiecesGoOutAtLineEndsWhileTheRowsAreMade) {
  std::string written;
  size_t pieces = 0;
  ReportSink sink([&](std::string_view piece) {
    EXPECT_EQ(piece.back(), '\n');
    written += piece;
    pieces++;
    return true;
  });
  FlatWriter w(ReportFormat::kCsv, {"caption"}, &sink);
  for (int i = 0; i < 200000; i++) w.Row({FlatValue::Text("řádek " + std::to_string(i))});
  w.Finish();
  // The rows come to about 3 MB, so staying below 2 MiB shows that some have already left the
  // buffer.
  EXPECT_LT(sink.out().size(), 2u << 20);  // never the whole report at once
  EXPECT_TRUE(sink.Finish());
  EXPECT_GT(pieces, 1u);
  // Twenty bytes, not characters: 9 for the header line and 11 for the first row, where "ř" and
  // "á" take two each.
  EXPECT_EQ(written.substr(0, 20), "caption\r\nřádek 0\r\n");
}

}  // namespace
}  // namespace pv
