// Record definitions: read from an .RDF through the engine (the reports
// it makes) and on their own, and read from the descriptors of a NEW file.

#include "recfile/record_definition.h"

#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "recfile/engine_error.h"
#include "recfile/recfile_testing.h"
#include "support/kamenicky.h"
#include "testing/fault_env.h"
#include "testing/fixture.h"

namespace pv {
namespace {

using recfile_testing::BuildNewFile;
using recfile_testing::EnvScope;
using recfile_testing::NewField;
using recfile_testing::NewLayout;
using recfile_testing::NewSpec;
using recfile_testing::Put16;
using recfile_testing::Put32;
using recfile_testing::ReportRecorder;
using testing::Bytes;
using testing::RdfField;
using testing::RdfText;
using testing::TempDir;
using testing::WriteFile;

// Reads `text` written to dir/name through the engine's definition reader.
std::unique_ptr<RecordFile> ReadText(ReportRecorder& hook, const TempDir& dir,
                                     const std::string& name, const std::string& text) {
  // A failed read does not stop the helper: the engine's code stays in the returned file and its
  // message goes to `hook`, so the caller checks both. `hook` is handed over by address in the
  // options and must outlive the file.
  WriteFile(dir.Sub(name), text);
  auto f = RecordFileInternals::Fresh(hook.options());
  RecordFileInternals::ReadDefinition(*f, PStr(dir.Sub(name)));
  return f;
}

TEST(ReadDefinition, ReadsNameLengthFieldsAndValueLists) {
  ReportRecorder hook;
  TempDir dir;
  auto f = ReadText(
      hook, dir, "D.RDF",
      RdfText({"C:\\DATA\\OBRATY.RDA", "6 12/ 7/3", RdfField("md", 1, 1, 204, 16, 5),
               RdfField("TYP", 9, 2, 0, 4, -5), RdfField("DRUH", 9, 2, 4, 4, 3),
               "NAZEV  2 3 1 3 7 3 9 rest of the line", RdfField("SKRYT", 22, 4, 0, 4, 0), "$",
               "5 before any list", "0", "1 Jedna", "2   \"Dva\"", "0 \"\"", "3 \"Tři",
               "70000 ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0", "9 after the last list"}));
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  EXPECT_EQ(f->DataPath(), "C:\\DATA\\OBRATY.RDA");
  EXPECT_EQ(f->RecordLength(), 12);
  EXPECT_EQ(RecordFileInternals::DirValue1(*f), 7);
  EXPECT_EQ(RecordFileInternals::DirValue2(*f), 3);
  EXPECT_TRUE(f->HasDirectory());

  const std::vector<FieldDef>& fields = f->Fields();
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[0].ident, "MD");
  // Position packs two numbers, decimals * 100 + place, so 204 is 2 decimals at place 4. The .RDF
  // reader keeps it packed.
  EXPECT_EQ(fields[0].position, 204);
  EXPECT_EQ(fields[3].ident, "NAZEV");
  EXPECT_EQ(fields[3].type, ftText);
  EXPECT_EQ(fields[3].word_index, 3);
  EXPECT_EQ(fields[3].position, 1);
  EXPECT_EQ(fields[3].length, 3);
  // Extra1 comes before Width on the line: after type, word, position and length (2 3 1 3) follow
  // extra1 7, width 3 and extra2 9.
  EXPECT_EQ(fields[3].extra1, 7);
  EXPECT_EQ(fields[3].width, 3);
  EXPECT_EQ(fields[3].extra2, 9);
  EXPECT_EQ(fields[4].type, ftHidden);

