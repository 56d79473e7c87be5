/*
 * Checks the wording of engine failures byte for byte. Most tests put a RecordFile into a chosen
 * state through RecordFileInternals, report a code and compare what the recorder received, which
 * is Windows-1250 text. The others call EngineMessage or EngineErrorText directly and so compare
 * Kamenický text, or provoke a real open failure through a FaultEnv.
 */
#include <filesystem>
#include <string>

#include "codec/field_codec.h"
#include "gtest/gtest.h"
#include "recfile/engine_error.h"
#include "recfile/recfile_testing.h"
#include "support/kamenicky.h"
#include "testing/fault_env.h"

namespace pv {
namespace {

using recfile_testing::EnvScope;
using recfile_testing::ReportRecorder;
using testing::TempDir;

const char kSubject[] = "C:\\DEF\\OBRATY";
const char kData[] = "C:\\DATA\\OBRATY.RDA";

// Reports `code` from a file whose subject, data path, record count and
// operation are the ones above (42 records, operation 31).
std::string Reported(int32_t code, ReportRecorder& hook) {
  // Earlier messages are dropped first, so that the count of one below covers this report alone.
  hook.clear();
  auto f = RecordFileInternals::Fresh(hook.options());
  RecordFileInternals::SetState(*f, PStr(kSubject), PStr(kData), 42, 31);
  RecordFileInternals::Report(*f, code);
  EXPECT_EQ(f->ErrorCode(), code);
  EXPECT_EQ(hook.messages().size(), 1u) << code;
  // The file keeps the same converted text that it handed to the reporter.
  EXPECT_EQ(f->Message().str(), hook.last()) << code;
  return hook.last();
}

// Expected messages, in Windows-1250: á E1, č E8, ě EC, í ED, ó F3, ř F8,
// š 9A, ú FA, ů F9, ý FD, ž 9E.
TEST(ReportError, EveryCodeHasItsMessageInWindows1250) {
  struct Case {
    int32_t code;
    std::string message;
  };
  // Codes 1, 2 and 4 are expected to begin with the subject, the other codes in the table with the
  // data path.
  const std::string s = std::string(kSubject) + ": ";
  const std::string d = std::string(kData) + ": ";
  ReportRecorder hook;
  // Several literals are split in two because a hex escape takes in as many hex digits as follow
  // it: "\xFA" directly before "daje" would be read as one longer escape. Code 6 has its own test
  // below, since its message also carries the refused number text.
  for (const Case& c : std::initializer_list<Case>{
           {1, s + "chyb\xED .RDF"},
           {2, s + "\x9Apatn\xE1 struktura RDF"},
           {3, d + "typ polo\x9Eky nen\xED CC, RE, DD, BC, DA"},
           {4, s + "identifik\xE1tor polo\x9Eky nen\xED v RDF"},
           {5, d + "chyb\xED .RDA"},
           {7, d + "chybn\xE1 struktura \xFA"
                   "daje DA"},
           {8, d + "chybn\xFD zp\xF9sob otev\xF8"
                   "en\xED p\xF8i OPEN"},
           {9, d + "nen\xED m\xEDsto na disku"},
           {10, d + "nesouhlas\xED operace a k\xF3"
                    "d otev\xF8"
                    "en\xED"},
           {11, d + "polo\x9Eka nen\xED typu CC"},
           {12, d + "chyb\xED koncov\xE1 v\xECta na pozici    42"},
           {13, d + "p\xF8\xEDstup odep\xF8"
                    "en"},
           {14, d + "chyb\xED koncov\xE1 v\xECta"},
           {15, d + "chybn\xE1 struktura (typ) souboru"},
           {16, d + "indexov\xFD p\xF8\xEDstup a .RDA nen\xED typu NEW"},
           {17, d + "nastaven\xED za konec souboru"},
           {18, d + "p\xF8\xEDkaz I_ReadD vyzaduje Access = acDirect"},
           {19, d + "k\xF3"
                    "d chyby: 19"},
           {101, d + "k\xF3"
                     "d chyby: 101"},
           {-2, d + "soubor nenalezen 31"},
           {-5, d + "p\xF8\xEDstup odep\xF8"
                    "en 31"},
           {-14, d + "chyba \xE8\xEDslo 14 31"},
           {-101, d + "chyba z\xE1pisu na disk (pln\xFD disk) 31"},
       }) {
    EXPECT_EQ(Reported(c.code, hook), c.message) << c.code;
  }
}

// The refused text comes from the codec itself: "12a" is handed back as "0012a", filled with zeros
// to five characters. The message is built by a direct call and has not been through the
// conversion, so it is compared with Kamenický text.
TEST(ReportError, CodeSixShowsTheRejectedInputBeforeACarriageReturn) {
  FieldDef def;
  def.type = ftBitNumber;
  def.word_index = 1;
  def.length = 16;
  uint8_t rec[2] = {};
  PStr rejected;
  ASSERT_EQ(TextToField(rec, def, PStr("12a"), &rejected), kCodecRefused);
  EXPECT_EQ(EngineMessage(6, PStr(kSubject), PStr(kData), 42, 31, rejected),
            KamenickyText(std::string(kData) + ": 0012a\rnenumerický vstupní údaj"));
}

// The places are minimum widths. The six digits of 123456 exceed the five places of code 12, and
// 1234 exceeds the three places of an operation, so the padding that otherwise separates the
// operation from the OS text disappears.
TEST(ReportError, ShortPlacesAreNotCut) {
  ReportRecorder hook;
  auto f = RecordFileInternals::Fresh(hook.options());
  RecordFileInternals::SetState(*f, PStr(), PStr("F"), 123456, 1234);
  RecordFileInternals::Report(*f, 12);
  EXPECT_EQ(hook.last(), "F: chyb\xED koncov\xE1 v\xECta na pozici 123456");
  RecordFileInternals::SetState(*f, PStr(), PStr("F"), 0, 1234);
  RecordFileInternals::Report(*f, -2);
  EXPECT_EQ(hook.last(), "F: soubor nenalezen1234");
}

// Before Open knows the data path, the definition path as given names the
// file in the forms that name the data file.
TEST(ReportError, WithoutADataPathTheDefinitionNamesTheFile) {
  struct Case {
    int32_t code;
    std::string text;
  };
  ReportRecorder hook;
  auto f = RecordFileInternals::Fresh(hook.options());
  // The three codes take the three ways of wording that fall back to the definition path: an OS
  // error, a text from the table and the generic text with its number.
  for (const Case& c : std::initializer_list<Case>{{-31, "chyba hardware 31"},
                                                   {15, "chybn\xE1 struktura (typ) souboru"},
                                                   {19,
                                                    "k\xF3"
                                                    "d chyby: 19"}}) {
    RecordFileInternals::SetState(*f, PStr(kSubject), PStr(), 0, 31);
    RecordFileInternals::Report(*f, c.code);
    EXPECT_EQ(hook.last(), std::string(kSubject) + ": " + c.text) << c.code;
  }
}

// A definition that cannot be read for a reason other than its absence,
// while a file is still to be made: the message names the definition.
TEST(ReportError, ADefinitionThatCannotBeReadForANewFileIsNamed) {
  TempDir dir;
  const std::string definition = dir.Sub("D");
  const std::string data = dir.Sub("OUT.RDA");
  for (bool create_new : {true, false}) {
    ReportRecorder hook;
    FaultEnv env;
    // The fault is set before the file is opened, because the very first open is the one that has
    // to fail. The directory holds no definition at all, yet the expected error is the injected
    // one and not the one for a missing definition.
    env.FailNth(FaultEnv::kOpen, 1, kDosGeneralFailure);
    EnvScope scope(&env);
    auto f = create_new ? RecordFile::CreateNew(PStr(definition), PStr(data), hook.options())
                        : RecordFile::Open('W', PStr(definition), PStr(data), hook.options());
    EXPECT_EQ(f->ErrorCode(), -kDosGeneralFailure) << create_new;
    // The operation is 1, reading the definition; in three places it becomes "  1", which gives
    // the two blanks after the OS text.
    EXPECT_EQ(hook.last(), definition + ": chyba hardware  1") << create_new;
    // The data file must not be created when the definition could not be read.
    EXPECT_FALSE(std::filesystem::exists(data)) << create_new;
  }
}

// Code 9 is reported first so that there is an error to clear. Its message is then dropped from
// the recorder, which lets the last check show that reporting 0 sends nothing.
TEST(ReportError, ZeroOnlyClearsTheErrorCode) {
  ReportRecorder hook;
  auto f = RecordFileInternals::Fresh(hook.options());
  RecordFileInternals::SetState(*f, PStr("S"), PStr("D"), 0, 0);
  RecordFileInternals::Report(*f, 9);
  ASSERT_EQ(f->ErrorCode(), 9);
  hook.clear();
  RecordFileInternals::Report(*f, 0);
  EXPECT_EQ(f->ErrorCode(), 0);
  EXPECT_TRUE(hook.messages().empty());
}

TEST(ReportError, WholeMessageIsConvertedAndCutTo255) {
  ReportRecorder hook;
  auto f = RecordFileInternals::Fresh(hook.options());
  // A Kamenický "č" in the path becomes the Windows-1250 one; a box-drawing
  // byte has none there and becomes 0.
  RecordFileInternals::SetState(*f, PStr(), KamenickyText("Účty") + "\xB3.RDA", 0, 0);
  RecordFileInternals::Report(*f, 17);
  // The zero byte is appended as a character, because a string literal converted to std::string
  // would end at it.
  EXPECT_EQ(hook.last(), std::string("\xDA\xE8ty") + '\0' + ".RDA: nastaven\xED za konec souboru");

  // 250 path bytes and ": " make 252, which leaves three of the 255 for the text: "nen" from "není
  // místo na disku".
  const std::string long_path(250, 'P');
  RecordFileInternals::SetState(*f, PStr(), PStr(long_path), 0, 0);
  RecordFileInternals::Report(*f, 9);
  EXPECT_EQ(hook.last(), long_path + ": nen");
}

TEST(EngineErrorText, TextsEndingInABlank) {
  // EngineMessage appends the number directly to this text, so the blank at its end is what keeps
  // a count of five or more digits apart from the words.
  EXPECT_EQ(EngineErrorText(12).back(), ' ');
  EXPECT_EQ(EngineErrorText(99), KamenickyText("kód chyby: "));
  EXPECT_TRUE(EngineErrorText(0).empty());
  // 19 is the first code past the end of the table.
  EXPECT_TRUE(EngineErrorText(19).empty());
}

}  // namespace
}  // namespace pv
