// Runs the rda executable on files built byte by byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "codec/field_def.h"
#include "support/kamenicky.h"
#include "testing/fixture.h"
#include "testing/index_builder.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::Record;
using testing::TempDir;

// Both streams are kept apart because the tests check which one a text went to. The exit code
// starts at -1, which none of the tests expects, so a result that was not filled in cannot pass
// for a run.
struct RdaResult {
  int exit_code = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `rda ARGS` in `dir`, with `input` on standard input.
RdaResult Rda(const TempDir& dir, const std::string& args, const std::string& input = "") {
  // The input goes through a file in the test directory, so it reaches the program byte for byte,
  // quotes and CR included, without any shell quoting.
  testing::WriteFile(dir.Sub(".stdin"), input);
  // `args` is pasted into the shell line unquoted, so the shell splits it at blanks; a name with
  // blanks or shell characters would need its own quotes. The braces make one group whose input
  // and error output are redirected to the two files.
  testing::RunResult r = testing::Run(
      dir.path().string(), std::string("{ '") + RDA_BINARY + "' " + args + " <.stdin 2>.stderr; }");
  RdaResult result;
  result.exit_code = r.exit_code;
  result.out = r.out;
  Bytes err = testing::ReadFile(dir.Sub(".stderr"));
  result.err.assign(err.begin(), err.end());
  // Both helper files must go before returning, because Files() lists hidden names too and tests
  // compare that list with an exact set.
  fs::remove(dir.Sub(".stdin"));
  fs::remove(dir.Sub(".stderr"));
  return result;
}

// Stores the low 16 bits of `v`, low byte first: 4711 is 0x1267 and becomes 0x67, 0x12. Higher
// bits are dropped without notice. at() throws when the place is outside `b`, so the bytes must
// exist before a field is written.
void Put16(Bytes& b, size_t at, uint32_t v) {
  b.at(at) = static_cast<uint8_t>(v);
  b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}
// Low word first, so together with Put16 the four bytes run from least to most significant.
void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// The records of these tests, 8 words:
//   word 1   "VM" (bit 0) and "UCET" (bits 1-15, width 6)
//   2-4      "NAZEV", 6 text bytes
//   5-6      "CASTKA", ftDecimal of 2 words with 2 decimals
//   7        "STAV", ftListedNumber of 4 bits, width 3: 1 = "Ano", 2 = "Ne"
//   8        the check word
constexpr int kWords = 8;

// `castka` is given in hundredths, so 1250 is the 12.50 that a dump shows. Bit 0 is the highest
// bit of a word: a deleted record with account 7 has 0x8007 in word 1. Check() comes last because
// the check word has to match the finished data words.
Record Rec(bool deleted, uint32_t ucet, const char* nazev, int64_t castka, uint32_t stav) {
  Record r(kWords);
  r.Bits(1, 0, 1, deleted ? 1 : 0).Bits(1, 1, 15, ucet).Text(2, 0, 6, nazev);
  r.Decimal(5, 2, castka).Bits(7, 0, 4, stav).Check();
  return r;
}

// The numbers after each identifier are type, word, position, length and width. A position carries
// the decimals in its hundreds: 200 for CASTKA means position 0 with 2 decimals, which info prints
// as separate columns. The lines after "$" give the value list of STAV, one label with quotes and
// one without. Layout and word count have to agree with Rec() and kWords.
std::string Rdf() {
  return testing::RdfText(
      {"UCTY", "8 10", testing::RdfField("VM", 1, 1, 0, 1, 1),
       testing::RdfField("UCET", 1, 1, 1, 15, 6), testing::RdfField("NAZEV", 2, 2, 0, 6, 0),
       testing::RdfField("CASTKA", 4, 5, 200, 2, 0), testing::RdfField("STAV", 9, 7, 0, 4, 3), "$",
       "0", "1 \"Ano\"", "2 Ne"});
}

// The middle record is deleted, so a plain dump must skip it while counts still say 3. The last
// one holds 32767, the largest number 15 bits take, and a STAV of 0, which has no entry in the
// value list. Many expected texts below depend on these exact values.
std::vector<Record> SampleRecords() {
  return {Rec(false, 123, "Účet", 1250, 1), Rec(true, 7, "Smaz", -325, 2),
          Rec(false, 32767, "Žluťá", 0, 0)};
}

// A NEW data file laid out from the header and descriptor tables: the
// header, one 22-byte descriptor per field, the value list of "STAV", 40
// zero bytes, with `directory` the root, level-2, level-3 blocks and a leaf
// per 32 records (each leaf in front of its records, chained both ways),
// then the records.
struct NewField {
  const char* ident;
  // `word` counts from 1 and `position` has the decimals in its hundreds, as in the definition
  // text; NewFile() converts both when it writes a descriptor.
  int type, word, position, length, width;
};

// Builds the header first with all offsets computed in advance, then appends records and patches
// what is known only by then: the first record's position at offset 4 and the check total at
// offset 40. The default stamp is the one info has to print as 15.3.2004 10:20:30. With a
// directory the pointer block has room for 32 leaves, so `records` may hold at most 1024.
Bytes NewFile(const std::vector<Record>& records, bool directory, uint32_t stamp = 1079364030) {
  std::vector<NewField> fields = {{"VM", 1, 1, 0, 1, 1},
                                  {"UCET", 1, 1, 1, 15, 6},
                                  {"NAZEV", 2, 2, 0, 6, 0},
                                  {"CASTKA", 4, 5, 200, 2, 0},
                                  {"STAV", 9, 7, 0, 4, 3}};
  int words = kWords;
  // The directory variant also gets a hidden field over words 8 to 11. The check word, which is
  // the last one of a record, moves from word 8 to word 12, and a record grows from 16 to 24
  // bytes.
  if (directory) {
    fields.push_back({"SKRYT", 22, 8, 0, 4, 0});
    words = kWords + 4;
  }
  const int length = 2 * words;
  // The parts lie one behind the other, so each offset follows from the one before. With five
  // fields the descriptors end at 142 + 110 = 252, the list takes 16 bytes, the zero block starts
  // at 268 and `root` is 308. With the sixth field the same places are 274, 290 and 330.
  const size_t descriptors = 142 + 22 * fields.size();
  const size_t list_bytes = 4 + 2 * (2 + 3 + 1);
  const size_t zero_block = descriptors + list_bytes;
  const size_t root = zero_block + 40;
  Bytes b(root, 0);
  Put32(b, 0, 0xFFFFFFFFu);
  Put16(b, 8, length);
  Put32(b, 10, 104);
  // Counted from offset 104, this length reaches to the end of the value list: 104 + 38 is 142,
  // where the descriptors start, and with five fields 104 + 164 is 268, the start of the zero
  // block. The same value is repeated at offset 120.
  Put16(b, 14, 38 + 22 * fields.size() + list_bytes);
  Put32(b, 16, static_cast<uint32_t>(records.size()));
  Put32(b, 24, static_cast<uint32_t>(root));
  Put16(b, 38, words - 1);
  Put16(b, 42, static_cast<uint32_t>(zero_block));
  Put16(b, 48, 22);
  Put32(b, 50, 0);
  Put32(b, 54, stamp);
  Put32(b, 58, stamp);
  Put16(b, 104, 19);
  Put16(b, 106, 11);
  Put16(b, 114, static_cast<uint32_t>(fields.size()));
  Put16(b, 116, words);
  Put16(b, 118, length);
  Put16(b, 120, 38 + 22 * fields.size() + list_bytes);
  std::memcpy(&b[122], "ucty    ", 8);
  Put16(b, 134, length);
  b[141] = 2;
  if (directory) {
    b[36] = 4;
    b[72] = 2;
    b[140] = 4;
  }
  for (size_t k = 0; k < fields.size(); k++) {
    const NewField& f = fields[k];
    const size_t d = 142 + 22 * k;
    b[d] = static_cast<uint8_t>(f.type);
    // The position is split here: its last two digits go into this byte and its hundreds, the
    // decimals, into the byte at d + 5, each times 8. For CASTKA, 200 gives 0 here and 16 there.
    // The word number is stored counting from 0.
    b[d + 1] = static_cast<uint8_t>((f.position % 100) * 8);
    Put16(b, d + 2, f.word - 1);
    b[d + 4] = static_cast<uint8_t>(f.length);
    b[d + 5] = static_cast<uint8_t>((f.position / 100) * 8);
    Put16(b, d + 12, f.width);
    std::string id = f.ident;
    // Identifiers are stored in lower case and padded with blanks to 6 bytes, yet info and dump
    // are expected to show them in upper case.
    for (char& c : id) c = static_cast<char>(std::tolower(c));
    id.resize(6, ' ');
    std::memcpy(&b[d + 16], id.data(), 6);
    // Only the listed number has a value list. Its place is stored relative to this descriptor and
    // in 2-byte units: STAV's descriptor is at 230, so with the list at 252 the value is 11, and
    // with the list at 274 it is 22.
    if (f.type == 9) Put32(b, d + 6, static_cast<uint32_t>((descriptors - d) / 2));
  }
  // The value list: count 2, width 3, entries of code + 3 bytes + 1 pad.
  Put16(b, descriptors, 2);
  Put16(b, descriptors + 2, 3);
  Put16(b, descriptors + 4, 1);
  // The labels are in lower case here, unlike in Rdf(), so the expected info text differs between
  // the two kinds of file. An entry takes 6 bytes, which puts the second code at offset 10 of the
  // list; the shorter label is filled with a blank to the width of 3.
  std::memcpy(&b[descriptors + 6], "ano", 3);
  Put16(b, descriptors + 10, 2);
  std::memcpy(&b[descriptors + 12], "ne ", 3);

  // Sums the check word of each record, deleted ones included. Only the low 16 bits are stored in
  // the end.
  uint32_t total = 0;
  if (!directory) {
    Put32(b, 4, static_cast<uint32_t>(root));
    for (const Record& r : records) {
      b.insert(b.end(), r.bytes().begin(), r.bytes().end());
      total += r.GetWord(words);
    }
  } else {
    // Three pointer blocks of 128 bytes: the root's first entry points to the level-2 block, whose
    // first entry points to the level-3 block. The leaves are entered in that third block, at root
    // + 256.
    Bytes pointers(3 * 128, 0);
    Put32(pointers, 0, static_cast<uint32_t>(root + 128));
    Put32(pointers, 128, static_cast<uint32_t>(root + 256));
    b.insert(b.end(), pointers.begin(), pointers.end());
    size_t previous_leaf = 0;
    // The extra `n == 0` lets the loop start even without records, so an empty file still gets its
    // first leaf and a valid position at offset 4; the break below then ends it.
    for (size_t n = 0; n < records.size() || n == 0; n++) {
      if (n % 32 == 0) {
        const size_t leaf = b.size();
        Put32(b, root + 256 + 4 * (n / 32), static_cast<uint32_t>(leaf));
        // A leaf has 264 bytes: the position of the previous leaf, that of the next one, and 32
        // slots of 8 bytes. The space has to exist before the links are written into it. The link
        // from the previous leaf can be set only now, when this leaf's position is known.
        b.resize(leaf + 264, 0);
        Put32(b, leaf, static_cast<uint32_t>(previous_leaf));
        if (previous_leaf != 0) Put32(b, previous_leaf + 4, static_cast<uint32_t>(leaf));
        previous_leaf = leaf;
        if (n == 0) Put32(b, 4, static_cast<uint32_t>(b.size()));
      }
      if (n >= records.size()) break;
      Record r(words);
      // Copies words 1 to 7 only. Word 8 of the source is its check word, but here word 8 belongs
      // to the hidden field, so a new check word is computed for the longer record.
      for (int w = 1; w < kWords; w++) r.Word(w, records[n].GetWord(w));
      r.Check();
      // The slot is filled before the record is appended, while b.size() is still the record's
      // position. Record 33 gets slot 1 of the second leaf, with its position at byte 16 and its
      // length at byte 20 of that leaf.
      Put32(b, previous_leaf + 8 + 8 * (n % 32), static_cast<uint32_t>(b.size()));
      Put32(b, previous_leaf + 12 + 8 * (n % 32), static_cast<uint32_t>(length));
      b.insert(b.end(), r.bytes().begin(), r.bytes().end());
      total += r.GetWord(words);
    }
  }
  Put16(b, 40, total & 0xFFFF);
  return b;
}

// A directory of test files: UCTY.RDF with the plain PLAIN.RDA, and the NEW
// files NEW.RDA and DIR.RDA (with a directory) holding the same records.
class RdaFiles : public ::testing::Test {
 protected:
  // The same records in three layouts let one expected text serve all three files. googletest
  // creates a new fixture for each test, so a test may damage or replace these files freely.
  void SetUp() override {
    testing::WriteFile(dir_.Sub("UCTY.RDF"), Rdf());
    testing::WriteFile(dir_.Sub("PLAIN.RDA"), testing::PlainDataFile(SampleRecords(), kWords, 3));
    testing::WriteFile(dir_.Sub("NEW.RDA"), NewFile(SampleRecords(), false));
    testing::WriteFile(dir_.Sub("DIR.RDA"), NewFile(SampleRecords(), true));
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      names.push_back(e.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted to be comparable. Hidden and
    // temporary names are included, which lets a test notice leftovers of a load.
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// True when some line of `text` holds exactly these blank-separated words.
bool HasRow(const std::string& text, const std::vector<std::string>& words) {
  // Cuts each line at blanks and compares the whole list, so column widths do not matter but an
  // additional or missing cell does. A last line without a newline counts too.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> line;
    size_t i = start;
    while (i < end) {
      while (i < end && text[i] == ' ') i++;
      size_t j = i;
      while (j < end && text[j] != ' ') j++;
      // `j` equals `i` only when nothing but blanks was left on the line; then no empty word is
      // added.
      if (j > i) line.push_back(text.substr(i, j - i));
      i = j;
    }
    if (line == words) return true;
    start = end + 1;
  }
  return false;
}

TEST_F(RdaFiles, InfoDescribesFormatCountersAndFieldsOfEachKindOfFile) {
  struct Case {
    const char* args;
    std::vector<std::string> lines;
    std::vector<std::string> field_row;  // one row of the field table
  };
  // The stored total has 16 bits, so the sum is cut the same way. It applies to the plain file and
  // the NEW file without a directory; the longer records of DIR.RDA have other check words, and
  // its case leaves the total out.
  const uint16_t total = static_cast<uint16_t>(SampleRecords()[0].GetWord(kWords) +
                                               SampleRecords()[1].GetWord(kWords) +
                                               SampleRecords()[2].GetWord(kWords));
  for (const Case& c : std::initializer_list<Case>{
           {"info PLAIN.RDA --def UCTY.RDF",
            {"Formát:             prostý (definice UCTY.RDF)",
             "Délka věty:         8 slov, 16 bajtů", "Počet vět:          3",
             "Přidáno vět:        3", "Kontrolní součet:   " + std::to_string(total),
             "Adresář vět:        ne", "Index:              není",
             "hodnoty (šířka 3): 1 = Ano; 2 = Ne"},
            {"4", "CASTKA", "4", "ftDecimal", "5", "0", "2", "2", "0"}},
           {"info UCTY.RDF --def UCTY.RDF", {}, {}},
           {"info NEW.RDA",
            {"Formát:             NEW (definice v hlavičce souboru)",
             "Vytvořen:           15.3.2004 10:20:30", "Počet vět:          3",
             "Kontrolní součet:   " + std::to_string(total), "Adresář vět:        ne",
             "hodnoty (šířka 3): 1 = ano; 2 = ne"},
            {"5", "STAV", "9", "ftListedNumber", "7", "0", "0", "4", "3"}},
           {"info DIR.RDA",
            {"Délka věty:         12 slov, 24 bajtů", "Adresář vět:        ano"},
            {"6", "SKRYT", "22", "ftHidden", "8", "0", "0", "4", "0", "skrytá"}}}) {
    RdaResult r = Rda(dir_, c.args);
    if (c.lines.empty()) {  // a definition is no data file
      EXPECT_EQ(r.exit_code, 1) << c.args;
      EXPECT_TRUE(Contains(r.err, "rda: ")) << r.err;
      continue;
    }
    EXPECT_EQ(r.exit_code, 0) << c.args << "\n" << r.err;
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(Contains(r.out, line)) << c.args << ": missing '" << line << "' in\n" << r.out;
    }
    EXPECT_TRUE(HasRow(r.out, c.field_row))
        << c.args << ": no field row " << c.field_row[1] << " in\n"
        << r.out;
  }
}

TEST_F(RdaFiles, InfoShowsTheKeysOfTheIndexBesideANewFile) {
  IndexBuilder builder;
  for (const Record& r : SampleRecords()) builder.AddRecord(r.bytes());
  BuilderKey key;
  key.key_number = 1;
  key.entry_size = 14;
  key.parts.push_back({"UCET", {ftBitNumber, 1, 15, 1}, {ftBitNumber, 1, 15, 1}, 0, 6});
  builder.AddKey(key);
  BuilderKey second = key;
  second.key_number = 2;
  second.entry_size = 18;
  second.parts = {{"NAZEV", {ftText, 2, 6, 0}, {ftText, 1, 6, 0}, 0, 0}};
  builder.AddKey(second);
  // The index has the data file's name with the extension X__, which is how info finds it without
  // being told.
  ASSERT_EQ(WriteIndexFile(PStr(dir_.Sub("NEW.X__")), builder.Build().bytes), 0);
  RdaResult r = Rda(dir_, "info NEW.RDA");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "Index:              NEW.X__, 2 klíče")) << r.out;
  EXPECT_TRUE(Contains(r.out, "  klíč 1:           UCET")) << r.out;
  EXPECT_TRUE(Contains(r.out, "  klíč 2:           NAZEV")) << r.out;
}