  // The first opening line goes to TYP, the second to DRUH, the third finds
  // no listed field left.
  ASSERT_NE(fields[1].value_list, nullptr);
  // The field's width is -5; the list takes its absolute value.
  EXPECT_EQ(fields[1].value_list->width, 5);
  ASSERT_EQ(fields[1].value_list->entries.size(), 2u);
  EXPECT_EQ(fields[1].value_list->entries[0].code, 1);
  EXPECT_EQ(fields[1].value_list->entries[0].Text(), "Jedna");
  EXPECT_EQ(fields[1].value_list->entries[1].Text(), "Dva");
  ASSERT_NE(fields[2].value_list, nullptr);
  EXPECT_EQ(fields[2].value_list->width, 3);
  ASSERT_EQ(fields[2].value_list->entries.size(), 2u);
  // The opening quotation mark goes even though no closing one follows.
  EXPECT_EQ(fields[2].value_list->entries[0].Text(), Utf8ToKamenicky("Tři"));
  // Codes are kept in 16 bits, so 70000 becomes 4464.
  EXPECT_EQ(fields[2].value_list->entries[1].code, 70000 - 65536);
  // An entry keeps 20 characters of the 26 given. The list width of 3 does not shorten the stored
  // text.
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
  // A value that is missing or blank leaves its default, so "4 8/" still gives 4 and 2. The
  // directory values are kept in one byte each, which turns 300 into 44.
  for (const Case& c : std::initializer_list<Case>{{"4 8", 4, 2},
                                                   {"4 8/5", 5, 2},
                                                   {"4   8 / 6 / 3", 6, 3},
                                                   {"4 8/", 4, 2},
                                                   {"4 8/ 300/1", 300 - 256, 1}}) {
    ReportRecorder hook;
    auto f = ReadText(hook, dir, "D.RDF", RdfText({"X", c.line2, "$"}));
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
  // A name ending in a dot has an empty extension, so ".RDF" is added after the dot and DOT. is
  // looked up as DOT..RDF.
  WriteFile(dir.Sub("DOT..RDF"), RdfText({"B", "3 6", "$"}));
  for (const char* name : {"DEF", "DOT."}) {
    ReportRecorder hook;
    auto f = RecordFileInternals::Fresh(hook.options());
    RecordFileInternals::ReadDefinition(*f, PStr(dir.Sub(name)));
    EXPECT_EQ(f->ErrorCode(), 0) << name << ": " << hook.last();
  }
}

TEST(ReadDefinition, MissingFileIsCodeOneNamedAsGiven) {
  ReportRecorder hook;
  TempDir dir;
  auto f = RecordFileInternals::Fresh(hook.options());
  const std::string given = dir.Sub("NONE");
  RecordFileInternals::ReadDefinition(*f, PStr(given));
  EXPECT_EQ(f->ErrorCode(), 1);
  ASSERT_EQ(hook.messages().size(), 1u);
  // The message carries the path without ".RDF", because ReadRdf appends the extension to its own
  // copy of the name.
  EXPECT_EQ(hook.last(), given + ": chyb\xED .RDF");  // í
}

TEST(ReadDefinition, LinesMayEndInLoneLineFeedsAndByte26EndsTheText) {
  ReportRecorder hook;
  TempDir dir;
  // The literal is split after \x1A because a hexadecimal escape takes every hex digit that
  // follows, and the 8 would become part of it. With no listed field to open, the "0" line moves
  // past the last field and "7 Sedm" is ignored without an error.
  auto f = ReadText(hook, dir, "D.RDF",
                    "DATA\n2 4/1\nA     1 1 0 8 0 3 0\n$\n0\n7 Sedm\n\x1A"
                    "8 garbage\r\n");
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  EXPECT_EQ(f->DataPath(), "DATA");
  ASSERT_EQ(f->Fields().size(), 1u);
  EXPECT_EQ(f->Fields()[0].ident, "A");
  EXPECT_EQ(f->Fields()[0].value_list, nullptr);  // type 1 takes no list
}

TEST(ReadDefinition, IdentifierIsColumnsOneToSix) {
  ReportRecorder hook;
  TempDir dir;
  // The seventh character starts the first value.
  auto f = ReadText(hook, dir, "D.RDF", RdfText({"X", "4 8", "ABCDEF7 1 1 0 16 0 5 0", "$"}));
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  ASSERT_EQ(f->Fields().size(), 1u);
  EXPECT_EQ(f->Fields()[0].ident, "ABCDEF");
  // The values read are 7 1 1 0 16 0 5, one place earlier than the line seems to say; the final 0
  // is an eighth number and is skipped with the rest of the line.
  EXPECT_EQ(f->Fields()[0].type, 7);
  EXPECT_EQ(f->Fields()[0].extra2, 5);
}

TEST(ReadDefinition, ThousandFieldsAreTheMost) {
  TempDir dir;
  for (int count : {1000, 1001}) {
    ReportRecorder hook;
    std::vector<std::string> lines = {"X", "4 8"};
    for (int i = 0; i < count; i++)
      lines.push_back(RdfField("F" + std::to_string(i), 1, 1, 0, 16, 5));
    lines.push_back("$");
    auto f = ReadText(hook, dir, "D.RDF", RdfText(lines));
    // The limit is checked before a field is added: after 1000 fields the "$" still ends the list,
    // while a 1001st identifier makes the definition fail.
    EXPECT_EQ(f->ErrorCode(), count == 1000 ? 0 : 2) << count;
  }
}

TEST(ReadDefinition, DefinitionThatCannotBeRightIsCodeTwo) {
  struct Case {
    const char* why;
    std::string text;
  };
  const std::string field = RdfField("MD", 1, 1, 0, 16, 5);
  // Each text breaks one rule of ParseRdf. 2049 words are 4098 bytes, just above the limit of
  // 4096. "$ " is not the end mark because the identifier is compared before its blanks are
  // stripped, so the line is read as a field without values. The 33-character number has the value
  // 1 and fails by its length alone.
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
    ReportRecorder hook;
    TempDir dir;
    const std::string path = dir.Sub("BAD.RDF");
    auto f = ReadText(hook, dir, "BAD.RDF", c.text);
    EXPECT_EQ(f->ErrorCode(), 2) << c.why;
    ASSERT_EQ(hook.messages().size(), 1u) << c.why;
    EXPECT_EQ(hook.last(), path + ": \x9Apatn\xE1 struktura RDF") << c.why;  // š á
  }
}

TEST(ReadRdf, GivesTheDefinitionOrTheCodeAndReportsNothing) {
  ReportRecorder hook;
  TempDir dir;
  WriteFile(dir.Sub("D.RDF"), RdfText({"DATA", "3 6/5/3", RdfField("A", 1, 1, 0, 16, 5),
                                       RdfField("H", 22, 2, 0, 4, 0), "$"}));
  // Without a "$" line the parser fails only at the end of the text, after the name and field A
  // have been stored; the checks on `bad` rely on that.
  WriteFile(dir.Sub("BAD.RDF"), RdfText({"BAD", "3 6", RdfField("A", 1, 1, 0, 16, 5)}));
  RecordDefinition def;
  ASSERT_EQ(ReadRdf(GetEnv(), PStr(dir.Sub("D")), &def), 0);
  EXPECT_EQ(def.data_name, "DATA");
  EXPECT_EQ(def.record_length, 6);
  EXPECT_TRUE(def.has_directory);
  EXPECT_EQ(def.dir_value1, 5);
  EXPECT_EQ(def.dir_value2, 3);
  ASSERT_EQ(def.fields.size(), 2u);
  EXPECT_EQ(def.fields[1].ident, "H");

  RecordDefinition bad;
  EXPECT_EQ(ReadRdf(GetEnv(), PStr(dir.Sub("BAD")), &bad), kErrBadDefinition);
  EXPECT_EQ(bad.data_name, "BAD");  // what was read before stays
  EXPECT_EQ(bad.fields.size(), 1u);
  RecordDefinition none;
  EXPECT_EQ(ReadRdf(GetEnv(), PStr(dir.Sub("NONE")), &none), kErrNoDefinition);
  FaultEnv env;
  // An open that fails for a reason other than a missing file returns the DOS code negated, which
  // keeps it apart from the positive engine codes 1 and 2.
  env.FailNth(FaultEnv::kOpen, 1, kDosAccessDenied);
  RecordDefinition denied;
  EXPECT_EQ(ReadRdf(&env, PStr(dir.Sub("D")), &denied), -kDosAccessDenied);
  EXPECT_TRUE(hook.messages().empty()) << hook.last();
}

// A NEW definition read from memory: a listed field, a hidden field and
// an amount, laid out byte by byte.
struct NewBytes {
  NewLayout layout;
  // Decoded once from layout.bytes by SampleNew. A later change to the bytes does not reach it, so
  // a test that alters a header value must set it here, and one that alters a descriptor or a list
  // must change the bytes.
  NewHeader header;
};
// The descriptors lie at 142, 164 and 186 and the value list at 208, so the first descriptor
// points (208 - 142) / 2 = 33 words ahead. The list takes 4 bytes for its head and 2 * 8 for its
// entries, as a text of width 5 is padded to an even length.
NewBytes SampleNew() {
  const NewField listed = recfile_testing::ListedDruh();
  NewField hidden{"h"};
  hidden.type = 22;
  hidden.word = 3;
  hidden.length = 4;
  NewField amount{"castka"};
  amount.type = 4;
  amount.word = 7;
  amount.length = 2;
  amount.decimals = 2;
  NewSpec spec;
  spec.record_words = 9;
  spec.fields = {listed, hidden, amount};
  spec.directory = true;
  NewBytes out{BuildNewFile(spec), {}};
  // BuildNewFile leaves these two bytes zero. They must be set before the header is decoded, since
  // the parser takes the directory values from the header and not from the bytes.
  out.layout.bytes[36] = 7;  // the directory values
  out.layout.bytes[72] = 3;
  out.header.DecodeFrom(out.layout.bytes.data());
  return out;
}

// ParseNewDescriptors over the file `bytes` in memory, the `fail`-th read
// (from 1; 0 for none) failing with a read fault.
struct Parsed {
  int32_t code = 0;
  uint16_t operation = 0;
  // Counts the failing read too.
  int reads = 0;
  RecordDefinition def;
};
Parsed Parse(const NewHeader& header, const Bytes& bytes, int fail = 0) {
  Parsed p;
  const ReadAtFn read = [&bytes, fail, &p](int64_t at, void* buf, size_t n) {
    // The count is raised before the comparison, so the first read is number 1 and a `fail` of 0
    // matches none.
    if (++p.reads == fail) return kDosReadFault;
    // Keeps the ReadAtFn contract for a read past the end, and keeps memcpy inside the vector.
    if (at < 0 || static_cast<size_t>(at) + n > bytes.size()) return kDosShortRead;
    std::memcpy(buf, bytes.data() + at, n);
    return kDosOk;
  };
  p.code = ParseNewDescriptors(header, bytes.size(), read, &p.def, &p.operation);
  return p;
}

// Field by field, the descriptors are those OpenNew checks; here what the
// definition takes from the header, and the reads it costs.
TEST(ParseNewDescriptors, TakesTheRecordLengthAndDirectoryValuesFromTheHeader) {
  const NewBytes n = SampleNew();
  const Parsed p = Parse(n.header, n.layout.bytes);
  ASSERT_EQ(p.code, 0);
  // Reading the list moves the step on to 36; the parser sets it back to 33 before it goes on to
  // the next descriptor.
  EXPECT_EQ(p.operation, kOpProbeDescriptors);
  EXPECT_EQ(p.reads, 3 + 1 + 2);  // a descriptor each, the list head, its entries
  EXPECT_EQ(p.def.data_name, "");
  EXPECT_EQ(p.def.record_length, 18);
  EXPECT_TRUE(p.def.has_directory);
  EXPECT_EQ(p.def.dir_value1, 7);
  EXPECT_EQ(p.def.dir_value2, 3);
  ASSERT_EQ(p.def.fields.size(), 3u);
  EXPECT_EQ(p.def.fields[0].value_list->entries.size(), 2u);
  EXPECT_EQ(p.def.fields[2].ident, "CASTKA");

  // Without a hidden field the directory values stay as a fresh
  // definition has them, whatever the header holds.
  NewBytes plain = SampleNew();
  // Offset 164 is the type byte of the second descriptor. Without a directory the parser also
  // requires the records to start at or after the end of the descriptors, 142 + 3 * 22 = 208; they
  // start at 916 here, so the parse still succeeds.
  plain.layout.bytes[142 + 22] = 4;  // the hidden field becomes a decimal
  const Parsed q = Parse(plain.header, plain.layout.bytes);
  ASSERT_EQ(q.code, 0);
  EXPECT_FALSE(q.def.has_directory);
  EXPECT_EQ(q.def.dir_value1, 4);
  EXPECT_EQ(q.def.dir_value2, 2);
}

TEST(ParseNewDescriptors, AFailureNamesTheStepUnderWay) {
  struct Case {
    const char* why;
    int fail_read;              // 0: none
    void (*damage)(NewBytes&);  // null: none
    int32_t code;
    uint16_t operation;
    size_t fields_read;  // fields with their descriptor read
    bool list_read = false;
  };
  // The reads run in a fixed order: 1 is the first descriptor, 2 the list head, 3 and 4 its
  // entries, 5 and 6 the other descriptors. The size checks come before the reads they guard: 100
  // descriptors would end at 142 + 2200 = 2342 in a file of 916 bytes, and 500 list entries of 8
  // bytes also overrun it. That second check runs before the step moves from 34 to 35.
  for (const Case& c : std::vector<Case>{
           {"first descriptor", 1, nullptr, -kDosReadFault, kOpProbeDescriptors, 0},
           {"list head", 2, nullptr, -kDosReadFault, kOpValueListStart, 1},
           {"second list entry", 4, nullptr, -kDosReadFault, kOpValueListEntries, 1},
           {"third descriptor", 6, nullptr, -kDosReadFault, kOpProbeDescriptors, 2, true},
           {"descriptors past the end", 0, [](NewBytes& n) { n.header.field_count = 100; },
            kErrFileStructure, kOpProbeDescriptors, 0},
           {"list past the end", 0, [](NewBytes& n) { Put32(n.layout.bytes, 142 + 6, 0x10000); },
            kErrFileStructure, kOpValueListStart, 1},
           {"list entries past the end", 0,
            [](NewBytes& n) { Put16(n.layout.bytes, n.layout.lists[0], 500); }, kErrFileStructure,
            kOpValueListStart, 1},
           {"descriptor size below 16", 0, [](NewBytes& n) { n.header.descriptor_words = 7; },
            kErrFileStructure, kOpProbeDescriptors, 0},
       }) {
    // Built anew for each case, so that one case's damage does not reach the next.
    NewBytes n = SampleNew();
    if (c.damage != nullptr) c.damage(n);
    const Parsed p = Parse(n.header, n.layout.bytes, c.fail_read);
    EXPECT_EQ(p.code, c.code) << c.why;
    EXPECT_EQ(p.operation, c.operation) << c.why;
    size_t read = 0;
    // The parser sizes the vector to the full field count before the first descriptor is read, so
    // its size says nothing about progress. A type other than 0 marks a field that was read, as
    // the sample's types are 9, 22 and 4.
    for (const FieldDef& f : p.def.fields) read += f.type != 0 ? 1 : 0;
    EXPECT_EQ(read, c.fields_read) << c.why;
    // The list is attached to its field only after its last entry has been read, so a failure on
    // the second entry leaves no partial list behind.
    EXPECT_EQ(!p.def.fields.empty() && p.def.fields[0].value_list != nullptr, c.list_read) << c.why;
  }
}

TEST(ParseNewDescriptors, RecordsOfAFileWithoutDirectoryLieAfterTheDefinition) {
  NewField a{"a"};
  NewSpec spec;
  spec.fields = {a};
  NewLayout l = BuildNewFile(spec);
  NewHeader h;
  h.DecodeFrom(l.bytes.data());
  // One descriptor ends the definition at 142 + 22 = 164. The values are 164 and 163, then the
  // same two with a higher bit set that is cut off: 0x10000 + 163 counts as 163 and fails.
  for (uint32_t start : {142u + 22u, 142u + 21u, 0x10000u + 142u + 22u, 0x10000u + 163u}) {
    h.data_start = start;  // of which 16 bits count
    EXPECT_EQ(Parse(h, l.bytes).code, (start & 0xFFFF) >= 164 ? 0 : kErrFileStructure) << start;
  }
}

TEST(EncodeNewDescriptor, WritesTheTwentyTwoBytesANewFileCarries) {
  FieldDef f;
  f.ident = PStr("Castka7");
  f.type = 4;
  f.word_index = 3;
  // Splits into place 6 and 2 decimals, each stored times 8: 48 and 16.
  f.position = 206;
  // Only the low byte is stored, so -2 becomes 0xFE.
  f.length = -2;
  f.width = 12;
  f.extra1 = -7;
  f.extra2 = 300;
  uint8_t d[22];
  std::memset(d, 0xAA, sizeof(d));
  // The 11 words are 22 bytes, which would put the list directly behind this descriptor. The
  // identifier is cut to six characters and lower-cased, "castka", and word 3 is stored counted
  // from zero, as 2.
  EncodeNewDescriptor(f, 11, d);
  // Words are stored low byte first, with extra1 ahead of width: -7 is F9 FF, then 12, then 300 as
  // 2C 01.
  const Bytes expected = {4,    6 * 8, 2, 0,    0xFE, 2 * 8, 11,  0,   0,   0,   0xF9,
                          0xFF, 12,    0, 0x2C, 1,    'c',   'a', 's', 't', 'k', 'a'};
  EXPECT_EQ(Bytes(d, d + 22), expected);
}

}  // namespace
}  // namespace pv
