/*
 * Feeds small .RDF texts to the definition reader and checks the fields, lists and error codes it
 * leaves in a RecordFile. ReadText writes the text to a temporary directory and runs
 * ReadDefinition on a fresh object, so no data file is needed. A HookRecorder is set up before the
 * reading to collect the messages. A missing file must give code 1 and a definition that cannot be
 * right code 2, with a single message in either case.
 */
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "recfile/recfile_testing.h"
#include "support/kamenicky.h"
#include "testing/fixture.h"

namespace pv {
namespace {

using recfile_testing::HookRecorder;
using testing::RdfField;
using testing::RdfText;
using testing::TempDir;
using testing::WriteFile;

// Reads `text` written to dir/name through the engine's definition reader.
std::unique_ptr<RecordFile> ReadText(const TempDir& dir, const std::string& name,
                                     const std::string& text) {
  // The object is returned after a failure too, so that the caller can look at its error code.
  WriteFile(dir.Sub(name), text);
  auto f = RecordFileInternals::Fresh();
  RecordFileInternals::ReadDefinition(*f, PStr(dir.Sub(name)));
  return f;
}

TEST(ReadDefinition, ReadsNameLengthFieldsAndValueLists) {
  HookRecorder hook;
  TempDir dir;
  // The value lines walk through the states of the list reader. The 5 comes before an opening line
  // and is dropped; a pair of quotation marks with nothing between counts as an empty text and
  // opens the next list; once the third opening line has moved past the last field, the 9 is
  // ignored.
  auto f = ReadText(dir, "D.RDF",
                    RdfText({"C:\\DATA\\OBRATY.RDA", "6 12/ 7/3",
                             RdfField("md", 1, 1, 204, 16, 5),
                             RdfField("TYP", 9, 2, 0, 4, -5),
                             RdfField("DRUH", 9, 2, 4, 4, 3),
                             "NAZEV  2 3 1 3 7 3 9 rest of the line",
                             RdfField("SKRYT", 22, 4, 0, 4, 0),
                             "$",
                             "5 before any list",
                             "0",
                             "1 Jedna",
                             "2   \"Dva\"",
                             "0 \"\"",
                             "3 \"Tři",
                             "70000 ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                             "0",
                             "9 after the last list"}));
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  EXPECT_EQ(f->DataPath(), "C:\\DATA\\OBRATY.RDA");
  EXPECT_EQ(f->RecordLength(), 12);
  EXPECT_EQ(RecordFileInternals::DirValue1(*f), 7);
  EXPECT_EQ(RecordFileInternals::DirValue2(*f), 3);
  EXPECT_TRUE(f->HasDirectory());

  const std::vector<FieldDef>& fields = f->Fields();
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[0].ident, "MD");
  EXPECT_EQ(fields[0].position, 204);
  // The reader stops after the seventh number and skips the rest of the line, so trailing words do
  // no harm.
  EXPECT_EQ(fields[3].ident, "NAZEV");
  EXPECT_EQ(fields[3].type, ftText);
  EXPECT_EQ(fields[3].word_index, 3);
  EXPECT_EQ(fields[3].position, 1);
  EXPECT_EQ(fields[3].length, 3);
  EXPECT_EQ(fields[3].extra1, 7);
  EXPECT_EQ(fields[3].width, 3);
  EXPECT_EQ(fields[3].extra2, 9);
  EXPECT_EQ(fields[4].type, ftHidden);

