/*
 * Checks caption loading from end to end: each test writes small files into a temporary directory,
 * loads them into a Captions object and looks at the captions found or at the error message. The
 * list tests write CSV text directly, with byte escapes where the encoding matters. The structure
 * test builds a definition with StructureRdf and its records with Line, whose field positions must
 * agree. CaptionOf turns a lookup into a string, so a missing caption can be compared like any
 * other.
 */
#include "tools/report/captions.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "testing/fixture.h"
#include "tools/rda_testing.h"

namespace pv {
namespace {

using rda_testing::Done;
using rda_testing::FailureOf;

using testing::Record;
using testing::TempDir;

// A missing key and an empty caption both read as "(none)", since Find returns null for either.
std::string CaptionOf(const Captions& c, std::vector<int64_t> key) {
  const std::string* found = c.Find(key);
  return found == nullptr ? "(none)" : *found;
}

TEST(Captions, AListGivesACaptionPerStatementPageAndRow) {
  TempDir dir;
  // One list covers a byte-order mark, CRLF line ends, a quoted comma with doubled quotes, an
  // empty caption, a blank line and blanks around a caption.
  testing::WriteFile(dir.Sub("popisy.csv"),
                     "\xEF\xBB\xBF"
                     "statement,page,row,caption\r\n"
                     "1,1,1,B.II. Dlouhodobý hmotný majetek\r\n"
                     "1,2,1,\"A.I. Kapitál, \"\"základní\"\"\"\r\n"
                     "3,0,518100,\r\n"
                     "\r\n"
                     "3,1,461,  Pohledávky  \r\n");
  Captions c;
  std::string error;
  ASSERT_TRUE(Done(c.LoadStatementRows(dir.Sub("popisy.csv"), "")));
  EXPECT_TRUE(c.loaded());
  EXPECT_EQ(CaptionOf(c, {1, 1, 1}), "B.II. Dlouhodobý hmotný majetek");
  EXPECT_EQ(CaptionOf(c, {1, 2, 1}), "A.I. Kapitál, \"základní\"");
  EXPECT_EQ(CaptionOf(c, {3, 0, 518100}), "(none)");  // an empty caption is none
  EXPECT_EQ(CaptionOf(c, {3, 1, 461}), "Pohledávky");
  EXPECT_EQ(CaptionOf(c, {2, 1, 1}), "(none)");
}

TEST(Captions, AListThatDoesNotParseIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  TempDir dir;
  const std::string path = dir.Sub("popisy.csv");
  for (const Case& c : std::initializer_list<Case>{
           {"", ": řádek 1: záhlaví seznamu popisů má být statement,page,row,caption"},
           {"line,caption\n1,x\n",
            ": řádek 1: záhlaví seznamu popisů má být statement,page,row,caption"},
           {"statement,page,row,caption\n1,1,x,Tržby\n", ": řádek 2: row „x“ není celé číslo"},
           {"statement,page,row,caption\n1,1,2.5,Tržby\n", ": řádek 2: row „2.5“ není celé číslo"},
           {"statement,page,row,caption\n1,1,,Tržby\n", ": řádek 2: row „“ není celé číslo"},
           {"statement,page,row,caption\n1,1,1\n",
            ": řádek 2: řádek má 3 hodnoty, záhlaví 4 sloupce"},
           {"statement,page,row,caption\n1,1,1,A\n2,1,1,B\n1,1,01,C\n",
            ": řádek 4: popis téhož řádku už je na řádku 2"},
           {"statement,page,row,caption\n1,1,1,\xC5\n", ": řádek 2: popis není v kódování UTF-8"},
           {"statement,page,row,caption\n1,1,1,\"A\n", ": řádek 3, sloupec 4: "}}) {
    testing::WriteFile(path, c.text);
    Captions captions;
    std::string error;
    error = FailureOf(captions.LoadStatementRows(path, ""));
    // Only the front is compared: in the last case the reader's own reason follows.
    EXPECT_EQ(error.substr(0, path.size() + std::string(c.error).size()), path + c.error) << c.text;
  }
}

TEST(Captions, SummaryLinesComeFromALineList) {
  TempDir dir;
  // The name does not end in .csv: LoadSummaryLines reads a list without looking at the name.
  testing::WriteFile(dir.Sub("radky.txt"), "line,caption\n1,Tržby za výrobky\n30,Výsledek\n");
  Captions c;
  std::string error;
  ASSERT_TRUE(Done(c.LoadSummaryLines(dir.Sub("radky.txt"))));
  EXPECT_EQ(CaptionOf(c, {30}), "Výsledek");
  EXPECT_EQ(CaptionOf(c, {2}), "(none)");
}

TEST(Captions, AListAsASpreadsheetSavesItIsReadInTheFormGiven) {
  TempDir dir;
  const std::string path = dir.Sub("radky.csv");
  const CaptionListForm excel{';', TextEncoding::kUtf8};
  const CaptionListForm excel1250{';', TextEncoding::kCp1250};
  struct Case {
    CaptionListForm form;
    std::string text;
    const char* caption;  // of line 1, or nullptr when refused
    const char* error;    // the end of the message
  };
  // A literal is split after \x9E because b is a hexadecimal digit and would be read as part of
  // the escape. In the case of the refused byte, the 14 bytes of the header line and "1;A" come
  // first, which puts 0x98 at position 17.
  for (const Case& c : std::vector<Case>{
           // Windows-1250: Tržby with ž 0x9E; Čistý with Č 0xC8.
           {excel1250,
            "line;caption\r\n1;\"Tr\x9E"
            "by; \xC8ist\xFD\"\r\n",
            "Tržby; Čistý", ""},
           {excel, "line;caption\r\n1;Tržby\r\n", "Tržby", ""},
           {excel1250, "\xEF\xBB\xBFline;caption\r\n1;Tržby\r\n", "Tržby", ""},  // BOM: UTF-8
           {{'\t', TextEncoding::kUtf8}, "line\tcaption\n1\tTržby\n", "Tržby", ""},
           {excel1250, "line;caption\r\n1;A\x98\r\n", nullptr,
            "bajt 0x98 (na pozici 17) není znak Windows-1250"},
           // Without the form: the fix is named.
           {{},
            "line;caption\r\n1;Tržby\r\n",
            nullptr,
            "záhlaví seznamu popisů má být line,caption; je oddělené středníkem, jak CSV ukládá "
            "český Excel či LibreOffice: přidejte --captions-excel"},
           {{},
            "line,caption\r\n1,Tr\x9E"
            "by\r\n",
            nullptr,
            "popis není v kódování UTF-8: je-li seznam ve Windows-1250, jak jej ukládá starší "
            "český Excel, zadejte --captions-encoding cp1250"}}) {
    testing::WriteFile(path, c.text);
    Captions captions(c.form);
    const Status status = captions.LoadSummaryLines(path);
    const std::string& error = status.message();
    const bool loaded = status.ok();
    EXPECT_EQ(loaded, c.caption != nullptr) << c.text << error;
    if (loaded) {
      EXPECT_EQ(CaptionOf(captions, {1}), c.caption) << c.text;
    } else {
      const std::string end = c.error;
      // Without this check a message shorter than the expected end would make the subtraction wrap
      // and substr throw.
      ASSERT_GE(error.size(), end.size()) << error;
      EXPECT_EQ(error.substr(error.size() - end.size()), end) << c.text;
    }
  }
}

// A plain structure file of the definition STRUK21 (a shortened one):
//   word 1     "VM" (bit 0), "VYKAZ" (bits 8-15)
//   words 2-3  "STRANA", "RAD" (one word each, no decimals)
//   words 4-7  "NAZEV", 8 text bytes
std::string StructureRdf(bool with_name) {
  std::vector<std::string> lines = {"STR21",
                                    "8 16",
                                    testing::RdfField("VM", 1, 1, 0, 1, 1),
                                    testing::RdfField("VYKAZ", 1, 1, 8, 8, 3),
                                    testing::RdfField("STRANA", 4, 2, 0, 1, 5),
                                    testing::RdfField("RAD", 4, 3, 0, 1, 5)};
  // Leaving NAZEV out does not change the record length, so the same data file can be read with
  // either definition.
  if (with_name) lines.push_back(testing::RdfField("NAZEV", 2, 4, 0, 8, 8));
  lines.push_back("$");
  return testing::RdfText(lines);
}

Record Line(bool deleted, int statement, int page, int row, const char* name) {
  Record r(8);
  // The statement number has 8 bits, so it must be at most 255. Check comes last, once the fields
  // are set.
  r.Bits(1, 0, 1, deleted ? 1 : 0).Bits(1, 8, 8, static_cast<uint32_t>(statement));
  r.Decimal(2, 1, page).Decimal(3, 1, row).Text(4, 0, 8, name).Check();
  return r;
}

TEST(Captions, AStructureGivesTheFirstCaptionOfEachRowOfItsLiveLines) {
  TempDir dir;
  testing::WriteFile(dir.Sub("STRUK21.RDF"), StructureRdf(true));
  // Four lines share the key 1, 1, 1: the deleted one and the empty one are passed over, "Zásoby"
  // is kept and "Jiný" comes too late.
  const std::vector<Record> lines = {Line(true, 1, 1, 1, "Smazaný"), Line(false, 1, 1, 1, ""),
                                     Line(false, 1, 1, 1, "Zásoby"), Line(false, 1, 1, 1, "Jiný"),
                                     Line(false, 2, 1, 1, "Tržby")};
  testing::WriteFile(dir.Sub("STR21.RDA"), testing::PlainDataFile(lines, 8, 5));
  Captions c;
  std::string error;
  // The definition is passed by path because STRUK21.RDF does not share the name of STR21.RDA.
  ASSERT_TRUE(Done(c.LoadStatementRows(dir.Sub("STR21.RDA"), dir.Sub("STRUK21.RDF"))));
  EXPECT_EQ(CaptionOf(c, {1, 1, 1}), "Zásoby");
  EXPECT_EQ(CaptionOf(c, {2, 1, 1}), "Tržby");

  // A structure whose definition has no NAZEV gives no captions.
  testing::WriteFile(dir.Sub("STRUK21.RDF"), StructureRdf(false));
  Captions none;
  ASSERT_TRUE(Done(none.LoadStatementRows(dir.Sub("STR21.RDA"), dir.Sub("STRUK21.RDF"))));
  // Loading succeeds with an empty map, so loaded() is true while lookups find nothing.
  EXPECT_TRUE(none.loaded());
  EXPECT_EQ(CaptionOf(none, {1, 1, 1}), "(none)");
}

TEST(Captions, AFileOfAnotherDefinitionIsNoStructure) {
  TempDir dir;
  testing::WriteFile(dir.Sub("UCTY.RDF"), rda_testing::AccountsRdf());
  testing::WriteFile(dir.Sub("UCTY.RDA"), rda_testing::AccountsFile(1));
  Captions c;
  std::string error;
  // An empty definition means the UCTY.RDF beside the data file. It has NAZEV but none of the key
  // fields, and VYKAZ is named because it is looked for first.
  error = FailureOf(c.LoadStatementRows(dir.Sub("UCTY.RDA"), ""));
  EXPECT_EQ(error, dir.Sub("UCTY.RDA") +
                       ": není struktura výkazů (definice STRUK21): chybí položka VYKAZ");
}

}  // namespace
}  // namespace pv
