/*
 * Checks the CSV writer, reader and separator parser against literal texts, so a change to
 * quoting, line counting or error positions shows up here. The writer appends to a string and the
 * reader walks a text record by record; one test feeds the first into the second and expects the
 * same fields back. Since Next returns false both at the end and on a malformed record, the tests
 * look at error() afterwards to tell the two apart.
 */
#include "tools/common/csv.h"

#include <gtest/gtest.h>

namespace pv {
namespace {

TEST(CsvWriter, QuotesOnlyFieldsThatNeedIt) {
  struct Case {
    const char* field;
    const char* written;
  };
  // Blanks force quotes only at the ends of a field: "   12" gets them, "a b" does not. An empty
  // field stays bare here, because the "" form belongs to AppendCsvRecord, for a record with
  // nothing else in it.
  for (const Case& c : std::initializer_list<Case>{{"abc", "abc"},
                                                   {"", ""},
                                                   {"a,b", "\"a,b\""},
                                                   {"say \"hi\"", "\"say \"\"hi\"\"\""},
                                                   {"two\r\nlines", "\"two\r\nlines\""},
                                                   {"   12", "\"   12\""},
                                                   {"Účet  ", "\"Účet  \""},
                                                   {"a b", "a b"}}) {
    std::string out;
    AppendCsvField(c.field, &out);
    EXPECT_EQ(out, c.written) << c.field;
  }
  std::string line;
  AppendCsvRecord({"A", "b,c", ""}, &line);
  EXPECT_EQ(line, "A,\"b,c\",\r\n");
}

TEST(CsvReader, ReadsWhatTheWriterWrites) {
  const std::vector<std::vector<std::string>> records = {
      {"ID", "TEXT", ""}, {"1", "a,b", "\"quoted\""}, {"2", "line\r\nbreak", "  padded  "}};
  std::string text;
  for (const auto& r : records) AppendCsvRecord(r, &text);
  // The reader keeps a view of the text and no copy, so the string must outlive it unchanged.
  CsvReader reader(text);
  std::vector<std::string> fields;
  std::vector<int> lines;
  for (const auto& expected : records) {
    ASSERT_TRUE(reader.Next(&fields)) << reader.error();
    EXPECT_EQ(fields, expected);
    lines.push_back(reader.line());
  }
  EXPECT_FALSE(reader.Next(&fields));
  EXPECT_EQ(reader.error(), "");
  // The record after the quoted line break begins on the line after it.
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 3}));
}

TEST(CsvReader, AcceptsBareLineFeedsSkipsEmptyLinesAndAFinalLineWithoutEnd) {
  CsvReader reader("A,B\n\n1,2\r\n\r\n3,\"4\"");
  std::vector<std::string> fields;
  ASSERT_TRUE(reader.Next(&fields));
  ASSERT_TRUE(reader.Next(&fields));
  EXPECT_EQ(fields, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(reader.line(), 3);
  ASSERT_TRUE(reader.Next(&fields));
  EXPECT_EQ(fields, (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(reader.line(), 5);
  EXPECT_FALSE(reader.Next(&fields));
  EXPECT_EQ(reader.error(), "");
}

TEST(CsvReader, NamesTheLineAndFieldOfAMalformedRecord) {
  struct Case {
    const char* text;
    int line, column;
  };
  for (const Case& c : std::initializer_list<Case>{{"A,B\n1,\"open\n", 3, 2},
                                                   {"A,B\n1,\"x\"y\n", 2, 2},
                                                   {"A,B\n\"a\nb\",x\"y\n", 3, 2},
                                                   {"A\"B\n", 1, 1}}) {
    CsvReader reader(c.text);
    std::vector<std::string> fields;
    while (reader.Next(&fields)) {
    }
    EXPECT_NE(reader.error(), "") << c.text;
    EXPECT_EQ(reader.error_line(), c.line) << c.text;
    EXPECT_EQ(reader.error_column(), c.column) << c.text;
  }
}

TEST(CsvStyle, SemicolonsAndLineFeedsAsSpreadsheetsAndUnixToolsWantThem) {
  const CsvStyle style{';', true};
  std::string text;
  AppendCsvRecord({"A", "1,5", "x;y"}, &text, style);
  // Without the quotation marks this record would be an empty line, which the reader skips.
  AppendCsvRecord({""}, &text, style);
  EXPECT_EQ(text, "A;1,5;\"x;y\"\n\"\"\n");
  CsvReader reader(text, ';');
  std::vector<std::string_view> fields;
  ASSERT_TRUE(reader.Next(&fields));
  EXPECT_EQ(fields, (std::vector<std::string_view>{"A", "1,5", "x;y"}));
  ASSERT_TRUE(reader.Next(&fields));
  EXPECT_EQ(fields, (std::vector<std::string_view>{""}));
  EXPECT_FALSE(reader.Next(&fields));
  // A comma is no separator there; a quoted field must end at one.
  CsvReader wrong("\"a\",b\n", ';');
  // The message depends on the separator: with a comma it would name the comma instead.
  EXPECT_FALSE(wrong.Next(&fields));
  EXPECT_EQ(wrong.error(), "za uzavíracími uvozovkami smí být jen oddělovač nebo konec řádku");
}

TEST(CsvReader, ViewsUndoubleQuotationMarksAndHoldUntilTheNextRecord) {
  // Two fields of the first record hold doubled marks and share one buffer in the reader, so the
  // first view must survive the growth caused by the last field.
  CsvReader reader("\"say \"\"hi\"\"\",\"a,b\",plain,\"x\"\"\"\n2,,\"\"\n");
  std::vector<std::string_view> fields;
  ASSERT_TRUE(reader.Next(&fields));
  EXPECT_EQ(fields, (std::vector<std::string_view>{"say \"hi\"", "a,b", "plain", "x\""}));
  ASSERT_TRUE(reader.Next(&fields));
  EXPECT_EQ(fields, (std::vector<std::string_view>{"2", "", ""}));
}

TEST(CsvSeparator, OneAsciiCharacterOrTab) {
  struct Case {
    const char* text;
    bool ok;
    char separator;
  };
  // Tab is accepted both as a word and as the character itself. "§" takes two bytes in UTF-8, so
  // it already fails on length.
  for (const Case& c : std::initializer_list<Case>{{";", true, ';'},
                                                   {"|", true, '|'},
                                                   {"tab", true, '\t'},
                                                   {"\t", true, '\t'},
                                                   {",", true, ','},
                                                   {"\"", false, 0},
                                                   {";;", false, 0},
                                                   {"", false, 0},
                                                   {"\n", false, 0},
                                                   {"§", false, 0}}) {
    char separator = 0;
    EXPECT_EQ(ParseCsvSeparator(c.text, &separator), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(separator, c.separator) << c.text;
    }
  }
}

}  // namespace
}  // namespace pv