TEST_F(RdaFiles, DumpGivesTheEngineTextsOfLiveRecordsInEveryFormat) {
  // "Žluťá " ends in a blank, so it is quoted like the numbers.
  const std::string csv =
      "VM,UCET,NAZEV,CASTKA,STAV\r\n"
      "0,\"   123\",\"Účet  \",12.50,\"  1\"\r\n"
      "0,\" 32767\",\"Žluťá \",0.00,\"  0\"\r\n";
  for (const char* file : {"PLAIN.RDA --def UCTY.RDF", "NEW.RDA", "DIR.RDA"}) {
    RdaResult r = Rda(dir_, std::string("dump ") + file + " --format csv");
    EXPECT_EQ(r.exit_code, 0) << file << r.err;
    EXPECT_EQ(r.out, csv) << file;
    EXPECT_EQ(r.err, "") << file;
  }
  RdaResult json = Rda(dir_, "dump DIR.RDA --format json");
  EXPECT_EQ(json.out,
            "[\n"
            "  {\"VM\": \"0\", \"UCET\": \"   123\", \"NAZEV\": \"Účet  \", \"CASTKA\": "
            "\"12.50\", \"STAV\": \"  1\"},\n"
            "  {\"VM\": \"0\", \"UCET\": \" 32767\", \"NAZEV\": \"Žluťá \", \"CASTKA\": "
            "\"0.00\", \"STAV\": \"  0\"}\n"
            "]\n");
  // The first column is the record's number in the file. It goes from 0 to 2 because the deleted
  // record 1 is skipped without renumbering the rest.
  RdaResult table = Rda(dir_, "dump NEW.RDA");
  EXPECT_EQ(table.out,
            "věta | VM | UCET   | NAZEV  | CASTKA | STAV\n"
            "-----+----+--------+--------+--------+-----\n"
            "0    | 0  |    123 | Účet   | 12.50  |   1\n"
            "2    | 0  |  32767 | Žluťá  | 0.00   |   0\n");
}

