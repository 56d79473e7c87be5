/*
 * Opens real data files in a temporary directory through RecordFile and checks what each mode
 * makes of them: the counters and definition on opening, the error code and message on refusal,
 * and the exact bytes left after Close. A test builds its input with the layout helpers, opens it
 * with the options of a ReportRecorder, and then compares state, messages or the file on disk. The
 * recorder's reporter returns instead of ending the run, so a failed file can still be questioned
 * afterwards. Plain files come first, then NEW files, then the rules of the mode letters and
 * paths, and last files reached through an index.
 */
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "recfile/recfile_testing.h"
#include "support/kamenicky.h"
#include "testing/fault_env.h"
#include "testing/fixture.h"
#include "testing/index_builder.h"

namespace pv {
namespace {

using recfile_testing::BuildNewFile;
using recfile_testing::EnvScope;
using recfile_testing::Get16;
using recfile_testing::Get32;
using recfile_testing::NewField;
using recfile_testing::NewLayout;
using recfile_testing::NewSpec;
using recfile_testing::Put16;
using recfile_testing::Put32;
using recfile_testing::Rec3;
using recfile_testing::ReportRecorder;
using recfile_testing::WriteDefinition;
using testing::Bytes;
using testing::PlainDataFile;
using testing::RdfField;
using testing::RdfText;
using testing::ReadFile;
using testing::Record;
using testing::TempDir;
using testing::WriteFile;

// The counters of a plain file are not summed up from its records but read from the record after
// the last one. Opening positions at no record, hence a current record of -1.
TEST(OpenPlain, CountersComeFromTheEndRecord) {
  struct Case {
    const char* why;
    std::vector<Record> records;
    uint16_t append;
    // With three words a record takes 6 bytes. In the last case one data record, the end record
    // and 5 stray bytes make 17 bytes: two whole records, the second being the end record, so the
    // count is 1 and the stray bytes are ignored.
    size_t tail;  // bytes after the end record
    int32_t count, appended;
  };
  TempDir dir;
  const std::string def = WriteDefinition(dir);
  for (const Case& c : std::vector<Case>{
           {"two records", {Rec3(1, 2), Rec3(3, 4)}, 5, 0, 2, 5},
           {"append count FFFF reads as 0", {Rec3(1, 2)}, 0xFFFF, 0, 1, 0},
           {"end record alone", {}, 7, 0, 0, 7},
           {"incomplete tail is not counted", {Rec3(1, 2)}, 3, 5, 1, 3},
       }) {
    ReportRecorder hook;
    // The append count goes into the end record as 16 bits; FFFF there stands for no count and
    // must come back as 0, not as 65535 or -1.
    Bytes bytes = PlainDataFile(c.records, 3, c.append);
    bytes.resize(bytes.size() + c.tail, 0xAB);
    WriteFile(dir.Sub("P.RDA"), bytes);
    auto f = RecordFile::Open('R', PStr(def), PStr(dir.Sub("P.RDA")), hook.options());
    ASSERT_EQ(f->ErrorCode(), 0) << c.why << ": " << hook.last();
    EXPECT_EQ(f->RecordCount(), c.count) << c.why;
    EXPECT_EQ(f->AppendCount(), c.appended) << c.why;
    uint16_t total = 0;
    // Word 3 is the check word, 12345 plus the words before it. For Rec3(1, 2) and Rec3(3, 4) that
    // is 12348 + 12352 = 24700; the cast keeps the sum modulo 65536, as the file does.
    for (const Record& r : c.records) total = static_cast<uint16_t>(total + r.GetWord(3));
    EXPECT_EQ(f->CheckTotal(), total) << c.why;
    EXPECT_EQ(f->CurrentRecord(), -1) << c.why;
    EXPECT_FALSE(f->IsNewFormat());
    f->Close();
  }
}

// A plain file must end in an end record, even when it holds no data. The message carries the
// record number at which the end record was looked for, padded to five places: 0 for an empty
// file, 2 after two data records.
TEST(OpenPlain, NoEndRecordIsCodeTwelveWithTheRecordReached) {
  struct Case {
    const char* why;
    Bytes bytes;
    const char* place;
  };
  Bytes two;
  for (const Record& r : {Rec3(1, 2), Rec3(3, 4)})
    two.insert(two.end(), r.bytes().begin(), r.bytes().end());
  TempDir dir;
  const std::string def = WriteDefinition(dir);
  for (const Case& c :
       std::vector<Case>{{"empty file", {}, "    0"}, {"last record is data", two, "    2"}}) {
    ReportRecorder hook;
    WriteFile(dir.Sub("P.RDA"), c.bytes);
    auto f = RecordFile::Open('R', PStr(def), PStr(dir.Sub("P.RDA")), hook.options());
    EXPECT_EQ(f->ErrorCode(), 12) << c.why;
    // The escapes are single bytes of the Czech text in an eight-bit code. Retyping the letters in
    // a UTF-8 editor would change the bytes and break the comparison.
    EXPECT_EQ(hook.last(), dir.Sub("P.RDA") + ": chyb\xED koncov\xE1 v\xECta na pozici " + c.place)
        << c.why;
    // A failed open leaves neither an OS file nor buffers, so Buffer() is null and must not be
    // read after an error.
    EXPECT_FALSE(f->IsOpen()) << c.why;
    EXPECT_EQ(f->Buffer(), nullptr) << c.why;
  }
}

TEST(OpenNew, HeaderAndDescriptorsGiveTheDefinition) {
  TempDir dir;
  const NewField listed = recfile_testing::ListedDruh();
  NewField amount;
  amount.ident = "castka";
  amount.type = 4;
  amount.word = 3;
  amount.length = 2;
  amount.decimals = 2;
  NewSpec spec;
  spec.record_words = 5;
  spec.fields = {listed, amount};
  spec.records = {Record(5).Check(), Record(5).Word(1, 9).Check(), Record(5).Check()};
  // The total of 777 is set by hand and has nothing to do with the three records, which proves
  // that the reader takes it from the header and does not sum the check words.
  spec.check_total = 777;
  // The append count expected is the record count less the rewritten records: 3 - 1 = 2. A field
  // of all ones means none were rewritten, so the count stays 3.
  for (uint32_t rewritten : {0xFFFFFFFFu, 1u}) {
    ReportRecorder hook;
    spec.rewritten = rewritten;
    NewLayout layout = BuildNewFile(spec);
    WriteFile(dir.Sub("N.RDA"), layout.bytes);
    // The definition named here does not exist, and need not, because a NEW file carries its own.
    // The data path has no extension and gets .RDA.
    auto f = RecordFile::Open('R', PStr(dir.Sub("NONE.RDF")), PStr(dir.Sub("N")), hook.options());
    ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
    EXPECT_TRUE(f->IsNewFormat());
    EXPECT_EQ(f->DataPath(), dir.Sub("N.RDA"));
    EXPECT_EQ(f->RecordLength(), 10);
    EXPECT_EQ(f->RecordCount(), 3);
    EXPECT_EQ(f->AppendCount(), rewritten == 1 ? 2 : 3) << rewritten;
    EXPECT_EQ(f->CheckTotal(), 777);
    EXPECT_EQ(RecordFileInternals::DataStart(*f), layout.data_start);
    ASSERT_EQ(f->Fields().size(), 2u);
    const FieldDef& d = f->Fields()[0];
    EXPECT_EQ(d.ident, "DRUH");
    EXPECT_EQ(d.type, 9);
    EXPECT_EQ(d.word_index, 2);
    EXPECT_EQ(d.position, 104);
    EXPECT_EQ(d.length, 4);
    EXPECT_EQ(d.width, 3);
    EXPECT_EQ(d.extra1, -7);
    EXPECT_EQ(d.extra2, 300);
    ASSERT_NE(d.value_list, nullptr);
    EXPECT_EQ(d.value_list->width, 5);
    ASSERT_EQ(d.value_list->entries.size(), 2u);
    EXPECT_EQ(d.value_list->entries[1].code, 2);
    // The text of a list entry is filled with blanks to the width of the list: three letters and
    // two blanks make 5.
    EXPECT_EQ(d.value_list->entries[1].Text(), "dva  ");
    EXPECT_EQ(f->Fields()[1].ident, "CASTKA");
    EXPECT_EQ(f->Fields()[1].position, 200);
    f->SeekRecord(1);
    f->ReadRecord();
    EXPECT_EQ(f->GetField("castka"), "0.00");
    // Words are stored low byte first, so the 9 put into word 1 of this record is the first byte
    // of the buffer.
    EXPECT_EQ(f->Buffer()[0], 9);
    f->Close();
    EXPECT_EQ(ReadFile(dir.Sub("N.RDA")), layout.bytes) << "mode R writes nothing";
  }
}

// The name has fourteen letters. The last two are dropped and the rest upper-cased, so callers can
// find the field only by its first twelve.
TEST(OpenNew, IdentifiersKeepAtMostTwelveCharacters) {
  TempDir dir;
  ReportRecorder hook;
  NewField f1;
  f1.ident = "abcdefghijklmn";
  NewSpec spec;
  spec.fields = {f1};
  spec.descriptor_size = 32;
  WriteFile(dir.Sub("N.RDA"), BuildNewFile(spec).bytes);
  auto f = RecordFile::Open('R', PStr("X"), PStr(dir.Sub("N.RDA")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  EXPECT_EQ(f->Fields().at(0).ident, "ABCDEFGHIJKL");
}

TEST(OpenNew, HeaderOrDescriptorThatCannotBeRightIsCodeFifteen) {
  struct Case {
    const char* why;
    // Spoils one value in a copy of a sound file. In the 142-byte header, offset 4 holds the start
    // of the records, 8 the record length, 16 the record count, 106 the descriptor size and 114
    // the field count; 142 + 6 is the value list offset in the first descriptor. Each value breaks
    // one limit: 4098 is even, so it fails for its size and not for being odd, and a data start of
    // 100 falls inside the header.
    void (*damage)(NewLayout&);
  };
  NewField listed;
  listed.ident = "L";
  listed.type = 9;
  listed.list_width = 3;
  listed.list = {{1, "a"}};
  NewSpec spec;
  spec.fields = {listed};
  spec.records = {Rec3(1, 2)};
  const NewLayout good = BuildNewFile(spec);
  TempDir dir;
  for (const Case& c : std::vector<Case>{
           {"record length 0", [](NewLayout& l) { Put16(l.bytes, 8, 0); }},
           {"odd record length", [](NewLayout& l) { Put16(l.bytes, 8, 7); }},
           {"record above 4096 bytes", [](NewLayout& l) { Put16(l.bytes, 8, 4098); }},
           {"field count past the end", [](NewLayout& l) { Put16(l.bytes, 114, 60); }},
           {"more than 1000 fields", [](NewLayout& l) { Put16(l.bytes, 114, 1001); }},
           {"descriptor size past the end", [](NewLayout& l) { Put16(l.bytes, 106, 200); }},
           {"descriptor size below 16", [](NewLayout& l) { Put16(l.bytes, 106, 7); }},
           {"negative record count", [](NewLayout& l) { Put32(l.bytes, 16, 0x80000000u); }},
           {"value list outside the file", [](NewLayout& l) { Put32(l.bytes, 142 + 6, 0x10000); }},
           {"value list entries past the end",
            [](NewLayout& l) { Put16(l.bytes, l.lists[0], 500); }},
           {"records inside the definition", [](NewLayout& l) { Put32(l.bytes, 4, 100); }},
       }) {
    ReportRecorder hook;
    // Damage goes into a fresh copy, so that one case cannot hide behind the fault left by
    // another.
    NewLayout bad = good;
    c.damage(bad);
    WriteFile(dir.Sub("N.RDA"), bad.bytes);
    auto f = RecordFile::Open('R', PStr("X"), PStr(dir.Sub("N.RDA")), hook.options());
    EXPECT_EQ(f->ErrorCode(), 15) << c.why;
    EXPECT_EQ(hook.last(), dir.Sub("N.RDA") + ": chybn\xE1 struktura (typ) souboru") << c.why;
    EXPECT_EQ(f->GetField("L"), "") << c.why;  // nothing to read, nothing touched
  }
}

TEST(OpenNew, ARecordCountBeyondTheFileIsReadUpToItsFirstMissingRecord) {
  NewSpec spec;
  spec.records = {Rec3(1, 2), Rec3(3, 4)};
  NewLayout layout = BuildNewFile(spec);
  // The header now claims 2147483647 records where the file has two. What this leads to depends on
  // the mode: reading can go on while records last, but appending would use the count to place the
  // next record.
  Put32(layout.bytes, 16, 0x7FFFFFFF);
  TempDir dir;
  WriteFile(dir.Sub("N.RDA"), layout.bytes);
  {
    // A reader meets the read error of the first record the file lacks.
    ReportRecorder hook;
    auto f = RecordFile::Open('R', PStr("X"), PStr(dir.Sub("N.RDA")), hook.options());
    ASSERT_EQ(f->ErrorCode(), 0);
    f->SeekRecord(1);
    f->ReadRecord();
    EXPECT_EQ(f->ErrorCode(), 0);
    f->SeekRecord(2);
    f->ReadRecord();
    EXPECT_EQ(f->ErrorCode(), -100);
  }
  // A writer would append far past the end of the file: refused.
  for (char mode : {'A', 'U'}) {
    ReportRecorder hook;
    auto f = RecordFile::Open(mode, PStr("X"), PStr(dir.Sub("N.RDA")), hook.options());
    EXPECT_EQ(f->ErrorCode(), 15) << mode;
    EXPECT_EQ(hook.last(), dir.Sub("N.RDA") + ": chybn\xE1 struktura (typ) souboru") << mode;
  }
  // The refusal comes before anything is written, so the header keeps even its wrong count.
  EXPECT_EQ(ReadFile(dir.Sub("N.RDA")), layout.bytes);
}

// An unknown mode letter gives 8. Only mode 'W' can do without a data path, taking the name from
// the definition; the other modes give 15. Positive codes are the engine's own, negative ones are
// DOS codes with the sign turned, such as -2 for a file not found.
TEST(Open, ModeLetterAndDataPathAreChecked) {
  struct Case {
    char mode;
    const char* data;  // relative to the directory; "" for none
    int32_t code;
  };
  TempDir dir;
  const std::string def = WriteDefinition(dir);
  WriteFile(dir.Sub("P.RDA"), PlainDataFile({Rec3(1, 2)}, 3, 1));
  for (const Case& c : std::initializer_list<Case>{{'X', "P", 8},
                                                   {'r', "P", 0},
                                                   {'u', "P", 0},
                                                   {'R', "", 15},
                                                   {'A', "", 15},
                                                   {'U', "", 15},
                                                   {'R', "MISSING", -2}}) {
    ReportRecorder hook;
    PStr data = *c.data ? PStr(dir.Sub(c.data)) : PStr();
    auto f = RecordFile::Open(c.mode, PStr(def), data, hook.options());
    EXPECT_EQ(f->ErrorCode(), c.code) << c.mode << " " << c.data;
    f->Close();
  }
  // Opening for update and closing without a write must leave the file byte for byte as it was.
  EXPECT_EQ(ReadFile(dir.Sub("P.RDA")), PlainDataFile({Rec3(1, 2)}, 3, 1));
}

TEST(Open, MissingDataFileNamesTheProbe) {
  ReportRecorder hook;
  TempDir dir;
  auto f = RecordFile::Open('R', PStr(WriteDefinition(dir)), PStr(dir.Sub("NONE")), hook.options());
  EXPECT_EQ(f->ErrorCode(), -2);
  EXPECT_EQ(hook.last(), dir.Sub("NONE.RDA") + ": soubor nenalezen 31");
  // ReadRecord does nothing while an error stands. Without this call the code would remain -2 and
  // the read below would not get as far as reporting -103.
  f->PutField("A", "1");  // no field: nothing happens but the error is cleared
  f->ReadRecord();        // the read then reports that nothing is open
  EXPECT_EQ(f->ErrorCode(), -103);
}

// Records how each file was opened.
class AccessRecorder : public FaultEnv {
 public:
  int OpenFile(const PStr& path, Access access, int share, FileId* file) override {
    // Noted before the call is passed on, so an open that fails is listed too.
    opens.emplace_back(path.str(), access);
    return FaultEnv::OpenFile(path, access, share, file);
  }
  std::vector<std::pair<std::string, Access>> opens;
};

TEST(Open, ModeROpensTheDataForReadingOnly) {
  struct Case {
    char mode;
    Access data_access;
  };
  TempDir dir;
  const std::string def = WriteDefinition(dir);
  for (const Case& c : std::initializer_list<Case>{
           {'R', Access::kRead}, {'A', Access::kReadWrite}, {'U', Access::kReadWrite}}) {
    ReportRecorder hook;
    // Written anew for each mode, since closing in mode 'A' writes an end record.
    WriteFile(dir.Sub("P.RDA"), PlainDataFile({Rec3(1, 2)}, 3, 1));
    AccessRecorder env;
    {
      // The recorder stands outside this block, so its list can be checked after the Env is put
      // back. The file is declared after the scope and therefore destroyed before it, while the
      // recorder is still in place.
      EnvScope scope(&env);
      auto f = RecordFile::Open(c.mode, PStr(def), PStr(dir.Sub("P.RDA")), hook.options());
      ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
      f->Close();
    }
    int data_opens = 0;
    for (const auto& [path, access] : env.opens) {
      if (path == def) {
        EXPECT_EQ(access, Access::kRead) << c.mode;
      }
      if (path != dir.Sub("P.RDA")) continue;
      data_opens++;
      EXPECT_EQ(access, c.data_access) << c.mode;  // the probe and the open
    }
    // One open for the probe that finds out the format and one for the work itself. In mode 'R'
    // neither may ask for write access, so that files the user may only read can be opened.
    EXPECT_EQ(data_opens, 2) << c.mode;
  }
}

TEST(Open, ModeAAppendsAndCloseWritesTheEndRecord) {
  ReportRecorder hook;
  TempDir dir;
  const std::string def = WriteDefinition(dir);
  WriteFile(dir.Sub("P.RDA"), PlainDataFile({Rec3(1, 2)}, 3, 4));
  auto f = RecordFile::Open('A', PStr(def), PStr(dir.Sub("P.RDA")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  EXPECT_EQ(f->CurrentRecord(), -1);
  f->PutField("A", "7");
  f->PutField("B", "8");
  f->WriteRecord();
  // The new record takes place 1, where the end record stood. Until Close writes another one
  // behind it, the file has no end record.
  EXPECT_EQ(f->CurrentRecord(), 1);
  f->Close();
  // The append count goes on from the one in the file: 4 before, one record added, 5 after. The
  // check total is likewise carried on.
  EXPECT_EQ(ReadFile(dir.Sub("P.RDA")), PlainDataFile({Rec3(1, 2), Rec3(7, 8)}, 3, 5));
  EXPECT_TRUE(hook.messages().empty());
}

TEST(Open, ModeWCreatesTheFileNamedByLineOneWhenNoDataPathIsGiven) {
  ReportRecorder hook;
  TempDir dir;
  // The second argument becomes the first line of the definition, which names the data file. It
  // has no extension, so .RDA is added.
  const std::string def = WriteDefinition(dir, dir.Sub("OUT"));
  auto f = RecordFile::Open('w', PStr(def), PStr(), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  EXPECT_EQ(f->DataPath(), dir.Sub("OUT.RDA"));
  f->PutField("A", "1");
  f->PutField("B", "2");
  f->WriteRecord();
  f->Close();
  // 1 + 2 + 12345 = 12348.
  EXPECT_EQ(ReadFile(dir.Sub("OUT.RDA")), PlainDataFile({Rec3(1, 2)}, 3, 1));
}

TEST(Open, ModeWOnANewFileKeepsItsDefinitionAndStartsEmpty) {
  ReportRecorder hook;
  TempDir dir;
  NewField a;
  a.ident = "x";
  a.word = 2;
  NewSpec spec;
  spec.fields = {a};
  spec.records = {Rec3(1, 2), Rec3(3, 4)};
  // Total and rewritten count start at values other than 0, so that the zeros expected after the
  // open show a real reset.
  spec.check_total = 500;
  spec.rewritten = 1;
  WriteFile(dir.Sub("N.RDA"), BuildNewFile(spec).bytes);
  // The .RDF named is not read: it does not exist.
  auto f = RecordFile::Open('W', PStr(dir.Sub("NONE.RDF")), PStr(dir.Sub("N.RDA")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  EXPECT_EQ(f->RecordCount(), 0);
  EXPECT_EQ(f->CheckTotal(), 0);
  EXPECT_EQ(f->AppendCount(), 0);
  f->PutField("X", "5");
  f->WriteRecord();
  f->Close();
  auto g = RecordFile::Open('R', PStr("NONE"), PStr(dir.Sub("N.RDA")), hook.options());
  ASSERT_EQ(g->ErrorCode(), 0) << hook.last();
  ASSERT_EQ(g->Fields().size(), 1u);
  EXPECT_EQ(g->Fields()[0].ident, "X");
  EXPECT_EQ(g->RecordCount(), 1);
  EXPECT_EQ(g->AppendCount(), 1);
  // Field X is word 2 and word 1 stays 0 in the cleared buffer, so the only record has the check
  // word 12345 + 0 + 5 = 12350, which is also the total.
  EXPECT_EQ(g->CheckTotal(), 12345 + 5);
  g->SeekRecord(0);
  g->ReadRecord();
  EXPECT_EQ(g->GetField("X"), "    5");
}

TEST(Open, ModeWWithoutDataPathDoesNotEmptyANewDefinition) {
  ReportRecorder hook;
  TempDir dir;
  NewSpec spec;
  spec.fields = {NewField{"a"}};
  spec.records = {Rec3(1, 2)};
  const Bytes bytes = BuildNewFile(spec).bytes;
  WriteFile(dir.Sub("DEF.RDA"), bytes);
  auto f = RecordFile::Open('W', PStr(dir.Sub("DEF.RDA")), PStr(), hook.options());
  EXPECT_EQ(f->ErrorCode(), 15);
  EXPECT_EQ(hook.last(), dir.Sub("DEF.RDA") + ": chybn\xE1 struktura (typ) souboru");
  // Neither a write nor the close, which in mode 'W' normally writes the header, may touch the
  // file after the refusal.
  f->WriteRecord();
  f->Close();
  EXPECT_EQ(ReadFile(dir.Sub("DEF.RDA")), bytes);
}

TEST(Open, ModeWWithANewDefinitionWritesANewFileElsewhere) {
  ReportRecorder hook;
  TempDir dir;
  NewSpec spec;
  spec.fields = {NewField{"a"}};
  spec.records = {Rec3(1, 2)};
  const Bytes bytes = BuildNewFile(spec).bytes;
  WriteFile(dir.Sub("DEF.RDA"), bytes);
  auto f = RecordFile::CreateNew(PStr(dir.Sub("DEF.RDA")), PStr(dir.Sub("OUT")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  EXPECT_EQ(f->DataPath(), dir.Sub("OUT.RDA"));
  f->Close();
  EXPECT_EQ(ReadFile(dir.Sub("DEF.RDA")), bytes);
  // No definition is given: the created file must have received a copy of the one in DEF.RDA. Its
  // records are not copied, only its fields.
  auto g = RecordFile::Open('R', PStr(), PStr(dir.Sub("OUT.RDA")), hook.options());
  EXPECT_EQ(g->ErrorCode(), 0) << hook.last();
  EXPECT_EQ(g->Fields().size(), 1u);
  EXPECT_EQ(g->RecordCount(), 0);
}

// With one word per record, that word is the check word, and nothing precedes it, so it is 12345,
// hex 3039, stored as 39 30. The end record has room for its mark FFFF alone, so the totals are
// lost at Close: the reopened file finds its record but a check total of 0.
TEST(Open, OneWordRecordsKeepOnlyTheEndMark) {
  ReportRecorder hook;
  TempDir dir;
  WriteFile(dir.Sub("O.RDF"), RdfText({"O", "1 2", "$"}));
  auto f = RecordFile::Open('W', PStr(dir.Sub("O.RDF")), PStr(dir.Sub("O.RDA")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  f->WriteRecord();
  f->Close();
  EXPECT_EQ(ReadFile(dir.Sub("O.RDA")), (Bytes{0x39, 0x30, 0xFF, 0xFF}));  // 12345, end mark
  auto g = RecordFile::Open('R', PStr(dir.Sub("O.RDF")), PStr(dir.Sub("O.RDA")), hook.options());
  EXPECT_EQ(g->ErrorCode(), 0) << hook.last();
  EXPECT_EQ(g->RecordCount(), 1);
  EXPECT_EQ(g->CheckTotal(), 0);
}

// An index "I.X__" with key 1 on word 1 of 3-word records.
void WriteIndex(const TempDir& dir) {
  IndexBuilder b;
  BuilderKey key;
  key.key_number = 1;
  key.entry_size = 14;
  key.parts.push_back({"A", {ftBitNumber, 1, 16, 0}, {ftBitNumber, 1, 16, 0}, cmBytes, 5});
  b.AddKey(key);
  // A failed ASSERT_EQ leaves only the function it stands in, here the helper; the calling test
  // carries on.
  ASSERT_EQ(WriteIndexFile(PStr(dir.Sub("I.X__")), b.Build().bytes), 0);
}

TEST(OpenIndexed, PlainDataFileWithAnIndexIsCodeSixteen) {
  ReportRecorder hook;
  TempDir dir;
  WriteIndex(dir);
  WriteFile(dir.Sub("I.RDA"), PlainDataFile({Rec3(1, 2)}, 3, 1));
  // No file I.X01 exists. The name leads to the index I.X__ and to the data file I.RDA beside it,
  // and it is the data file that the message names.
  auto f =
      RecordFile::Open('R', PStr(WriteDefinition(dir)), PStr(dir.Sub("I.X01")), hook.options());
  EXPECT_EQ(f->ErrorCode(), 16);
  // The directory part is joined with the system's own separator.
  EXPECT_EQ(hook.last(),
            dir.path().string() + "\\I.RDA: indexov\xFD p\xF8\xEDstup a .RDA nen\xED typu NEW");
}

TEST(OpenIndexed, EveryAppendedRecordReachesTheIndex) {
  ReportRecorder hook;
  TempDir dir;
  WriteIndex(dir);
  NewSpec spec;
  spec.fields = {NewField{"a"}};
  spec.records = {Rec3(5, 0)};
  WriteFile(dir.Sub("I.RDA"), BuildNewFile(spec).bytes);
  // The counter is read before the open and compared as a difference, so the test does not depend
  // on what the builder puts there.
  const uint32_t before = Get32(ReadFile(dir.Sub("I.X__")), 4);
  auto f = RecordFile::Open('A', PStr(), PStr(dir.Sub("I.X01")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  EXPECT_EQ(f->DataPath(), dir.path().string() + "\\I.RDA");
  f->PutField("A", "9");
  f->WriteRecord();
  // The second key is lower than the first, so the index has to take records out of key order.
  f->PutField("A", "3");
  f->WriteRecord();
  f->Close();
  EXPECT_TRUE(hook.messages().empty()) << hook.last();
  // The index counts the records added since it was built.
  EXPECT_EQ(Get32(ReadFile(dir.Sub("I.X__")), 4), before + 2);
}

}  // namespace
}  // namespace pv
