/*
 * Renders small made-up reports through RenderPdf into memory and examines the bytes and error
 * texts that come back. Statement builds the report, StringSink collects the output or refuses it
 * past a limit, and Sheets reads the sheet count out of the finished PDF. Each test is skipped
 * where PdfSupported() is false.
 */
#include "tools/report/pdf_renderer.h"
#include "tools/rda_testing.h"

#include <gtest/gtest.h>

#include <regex>

namespace pv {
namespace {

using rda_testing::Done;
using rda_testing::FailureOf;

class StringSink : public PdfSink {
 public:
  explicit StringSink(size_t limit = std::string::npos) : limit_(limit) {}
  bool Write(std::string_view bytes) override {
    // A write that would pass the limit is refused whole, so bytes_ never exceeds it; reaching it
    // exactly is allowed. With the default npos nothing is refused.
    if (bytes_.size() + bytes.size() > limit_) return false;
    bytes_.append(bytes);
    return true;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  size_t limit_;
  std::string bytes_;
};

// The last row is the total, so a single row is a total too; even rows before it are sub-items.
// Each row repeats the caption, which lets a caller set the row height through its length.
ReportDocument Statement(size_t rows, std::string caption) {
  ReportDocument doc;
  doc.title = "Truhlářství Dub s.r.o.";
  doc.prepared = "31. 3. 2026";
  doc.firm = "Truhlářství Dub s.r.o.";
  doc.signatures = {true, "Jana Dubová", "Petr Dub", ""};
  ReportSection s;
  s.title = "Rozvaha";
  s.period = "k 31. 3. 2026";
  s.units = "Kč";
  s.signed_here = true;
  ReportTable t;
  t.heading = "Aktiva";
  t.columns = {{"řádek", true, false}, {"text řádku", false, true}, {"sl. 1", true, false}};
  for (size_t r = 1; r <= rows; r++) {
    t.AddRow(r == rows ? RowKind::kTotal : RowKind::kPlain,
             r % 2 == 0 ? RowLevel::kSubItem : RowLevel::kItem);
    t.Number(0, static_cast<int64_t>(r));
    t.Text(1, caption);
    t.Amount(2, -123450);
  }
  s.tables.push_back(std::move(t));
  doc.sections.push_back(std::move(s));
  doc.checks.push_back({"aktiva = pasiva", "a", "b", "sloupec 1", 0, 0, true, "", 5, 5, 0, true});
  return doc;
}

// The number of sheets a PDF says it has.
int Sheets(const std::string& pdf) {
  std::smatch m;
  // Needs the page tree uncompressed in the file. The -1 for no match fails the callers' lower
  // bounds.
  if (!std::regex_search(pdf, m,
                         std::regex("/Type /Pages\\s*/Kids \\[[^\\]]*\\]\\s*/Count (\\d+)")))
    return -1;
  return std::stoi(m[1]);
}

TEST(RenderPdf, WritesAWholePdfWhoseSheetsGrowWithTheRows) {
  if (!PdfSupported()) GTEST_SKIP() << kPdfUnsupported;
  int last = 0;
  for (size_t rows : {1, 60, 400}) {
    StringSink sink;
    std::string error;
    ASSERT_TRUE(Done(RenderPdf(Statement(rows, "Pohledávky"), &sink)));
    EXPECT_EQ(sink.bytes().compare(0, 5, "%PDF-"), 0);
    // Only the last 8 bytes are searched, so a marker followed by more output does not count.
    EXPECT_NE(sink.bytes().find("%%EOF", sink.bytes().size() - 8), std::string::npos);
    const int sheets = Sheets(sink.bytes());
    EXPECT_GT(sheets, last) << rows;
    last = sheets;
  }
  EXPECT_GE(last, 7);  // 400 rows of some 55 a sheet
}

TEST(RenderPdf, RefusesACharacterNoFontHasAndASinkThatFails) {
  if (!PdfSupported()) GTEST_SKIP() << kPdfUnsupported;
  std::string error;
  StringSink sink;
  // A private-use character of the last plane: no font draws it.
  error = FailureOf(RenderPdf(Statement(3, "Zásoby \xF4\x8F\xBF\xBD"), &sink));
  // The four bytes decode as 0x100000 + 0xF000 + 0xFC0 + 0x3D = 0x10FFFD.
  EXPECT_NE(error.find("U+10FFFD"), std::string::npos) << error;
  EXPECT_NE(error.find("Zásoby"), std::string::npos) << error;

  StringSink full(1000);
  error.clear();
  error = FailureOf(RenderPdf(Statement(3, "Zásoby"), &full));
  EXPECT_EQ(error, "PDF nelze zapsat");
}

TEST(RenderPdf, SetsARowTallerThanASheetLineByLine) {
  if (!PdfSupported()) GTEST_SKIP() << kPdfUnsupported;
  std::string caption;
  // Gives 5290 characters, in both rows of the table.
  for (int i = 0; i < 600; i++) caption += "slovo" + std::to_string(i) + " ";
  StringSink sink;
  std::string error;
  ASSERT_TRUE(Done(RenderPdf(Statement(2, caption), &sink)));
  EXPECT_GE(Sheets(sink.bytes()), 2);
}

}  // namespace
}  // namespace pv