TEST_F(RdaFiles, DumpAllShowsDeletedRecordsWithAColumnSayingSo) {
  RdaResult csv = Rda(dir_, "dump PLAIN.RDA --def UCTY.RDF --format csv --all");
  EXPECT_EQ(csv.exit_code, 0) << csv.err;
  EXPECT_TRUE(Contains(csv.out, "VM,UCET,NAZEV,CASTKA,STAV,(smazáno)\r\n")) << csv.out;
  EXPECT_TRUE(Contains(csv.out, "1,\"     7\",\"Smaz  \",-3.25,\"  2\",ano\r\n")) << csv.out;
  EXPECT_TRUE(Contains(csv.out, "12.50,\"  1\",ne\r\n")) << csv.out;
  RdaResult json = Rda(dir_, "dump NEW.RDA --format json --all");
  EXPECT_TRUE(Contains(json.out, "\"STAV\": \"  2\", \"(smazáno)\": true}")) << json.out;
  EXPECT_TRUE(Contains(json.out, "\"STAV\": \"  1\", \"(smazáno)\": false}")) << json.out;
}

TEST_F(RdaFiles, LoadThenDumpReproducesEveryFieldTextWithCzechLetters) {
  const std::string input =
      "VM,UCET,NAZEV,CASTKA,STAV,(smazáno)\r\n"
      "0,\"   123\",\"Účet  \",12.50,\"  1\",ne\r\n"
      "1,\"     7\",\"ŘŠČŽů \",-3.25,\"  2\",ano\r\n"
      "0,\" 32767\",\"§ ─│░ \",-999999.99,\"  0\",ne\r\n";
  // The input is written exactly as a dump would write it, so the output can be compared as a
  // whole. The second pass also replaces the OUT.RDA of the first one with a file of the other
  // format.
  for (const char* plain : {"", " --plain"}) {
    RdaResult load = Rda(dir_, std::string("load UCTY.RDF OUT.RDA") + plain, input);
    ASSERT_EQ(load.exit_code, 0) << plain << load.err;
    RdaResult dump = Rda(dir_, "dump OUT.RDA --def UCTY.RDF --format csv --all");
    EXPECT_EQ(dump.out, input) << plain << dump.err;
  }
  // The text bytes on disk are Kamenický.
  testing::NewFile nf;
  // The loop left a plain file behind, so the load is repeated without --plain for ReadNewFile().
  Rda(dir_, "load UCTY.RDF OUT.RDA", input);
  nf = testing::ReadNewFile(dir_.Sub("OUT.RDA"));
  ASSERT_TRUE(nf.ok);
  ASSERT_EQ(nf.records.size(), 3u);
  EXPECT_EQ(nf.Text(1, 2, 0, 6), Utf8ToKamenicky("ŘŠČŽů"));
  EXPECT_EQ(nf.Word(1, 1), 0x8007);  // deleted, account 7
  EXPECT_EQ(nf.records[0], Rec(false, 123, "Účet", 1250, 1).bytes());
}