  // The first opening line goes to TYP, the second to DRUH, the third finds
  // no listed field left.
  ASSERT_NE(fields[1].value_list, nullptr);
  // The list takes the absolute value of the field's width, here -5.
  EXPECT_EQ(fields[1].value_list->width, 5);
  ASSERT_EQ(fields[1].value_list->entries.size(), 2u);
  EXPECT_EQ(fields[1].value_list->entries[0].code, 1);
  EXPECT_EQ(fields[1].value_list->entries[0].Text(), "Jedna");
  // Leading blanks go first and the quotation marks after them; an opening mark without a closing
  // one, as in the first text of DRUH, is removed as well.
  EXPECT_EQ(fields[1].value_list->entries[1].Text(), "Dva");
  ASSERT_NE(fields[2].value_list, nullptr);
  EXPECT_EQ(fields[2].value_list->width, 3);
  ASSERT_EQ(fields[2].value_list->entries.size(), 2u);
  EXPECT_EQ(fields[2].value_list->entries[0].Text(), Utf8ToKamenicky("Tři"));
  // Codes are cut to 16 bits, so 70000 becomes 4464.
  EXPECT_EQ(fields[2].value_list->entries[1].code, 70000 - 65536);
  // The stored text ends after 20 characters, whatever the width of the list, which is 3 here.
  EXPECT_EQ(fields[2].value_list->entries[1].Text(), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(fields[0].value_list, nullptr);
  EXPECT_TRUE(hook.messages().empty());
}

TEST(ReadDefinition, LineTwoValuesDefaultToFourAndTwo) {
  struct Case {
    const char* line2;
    int dir1, dir2;
  };
  TempDir dir;
  // A value that is absent or blank keeps its default, so "4 8/" still gives 4 and 2. The
  // directory values are cut to one byte: 300 becomes 44.
  for (const Case& c : std::initializer_list<Case>{
           {"4 8", 4, 2}, {"4 8/5", 5, 2}, {"4   8 / 6 / 3", 6, 3}, {"4 8/", 4, 2},
           {"4 8/ 300/1", 300 - 256, 1}}) {
    HookRecorder hook;
    auto f = ReadText(dir, "D.RDF", RdfText({"X", c.line2, "$"}));
    ASSERT_EQ(f->ErrorCode(), 0) << c.line2;
    EXPECT_EQ(f->RecordLength(), 8) << c.line2;
    EXPECT_EQ(RecordFileInternals::DirValue1(*f), c.dir1) << c.line2;
    EXPECT_EQ(RecordFileInternals::DirValue2(*f), c.dir2) << c.line2;
    EXPECT_FALSE(f->HasDirectory());
  }
}

TEST(ReadDefinition, PathWithoutExtensionGetsRdf) {
  TempDir dir;
  WriteFile(dir.Sub("DEF.RDF"), RdfText({"A", "2 4", "$"}));
  // A name that ends in a dot counts as having no extension, so ".RDF" is added after the dot and
  // the file needs two of them.
  WriteFile(dir.Sub("DOT..RDF"), RdfText({"B", "3 6", "$"}));
  for (const char* name : {"DEF", "DOT."}) {
    HookRecorder hook;
    auto f = RecordFileInternals::Fresh();
    RecordFileInternals::ReadDefinition(*f, PStr(dir.Sub(name)));
    EXPECT_EQ(f->ErrorCode(), 0) << name << ": " << hook.last();
  }
}

TEST(ReadDefinition, MissingFileIsCodeOneNamedAsGiven) {
  HookRecorder hook;
  TempDir dir;
  auto f = RecordFileInternals::Fresh();
  const std::string given = dir.Sub("NONE");
  RecordFileInternals::ReadDefinition(*f, PStr(given));
  EXPECT_EQ(f->ErrorCode(), 1);
  ASSERT_EQ(hook.messages().size(), 1u);
  // The extension is added to a local copy of the path, so the message names the path as the
  // caller gave it; the ".RDF" at the end belongs to the error text.
  EXPECT_EQ(hook.last(), given + ": chyb\xED .RDF");  // í
}

TEST(ReadDefinition, LinesMayEndInLoneLineFeedsAndByte26EndsTheText) {
  HookRecorder hook;
  TempDir dir;
  // The literal is split after \x1A because the 8 would otherwise be taken as another hexadecimal
  // digit of the same character.
  auto f = ReadText(dir, "D.RDF",
                    "DATA\n2 4/1\nA     1 1 0 8 0 3 0\n$\n0\n7 Sedm\n\x1A" "8 garbage\r\n");
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  EXPECT_EQ(f->DataPath(), "DATA");
  ASSERT_EQ(f->Fields().size(), 1u);
  EXPECT_EQ(f->Fields()[0].ident, "A");
  EXPECT_EQ(f->Fields()[0].value_list, nullptr);  // type 1 takes no list
}

TEST(ReadDefinition, IdentifierIsColumnsOneToSix) {
  HookRecorder hook;
  TempDir dir;
  // The seventh character starts the first value.
  auto f = ReadText(dir, "D.RDF", RdfText({"X", "4 8", "ABCDEF7 1 1 0 16 0 5 0", "$"}));
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  ASSERT_EQ(f->Fields().size(), 1u);
  EXPECT_EQ(f->Fields()[0].ident, "ABCDEF");
  // Columns 1 to 6 are taken without looking for a blank, so the 7 becomes the type. The values
  // all move up by one place: the 5 lands in extra2 and the final 0 is skipped with the rest of
  // the line.
  EXPECT_EQ(f->Fields()[0].type, 7);
  EXPECT_EQ(f->Fields()[0].extra2, 5);
}

TEST(ReadDefinition, ThousandFieldsAreTheMost) {
  TempDir dir;
  // The "$" is looked for before the limit is tested, so 1000 fields followed by "$" pass, and the
  // 1001st field line is refused before it is stored.
  for (int count : {1000, 1001}) {
    HookRecorder hook;
    std::vector<std::string> lines = {"X", "4 8"};
    for (int i = 0; i < count; i++) lines.push_back(RdfField("F" + std::to_string(i), 1, 1, 0, 16, 5));
    lines.push_back("$");
    auto f = ReadText(dir, "D.RDF", RdfText(lines));
    EXPECT_EQ(f->ErrorCode(), count == 1000 ? 0 : 2) << count;
  }
}

TEST(ReadDefinition, DefinitionThatCannotBeRightIsCodeTwo) {
  struct Case {
    const char* why;
    std::string text;
  };
  // A valid field line, so that the cases using it fail for their stated reason alone.
  const std::string field = RdfField("MD", 1, 1, 0, 16, 5);
  // Several cases sit just past a limit: 2049 words are 4098 bytes, two above the maximum, and
  // 4294967296 is 2 to the 32nd. The long run of zeros has the value 1 and is refused for its
  // length. In "$ " the blank is part of the identifier read, so the line is taken for a field.
  for (const Case& c : std::vector<Case>{
           {"empty file", ""},
           {"record length 0", RdfText({"X", "0 8", "$"})},
           {"negative record length", RdfText({"X", "-4 8", "$"})},
           {"record above 4096 bytes", RdfText({"X", "2049 8", "$"})},
           {"slash right after the length", RdfText({"X", "4/8", "$"})},
           {"no width value", RdfText({"X", "4", "$"})},
           {"width not a number", RdfText({"X", "4 x/4/2", "$"})},
           {"directory value not a number", RdfText({"X", "4 8/a", "$"})},
           {"no dollar line", RdfText({"X", "4 8", field})},
           {"dollar line with a blank", RdfText({"X", "4 8", field, "$ "})},
           {"field value not a number", RdfText({"X", "4 8", "MD    1 x 0 16 0 5 0", "$"})},
           {"field line cut short", RdfText({"X", "4 8", "MD    1 1 0"})},
           {"number run above 32 characters",
            RdfText({"X", "4 8", "MD    1 000000000000000000000000000000001 0 16 0 5 0", "$"})},
           {"number beyond 32 bits", RdfText({"X", "4 8", "MD    1 4294967296 0 16 0 5 0", "$"})},
           {"value code not a number", RdfText({"X", "4 8", field, "$", "x text"})},
       }) {
    HookRecorder hook;
    TempDir dir;
    const std::string path = dir.Sub("BAD.RDF");
    auto f = ReadText(dir, "BAD.RDF", c.text);
    EXPECT_EQ(f->ErrorCode(), 2) << c.why;
    // The parser returns at the first fault and the error is reported once, after the file is
    // closed.
    ASSERT_EQ(hook.messages().size(), 1u) << c.why;
    EXPECT_EQ(hook.last(), path + ": \x9Apatn\xE1 struktura RDF") << c.why;  // š á
  }
}

}  // namespace
}  // namespace pv
