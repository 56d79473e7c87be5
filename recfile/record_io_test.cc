/*
 * Drives RecordFile through real files in a temporary directory and compares the bytes left on
 * disk with the numbers the format requires. Most tests build or create a file, seek, read or
 * write records, then read the file back whole. ReportRecorder collects the reported messages, so
 * a test can demand one message or none, and FaultEnv counts the system calls or makes a chosen
 * one fail. In append tests Close has to come before the bytes are examined, because the record
 * count reaches the header there; an update is on disk as soon as WriteRecord returns.
 */
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "recfile/recfile_testing.h"
#include "support/share.h"
#include "testing/fault_env.h"
#include "testing/fixture.h"

namespace pv {
namespace {

using recfile_testing::BuildNewFile;
using recfile_testing::EnvScope;
using recfile_testing::Get16;
using recfile_testing::Get32;
using recfile_testing::NewField;
using recfile_testing::NewLayout;
using recfile_testing::NewSpec;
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

// The record has three words: A, B and the check word. 12345 + 1 + 2 = 12348 goes into the third
// word, at byte 4 of the record. With a single record the file's check total is the same number.
TEST(WriteRecord, CheckWordIsTwelveThousandThreeHundredFortyFivePlusTheWords) {
  ReportRecorder hook;
  TempDir dir;
  const std::string def = WriteDefinition(dir);
  auto f = RecordFile::CreateNew(PStr(def), PStr(dir.Sub("N")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  f->PutField("A", "1");
  f->PutField("B", "2");
  f->WriteRecord();
  EXPECT_EQ(f->CheckTotal(), 12348);
  f->Close();
  const Bytes b = ReadFile(dir.Sub("N.RDA"));
  const size_t start = Get32(b, 4);
  // Nothing follows the last record of a NEW file: three words make 6 bytes, and the file ends
  // there.
  ASSERT_EQ(b.size(), start + 6);
  EXPECT_EQ(Get16(b, start + 4), 12348);
  EXPECT_EQ(Get32(b, 16), 1u);     // records
  EXPECT_EQ(Get16(b, 40), 12348);  // check total
  EXPECT_EQ(Get32(b, 50), 0u);     // records - appended
}

// SeekRecord pulls the number into 0 to record count, both ends included: with three records -5
// becomes 0 and 13 becomes 3. Number 3 is allowed because it is the place of the next append.
TEST(SeekRecord, ClampsToTheRecordsAndTheEnd) {
  struct Case {
    int32_t n, record;
  };
  ReportRecorder hook;
  TempDir dir;
  WriteFile(dir.Sub("P.RDA"), PlainDataFile({Rec3(10, 0), Rec3(11, 0), Rec3(12, 0)}, 3, 3));
  auto f =
      RecordFile::Open('R', PStr(WriteDefinition(dir)), PStr(dir.Sub("P.RDA")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  for (const Case& c : std::initializer_list<Case>{{-5, 0}, {1, 1}, {2, 2}, {3, 3}, {13, 3}}) {
    f->SeekRecord(c.n);
    EXPECT_EQ(f->CurrentRecord(), c.record) << c.n;
    // A plain file has its end record at place 3, so this read finds a full record's bytes and
    // reports no error; the end record's first word reads as 65535 through field A.
    f->ReadRecord();
    // Position 3 holds the end record.
    EXPECT_EQ(f->GetFieldInt("A"), c.record < 3 ? 10 + c.record : 0xFFFF) << c.n;
  }
  EXPECT_TRUE(hook.messages().empty()) << hook.last();
}

// Without block I/O each ReadRecord is one positioned read, and SeekRecord reads nothing in a file
// without a directory. Fifty seek and read pairs therefore cost exactly 50 reads.
TEST(ReadRecord, ReadsOnAndCostsOneReadPerRecord) {
  ReportRecorder hook;
  TempDir dir;
  std::vector<Record> records;
  for (int i = 0; i < 50; i++) records.push_back(Rec3(static_cast<uint16_t>(i), 7));
  WriteFile(dir.Sub("P.RDA"), PlainDataFile(records, 3, 50));
  FaultEnv env;
  EnvScope scope(&env);
  auto f =
      RecordFile::Open('R', PStr(WriteDefinition(dir)), PStr(dir.Sub("P.RDA")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  // Open makes reads of its own, so the count is taken after it and subtracted below.
  const int reads = env.Calls(FaultEnv::kRead);
  for (int32_t n = 0; n < f->RecordCount(); n++) {
    f->SeekRecord(n);
    f->ReadRecord();
    // The field is five characters wide and right-aligned: four spaces before one digit, three
    // before two.
    EXPECT_EQ(f->GetField("A"), PStr(std::string(n < 10 ? "    " : "   ") + std::to_string(n)));
    // The definition calls the field "B"; field names are found whatever their case.
    EXPECT_EQ(f->GetField("b"), "    7");
  }
  EXPECT_EQ(env.Calls(FaultEnv::kRead) - reads, 50);
  // Without a seek the next read takes the next record.
  f->SeekRecord(4);
  f->ReadRecord();
  f->ReadRecord();
  EXPECT_EQ(f->GetFieldInt("A"), 5);
  // ReadRecord moves the position but not the current record, which only a seek, a write or a
  // reopening changes in the code that reads and writes records. After two reads from 4 the
  // position is at record 6, while an update would still rewrite record 4.
  EXPECT_EQ(f->CurrentRecord(), 4);
}

// Mode R refuses writing and mode W refuses reading, each with code 10 and before the file is
// touched.
TEST(RecordIo, OperationsTheModeDoesNotAllowAreCodeTen) {
  ReportRecorder hook;
  TempDir dir;
  const std::string def = WriteDefinition(dir);
  WriteFile(dir.Sub("P.RDA"), PlainDataFile({Rec3(1, 2)}, 3, 1));
  auto r = RecordFile::Open('R', PStr(def), PStr(dir.Sub("P.RDA")), hook.options());
  r->WriteRecord();
  EXPECT_EQ(r->ErrorCode(), 10);
  // The messages are in an 8-bit character set. The literal is split after \xF3 and \xF8 because
  // the letters d and e that follow are hex digits and would otherwise be taken into the escape.
  EXPECT_EQ(hook.last(), dir.Sub("P.RDA") +
                             ": nesouhlas\xED operace a k\xF3"
                             "d otev\xF8"
                             "en\xED");
  auto w = RecordFile::Open('W', PStr(def), PStr(dir.Sub("W.RDA")), hook.options());
  w->ReadRecord();
  EXPECT_EQ(w->ErrorCode(), 10);
  // While the error stands, reads and writes do nothing.
  w->WriteRecord();
  w->Close();
  // The file stays empty: the write returned at its first check, and Close adds no end record
  // while the error stands.
  EXPECT_EQ(ReadFile(dir.Sub("W.RDA")), Bytes{});
  EXPECT_EQ(ReadFile(dir.Sub("P.RDA")), PlainDataFile({Rec3(1, 2)}, 3, 1));
}

// A NEW file has no end record, so the place after its last record is the end of the file. The
// seek there succeeds; the read gets 0 of 6 bytes, which counts as a short read and is reported as
// the negated system code, -100.
TEST(ReadRecord, PastTheLastRecordOfANewFileIsAShortRead) {
  ReportRecorder hook;
  TempDir dir;
  NewSpec spec;
  spec.fields = {NewField{"a"}};
  spec.records = {Rec3(1, 2)};
  WriteFile(dir.Sub("N.RDA"), BuildNewFile(spec).bytes);
  auto f = RecordFile::Open('R', PStr(), PStr(dir.Sub("N.RDA")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  f->SeekRecord(1);
  f->ReadRecord();
  EXPECT_EQ(f->ErrorCode(), -100);
  EXPECT_EQ(hook.last(), dir.Sub("N.RDA") + ": chyba diskov\xE9ho \xE8ten\xED 14");
}

// An update takes the old check word out of the total, writes the record, rewrites the counters,
// then closes and reopens the file. Changing B from 2 to 5 turns the check word 12348 into 12351,
// so the total grows by 3. The 9 given to PlainDataFile differs from the two records and must
// survive the rewriting.
TEST(UpdateMode, RewritesTheCurrentRecordAndTheEndRecordThenReopens) {
  ReportRecorder hook;
  TempDir dir;
  const std::string def = WriteDefinition(dir);
  WriteFile(dir.Sub("P.RDA"), PlainDataFile({Rec3(1, 2), Rec3(3, 4)}, 3, 9));
  auto f = RecordFile::Open('U', PStr(def), PStr(dir.Sub("P.RDA")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();

  // Right after Open there is no seek: record 0 is read and written.
  f->ReadRecord();
  f->PutField("B", "5");
  f->WriteRecord();
  // Reopening sets the current record back to -1, meaning no seek yet. WriteRecord takes a
  // negative number as record 0, which is why the write above needed no seek.
  EXPECT_EQ(f->CurrentRecord(), -1);
  EXPECT_EQ(ReadFile(dir.Sub("P.RDA")), PlainDataFile({Rec3(1, 5), Rec3(3, 4)}, 3, 9));

  // Unchanged, the update leaves the check total as it was.
  const uint16_t total = f->CheckTotal();
  // WriteRecord rewrites the current record, not the one last read, so this seek decides which
  // record is replaced.
  f->SeekRecord(1);
  f->ReadRecord();
  f->WriteRecord();
  EXPECT_EQ(f->CheckTotal(), total);
  EXPECT_EQ(ReadFile(dir.Sub("P.RDA")), PlainDataFile({Rec3(1, 5), Rec3(3, 4)}, 3, 9));

  // Reopened at record 0: without a new seek the next read takes record 0.
  f->ReadRecord();
  EXPECT_EQ(f->GetFieldInt("A"), 1);

  // The place of the end record holds no record to rewrite.
  f->SeekRecord(2);
  // The seek to 2 is valid because it equals the record count, but WriteRecord refuses a number
  // that is not below the count. It does so before it changes the check total or writes anything.
  f->WriteRecord();
  EXPECT_EQ(f->ErrorCode(), 17);
  f->Close();
  EXPECT_EQ(ReadFile(dir.Sub("P.RDA")), PlainDataFile({Rec3(1, 5), Rec3(3, 4)}, 3, 9));
}

// In a NEW file the counters live in the header, so an update must rewrite the total there. The
// check words 12348 and 12352 add up to 24700; with A changed from 3 to 10 the second becomes
// 12359 and the total 24707.
TEST(UpdateMode, KeepsTheNewHeaderCurrent) {
  ReportRecorder hook;
  TempDir dir;
  NewSpec spec;
  spec.fields = {NewField{"a"}};
  spec.records = {Rec3(1, 2), Rec3(3, 4)};
  spec.check_total = static_cast<uint16_t>(Rec3(1, 2).GetWord(3) + Rec3(3, 4).GetWord(3));
  WriteFile(dir.Sub("N.RDA"), BuildNewFile(spec).bytes);
  auto f = RecordFile::Open('U', PStr(), PStr(dir.Sub("N.RDA")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  f->SeekRecord(1);
  f->ReadRecord();
  f->PutField("A", "10");
  f->WriteRecord();
  // No Close is needed first: the update has already closed and reopened the file.
  const Bytes b = ReadFile(dir.Sub("N.RDA"));
  EXPECT_EQ(Get16(b, 40), static_cast<uint16_t>(Rec3(1, 2).GetWord(3) + Rec3(10, 4).GetWord(3)));
  EXPECT_EQ(Get32(b, 16), 2u);
  EXPECT_EQ(Get32(b, 50), 0u);  // no record appended, none rewritten in the count
  // Record 1 starts 6 bytes after the first one; its first word is A.
  EXPECT_EQ(Get16(b, Get32(b, 4) + 6), 10);
}

// In a shared file the counters stay locked from their rereading until they are rewritten, so that
// no other program changes them in between. A NEW file locks its header, a plain one the place of
// its end record. Every path out of WriteRecord after the rereading has to release the lock, hence
// equal numbers of locks and unlocks.
TEST(UpdateMode, SharedFileLocksTheCountersFromRereadingToRewriting) {
  struct Case {
    const char* why;
    bool is_new;
  };
  for (const Case& c : std::initializer_list<Case>{{"plain", false}, {"NEW", true}}) {
    ReportRecorder hook;
    TempDir dir;
    const std::string def = WriteDefinition(dir);
    if (c.is_new) {
      NewSpec spec;
      spec.fields = {NewField{"a"}};
      spec.records = {Rec3(1, 2)};
      WriteFile(dir.Sub("P.RDA"), BuildNewFile(spec).bytes);
    } else {
      WriteFile(dir.Sub("P.RDA"), PlainDataFile({Rec3(1, 2)}, 3, 1));
    }
    FaultEnv env;
    {
      Options shared;
      shared.env = &env;
      shared.open_setting = 0x42;  // others may read and write: the file is shared
      // Here the FaultEnv is passed in the options, so the lock calls of this one file are
      // counted.
      auto f = RecordFile::Open('U', PStr(def), PStr(dir.Sub("P.RDA")), hook.options(shared));
      ASSERT_EQ(f->ErrorCode(), 0) << c.why << ": " << hook.last();
      f->ReadRecord();
      f->PutField("A", "6");
      f->WriteRecord();
      f->Close();
    }
    EXPECT_TRUE(hook.messages().empty()) << c.why << ": " << hook.last();
    // Open, the reread before the update, the reopen after it.
    EXPECT_EQ(env.Calls(FaultEnv::kLock), 3) << c.why;
    EXPECT_EQ(env.Calls(FaultEnv::kUnlock), 3) << c.why;
    auto g = RecordFile::Open('R', PStr(def), PStr(dir.Sub("P.RDA")), hook.options());
    g->ReadRecord();
    EXPECT_EQ(g->GetFieldInt("A"), 6) << c.why;
  }
}

// A definition of 6-word records with a hidden field: "A" in word 1, the
// hidden words 2-5, the check word 6.
std::string WriteDirectoryDefinition(const TempDir& dir) {
  const std::string path = dir.Sub("D.RDF");
  // The tests below expect CreateNew to give a file of this definition a directory. A record is 6
  // words, 12 bytes.
  WriteFile(path, RdfText({"D", "6 12/4/2", RdfField("A", 1, 1, 0, 16, 5),
                           RdfField("H", 22, 2, 0, 4, 0), "$"}));
  return path;
}

// A leaf holds 32 slots, so record 32 is the first that needs a second leaf. A pointer block is 32
// offsets of 4 bytes, 128 in all; a leaf is the previous and next offsets followed by 32 pairs of
// offset and length, 8 + 32 * 8 = 264 bytes. AllocateSlot runs before the record is written, so
// the new leaf lies in front of record 32: 874 + 32 * 12 = 1258, and 1258 + 264 = 1522.
TEST(Directory, RecordThirtyTwoGetsANewLeafLinkedBothWays) {
  ReportRecorder hook;
  TempDir dir;
  auto f = RecordFile::CreateNew(PStr(WriteDirectoryDefinition(dir)), PStr(dir.Sub("D")),
                                 hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  for (int n = 0; n < 33; n++) {
    f->PutField("A", PStr(std::to_string(n)));
    f->WriteRecord();
  }
  f->Close();
  ASSERT_TRUE(hook.messages().empty()) << hook.last();

  // Header 142, two descriptors, 40 zero bytes: the root at 226, then the
  // level-2 block at 354, level 3 at 482, the first leaf at 610, and the
  // records from 874 on, 12 bytes each.
  const Bytes b = ReadFile(dir.Sub("D.RDA"));
  EXPECT_EQ(Get32(b, 24), 226u);
  EXPECT_EQ(Get32(b, 4), 874u);
  EXPECT_EQ(Get32(b, 226), 354u);
  EXPECT_EQ(Get32(b, 354), 482u);
  EXPECT_EQ(Get32(b, 482), 610u);
  for (uint32_t n = 0; n < 32; n++) {
    // Slot n starts 8 + 8 * n bytes into the leaf: the offset first, the length 4 bytes later.
    EXPECT_EQ(Get32(b, 610 + 8 + 8 * n), 874 + 12 * n) << n;
    EXPECT_EQ(Get32(b, 610 + 12 + 8 * n), 12u) << n;
    EXPECT_EQ(Get16(b, 874 + 12 * n), n) << n;
  }
  // Record 31 ends at 1258, where the new leaf goes; record 32 follows it.
  EXPECT_EQ(Get32(b, 482 + 4), 1258u);
  EXPECT_EQ(Get32(b, 610 + 4), 1258u);  // next of the first leaf
  EXPECT_EQ(Get32(b, 1258 + 0), 610u);  // previous of the new leaf
  EXPECT_EQ(Get32(b, 1258 + 4), 0u);
  EXPECT_EQ(Get32(b, 1258 + 8), 1522u);
  EXPECT_EQ(Get32(b, 1258 + 12), 12u);
  EXPECT_EQ(Get16(b, 1522), 32);
  EXPECT_EQ(b.size(), 1534u);
  EXPECT_EQ(Get32(b, 16), 33u);

  auto g = RecordFile::Open('R', PStr(), PStr(dir.Sub("D.RDA")), hook.options());
  ASSERT_EQ(g->ErrorCode(), 0) << hook.last();
  // Record 32 is reached through the new leaf, then 5 and 0 through the first one again, so
  // reading must also work backwards across leaves.
  for (int32_t n : {32, 5, 0}) {
    g->SeekRecord(n);
    g->ReadRecord();
    EXPECT_EQ(g->GetFieldInt("A"), n);
  }
}

// A directory file whose header counts `count` records but whose directory
// holds only its first blocks: the next append needs new blocks.
NewLayout EmptyDirectory(int32_t count) {
  // Mirrors WriteDirectoryDefinition: 6-word records whose hidden field has type 22, starts at
  // word 2 and has length 4.
  NewField a{"a"};
  NewField h{"h"};
  h.type = 22;
  h.word = 2;
  h.length = 4;
  NewSpec spec;
  spec.record_words = 6;
  spec.fields = {a, h};
  spec.directory = true;
  spec.record_count = count;
  return BuildNewFile(spec);
}

// With 32 entries a block, a level-3 block covers 32 * 32 = 1024 records and a level-2 block
// 32768. Record 1024 thus needs a new level-3 block and a leaf, record 32768 a new level-2 block
// as well. They are appended from 874 on, top level first: 874 + 128 = 1002 for the leaf, 1002 +
// 264 = 1266 for the record. One more 128-byte block in the second case gives 1394.
TEST(Directory, AppendsBeyondALevelGetNewPointerBlocks) {
  struct Block {
    // at is where the block holding the entry starts; entry_at counts from the start of the file,
    // not of that block.
    uint32_t at, entry_at, value;  // the 32-bit value at entry_at
  };
  struct Case {
    int32_t count;
    std::vector<Block> expected;
    uint32_t record_at;
  };
  // Root 226, level 2 at 354, level 3 at 482, first leaf 610, file end 874.
  for (const Case& c : std::vector<Case>{
           {1024,
            {{354, 354 + 4, 874},      // level 2, entry 1: new level 3
             {874, 874, 1002},         // its entry 0: the new leaf
             {610, 610 + 4, 1002},     // first leaf -> new leaf
             {1002, 1002, 610},        // new leaf <- first leaf
             {1002, 1002 + 8, 1266}},  // slot 0
            1266},
           {32768,
            {{226, 226 + 4, 874},  // root, entry 1: new level 2
             {874, 874, 1002},     // new level 3
             {1002, 1002, 1130},   // new leaf
             {610, 610 + 4, 1130},
             {1130, 1130, 610},
             {1130, 1130 + 8, 1394}},
            1394},
       }) {
    ReportRecorder hook;
    TempDir dir;
    // The count alone decides the new record's number and so its path through the blocks; the
    // records it claims need not be there. The first leaf is the only one, so the new leaf is
    // linked to it.
    WriteFile(dir.Sub("D.RDA"), EmptyDirectory(c.count).bytes);
    auto f = RecordFile::Open('A', PStr(), PStr(dir.Sub("D.RDA")), hook.options());
    ASSERT_EQ(f->ErrorCode(), 0) << c.count << ": " << hook.last();
    f->PutField("A", "77");
    f->WriteRecord();
    ASSERT_EQ(f->ErrorCode(), 0) << c.count << ": " << hook.last();
    f->Close();
    const Bytes b = ReadFile(dir.Sub("D.RDA"));
    for (const Block& k : c.expected)
      EXPECT_EQ(Get32(b, k.entry_at), k.value) << c.count << " @" << k.entry_at;
    EXPECT_EQ(Get16(b, c.record_at), 77) << c.count;
    EXPECT_EQ(b.size(), c.record_at + 12) << c.count;
    EXPECT_EQ(Get32(b, 16), static_cast<uint32_t>(c.count + 1));

    auto g = RecordFile::Open('R', PStr(), PStr(dir.Sub("D.RDA")), hook.options());
    // The old count is the number of the appended record, since numbers start at 0.
    g->SeekRecord(c.count);
    g->ReadRecord();
    EXPECT_EQ(g->GetFieldInt("A"), 77) << c.count;
  }
}

// Records 0 to 2 fill 874 to 910, so the append after reopening must take number 3 and slot 3 and
// overwrite none of them.
TEST(Directory, AppendingToAFileWithRecordsStartsAtItsEnd) {
  ReportRecorder hook;
  TempDir dir;
  auto f = RecordFile::CreateNew(PStr(WriteDirectoryDefinition(dir)), PStr(dir.Sub("D")),
                                 hook.options());
  for (int n = 0; n < 3; n++) f->WriteRecord();
  f->Close();
  auto g = RecordFile::Open('A', PStr(), PStr(dir.Sub("D.RDA")), hook.options());
  EXPECT_EQ(g->ErrorCode(), 0) << hook.last();
  g->PutField("A", "9");
  g->WriteRecord();
  g->Close();
  auto h = RecordFile::Open('R', PStr(), PStr(dir.Sub("D.RDA")), hook.options());
  EXPECT_EQ(h->RecordCount(), 4);
  h->SeekRecord(3);
  h->ReadRecord();
  EXPECT_EQ(h->GetFieldInt("A"), 9);
  EXPECT_TRUE(hook.messages().empty()) << hook.last();
}

// A number below the record count whose slot is empty is an error, while the same empty slot at
// the count itself means the end of the file. With three slots filled and a count of 5, record 4
// is refused and 5 is accepted.
TEST(Directory, RecordWithoutASlotIsCodeSeventeen) {
  ReportRecorder hook;
  TempDir dir;
  auto f = RecordFile::CreateNew(PStr(WriteDirectoryDefinition(dir)), PStr(dir.Sub("D")),
                                 hook.options());
  for (int n = 0; n < 3; n++) f->WriteRecord();
  f->Close();
  Bytes b = ReadFile(dir.Sub("D.RDA"));
  Put32(b, 16, 5);  // the header counts two records more than the directory
  WriteFile(dir.Sub("D.RDA"), b);
  auto g = RecordFile::Open('R', PStr(), PStr(dir.Sub("D.RDA")), hook.options());
  ASSERT_EQ(g->ErrorCode(), 0) << hook.last();
  g->SeekRecord(4);
  EXPECT_EQ(g->ErrorCode(), 17);
  EXPECT_EQ(hook.last(), dir.Sub("D.RDA") + ": nastaven\xED za konec souboru");
  g->ReadRecord();  // nothing happens while the error stands
  EXPECT_EQ(hook.messages().size(), 1u);
  // Unlike ReadRecord, SeekRecord does not stop at a standing error, and a seek that succeeds
  // clears it. This is how the file becomes usable again.
  g->SeekRecord(5);  // the place of the next record: the end of the file
  EXPECT_EQ(g->ErrorCode(), 0);
}

// A directory pointer must lead to a place that can hold what it points at. Otherwise Open itself
// reports code 15, and neither the write nor the Close after it may change a byte.
TEST(Directory, PointerThatCannotBeRightIsCodeFifteen) {
  struct Case {
    const char* why;
    // Each damage changes one pointer. Byte 24 of the header points to the root, and the level-2
    // block starts at root + 128; setting its first entry to root + 136 makes level 3 begin inside
    // level 2.
    void (*damage)(Bytes&, uint32_t root, uint32_t leaf);
  };
  for (const Case& c : std::vector<Case>{
           {"root inside the header", [](Bytes&b, uint32_t, uint32_t) { Put32(b, 24, 100); }},
           {"root past the end",
            [](Bytes&b, uint32_t, uint32_t) { Put32(b, 24, static_cast<uint32_t>(b.size())); }},
           {"level 2 past the end",
            [](Bytes&b, uint32_t root, uint32_t) { Put32(b, root, 99999); }},
           {"level 2 back to the root",
            [](Bytes&b, uint32_t root, uint32_t) { Put32(b, root, root); }},
           {"level 3 inside level 2",
            [](Bytes&b, uint32_t root, uint32_t) { Put32(b, root + 128, root + 136); }},
           {"negative pointer",
            [](Bytes&b, uint32_t root, uint32_t) { Put32(b, root, 0x80000000u); }},
           {"record inside the definition",
            [](Bytes&b, uint32_t, uint32_t leaf) { Put32(b, leaf + 8, 50); }},
           {"negative record offset",
            [](Bytes&b, uint32_t, uint32_t leaf) { Put32(b, leaf + 8, 0xFFFFFFF0u); }},
       }) {
    ReportRecorder hook;
    TempDir dir;
    // Record 0 is put in place with its slot, offset and length, so the directory is complete and
    // the one damaged pointer alone accounts for the error.
    NewLayout l = EmptyDirectory(1);
    l.bytes.resize(l.bytes.size() + 12, 0);
    Put32(l.bytes, l.leaf + 8, static_cast<uint32_t>(l.data_start));
    Put32(l.bytes, l.leaf + 12, 12);
    c.damage(l.bytes, static_cast<uint32_t>(l.root), static_cast<uint32_t>(l.leaf));
    WriteFile(dir.Sub("D.RDA"), l.bytes);
    auto f = RecordFile::Open('A', PStr(), PStr(dir.Sub("D.RDA")), hook.options());
    EXPECT_EQ(f->ErrorCode(), 15) << c.why;
    EXPECT_EQ(hook.last(), dir.Sub("D.RDA") + ": chybn\xE1 struktura (typ) souboru") << c.why;
    f->WriteRecord();
    f->Close();
    EXPECT_EQ(ReadFile(dir.Sub("D.RDA")), l.bytes) << c.why;
  }
}

// Record 32 needs a new leaf, and that leaf must be linked to the one holding record 31. Entry 0
// of the level-3 block, at root + 256, is the way there. A zero pointer does not stop Open, so the
// error appears only at the append.
TEST(Directory, EmptyPointerBlockOnTheWayToTheLastLeafIsCodeFifteen) {
  ReportRecorder hook;
  TempDir dir;
  NewLayout l = EmptyDirectory(32);
  Put32(l.bytes, l.root + 256, 0);  // the level-3 block leads nowhere
  WriteFile(dir.Sub("D.RDA"), l.bytes);
  auto f = RecordFile::Open('A', PStr(), PStr(dir.Sub("D.RDA")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  f->WriteRecord();
  EXPECT_EQ(f->ErrorCode(), 15);
  f->Close();
  // The last leaf is looked for before anything is written, so the failed append leaves no stray
  // leaf behind.
  EXPECT_EQ(ReadFile(dir.Sub("D.RDA")), l.bytes);
}

// The second of three appends fails with no byte written. The record count grows only after a
// successful write, so the third record takes number 1, the place the second would have had, and
// the header ends up counting two.
TEST(DiskFull, AppendThatWritesNothingIsCodeNineAndTheHeaderCountsNoRecords) {
  ReportRecorder hook;
  TempDir dir;
  const std::string def = WriteDefinition(dir);
  FaultEnv env;
  EnvScope scope(&env);
  // CreateNew writes the header, two descriptors, the zero block and the
  // header again: the 7th write is the second record.
  env.FailNth(FaultEnv::kWrite, 7, kDosDiskFull);
  auto f = RecordFile::CreateNew(PStr(def), PStr(dir.Sub("N")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  // WriteRecord does nothing while an error stands; PutField clears it, which lets the third
  // append go ahead.
  for (int n = 1; n <= 3; n++) {
    f->PutField("A", PStr(std::to_string(n)));
    f->WriteRecord();
  }
  EXPECT_EQ(f->ErrorCode(), 0);  // the field operations of record 3 cleared it
  ASSERT_EQ(hook.messages().size(), 1u);
  EXPECT_EQ(hook.messages()[0], dir.Sub("N.RDA") + ": nen\xED m\xEDsto na disku");
  f->Close();
  const Bytes b = ReadFile(dir.Sub("N.RDA"));
  const size_t start = Get32(b, 4);
  // Records 1 and 3 went to places 0 and 1; the header counts both.
  ASSERT_EQ(b.size(), start + 12);
  EXPECT_EQ(Get16(b, start), 1);
  EXPECT_EQ(Get16(b, start + 6), 3);
  EXPECT_EQ(Get32(b, 16), 2u);
}

// This definition has one field, so CreateNew needs 4 writes. When write 5 fails, the file ends
// after the bytes that were placed, 0 or 2. When write 6 fails, the whole record is on disk, but
// the header still holds the count of 0 from CreateNew.
TEST(DiskFull, EveryWriteOfAnAppendAndCloseFailsCleanly) {
  struct Case {
    int write;         // the write that fails
    size_t keep;       // bytes it still places
    std::string tail;  // of the message
    uint32_t counted;  // records the header counts afterwards
  };
  // Writes: 1-4 CreateNew, 5 record 0, 6 the header at Close.
  for (const Case& c : std::vector<Case>{
           {5, 0, ": nen\xED m\xEDsto na disku", 0},
           {5, 2, ": chyba z\xE1pisu na disk (pln\xFD disk)  7", 0},
           {6, 0, ": nen\xED m\xEDsto na disku", 0},
       }) {
    ReportRecorder hook;
    TempDir dir;
    WriteFile(dir.Sub("O.RDF"), RdfText({"O", "3 6", RdfField("A", 1, 1, 0, 16, 5), "$"}));
    FaultEnv env;
    EnvScope scope(&env);
    env.FailNth(FaultEnv::kWrite, c.write, kDosDiskFull, c.keep);
    auto f = RecordFile::CreateNew(PStr(dir.Sub("O.RDF")), PStr(dir.Sub("N")), hook.options());
    ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
    f->PutField("A", "4");
    f->WriteRecord();
    f->Close();
    // Close must not report the same failure a second time.
    ASSERT_EQ(hook.messages().size(), 1u) << c.write;
    EXPECT_EQ(hook.last(), dir.Sub("N.RDA") + c.tail) << c.write;
    const Bytes b = ReadFile(dir.Sub("N.RDA"));
    EXPECT_EQ(Get32(b, 16), c.counted) << c.write;
    EXPECT_EQ(b.size(), Get32(b, 4) + (c.write == 5 ? c.keep : 6)) << c.write;
    // The file handle is released even when the last write failed.
    EXPECT_EQ(env.OpenFiles(), 0) << c.write;
  }
}

// A plain file keeps its counters in the end record that Close writes. Write 1 is the record and
// write 2 the end record; without the latter a later Open reports code 12.
TEST(DiskFull, PlainEndRecordNotWrittenLeavesAFileThatCannotBeOpened) {
  ReportRecorder hook;
  TempDir dir;
  const std::string def = WriteDefinition(dir);
  {
    FaultEnv env;
    EnvScope scope(&env);
    env.FailNth(FaultEnv::kWrite, 2, kDosDiskFull);  // the end record at Close
    auto f = RecordFile::Open('W', PStr(def), PStr(dir.Sub("P")), hook.options());
    f->WriteRecord();
    f->Close();
    EXPECT_EQ(f->ErrorCode(), 9);
  }
  // Opened outside the block above, so the injected fault no longer applies and the error comes
  // from the file's contents.
  auto g = RecordFile::Open('R', PStr(def), PStr(dir.Sub("P")), hook.options());
  EXPECT_EQ(g->ErrorCode(), 12);
}

}  // namespace
}  // namespace pv