TEST_F(RdaFiles, LoadPlainWritesTheRecordsAndTheEndRecordByteForByte) {
  RdaResult load = Rda(dir_, "load UCTY.RDF OUT.RDA --plain",
                       "UCET,NAZEV,CASTKA,STAV\n123,Účet,12.5,1\n7,Smaz,-3.25,2\n");
  ASSERT_EQ(load.exit_code, 0) << load.err;
  // The end record's words after the third hold what the writer's buffer
  // held; the check total and append count are what count.
  Bytes written = testing::ReadFile(dir_.Sub("OUT.RDA"));
  Bytes expected = testing::PlainDataFile(
      {Rec(false, 123, "Účet", 1250, 1), Rec(false, 7, "Smaz", -325, 2)}, kWords, 2);
  ASSERT_EQ(written.size(), expected.size());
  // Keeps the two records and the first three words of the end record: 48 - 16 + 6 = 38 bytes.
  // `expected` must be cut second, since its full size is used here.
  written.resize(expected.size() - 2 * kWords + 6);
  expected.resize(written.size());
  EXPECT_EQ(written, expected);
}

TEST_F(RdaFiles, LoadTakesEveryFormOfAPlainNumber) {
  // Blanks around, a sign, no digits before or after the point, zeros in
  // front: the same number in the field (CASTKA: two words, 2 decimals).
  struct Case {
    const char* text;
    int32_t cents;
  };
  // The last two cases mark limits: 999999.99 uses all eight digits, and 1.250 has a third decimal
  // that is zero, so nothing is lost by storing 125 hundredths.
  for (const Case& c : std::initializer_list<Case>{{" 12.5 ", 1250},
                                                   {".5", 50},
                                                   {"5.", 500},
                                                   {"-.25", -25},
                                                   {"007.10", 710},
                                                   {"-0", 0},
                                                   {"999999.99", 99999999},
                                                   {"1.250", 125}}) {
    RdaResult load =
        Rda(dir_, "load UCTY.RDF OUT.RDA --plain", std::string("CASTKA\n\"") + c.text + "\"\n");
    ASSERT_EQ(load.exit_code, 0) << c.text << load.err;
    const Bytes written = testing::ReadFile(dir_.Sub("OUT.RDA"));
    const Bytes expected = Rec(false, 0, "", c.cents, 0).bytes();
    ASSERT_GE(written.size(), 12u);
    // CASTKA fills words 5 and 6, which are bytes 8 to 11 of a record, and the first record of a
    // plain file starts at offset 0.
    EXPECT_EQ(Bytes(written.begin() + 8, written.begin() + 12),
              Bytes(expected.begin() + 8, expected.begin() + 12))
        << c.text;
  }
}

