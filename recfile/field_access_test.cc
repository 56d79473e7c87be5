/*
 * Exercises field access by identifier on real files made from small definitions in a temporary
 * directory. The fixture opens one file for writing, and its tests put and get fields, then look
 * at the raw words of the buffer, the error code and the recorded messages. Two further tests use
 * definitions of their own, for a file without VM and for a file whose open failed.
 */
#include <string>

#include "gtest/gtest.h"
#include "recfile/recfile_testing.h"
#include "testing/fixture.h"

namespace pv {
namespace {

using recfile_testing::ReportRecorder;
using testing::RdfField;
using testing::RdfText;
using testing::TempDir;
using testing::WriteFile;

// 8-word records: VM (bit 0 of word 1), CISLO (12 bits from bit 4 of word
// 1, two decimals), TEXT (words 2-3), SKRYT (hidden, words 4-7), a type
// without storage form, two fields lying outside the record, a second
// CISLO, and no field on the check word 8.
class FieldAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(
        dir_.Sub("F.RDF"),
        RdfText({"F", "8 16", RdfField("VM", 1, 1, 0, 1, 1), RdfField("CISLO", 1, 1, 204, 12, 6),
                 RdfField("TEXT", 2, 2, 0, 4, 4), RdfField("SKRYT", 22, 4, 0, 4, 0),
                 RdfField("JINY", 7, 2, 0, 2, 2), RdfField("ZLE", 2, 8, 0, 10, 10),
                 RdfField("DALEKO", 1, 20, 0, 16, 5), RdfField("cislo", 1, 2, 0, 16, 5), "$"}));
    file_ =
        RecordFile::Open('W', PStr(dir_.Sub("F.RDF")), PStr(dir_.Sub("F.RDA")), hook_.options());
    ASSERT_EQ(file_->ErrorCode(), 0) << hook_.last();
  }
  // Words are counted from 1, as in the definition, and stored low byte first: word 2 is b[2] plus
  // b[3] shifted up by eight bits.
  uint16_t Word(int index) const {
    const uint8_t* b = file_->Buffer();
    return static_cast<uint16_t>(b[2 * (index - 1)] | b[2 * (index - 1) + 1] << 8);
  }
  std::string Data() const { return dir_.Sub("F.RDA"); }

  // Members are destroyed in reverse order, so the file goes first, while its directory and the
  // recorder it was given still exist.
  ReportRecorder hook_;
  TempDir dir_;
  std::unique_ptr<RecordFile> file_;
};

TEST_F(FieldAccess, IdentifiersMatchInAnyCaseAndTheFirstOfTwoWins) {
  file_->PutField("Cislo", "12.34");
  // Bits are counted from the highest one, so bits 4..15 are the low twelve. "12.34" with two
  // decimals is stored as 1234, which therefore is the value of the whole word while VM is clear.
  EXPECT_EQ(Word(1), 1234);  // bits 4..15 of word 1
  EXPECT_EQ(Word(2), 0);     // the second CISLO is never reached
  file_->PutField("text", "AB");
  EXPECT_EQ(file_->GetField("CISLO"), "  12.34");
  // The integer form gives the stored bits without regard to the decimals: 1234, where the text
  // form shows 12.34.
  EXPECT_EQ(file_->GetFieldInt("cislo"), 1234);
  // The text field holds four characters, so "AB" comes back filled with blanks.
  EXPECT_EQ(file_->GetField("TEXT"), "AB  ");
  EXPECT_EQ(file_->FindField("tExT"), &file_->Fields()[2]);
  EXPECT_TRUE(hook_.messages().empty()) << hook_.last();
}

TEST_F(FieldAccess, HiddenFieldReadsEmptyAndIsClearedByAnyPut) {
  uint8_t* b = file_->MutableBuffer();
  // Fills words 2 to 8 with a pattern, so that the put can be seen to clear the hidden field's
  // words 4..7 and leave its neighbours 3 and 8 alone.
  for (int i = 2; i < 16; i++) b[i] = 0x5A;
  EXPECT_EQ(file_->GetField("SKRYT"), "");
  file_->PutField("SKRYT", "whatever");
  EXPECT_EQ(file_->ErrorCode(), 0);
  for (int w = 4; w <= 7; w++) EXPECT_EQ(Word(w), 0) << w;
  EXPECT_EQ(Word(3), 0x5A5A);
  EXPECT_EQ(Word(8), 0x5A5A);
}

TEST_F(FieldAccess, UnknownIdentifierDependsOnTheOptionsOnlyForGetField) {
  // A marker in the record; the last check shows that none of the calls with an unknown identifier
  // wrote over it.
  file_->MutableBuffer()[0] = 0x7F;
  {
    Options empty_text;
    empty_text.missing_field = MissingField::kEmptyText;
    // The option belongs to the opened file, so this case needs a second one. It gets its own data
    // file, because file_ still has F.RDA open.
    auto f = RecordFile::Open('W', PStr(dir_.Sub("F.RDF")), PStr(dir_.Sub("G.RDA")),
                              hook_.options(empty_text));
    ASSERT_EQ(f->ErrorCode(), 0) << hook_.last();
    EXPECT_EQ(f->GetField("nic"), "");
    EXPECT_EQ(f->ErrorCode(), 0);
    EXPECT_TRUE(hook_.messages().empty());
  }
  {
    // The default: error 4.
    EXPECT_EQ(file_->GetField("nic"), "");
    EXPECT_EQ(file_->ErrorCode(), 4);
    EXPECT_EQ(hook_.last(), "nic: identifik\xE1tor polo\x9Eky nen\xED v RDF");
    hook_.clear();
    // Putting to an unknown field and reading it as an integer ignore the option: both do nothing,
    // report nothing and reset the code 4 left by the get above.
    file_->PutField("nic", "1");
    EXPECT_EQ(file_->GetFieldInt("nic"), 0);
    EXPECT_EQ(file_->ErrorCode(), 0);
    EXPECT_TRUE(hook_.messages().empty());
  }
  EXPECT_EQ(file_->Buffer()[0], 0x7F);
}

