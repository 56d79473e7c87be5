/*
 * Checks what CreateNew leaves on disk, mostly by closing the new .RDA file and comparing its
 * bytes at fixed offsets. A test writes a definition into a temporary directory, creates the file
 * with the recorder's options, and then looks for the 142-byte header, the 22-byte descriptors,
 * the value lists, the 40 zero bytes and the directory blocks, which follow one another in that
 * order. Expected sizes are sums of those parts, so a change of layout breaks several tests at
 * once. The later tests replace a file by itself, overflow the 16-bit header offsets and make
 * single writes fail.
 */
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "recfile/recfile_testing.h"
#include "support/paths.h"
#include "testing/fault_env.h"
#include "testing/fixture.h"

namespace pv {
namespace {

using recfile_testing::BuildNewFile;
using recfile_testing::EnvScope;
using recfile_testing::Get16;
using recfile_testing::Get32;
using recfile_testing::NewField;
using recfile_testing::NewSpec;
using recfile_testing::Put16;
using recfile_testing::Put32;
using recfile_testing::Rec3;
using recfile_testing::ReportRecorder;
using recfile_testing::WriteDefinition;
using testing::Bytes;
using testing::RdfField;
using testing::RdfText;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(CreateNew, DefinitionWithoutFieldsGivesTheHeaderAndFortyZeroBytes) {
  ReportRecorder hook;
  TempDir dir;
  WriteFile(dir.Sub("E.RDF"), RdfText({"E", "3 6", "$"}));
  // The creation time cannot be known beforehand, so two stamps bracket it; the value found is
  // then copied into the expected image.
  const uint32_t before = StampSeconds(TakeStamp(GetEnv()));
  auto f = RecordFile::CreateNew(PStr(dir.Sub("E.RDF")), PStr(dir.Sub("NewFile")), hook.options());
  const uint32_t after = StampSeconds(TakeStamp(GetEnv()));
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  EXPECT_EQ(f->RecordCount(), 0);
  EXPECT_EQ(f->CurrentRecord(), 0);
  EXPECT_TRUE(f->IsNewFormat());

  Bytes b = ReadFile(dir.Sub("NewFile.RDA"));
  ASSERT_EQ(b.size(), 182u);
  // The creation time, the same at 54 and 58.
  const uint32_t created = Get32(b, 54);
  EXPECT_GE(created, before);
  EXPECT_LE(created, after);
  EXPECT_EQ(Get32(b, 58), created);

  // The whole image is compared, so an offset that is not set here must hold zero. With no fields
  // the records start at 142 + 40 = 182, the definition size is its base of 38, and offset 38
  // holds the index of the last record word, 3 - 1 = 2.
  Bytes expected(182, 0);
  Put32(expected, 0, 0xFFFFFFFFu);
  Put32(expected, 4, 182);
  Put16(expected, 8, 6);
  Put32(expected, 10, 104);
  Put16(expected, 14, 38);
  Put32(expected, 24, 182);
  Put16(expected, 38, 2);
  Put16(expected, 42, 142);
  Put16(expected, 48, 22);
  Put32(expected, 50, 0xFFFFFFFFu);
  Put32(expected, 54, created);
  Put32(expected, 58, created);
  Put16(expected, 104, 19);
  Put16(expected, 106, 11);
  Put16(expected, 116, 3);
  Put16(expected, 118, 6);
  Put16(expected, 120, 38);
  // The header takes the data file's name without directory and extension, in lower case and
  // padded with blanks to eight bytes.
  const std::string name = "newfile ";
  std::copy(name.begin(), name.end(), expected.begin() + 122);
  Put16(expected, 134, 6);
  expected[141] = 2;
  EXPECT_EQ(b, expected);

  // Close writes the counters: no record, none rewritten.
  f->Close();
  // Until Close the header on disk still holds 0xFFFFFFFF here; nothing else in the file may
  // change.
  Put32(expected, 50, 0);
  EXPECT_EQ(ReadFile(dir.Sub("NewFile.RDA")), expected);
}

TEST(CreateNew, ValueListGoesBehindTheDescriptors) {
  ReportRecorder hook;
  TempDir dir;
  WriteFile(dir.Sub("L.RDF"),
            RdfText({"L", "2 4", "KOD    9 1 104 4 -3 5 7", "$", "0", "1 Jedna", "2 Dva"}));
  auto f = RecordFile::CreateNew(PStr(dir.Sub("L.RDF")), PStr(dir.Sub("L")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  f->Close();
  const Bytes b = ReadFile(dir.Sub("L.RDA"));
  // 142 header + 22 descriptor + 20 list + 40 zero bytes.
  ASSERT_EQ(b.size(), 224u);
  // The descriptor.
  const Bytes descriptor = {9,    4 * 8, 0, 0, 4, 1 * 8, 11,  0,   0,   0,   0xFD,
                            0xFF, 5,     0, 7, 0, 'k',   'o', 'd', ' ', ' ', ' '};
  // The 11 at byte 6 is the distance from this descriptor to its list in words: one descriptor of
  // 22 bytes lies between, 22 / 2 = 11. The -3 is stored as FD FF, low byte first.
  EXPECT_EQ(Bytes(b.begin() + 142, b.begin() + 164), descriptor);
  // The list: count, width, then code and five text bytes padded to even.
  const Bytes list = {2,   0, 5, 0, 1,   0,   'j', 'e', 'd', 'n',
                      'a', 0, 2, 0, 'd', 'v', 'a', ' ', ' ', 0};
  // With width 5 an entry takes 2 + 5 + 1 = 8 bytes, so the list has 4 + 2 * 8 = 20. Texts are
  // stored in lower case and filled with blanks to the width; the byte that makes the entry even
  // stays zero.
  EXPECT_EQ(Bytes(b.begin() + 164, b.begin() + 184), list);
  EXPECT_EQ(Get16(b, 14), 38 + 22 + 20);
  EXPECT_EQ(Get16(b, 120), 38 + 22 + 20);
  // The zero block starts behind the list, 142 + 22 + 20 = 184. There is no directory, so the
  // records and the directory root share the offset right after it, 184 + 40 = 224.
  EXPECT_EQ(Get16(b, 42), 184);
  EXPECT_EQ(Get32(b, 4), 224u);
  EXPECT_EQ(Get32(b, 24), 224u);
  EXPECT_EQ(Get16(b, 114), 1);

  // It reads back as it was defined.
  auto g = RecordFile::Open('R', PStr(), PStr(dir.Sub("L.RDA")), hook.options());
  ASSERT_EQ(g->ErrorCode(), 0) << hook.last();
  const FieldDef& d = g->Fields().at(0);
  EXPECT_EQ(d.ident, "KOD");
  EXPECT_EQ(d.position, 104);
  EXPECT_EQ(d.extra1, -3);
  ASSERT_NE(d.value_list, nullptr);
  // The definition said "Jedna"; the capital is lost because the list was written in lower case.
  EXPECT_EQ(d.value_list->entries.at(0).Text(), "jedna");
}

TEST(CreateNew, HiddenFieldAddsTheFirstDirectoryBlocks) {
  struct Case {
    const char* line2;
    uint8_t dir1, dir2, kind;
  };
  // The kind byte equals the first directory value unless the second one is 3, when 96 is added: 5
  // + 96 = 101.
  for (const Case& c :
       std::initializer_list<Case>{{"6 12/4/2", 4, 2, 4}, {"6 12/5/3", 5, 3, 101}}) {
    ReportRecorder hook;
    TempDir dir;
    WriteFile(dir.Sub("D.RDF"), RdfText({"D", c.line2, RdfField("A", 1, 1, 0, 16, 5),
                                         RdfField("H", 22, 2, 0, 4, 0), "$"}));
    auto f = RecordFile::CreateNew(PStr(dir.Sub("D.RDF")), PStr(dir.Sub("D")), hook.options());
    ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
    f->Close();
    const Bytes b = ReadFile(dir.Sub("D.RDA"));
    // 142 + 2 * 22 + 40 = 226, then 648 bytes of blocks.
    ASSERT_EQ(b.size(), 874u) << c.line2;
    EXPECT_EQ(Get32(b, 4), 874u);
    // The root is the first of the blocks, at 874 - 648 = 226, while the records start after the
    // last one.
    EXPECT_EQ(Get32(b, 24), 874u - 648);
    EXPECT_EQ(Get16(b, 42), 186);
    EXPECT_EQ(b[36], c.dir1);
    EXPECT_EQ(b[72], c.dir2);
    EXPECT_EQ(b[140], c.kind);
    // Three pointer blocks of 128 bytes lead from one to the next: 226 + 128 = 354, then 482, then
    // 610. The block at 610 is the empty leaf and fills the remaining 648 - 384 = 264 bytes with
    // zeros.
    Bytes blocks(648, 0);
    Put32(blocks, 0, 354);
    Put32(blocks, 128, 482);
    Put32(blocks, 256, 610);
    EXPECT_EQ(Bytes(b.begin() + 226, b.end()), blocks) << c.line2;

    // A file made from this one as definition gets the same values.
    auto g = RecordFile::CreateNew(PStr(dir.Sub("D.RDA")), PStr(dir.Sub("E")), hook.options());
    ASSERT_EQ(g->ErrorCode(), 0) << hook.last();
    g->Close();
    const Bytes e = ReadFile(dir.Sub("E.RDA"));
    EXPECT_EQ(e[36], c.dir1);
    EXPECT_EQ(e[72], c.dir2);
    EXPECT_EQ(e[140], c.kind);
  }
}

// The same path is both definition and data file, so the definition has to be in memory before the
// file is created anew. The old file has nonzero counters and two records, so anything carried
// over would show.
TEST(CreateNew, ReplacingANewFileKeepsItsDefinitionButNotItsCounters) {
  ReportRecorder hook;
  TempDir dir;
  NewField f1{"longidentif"};
  f1.word = 2;
  NewSpec spec;
  spec.fields = {f1};
  spec.descriptor_size = 30;
  spec.records = {Rec3(1, 2), Rec3(3, 4)};
  spec.check_total = 999;
  spec.rewritten = 1;
  WriteFile(dir.Sub("N.RDA"), BuildNewFile(spec).bytes);

  auto f = RecordFile::CreateNew(PStr(dir.Sub("N.RDA")), PStr(dir.Sub("N.RDA")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  EXPECT_EQ(f->RecordCount(), 0);
  EXPECT_EQ(f->CheckTotal(), 0);
  EXPECT_EQ(f->AppendCount(), 0);
  f->Close();
  const Bytes b = ReadFile(dir.Sub("N.RDA"));
  EXPECT_EQ(Get16(b, 106), 11);  // 22-byte descriptors
  // The identifier has the last six bytes of a 22-byte descriptor, so the eleven characters from
  // the old 30-byte one are cut.
  EXPECT_EQ(std::string(b.begin() + 142 + 16, b.begin() + 142 + 22), "longid");
  EXPECT_EQ(Get32(b, 16), 0u);
  EXPECT_EQ(Get16(b, 40), 0);
  EXPECT_EQ(Get32(b, 50), 0u);
  // The file ends where its records would start, so neither old record is left.
  EXPECT_EQ(b.size(), Get32(b, 4));
}

TEST(CreateNew, LargeListsKeepOnlyTheLowBitsOfOffsetsFourteenAndFortyTwo) {
  ReportRecorder hook;
  TempDir dir;
  // Three entries of 30000 bytes each: 90016 bytes of list.
  const std::vector<std::string> base = {"W",
                                         "7 14",
                                         "KOD    9 1 0 4 0 30000 0",
                                         RdfField("H", 22, 2, 0, 4, 0),
                                         RdfField("A", 1, 6, 0, 16, 5),
                                         "$",
                                         "0",
                                         "1 a",
                                         "2 b",
                                         "3 c"};
  WriteFile(dir.Sub("W.RDF"), RdfText(base));
  auto f = RecordFile::CreateNew(PStr(dir.Sub("W.RDF")), PStr(dir.Sub("W")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0) << hook.last();
  f->PutField("A", "3");
  f->WriteRecord();
  f->Close();
  const Bytes b = ReadFile(dir.Sub("W.RDA"));
  // 142 + 66 + 4 + 90006 = 90218. Offset 42 keeps 90218 - 65536 = 24682 of it, and offset 14 keeps
  // 90114 - 65536 = 24578; the offsets at 4 and 24 are 32 bits wide and hold the full value.
  const uint32_t zero_block = 142 + 3 * 22 + 4 + 3 * 30002;
  EXPECT_EQ(Get16(b, 14), (38 + 3 * 22 + 4 + 3 * 30002) & 0xFFFF);
  EXPECT_EQ(Get16(b, 42), zero_block & 0xFFFF);
  EXPECT_EQ(Get32(b, 24), zero_block + 40);
  EXPECT_EQ(Get32(b, 4), zero_block + 40 + 648);
  auto g = RecordFile::Open('R', PStr(), PStr(dir.Sub("W.RDA")), hook.options());
  ASSERT_EQ(g->ErrorCode(), 0) << hook.last();
  EXPECT_EQ(g->Fields().at(0).value_list->entries.size(), 3u);
  // The record must be found although its start lies beyond 65535, which works here because the
  // file has a directory.
  g->SeekRecord(0);
  g->ReadRecord();
  EXPECT_EQ(g->GetFieldInt("A"), 3);
  EXPECT_TRUE(hook.messages().empty()) << hook.last();

  // Without a directory the records would be placed by those low bits:
  // such a file is refused.
  std::vector<std::string> flat = base;
  // Drops the line of the hidden field H. The records would then start at 142 + 44 + 90010 + 40 =
  // 90236, above the limit of 0xFFFF, and creation ends with code 15 after the definition has been
  // written.
  flat.erase(flat.begin() + 3);
  WriteFile(dir.Sub("F.RDF"), RdfText(flat));
  auto h = RecordFile::CreateNew(PStr(dir.Sub("F.RDF")), PStr(dir.Sub("F")), hook.options());
  EXPECT_EQ(h->ErrorCode(), 15);
  EXPECT_FALSE(h->IsOpen());
}

TEST(CreateNew, FailedWriteLeavesTheFileAsFarAsItGotAndNothingOpen) {
  struct Case {
    int write;
    size_t size;  // of the file afterwards
  };
  // Writes: the header, the descriptors A and B, the zero block, the header.
  for (const Case& c : std::initializer_list<Case>{{1, 0}, {2, 142}, {4, 186}, {5, 226}}) {
    ReportRecorder hook;
    TempDir dir;
    // The definition is written before the fault environment takes over, so it cannot use up the
    // count of writes.
    const std::string def = WriteDefinition(dir);
    FaultEnv env;
    EnvScope scope(&env);
    env.FailNth(FaultEnv::kWrite, c.write, kDosDiskFull);
    auto f = RecordFile::CreateNew(PStr(def), PStr(dir.Sub("N")), hook.options());
    EXPECT_EQ(f->ErrorCode(), 9) << c.write;
    // This has to be checked before the calls below, which report messages of their own.
    EXPECT_EQ(hook.last(), dir.Sub("N.RDA") + ": nen\xED m\xEDsto na disku") << c.write;
    EXPECT_FALSE(f->IsOpen());
    EXPECT_EQ(env.OpenFiles(), 0);
    // Calls on the abandoned object must not reach the disk; the size check at the end would
    // notice a write.
    f->WriteRecord();
    f->PutField("A", "1");
    f->WriteRecord();  // reports that nothing is open, writes nothing
    f->Close();
    EXPECT_EQ(ReadFile(dir.Sub("N.RDA")).size(), c.size) << c.write;
  }
}

}  // namespace
}  // namespace pv