TEST_F(RdaFiles, LoadTakesTheDefinitionOfANewFileButMakesNoPlainFileFromIt) {
  const std::string input = "UCET,NAZEV\n5,Čáp\n";
  RdaResult plain = Rda(dir_, "load NEW.RDA OUT.RDA --plain", input);
  EXPECT_EQ(plain.exit_code, 1);
  EXPECT_TRUE(Contains(plain.err, "--plain")) << plain.err;
  EXPECT_FALSE(fs::exists(dir_.Sub("OUT.RDA")));
  RdaResult load = Rda(dir_, "load NEW.RDA OUT", input);  // ".RDA" is added
  ASSERT_EQ(load.exit_code, 0) << load.err;
  RdaResult dump = Rda(dir_, "dump OUT.RDA --format csv");
  EXPECT_EQ(dump.out, "VM,UCET,NAZEV,CASTKA,STAV\r\n0,\"     5\",\"Čáp   \",0.00,\"  0\"\r\n");
  // The header names the file itself, not the name it was written under.
  const Bytes b = testing::ReadFile(dir_.Sub("OUT.RDA"));
  // The engine was given the target's name while the file itself was still nameless, so the header
  // must hold that name, in lower case and padded to 8 bytes.
  EXPECT_EQ(std::string(b.begin() + 122, b.begin() + 130), "out     ");
  EXPECT_EQ(Files(),
            (std::vector<std::string>{"DIR.RDA", "NEW.RDA", "OUT.RDA", "PLAIN.RDA", "UCTY.RDF"}));
}