// Each operation runs on the same file and must give 0, its code and exactly one message. The
// record has 16 bytes: ZLE starts at byte 14 and needs ten, and DALEKO in word 20 starts at byte
// 38, so both lie partly or wholly outside.
TEST_F(FieldAccess, RefusalsAreReportedWithTheirCode) {
  struct Case {
    const char* why;
    int (*op)(RecordFile&);
    int32_t code;
  };
  const std::string type_text = ": typ polo\x9Eky nen\xED CC, RE, DD, BC, DA";
  for (const Case& c : std::initializer_list<Case>{
           {"get of a type without text form",
            [](RecordFile& f) {
              f.GetField("JINY");
              return 0;
            },
            3},
           {"put of a type without storage",
            [](RecordFile& f) {
              f.PutField("JINY", "1");
              return 0;
            },
            3},
           {"put of a refused number",
            [](RecordFile& f) {
              f.PutField("CISLO", "1x");
              return 0;
            },
            3},
           {"get of text past the record",
            [](RecordFile& f) {
              f.GetField("ZLE");
              return 0;
            },
            3},
           {"put of text past the record",
            [](RecordFile& f) {
              f.PutField("ZLE", "ABCDEFGHIJ");
              return 0;
            },
            3},
           {"integer past the record", [](RecordFile& f) { return int{f.GetFieldInt("DALEKO")}; },
            3},
           {"integer of a text field", [](RecordFile& f) { return int{f.GetFieldInt("TEXT")}; },
            11},
       }) {
    hook_.clear();
    EXPECT_EQ(c.op(*file_), 0) << c.why;
    EXPECT_EQ(file_->ErrorCode(), c.code) << c.why;
    ASSERT_EQ(hook_.messages().size(), 1u) << c.why;
    // Only code 11 has another text here; the remaining cases share the one of code 3.
    EXPECT_EQ(hook_.last(), Data() + (c.code == 3 ? type_text : ": polo\x9Eka nen\xED typu CC"))
        << c.why;
  }
  // The record was all zeros before, so this shows that no refused put left part of its value
  // behind.
  for (int w = 1; w <= 8; w++) EXPECT_EQ(Word(w), 0) << w;
}

// The get of JINY only serves to leave an error behind, which the next successful put has to
// reset.
TEST_F(FieldAccess, FieldOperationsClearTheErrorState) {
  file_->GetField("JINY");
  ASSERT_EQ(file_->ErrorCode(), 3);
  file_->PutField("TEXT", "A");
  EXPECT_EQ(file_->ErrorCode(), 0);
}

TEST_F(FieldAccess, RecordIsActiveUnlessVmIsSet) {
  EXPECT_TRUE(file_->IsActiveRecord());
  file_->PutField("VM", "1");
  EXPECT_FALSE(file_->IsActiveRecord());
  // VM is bit 0, the highest bit of word 1, hence 0x8000.
  EXPECT_EQ(Word(1), 0x8000);
}

TEST(FieldAccessWithoutVm, EveryRecordIsActive) {
  ReportRecorder hook;
  TempDir dir;
  WriteFile(dir.Sub("F.RDF"), RdfText({"F", "2 4", RdfField("A", 1, 1, 0, 16, 5), "$"}));
  auto f = RecordFile::Open('W', PStr(dir.Sub("F.RDF")), PStr(dir.Sub("F.RDA")), hook.options());
  // Sets every bit of word 1, including the one that VM has in the fixture above. The record still
  // counts as active, because the flag is looked up by identifier and not by position.
  f->PutField("A", "65535");
  EXPECT_TRUE(f->IsActiveRecord());
  EXPECT_TRUE(hook.messages().empty());
}

TEST(FieldAccessAfterFailedOpen, TouchesNoBuffer) {
  ReportRecorder hook;
  TempDir dir;
  WriteFile(dir.Sub("F.RDF"), RdfText({"F", "2 4", RdfField("A", 1, 1, 0, 16, 5), "$"}));
  // An empty data file makes the open fail with code 12, which leaves a file object without a
  // buffer.
  WriteFile(dir.Sub("F.RDA"), std::string());  // no end record
  auto f = RecordFile::Open('R', PStr(dir.Sub("F.RDF")), PStr(dir.Sub("F.RDA")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 12);
  EXPECT_EQ(f->Buffer(), nullptr);
  EXPECT_EQ(f->GetField("A"), "");
  // With a buffer of size 0 no field fits, so the get and the put are refused with code 3 before
  // any byte is reached.
  EXPECT_EQ(f->ErrorCode(), 3);
  f->PutField("A", "1");
  EXPECT_EQ(f->ErrorCode(), 3);
  // This definition has no VM, so the answer comes from the unknown identifier and needs no
  // buffer.
  EXPECT_TRUE(f->IsActiveRecord());
  f->Close();
}

}  // namespace
}  // namespace pv
