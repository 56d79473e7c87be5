/*
 * Produces the starting inputs of the fuzz targets as byte strings held in memory, most of them by
 * letting the real engine write files. A definition text goes into a MemEnv, the engine creates a
 * file from it and fills it from fixed value tables, and Take copies the finished bytes out. The
 * index seeds go a step further: the images of those records feed the index builder, and the
 * engine then appends to and rewrites the result. The Env in force is the one piece of global
 * state, and OnOwnEnv swaps it around each engine call and puts it back. AllSeeds gathers
 * everything under target names, while EncodeCodecInput and DecodeCodecInput keep the two sides of
 * one byte layout together.
 */
#include "fuzz/seeds.h"

#include <cstring>
#include <memory>

#include "codec/field_def.h"
#include "recfile/record_file.h"
#include "support/errors.h"
#include "support/kamenicky.h"
#include "support/platform.h"
#include "testing/fixture.h"
#include "testing/index_builder.h"
#include "testing/mem_env.h"
#include "tools/cmd/dump.h"
#include "tools/common/csv.h"

namespace pv::fuzz {

namespace {

using testing::RdfField;

// The numbers after a name are type, word, position, length and width: CASTKA is type 4 at word 6,
// position 200, length 3, width 14. Storage must not overlap: TEXT takes 8 bytes, words 2 to 5,
// and CASTKA the words 6 to 8, while VM and CISLO share word 1. The keys below and CodecSeeds
// repeat some of these places, so a field moved here has to move there too.
std::vector<std::string> AllTypesLines(const char* data_name, const char* line2) {
  return {data_name,
          line2,
          RdfField("VM", 1, 1, 15, 1, 1),
          RdfField("CISLO", 1, 1, 104, 8, 5),
          RdfField("TEXT", 2, 2, 0, 8, 8),
          RdfField("CASTKA", 4, 6, 200, 3, 14),
          RdfField("UCET", 5, 9, 0, 6, -6),
          RdfField("DRUH", 9, 11, 0, 4, 8),
          RdfField("DATUM", 14, 12, 0, 0, 10),
          RdfField("MESIC", 15, 13, 0, 0, 7),
          RdfField("DATUMS", 10, 14, 0, 0, 8),
          RdfField("MESICS", 3, 15, 2, 0, 5)};
}

// The "$" ends the field lines, so this has to run after the last RdfField line is in the list.
void AddValueLines(std::vector<std::string>* lines) {
  lines->push_back("$");
  lines->push_back("0");
  lines->push_back("1 PŘÍJEM");
  lines->push_back("2 \"VÝDEJ\"");
  lines->push_back("3 \"Příliš dlouhý text položky seznamu\"");
}

// Values of record i, one per field of AllTypesRdf.
struct Values {
  // The rows of kValues are filled by position, so a new member needs a value at the same place in
  // every row and a pair in Fill.
  const char *vm, *cislo, *text, *castka, *ucet, *druh, *datum, *mesic, *datums, *mesics;
};
// The rows mix signs, fractions, empty texts, accents, letter case, and years of two and four
// digits. ALFA stands in records 1 and 5, which gives a key on TEXT two equal entries.
constexpr Values kValues[] = {
    {"0", "5", "BETA", "12.50", "311000", "1", "15.03.2004", "03.2004", "01.01.1990", "12.1999"},
    {"0", "3", "ALFA", "-3", "211000", "2", "1.1.50", "1.2050", "31.12.2005", "1.1841"},
    {"1", "9", "čaj", "0", "311000", "3", "", "", "", ""},
    {"0", "3", "Hrad", "1000.01", "501", "1", "29.02.2000", "11.2241", "02.03.2006", "4.2181"},
    {"0", "1.5", "chata", "-0.5", "0", "2", "01.01.1900", "12.99", "01.01.1830", "2.40"},
    {"0", "7", "ALFA", "7", "999999", "0", "31.12.49", "6.66", "15.6.1955", "7.1900"},
};
constexpr int kValueCount = sizeof(kValues) / sizeof(kValues[0]);

// The row is chosen modulo kValueCount, so any count of records can be filled: record 32 of a
// 33-record file gets row 2 again. SKRYT is put for every file although only DirectoryRdf defines
// it, so this counts on PutField going on after a name the definition lacks.
void Fill(RecordFile& f, int i) {
  const Values& v = kValues[i % kValueCount];
  const std::pair<const char*, const char*> puts[] = {
      {"VM", v.vm},         {"CISLO", v.cislo},   {"TEXT", v.text},   {"CASTKA", v.castka},
      {"UCET", v.ucet},     {"DRUH", v.druh},     {"DATUM", v.datum}, {"MESIC", v.mesic},
      {"DATUMS", v.datums}, {"MESICS", v.mesics}, {"SKRYT", ""}};
  // Clearing comes before the puts, since it would wipe them otherwise. It also makes the bytes
  // that no field covers the same on every run.
  std::memset(f.MutableBuffer(), 0, static_cast<size_t>(f.RecordLength()));
  for (const auto& p : puts) f.PutField(PStr(p.first), PStr(Utf8ToKamenicky(p.second)));
}

// Options over the Env in force whose reporter ignores everything (the
// builders check their results by what they get).
Options Quiet() {
  // Static because the returned Options keep only a pointer to it, which must stay valid after
  // Quiet returns. It holds no data, so all callers can share one.
  static struct : Reporter {
    void Report(const Failure&) override {}
  } ignore;
  Options options;
  options.reporter = &ignore;
  return options;
}

// Runs `body` on a MemEnv of its own.
template <typename Body>
void OnOwnEnv(MemEnv* env, Body body) {
  // Keeping the previous Env lets calls nest like a stack. The body has to return normally,
  // because the restore is a plain statement after it, and `env` must outlive the call.
  Env* old_env = SetEnv(env);
  body();
  SetEnv(old_env);
}

std::string Take(MemEnv& env, const char* path) {
  std::string bytes;
  env.Get(path, &bytes);
  return bytes;
}

// Close is part of the job: the callers read the bytes with Take straight afterwards and need the
// finished file. With zero records the file is only opened and closed.
void WriteRecords(RecordFile& f, int records) {
  for (int i = 0; i < records; i++) {
    Fill(f, i);
    f.WriteRecord();
  }
  f.Close();
}

}  // namespace

std::string AllTypesRdf() {
  std::vector<std::string> lines = AllTypesLines("ALL.RDA", "16 32");
  AddValueLines(&lines);
  return testing::RdfText(lines);
}

// SKRYT, of type 22, sits at word 16, behind the shared fields. It is added before AddValueLines
// because field lines cannot follow the "$".
std::string DirectoryRdf() {
  std::vector<std::string> lines = AllTypesLines("DIR.RDA", "20 40/4/3");
  lines.push_back(RdfField("SKRYT", 22, 16, 0, 4, 0));
  AddValueLines(&lines);
  return testing::RdfText(lines);
}

std::string MakeNewFile(const std::string& rdf, int records) {
  MemEnv env;
  env.Put("D.RDF", rdf);
  OnOwnEnv(&env, [&] {
    std::unique_ptr<RecordFile> f = RecordFile::CreateNew(PStr("D.RDF"), PStr("F.RDA"), Quiet());
    WriteRecords(*f, records);
  });
  return Take(env, "F.RDA");
}

// Differs from MakeNewFile only in opening with mode 'W' instead of calling CreateNew; the records
// are the same.
std::string MakePlainFile(const std::string& rdf, int records) {
  MemEnv env;
  env.Put("D.RDF", rdf);
  OnOwnEnv(&env, [&] {
    std::unique_ptr<RecordFile> f = RecordFile::Open('W', PStr("D.RDF"), PStr("F.RDA"), Quiet());
    WriteRecords(*f, records);
  });
  return Take(env, "F.RDA");
}

// The count 6 equals the number of rows in kValues, so each row appears once. BuildIndex repeats
// the 6 and has to change with it.
std::string IndexDataFile() { return MakeNewFile(AllTypesRdf(), 6); }

std::vector<std::pair<std::string, std::string>> MonthDefinitions() {
  // Takes the lines by value, so the "$" goes into a copy. These definitions have no value lines
  // after it.
  auto rdf = [](std::vector<std::string> lines) {
    lines.push_back("$");
    return testing::RdfText(lines);
  };
  std::vector<std::string> obraty = {"OBRATY.RDA", "49 98", RdfField("MD", 5, 1, 0, 6, 6),
                                     RdfField("NAZEV", 2, 3, 0, 30, 30)};
  const char* amounts[] = {"PM", "PD", "M1", "D1", "KM", "KD", "OM", "OD", "ZM", "ZD"};
  // Each amount takes three words: PM starts at 18, right after the 30 bytes of NAZEV in words 3
  // to 17, and ZD at 18 + 3 * 9 = 45. That ends at word 47 and leaves word 48 to VM.
  for (int i = 0; i < 10; i++) obraty.push_back(RdfField(amounts[i], 4, 18 + 3 * i, 200, 3, 14));
  obraty.push_back(RdfField("VM", 1, 48, 15, 1, 1));
  return {
      {"STRUK08.RDF", rdf({"STRUK08.RDA", "31 62", RdfField("SUAU1", 2, 1, 0, 6, 6),
                           RdfField("SUAU2", 2, 4, 0, 6, 6), RdfField("TEXT15", 2, 7, 0, 15, 15),
                           RdfField("NAZEV", 2, 15, 0, 30, 30), RdfField("VM", 1, 30, 15, 1, 1)})},
      {"STRUK21.RDF", rdf({"STR21.RDA", "32 64", RdfField("SUAU1", 4, 1, 0, 2, 8),
                           RdfField("SUAU2", 4, 3, 0, 2, 8), RdfField("TYPVYP", 1, 5, 0, 8, 3),
                           RdfField("VYKAZ", 1, 5, 8, 8, 3), RdfField("STRANA", 4, 6, 0, 2, 8),
                           RdfField("RAD", 4, 8, 0, 2, 8), RdfField("SLOUP", 1, 10, 0, 8, 3),
                           RdfField("NAZEV", 2, 11, 0, 40, 40), RdfField("VM", 1, 31, 15, 1, 1)})},
      {"PV150.RDF", rdf({"P150.RDA", "19 38", RdfField("ZV", 2, 1, 0, 3, 3),
                         RdfField("HS", 2, 3, 0, 3, 3), RdfField("VY", 2, 5, 0, 3, 3),
                         RdfField("MD", 2, 7, 0, 6, 6), RdfField("KM", 4, 10, 200, 4, 17),
                         RdfField("KD", 4, 14, 200, 4, 17), RdfField("VM", 1, 18, 15, 1, 1)})},
      {"PV120.RDF", rdf({"PV120.RDA", "22 44", RdfField("STRANA", 4, 1, 0, 2, 8),
                         RdfField("RAD", 4, 3, 0, 2, 8), RdfField("SLOUP", 1, 5, 0, 8, 3),
                         RdfField("KCS", 4, 6, 200, 3, 14), RdfField("KCD", 4, 9, 200, 3, 14),
                         RdfField("KCStis", 4, 12, 0, 3, 12), RdfField("ODCH", 4, 15, 200, 3, 14),
                         RdfField("POMOC", 4, 18, 0, 3, 12), RdfField("VM", 1, 21, 15, 1, 1)})},
      {"OBRATY.RDF", rdf(obraty)},
  };
}

// `rdf_name` has to be one of the names in MonthDefinitions, as no other definition is put into
// this Env. It is the name of the definition, not of its data file: STRUK21.RDF goes with
// STR21.RDA. The output is written as F.RDA whatever the definition calls it.
std::string MakeMonthFile(const std::string& rdf_name, const std::vector<Row>& rows) {
  MemEnv env;
  for (const auto& [name, text] : MonthDefinitions()) env.Put(name, text);
  OnOwnEnv(&env, [&] {
    std::unique_ptr<RecordFile> f = RecordFile::CreateNew(PStr(rdf_name), PStr("F.RDA"), Quiet());
    for (const Row& row : rows) {
      for (const auto& [ident, text] : row) f->PutField(PStr(ident), KamenickyText(text));
      f->WriteRecord();
    }
    f->Close();
  });
  return Take(env, "F.RDA");
}

// The bounds vary in length, from 311 to 311999 and from 5 to 599999, and the last range has equal
// ends, 6 to 6. Only that last row sets VM.
std::vector<Row> Struk08Rows() {
  return {{{"SUAU1", "311"}, {"SUAU2", "311999"}, {"TEXT15", "051072"}},
          {{"SUAU1", "5"}, {"SUAU2", "599999"}, {"TEXT15", "013"}, {"NAZEV", "Náklady"}},
          {{"SUAU1", "6"}, {"SUAU2", "6"}, {"TEXT15", "999"}, {"VM", "1"}}};
}
// The second row leaves NAZEV out, so the file has a line with a caption and one without.
std::vector<Row> Struk21Rows() {
  return {{{"SUAU1", "311000"},
           {"SUAU2", "311999"},
           {"TYPVYP", "1"},
           {"VYKAZ", "1"},
           {"STRANA", "1"},
           {"RAD", "1"},
           {"SLOUP", "1"},
           {"NAZEV", "Odběratelé"}},
          {{"SUAU1", "500000"},
           {"SUAU2", "599999"},
           {"TYPVYP", "4"},
           {"VYKAZ", "3"},
           {"STRANA", "2"},
           {"RAD", "1"},
           {"SLOUP", "2"}}};
}
// The first two rows agree in ZV, HS and VY and differ in MD; the third changes ZV. A reader that
// groups by those fields therefore meets both a continued and a new group.
std::vector<Row> P150Rows() {
  return {{{"ZV", "01"}, {"HS", "100"}, {"VY", "NAB"}, {"MD", "311000"}, {"KM", "100.50"}},
          {{"ZV", "01"}, {"HS", "100"}, {"VY", "NAB"}, {"MD", "501000"}, {"KD", "7"}},
          {{"ZV", "02"}, {"HS", "100"}, {"VY", "NAB"}, {"MD", "700000"}, {"KM", "1"}}};
}
// The amounts of a row agree with each other: in the first, PM 1000 plus KM 20.5 gives ZM 1020.5.
// Change them together.
std::vector<Row> ObratyRows() {
  return {{{"MD", "311100"}, {"PM", "1000"}, {"KM", "20.5"}, {"ZM", "1020.5"}},
          {{"MD", "501000"}, {"KD", "3"}, {"ZD", "3"}}};
}
// STRANA, RAD and SLOUP together differ in every row, so no cell is given twice.
std::vector<Row> StatementRows() {
  return {{{"STRANA", "1"}, {"RAD", "1"}, {"SLOUP", "1"}, {"KCS", "1250.5"}, {"KCD", "-3"}},
          {{"STRANA", "1"}, {"RAD", "2"}, {"SLOUP", "3"}, {"KCS", "7"}, {"KCStis", "1"}},
          {{"STRANA", "2"}, {"RAD", "1"}, {"SLOUP", "1"}, {"ODCH", "0.01"}}};
}
// The MD values 1 and 91 are also the line numbers in the captions seed lines.csv.
std::vector<Row> LineRows() {
  return {{{"ZV", "01"}, {"HS", "100"}, {"VY", "NAB"}, {"MD", "1"}, {"KM", "100.50"}},
          {{"ZV", "01"}, {"HS", "100"}, {"VY", "NAB"}, {"MD", "91"}, {"KD", "3"}},
          {{"ZV", "02"}, {"HS", "1"}, {"VY", "X"}, {"MD", "5"}, {"KM", "-1"}}};
}

namespace {

// Record images of the index data file, in record order.
std::vector<std::vector<uint8_t>> IndexRecords() {
  MemEnv env;
  env.Put("F.RDA", IndexDataFile());
  std::vector<std::vector<uint8_t>> images;
  OnOwnEnv(&env, [&] {
    // This Env holds no definition file, so the record layout has to come from the data file
    // itself.
    std::unique_ptr<RecordFile> f = RecordFile::Open('R', PStr(""), PStr("F.RDA"), Quiet());
    for (int32_t n = 0; n < f->RecordCount(); n++) {
      f->SeekRecord(n);
      f->ReadRecord();
      // Copies the bytes, because each ReadRecord brings the next record into the file's buffer.
      images.emplace_back(f->Buffer(), f->Buffer() + f->RecordLength());
    }
    f->Close();
  });
  return images;
}

// A part gives the field's place in the record, then its place in the key: TEXT is read from word
// 2 and stored at word 1. The entry size is the 8 key bytes plus the 12 that all three key
// builders add.
BuilderKey TextKey(int number, uint8_t mode) {
  BuilderKey k;
  k.key_number = number;
  k.entry_size = 8 + 12;
  k.parts.push_back({"TEXT", {ftText, 2, 8, 0}, {ftText, 1, 8, 0}, mode, 8});
  return k;
}

// CISLO lies in key word 1 and the six packed digits of UCET fill three bytes from word 2, five
// bytes in all, rounded up to the 6 in the entry size. Of the three builders only this one sets
// explicit_links.
BuilderKey NumberAndAccountKey(int number) {
  BuilderKey k;
  k.key_number = number;
  k.entry_size = 6 + 12;
  k.parts.push_back({"CISLO", {ftBitNumber, 1, 8, 4}, {ftBitNumber, 1, 8, 4}, cmBytes, 5});
  k.parts.push_back({"UCET", {ftPackedDigits, 9, 6, 0}, {ftPackedDigits, 2, 6, 0}, cmBytes, -6});
  k.explicit_links = true;
  return k;
}

// The three words of CASTKA take 6 bytes and TEXT another 8, which makes the 14 in the entry size
// and puts TEXT at key word 4. Only this key sets descriptor_size, so an index that mixes the
// builders has descriptors set up in different ways.
BuilderKey AmountAndNameKey(int number, uint8_t mode) {
  BuilderKey k;
  k.key_number = number;
  k.entry_size = 14 + 12;
  k.parts.push_back({"CASTKA", {ftDecimal, 6, 3, 0}, {ftDecimal, 1, 3, 0}, cmBytes, 14});
  k.parts.push_back({"TEXT", {ftText, 2, 8, 0}, {ftText, 4, 8, 0}, mode, 8});
  k.descriptor_size = 28;
  return k;
}

// The images are added in record order, so the builder sees the records in the same sequence as
// the data file has them.
std::string BuildIndex(const std::vector<BuilderKey>& keys) {
  IndexBuilder b;
  for (const std::vector<uint8_t>& image : IndexRecords()) b.AddRecord(image);
  for (const BuilderKey& k : keys) b.AddKey(k);
  // Has to equal the number of records IndexDataFile writes.
  b.set_new_record_count(6);
  std::vector<uint8_t> bytes = b.Build().bytes;
  return std::string(bytes.begin(), bytes.end());
}

// An index whose chains hold entries the engine added and retired.
std::string GrownIndex(const std::string& index) {
  // The data file is built afresh, and it matches the index because both come from the same
  // definition and values.
  MemEnv env;
  env.Put("F.RDA", IndexDataFile());
  env.Put("F.X__", index);
  OnOwnEnv(&env, [&] {
    std::unique_ptr<RecordFile> a = RecordFile::Open('A', PStr(""), PStr("F.X01"), Quiet());
    for (int i = 0; i < 4; i++) {
      // Appends rows 5, 4, 3 and 2, whose key values are already in the index, so the new entries
      // land among equal ones.
      Fill(*a, 5 - i);
      a->WriteRecord();
    }
    a->Close();
    std::unique_ptr<RecordFile> u = RecordFile::Open('U', PStr(""), PStr("F.X01"), Quiet());
    // Record 1 holds ALFA and -3. Changing TEXT and CASTKA moves its entries in the keys on those
    // fields, while a key on CISLO and UCET keeps its value.
    u->SeekRecord(1);
    u->ReadRecord();
    u->PutField(PStr("TEXT"), PStr("ZZZ"));
    u->PutField(PStr("CASTKA"), PStr("-99"));
    u->WriteRecord();
    u->Close();
  });
  // The index is opened as F.X01 but stored, and read back, as F.X__. It is taken only after both
  // files are closed.
  return Take(env, "F.X__");
}

}  // namespace

std::vector<std::pair<std::string, std::string>> IndexSeeds() {
  const std::string one = BuildIndex({TextKey(1, cmBytes)});
  // The key numbers 1, 2 and 4 leave a gap on purpose of the data: nothing may assume that they
  // run on without a break. The compare modes differ as well, collated for key 1, bytes for key 2,
  // and folded for the TEXT part of key 4.
  const std::string three =
      BuildIndex({TextKey(1, cmCollated), NumberAndAccountKey(2), AmountAndNameKey(4, cmFolded)});
  return {{"one-text-key.x__", one},
          {"three-keys.x__", three},
          {"one-text-key-grown.x__", GrownIndex(one)},
          {"three-keys-grown.x__", GrownIndex(three)}};
}

// Decoding gives back the same values if record_words is not 0, the record is exactly that many
// words long and the text has at most 255 bytes. A longer record is cut here and a shorter one
// padded with zeros, because the text has to start at a place the reader can compute.
std::string EncodeCodecInput(const CodecInput& in) {
  std::string s(kCodecHeaderSize, '\0');
  s[0] = static_cast<char>(in.type);
  const int16_t v[4] = {in.word_index, in.length, in.width, in.position};
  for (int i = 0; i < 4; i++) {
    // Low byte first, whatever the machine: a width of -6 is 0xFFFA and is stored as FA in byte 5
    // and FF in byte 6.
    s[1 + 2 * i] = static_cast<char>(v[i] & 0xFF);
    s[2 + 2 * i] = static_cast<char>((v[i] >> 8) & 0xFF);
  }
  s[9] = static_cast<char>(in.record_words);
  std::string record = in.record;
  record.resize(2 * (in.record_words == 0 ? 1 : in.record_words), '\0');
  return s + record + in.text;
}

// Accepts input of any size. Five bytes give a type, a word index and a length; width and position
// read as 0, the record becomes one word of zeros and the text is empty.
CodecInput DecodeCodecInput(const uint8_t* data, size_t size) {
  uint8_t head[kCodecHeaderSize] = {};
  std::memcpy(head, data, size < kCodecHeaderSize ? size : kCodecHeaderSize);
  CodecInput in;
  in.type = head[0];
  int16_t* v[4] = {&in.word_index, &in.length, &in.width, &in.position};
  for (int i = 0; i < 4; i++) {
    *v[i] = static_cast<int16_t>(head[1 + 2 * i] | head[2 + 2 * i] << 8);
  }
  in.record_words = head[9] == 0 ? 1 : head[9];
  size_t at = size < kCodecHeaderSize ? size : kCodecHeaderSize;
  const size_t record_bytes = 2u * in.record_words;
  // `at` is never beyond `size`, so the subtraction cannot wrap around. The record takes what is
  // there, and the resize below fills the rest with zeros.
  const size_t take = size - at < record_bytes ? size - at : record_bytes;
  in.record.assign(reinterpret_cast<const char*>(data + at), take);
  in.record.resize(record_bytes, '\0');
  at += take;
  in.text.assign(reinterpret_cast<const char*>(data + at), size - at);
  if (in.text.size() > 255) in.text.resize(255);
  return in;
}

namespace {

std::vector<Seed> CodecSeeds() {
  std::vector<Seed> seeds;
  const std::vector<std::vector<uint8_t>> images = IndexRecords();
  struct Field {
    const char* name;
    uint8_t type;
    int16_t word, length, width, position;
  };
  const Field fields[] = {
      {"bit", 1, 1, 8, 5, 104},       {"text", 2, 2, 8, 8, 0},       {"decimal", 4, 6, 3, 14, 200},
      {"packed", 5, 9, 6, -6, 0},     {"listed", 9, 11, 4, 8, 0},    {"date1900", 14, 12, 0, 10, 0},
      {"month1900", 15, 13, 0, 7, 0}, {"date1830", 10, 14, 0, 8, 0}, {"month1840", 3, 15, 2, 0, 5},
      {"hidden", 22, 2, 4, 0, 0},     {"no-storage", 7, 1, 1, 1, 0},
  };
  // Texts and record images rotate independently of the field type, so many do not fit: the
  // decimal field, third in the list, gets the date 15.03.2004.
  const char* texts[] = {"12.50", "-0.5", "15.03.2004", "ABC"};
  int i = 0;
  for (const Field& f : fields) {
    CodecInput in;
    in.type = f.type;
    in.word_index = f.word;
    in.length = f.length;
    in.width = f.width;
    in.position = f.position;
    // Equals the 16 words of AllTypesRdf, whose 32-byte images become the record; another value
    // would make EncodeCodecInput cut or pad them.
    in.record_words = 16;
    const std::vector<uint8_t>& image = images[i % images.size()];
    in.record.assign(image.begin(), image.end());
    in.text = texts[i % 4];
    seeds.push_back({"codec", f.name, EncodeCodecInput(in)});
    i++;
  }
  return seeds;
}

std::vector<Seed> CsvSeeds() {
  std::vector<Seed> seeds;
  // The dump writes to the MemEnv's standard output, so each pass needs a new Env; otherwise the
  // second seed would also contain the first.
  for (bool all : {false, true}) {
    MemEnv env;
    env.Put("F.RDA", MakeNewFile(AllTypesRdf(), 6));
    OnOwnEnv(&env, [&] {
      DumpOptions o;
      o.path = "F.RDA";
      o.format = DumpFormat::kCsv;
      o.all = all;
      Conclude(RunDump(o));
    });
    seeds.push_back({"csv_load", all ? "dump-all.csv" : "dump.csv", env.stdout_text()});
  }
  std::string quoted;
  // These rows need quoting: a comma, quotes and outer blanks in one field, a line break inside
  // another, and empty fields.
  AppendCsvRecord({"TEXT", "CASTKA", "DATUM"}, &quoted);
  AppendCsvRecord({" a,\"b\" ", "-1.5", "1.1.50"}, &quoted);
  AppendCsvRecord({"line\r\nbreak", "", ""}, &quoted);
  seeds.push_back({"csv_load", "quoted.csv", quoted});
  // As a Czech spreadsheet saves it: ";", decimal commas, Windows-1250.
  seeds.push_back(
      {"csv_load", "excel.csv", "\xEF\xBB\xBFTEXT;CASTKA;DATUM\r\n\"a;b\";-1 250,5;1.1.50\r\n"});
  // There is no byte-order mark here, and 9E cannot begin a UTF-8 character, so these bytes do not
  // pass as UTF-8.
  seeds.push_back({"csv_load", "excel-cp1250.csv", "TEXT;CASTKA\r\n\x9Elu\x9Do\xE8k\xFD;0,01\r\n"});
  return seeds;
}

}  // namespace

// A name must be unique within its target, because the seed writer uses target and name as the
// path and a second seed would replace the first.
std::vector<Seed> AllSeeds() {
  std::vector<Seed> seeds;
  seeds.push_back({"rdf", "all-types.rdf", AllTypesRdf()});
  seeds.push_back({"rdf", "directory.rdf", DirectoryRdf()});
  seeds.push_back({"rdf", "no-fields.rdf", testing::RdfText({"X.RDA", "4 8", "$"})});
  for (int n : {0, 1, 3}) {
    seeds.push_back(
        {"new", "all-types-" + std::to_string(n) + ".rda", MakeNewFile(AllTypesRdf(), n)});
  }
  seeds.push_back({"new", "plain-2.rda", MakePlainFile(AllTypesRdf(), 2)});
  for (int n : {0, 1, 3, 33}) {
    seeds.push_back(
        {"directory", "directory-" + std::to_string(n) + ".rda", MakeNewFile(DirectoryRdf(), n)});
  }
  // Loops over a copy, since push_back may move the vector's storage while it is being read. Only
  // the four "new" and four "directory" seeds added above are repeated, so they have to come
  // before this loop.
  for (const Seed& s : std::vector<Seed>(seeds)) {
    if (s.target == "new" || s.target == "directory")
      seeds.push_back({"rda_check", s.name, s.bytes});
  }
  for (const auto& [name, bytes] : IndexSeeds()) seeds.push_back({"index", name, bytes});
  // Operation scripts of the index upkeep target: triples of (operation,
  // value, value); operation mod 3 is 0 append, 1 rewrite with new keys, 2
  // rewrite keeping the keys.
  std::string appends, rewrites, mixed;
  // Built from a list of characters because the operation byte 0 would end a string literal read
  // as a C string. The largest value is 12 * 9 = 108, which fits a signed char.
  for (int i = 0; i < 13; i++) appends += std::string{0, char(i), char(i * 9)};
  for (int i = 0; i < 8; i++)
    rewrites += std::string{1, char(i), char(13 - i)} + std::string{2, char(i), 1};
  // The operation cycles through 0, 1 and 2; for i = 4 the triple is 1, 28, 20.
  for (int i = 0; i < 12; i++) mixed += std::string{char(i % 3), char(i * 7), char(i * 5)};
  seeds.push_back({"index_upkeep", "appends", appends});
  seeds.push_back({"index_upkeep", "rewrites", rewrites});
  seeds.push_back({"index_upkeep", "mixed", mixed});
  for (Seed& s : CodecSeeds()) seeds.push_back(std::move(s));
  for (Seed& s : CsvSeeds()) seeds.push_back(std::move(s));

  // Caption lists of statements and summaries, one with a byte-order mark.
  seeds.push_back({"captions", "statement.csv",
                   "statement,page,row,caption\n1,1,1,Aktiva\n1,1,2,\"Zásoby, celkem\"\n3,2,1,\n"});
  seeds.push_back({"captions", "lines.csv", "\xEF\xBB\xBFline,caption\n1,Tržby\n91,Výsledek\n"});
  // Texts in UTF-8 (with and without its mark) and in Windows-1250.
  seeds.push_back({"text_decode", "utf8.txt", "Příliš žluťoučký kůň úpěl ďábelské ódy\r\n"});
  seeds.push_back({"text_decode", "bom.txt", "\xEF\xBB\xBFČíslo;Částka\n"});
  seeds.push_back({"text_decode", "cp1250.txt", "P\xF8\xEDli\x9A \x9Elu\x9Do\xE8k\xFD k\xF9\xF2"});
  // The structures as a run reads them, NEW and plain.
  seeds.push_back({"structure", "struk08.rda", MakeMonthFile("STRUK08.RDF", Struk08Rows())});
  seeds.push_back({"structure", "str21.rda", MakeMonthFile("STRUK21.RDF", Struk21Rows())});
  // Statement and line files as the programs write them.
  seeds.push_back({"report", "statement.rda", MakeMonthFile("PV120.RDF", StatementRows())});
  seeds.push_back({"report", "lines.rda", MakeMonthFile("PV150.RDF", LineRows())});
  // A statements' layout, the smallest that names a firm and a statement.
  seeds.push_back({"layout", "small.toml",
                   "[firm]\nname = \"A\"\nico = \"27082440\"\n[[statement]]\nnumber = 1\n"
                   "title = \"T\"\n"});
  return seeds;
}

}  // namespace pv::fuzz