TEST_F(RdaFiles, LoadRefusesBadInputNamingLineAndColumnAndLeavesNoOutput) {
  struct Case {
    const char* input;
    const char* message;
  };
  // This file has to exist before the list of names is taken, so that the same list is right for
  // both targets: the new one must not appear and the old one must stay.
  testing::WriteFile(dir_.Sub("OLD.RDA"), "old contents");
  const std::vector<std::string> before = Files();
  for (const Case& c : std::initializer_list<Case>{
           {"UCET,CASTKA\n1,2\n12x,3\n", "řádek 3, sloupec 1 (UCET): položka typu ftBitNumber"},
           {"UCET\n32768\n", "řádek 2, sloupec 1 (UCET): hodnota „32768“ se do položky"},
           {"NAZEV\nabcdefg\n", "řádek 2, sloupec 1 (NAZEV): hodnota „abcdefg“ se do položky"},
           {"CASTKA\n1234567.5\n", "řádek 2, sloupec 1 (CASTKA)"},
           {"UCET,CISLO\n1,2\n", "řádek 1, sloupec 2: položka „CISLO“ v definici není"},
           {"UCET,ucet\n1,2\n", "řádek 1, sloupec 2: položka „ucet“ je už ve sloupci 1"},
           {"UCET,NAZEV\n1,Łódź\n", "řádek 2, sloupec 2 (NAZEV): znak 1 „Ł“ nemá"},
           {"UCET,NAZEV\n1,ok\n2,\"ab\"c\n", "řádek 3, sloupec 2: za uzavíracími uvozovkami"},
           {"UCET,NAZEV\n1,\"open\n", "řádek 3, sloupec 2: neukončené uvozovky"},
           {"UCET,NAZEV\n1\n", "řádek 2, sloupec 2: řádek má 1 hodnotu, záhlaví 2 sloupce"},
           {"", "na vstupu chybí řádek s identifikátory"}}) {
    // In the first case a good row is stored before the bad one, so the load fails with a record
    // already written and still must leave nothing behind.
    for (const char* target : {"NEW1.RDA", "OLD.RDA"}) {
      RdaResult r = Rda(dir_, std::string("load UCTY.RDF ") + target, c.input);
      EXPECT_EQ(r.exit_code, 1) << c.input;
      EXPECT_TRUE(Contains(r.err, c.message)) << c.input << "\n" << r.err;
      EXPECT_EQ(Files(), before) << c.input;
    }
  }
  // The list compares names only; the contents show that the old file was not touched.
  const Bytes old = testing::ReadFile(dir_.Sub("OLD.RDA"));
  EXPECT_EQ(std::string(old.begin(), old.end()), "old contents");
}

TEST_F(RdaFiles, CheckPassesIntactFilesWithAOneLineSummary) {
  for (const char* file : {"PLAIN.RDA --def UCTY.RDF", "NEW.RDA", "DIR.RDA"}) {
    RdaResult r = Rda(dir_, std::string("check ") + file);
    EXPECT_EQ(r.exit_code, 0) << file << "\n" << r.out << r.err;
    EXPECT_TRUE(Contains(r.out, ": v pořádku, 3 věty, kontrolní součet ")) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
  // A directory file of 40 records spans two leaves.
  std::vector<Record> many;
  // 32 records fill the first leaf and 8 go into the second, so the links between leaves are
  // checked in both directions.
  for (int i = 0; i < 40; i++) many.push_back(Rec(false, i, "x", i, 0));
  testing::WriteFile(dir_.Sub("BIG.RDA"), NewFile(many, true));
  RdaResult big = Rda(dir_, "check BIG.RDA");
  EXPECT_EQ(big.exit_code, 0) << big.out << big.err;
}

// Offsets inside the files built above.
size_t NewRecordStart(const Bytes& b) { return b[4] | b[5] << 8; }

TEST_F(RdaFiles, CheckNamesEachDamageWithItsRecord) {
  struct Case {
    const char* name;
    const char* args;
    std::function<void(Bytes&)> damage;
    std::vector<std::string> problems;
  };
  // In PLAIN.RDA record n starts at 16 * n and the end record at 48, with the check total in its
  // second word and the append count in its third. Records in NEW.RDA have the same length, those
  // in the directory files have 24 bytes.
  const int plain_len = 2 * kWords;
  std::vector<Record> many;
  for (int i = 0; i < 40; i++) many.push_back(Rec(false, i, "x", i, 0));
  const Bytes big = NewFile(many, true);
  const std::vector<Case> cases = {
      {"PLAIN.RDA",
       "check PLAIN.RDA --def UCTY.RDF",
       [&](Bytes& b) { b[plain_len + 3] ^= 0x10; },
       {"věta 1: kontrolní slovo"}},
      {"PLAIN.RDA",
       "check PLAIN.RDA --def UCTY.RDF",
       [&](Bytes& b) { Put16(b, 3 * plain_len + 2, 4711); },
       {"kontrolní součet v koncové větě je 4711"}},
      {"PLAIN.RDA",
       "check PLAIN.RDA --def UCTY.RDF",
       [&](Bytes& b) { Put16(b, 3 * plain_len + 4, 9); },
       {"koncová věta uvádí 9 přidaných vět, soubor jich má jen 3"}},
      {"NEW.RDA",
       "check NEW.RDA",
       [&](Bytes& b) { b[NewRecordStart(b) + 2 * plain_len + 5] ^= 1; },
       {"věta 2: kontrolní slovo"}},
      {"NEW.RDA",
       "check NEW.RDA",
       [&](Bytes& b) { Put16(b, 40, 1); },
       {"kontrolní součet v hlavičce je 1"}},
      {"NEW.RDA",
       "check NEW.RDA",
       [&](Bytes& b) { Put32(b, 16, 5); },
       {"hlavička udává 5 vět, soubor jich obsahuje jen 3"}},
      {"NEW.RDA",
       "check NEW.RDA",
       [&](Bytes& b) { Put32(b, 16, 2); },
       {"za poslední větou je ještě 1 celá věta, kterou hlavička nepočítá"}},
      {"NEW.RDA",
       "check NEW.RDA",
       [&](Bytes& b) { Put32(b, 142 + 22 * 4 + 6, 0x7000); },  // STAV's list offset
       {"položka 5 stav: seznam hodnot na pozici"}},
      {"DIR.RDA",
       "check DIR.RDA",
       [&](Bytes& b) {  // the slot of record 1 points past the end of the file
         // The first leaf lies directly before the first record, at 978 - 264 = 714. Its slots
         // begin 8 bytes in, so the slot of record 1 is at 730.
         const size_t leaf = NewRecordStart(b) - 264;
         Put32(b, leaf + 8 + 8, static_cast<uint32_t>(b.size()));
       },
       {"věta 1: slot v adresáři ukazuje na pozici"}},
      {"DIR.RDA",
       "check DIR.RDA",
       [&](Bytes& b) {  // the level-3 block points to a leaf outside the file
         // The level-3 block is the 128 bytes before the first leaf, so this overwrites its first
         // pointer. That loses the slots of all three records at once, which is why the message
         // names the range 0 to 2.
         const size_t leaf = NewRecordStart(b) - 264;
         Put32(b, leaf - 128, 0x00FFFFF0);
       },
       {"věta 0: ukazatel adresáře 16777200 na blok mimo soubor; blok slotů pro věty 0 až 2"}},
      {"DIR.RDA",
       "check DIR.RDA",
       [&](Bytes& b) { b[NewRecordStart(b) + 24 + 4] ^= 0x80; },
       {"věta 1: kontrolní slovo"}},
      {"BIG.RDA",
       "check BIG.RDA",
       [&](Bytes& b) {  // the second leaf no longer points back to the first
         const size_t first_leaf = NewRecordStart(b) - 264;
         // The second leaf follows the first leaf and its 32 records of 24 bytes: 714 + 264 + 768
         // = 1746.
         const size_t second_leaf = first_leaf + 264 + 32 * 24;
         Put32(b, second_leaf, 12345);
       },
       {"věta 32: blok slotů na pozici"}},
      {"BIG.RDA",
       "check BIG.RDA",
       [&](Bytes& b) {  // the first leaf no longer points on to the second
         Put32(b, NewRecordStart(b) - 264 + 4, 0);
       },
       {"věta 32: blok slotů na pozici", "odkazuje dál na 0"}},
  };
  for (const Case& c : cases) {
    Bytes b = std::string(c.name) == "BIG.RDA" ? big : testing::ReadFile(dir_.Sub(c.name));
    const Bytes intact = b;
    c.damage(b);
    testing::WriteFile(dir_.Sub(c.name), b);
    RdaResult r = Rda(dir_, c.args);
    EXPECT_EQ(r.exit_code, 1) << c.args << "\n" << r.out << r.err;
    for (const std::string& p : c.problems) {
      EXPECT_TRUE(Contains(r.out, p)) << c.args << ": missing '" << p << "' in\n" << r.out;
    }
    // Puts the intact bytes back, because the next case may read the same file and must see only
    // its own damage.
    testing::WriteFile(dir_.Sub(c.name), intact);
  }
}

TEST_F(RdaFiles, ErrorsGoToStandardErrorInCzechWithExitCode1) {
  struct Case {
    const char* args;
    const char* message;
  };
  testing::WriteFile(dir_.Sub("SHORT.RDA"), "\xFF\xFF");
  for (const Case& c : std::initializer_list<Case>{
           {"dump MISSING.RDA", "rda: MISSING.RDA: soubor nenalezen"},
           {"info PLAIN.RDA", "rda: PLAIN.RDF: chybí .RDF (definici prostého souboru zadejte"},
           {"dump SHORT.RDA --def UCTY.RDF", "chybí koncová věta na pozici"},
           {"check MISSING.RDA", "soubor nenalezen"}}) {
    RdaResult r = Rda(dir_, c.args);
    EXPECT_EQ(r.exit_code, 1) << c.args;
    // The streams are searched together, since the cases mix commands and only the message matters
    // here.
    EXPECT_TRUE(Contains(r.err + r.out, c.message)) << c.args << "\n" << r.err << r.out;
  }
}

TEST_F(RdaFiles, AFileHeldByAnotherProcessIsWaitedFor) {
  struct Case {
    const char* file;
    const char* args;
  };
  for (const Case& c : std::initializer_list<Case>{{"PLAIN.RDA", "check PLAIN.RDA --def UCTY.RDF"},
                                                   {"NEW.RDA", "dump NEW.RDA --format csv"}}) {
    // The holder keeps the file locked for a second after it says so.
    const std::string command = std::string("{ flock -x ") + c.file +
                                " -c 'touch .held; sleep 1' &"
                                " while [ ! -e .held ]; do sleep 0.01; done; '" +
                                RDA_BINARY + "' " + c.args +
                                " >/dev/null 2>.stderr; rc=$?; wait; rm -f .held; exit $rc; }";
    const auto start = std::chrono::steady_clock::now();
    // The shell saves the exit code of rda before it waits for the holder and removes .held, so
    // r.exit_code is that of rda and not of the clean-up.
    const testing::RunResult r = testing::Run(dir_.path().string(), command);
    const auto took = std::chrono::steady_clock::now() - start;
    const Bytes err = testing::ReadFile(dir_.Sub(".stderr"));
    fs::remove(dir_.Sub(".stderr"));
    EXPECT_EQ(r.exit_code, 0) << c.args << "\n" << std::string(err.begin(), err.end());
    EXPECT_GE(took, std::chrono::milliseconds(900)) << c.args;
  }
}

TEST_F(RdaFiles, WrongUsageEndsWithCode2AndHelpWithAnExample) {
  // Wrong usage has its own code, 2, apart from the 1 of a failed job. Standard output must stay
  // empty, so a program reading from a pipe gets no usage text as data. Help that was asked for is
  // a normal result: it goes to standard output with code 0.
  for (const char* args : {"", "frob", "dump", "dump NEW.RDA --format xml", "dump NEW.RDA --bad",
                           "load UCTY.RDF", "info A B", "dump NEW.RDA --def"}) {
    RdaResult r = Rda(dir_, args);
    EXPECT_EQ(r.exit_code, 2) << args;
    EXPECT_NE(r.err, "") << args;
    EXPECT_EQ(r.out, "") << args;
  }
  for (const char* args : {"--help", "info --help", "dump --help", "load --help", "check --help"}) {
    RdaResult r = Rda(dir_, args);
    EXPECT_EQ(r.exit_code, 0) << args;
    EXPECT_TRUE(Contains(r.out, "Příklad")) << args << "\n" << r.out;
  }
}

}  // namespace
}  // namespace pv
