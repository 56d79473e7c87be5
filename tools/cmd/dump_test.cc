/*
 * Drives `rda dump` and `rda load` in process, each run with a console environment of its own, and
 * compares exit codes, printed text and file bytes. The round-trip test fills a file with random
 * values, dumps it in several CSV forms and loads each dump back, holding the result against a
 * load of the exact dump. The other tests pin down literal output for small files, wrong usage,
 * and what a workbook run leaves in its directory. Options are mostly set on one struct that is
 * changed from run to run, so a setting made for one dump stays on for the next unless it is
 * reset.
 */
#include "tools/cmd/dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fuzz/seeds.h"
#include "recfile/record_file.h"
#include "support/kamenicky.h"
#include "testing/fixture.h"
#include "tools/cmd/load.h"
#include "tools/rda_testing.h"
#include "tools/report/xlsx_writer.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using rda_testing::ConsoleFaultEnv;
using rda_testing::EnvScope;
using testing::Bytes;
using testing::TempDir;

// What one run left behind: its exit code and all the text it printed to each stream.
struct Outcome {
  int exit_code;
  std::string out;
  std::string err;
};

// The environment is declared before the scope that installs it, so the scope ends first. The exit
// code is worked out before out() and err() are read, so that what RunDump and Conclude print is
// in the texts.
Outcome Dump(const DumpOptions& options) {
  ConsoleFaultEnv env;
  EnvScope scope(&env);
  const int code = Conclude(RunDump(options));
  return {code, env.out(), env.err()};
}

// The input text stands for standard input; the options used in these tests name no input file.
Outcome Load(const LoadOptions& options, const std::string& input) {
  ConsoleFaultEnv env(input);
  EnvScope scope(&env);
  const int code = Conclude(RunLoad(options));
  return {code, env.out(), env.err()};
}

// `rda dump ARGS` as the command line gives it.
Outcome DumpCommandLine(std::vector<std::string> args) {
  // Unlike Dump, this goes through the reading of the arguments, so wrong options show up here as
  // a usage error.
  ConsoleFaultEnv env;
  EnvScope scope(&env);
  SubcommandCall call("dump", kDumpUsage, std::move(args));
  const int code = Conclude(DumpCommand(call));
  return {code, env.out(), env.err()};
}

// A random value of a field as its text, of the kind the field holds
// whole: texts of Czech letters and blanks (all blanks and empty too),
// numbers of the digits and decimals the field has room for, days and
// months whose two-digit years stand for one year only.
std::string RandomValue(const FieldDef& d, std::mt19937& random) {
  // Gives 0 to n - 1; n must be above zero. The division is unsigned, so the result can't be
  // negative.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; i++) s.push_back(static_cast<char>('0' + pick(10)));
    return s;
  };
  // `whole` is the most digits before the point and must be at least 1; one to that many are made,
  // zeros in front included. A signed number is negative about one time in three.
  auto number = [&](int whole, int decimals, bool sign) {
    std::string s = (sign && pick(3) == 0 ? "-" : "") + digits(1 + pick(whole));
    if (decimals > 0) s += "." + digits(decimals);
    return s;
  };
  auto two = [&](int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
  switch (d.type) {
    case ftText: {
      static const char* const kTexts[] = {"",    "        ", "Čáp",      "a b  ", "ŽLUŤ",
                                           "  x", "Příliš",   "ěščřžýáí", "1",     "§ ů"};
      // The number given to pick must stay the count of texts in the table, now 10.
      std::string t = kTexts[pick(10)];
      return t;
    }
    case ftBitNumber:
    case ftListedNumber: {
      // A field of n bits takes 0 to 2^n - 1, so 3 bits give 0 to 7; from 15 bits on the value
      // stays at or below 32767.
      const int v = pick(1 << std::min<int>(d.AbsLength(), 15));
      const int dec = d.Decimals() >= 1 && d.Decimals() <= 5 ? d.Decimals() : 0;
      std::string s = std::to_string(v);
      if (dec > 0) {
        // Zeros go in front until one digit is left before the point. With v = 7 and two decimals,
        // "7" becomes "007" and then "0.07".
        s.insert(0, static_cast<size_t>(std::max(0, dec + 1 - static_cast<int>(s.size()))), '0');
        s.insert(s.size() - static_cast<size_t>(dec), ".");
      }
      return s;
    }
    // Four digits for each unit of length, less the decimals and one more place: length 2 with 2
    // decimals leaves up to 4 * 2 - 2 - 1 = 5 digits before the point.
    case ftDecimal: return number(4 * d.AbsLength() - d.Decimals() - 1, d.Decimals(), true);
    case ftPackedDigits: return number(d.AbsLength() - d.Decimals(), d.Decimals(), false);
    case ftDate1830:
    case ftDate1900: {
      // A day's word counts 176 years from 1830 or 1900; two digits of a
      // year read as 1950 to 2049.
      if (pick(8) == 0) return "";
      // A date with a four-digit year takes 10 columns. A narrower field shows two digits only, so
      // its years start at 1950, or they would come back as another century. The 1830 kind ends at
      // 2005 in both widths, its last year by the word's range.
      const int first = std::abs(d.width) < 10 ? 1950 : d.type == ftDate1830 ? 1830 : 1900;
      const int last = d.type == ftDate1830 ? 2005 : std::abs(d.width) < 10 ? 2049 : 2075;
      // Days stop at 28, so that the day exists in every month, February included.
      return std::to_string(1 + pick(28)) + "." + two(1 + pick(12)) + "." +
             std::to_string(first + pick(last - first + 1));
    }
    case ftMonthYear1840:
    case ftMonthYear1900: {
      if (pick(8) == 0) return "";
      // A month with a four-digit year takes 7 columns; below that the year is kept to 1950 to
      // 2049, for the same reason as with dates.
      const int first = std::abs(d.width) < 7 ? 1950 : d.type == ftMonthYear1840 ? 1840 : 1900;
      const int last = std::abs(d.width) < 7 ? 2049 : first + 300;
      return std::to_string(1 + pick(12)) + "." + std::to_string(first + pick(last - first + 1));
    }
    default: return "";
  }
}

// A NEW file of the definition with `count` records of random values.
void MakeRandomFile(const std::string& rdf_path, const std::string& path, int count) {
  // ASSERT_EQ needs a function that returns void, and a failure leaves this function only, not the
  // test that called it.
  ConsoleFaultEnv env;
  EnvScope scope(&env);
  std::unique_ptr<RecordFile> f = RecordFile::CreateNew(PStr(rdf_path), PStr(path));
  ASSERT_EQ(f->ErrorCode(), 0);
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937 random(1921);
  for (int n = 0; n < count; n++) {
    // The buffer is cleared for each record, so that bytes no field covers, and hidden fields,
    // hold zeros and not the record before.
    std::fill(f->MutableBuffer(), f->MutableBuffer() + f->RecordLength(), 0);
    for (const FieldDef& d : f->Fields()) {
      if (d.type == ftHidden) continue;
      const std::string value = RandomValue(d, random);
      f->PutField(d.ident, KamenickyText(value));
      ASSERT_EQ(f->ErrorCode(), 0) << d.ident.view() << " " << value;
    }
    f->WriteRecord();
  }
  // The error code is read once more after Close, so that an error raised while closing fails the
  // test too.
  f->Close();
  ASSERT_EQ(f->ErrorCode(), 0);
}

// The bytes of a loaded file but for the creation time in its header.
Bytes Loaded(const std::string& path) {
  Bytes b = testing::ReadFile(path);
  // Bytes 54 to 61 are set to zero, since two loads at different times would differ there. A file
  // shorter than 62 bytes is left as it is.
  if (b.size() >= 62) std::fill(b.begin() + 54, b.begin() + 62, 0);
  return b;
}

// The reference is the file loaded from the exact dump, not the random file itself; every form
// must load to those same bytes. Deleted records are dumped too.
TEST(DumpForms, EveryFormLoadsToTheBytesOfTheExactDump) {
  struct Form {
    const char* name;
    DumpOptions dump;
    LoadOptions load;
  };
  std::vector<Form> forms(7);
  forms[0].name = "--trim";
  forms[0].dump.trim = true;
  forms[1].name = "--trim --lf";
  forms[1].dump.trim = true;
  forms[1].dump.csv.lf = true;
  forms[2].name = "--excel";
  // Separator, decimal comma, guard and encoding are set for dump and load together, since the
  // load must read by the rules the dump wrote by. Trimming and the byte-order mark have no
  // setting on the load side here.
  forms[2].dump.csv.separator = forms[2].load.separator = ';';
  forms[2].dump.decimal_comma = forms[2].load.decimal_comma = true;
  forms[2].dump.bom = true;
  forms[2].dump.formula_guard = forms[2].load.formula_guard = true;
  // A copy of the form as filled so far, so the lines for forms[2] must come before it, and those
  // for forms[3] before forms[4] is copied.
  forms[3] = forms[2];
  forms[3].name = "--excel --trim";
  forms[3].dump.trim = true;
  forms[4] = forms[3];
  forms[4].name = "--excel --trim --encoding cp1250";
  forms[4].dump.bom = false;
  // All the texts of RandomValue can be written in Windows-1250; one that can't be would make this
  // dump fail.
  forms[4].dump.encoding = forms[4].load.encoding = TextEncoding::kCp1250;
  forms[5].name = "--trim --sep tab";
  forms[5].dump.trim = true;
  forms[5].dump.csv.separator = forms[5].load.separator = '\t';
  forms[6].name = "--decimal-comma (untrimmed)";
  // The separator stays a comma here, so a number such as 12,50 holds the separator itself and
  // comes through only if it is quoted.
  forms[6].dump.decimal_comma = forms[6].load.decimal_comma = true;

  TempDir dir;
  for (const std::string& rdf : {fuzz::AllTypesRdf(), fuzz::DirectoryRdf()}) {
    testing::WriteFile(dir.Sub("D.RDF"), rdf);
    MakeRandomFile(dir.Sub("D.RDF"), dir.Sub("F.RDA"), 600);
    DumpOptions exact;
    exact.path = dir.Sub("F.RDA");
    exact.format = DumpFormat::kCsv;
    exact.all = true;
    const Outcome exact_dump = Dump(exact);
    ASSERT_EQ(exact_dump.exit_code, 0) << exact_dump.err;
    LoadOptions load;
    load.definition = dir.Sub("D.RDF");
    load.path = dir.Sub("OUT.RDA");
    const Outcome loaded = Load(load, exact_dump.out);
    ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
    // Read before the loop, because each form is loaded into the same path and writes over this
    // result.
    const Bytes expected = Loaded(load.path);

    for (Form& form : forms) {
      form.dump.path = exact.path;
      form.dump.format = DumpFormat::kCsv;
      form.dump.all = true;
      const Outcome dumped = Dump(form.dump);
      ASSERT_EQ(dumped.exit_code, 0) << form.name << ": " << dumped.err;
      // The text must differ from the exact dump; otherwise the option did nothing and the round
      // trip would prove nothing about it.
      EXPECT_NE(dumped.out, exact_dump.out) << form.name;
      form.load.definition = load.definition;
      form.load.path = load.path;
      const Outcome again = Load(form.load, dumped.out);
      ASSERT_EQ(again.exit_code, 0) << form.name << ": " << again.err;
      EXPECT_TRUE(Loaded(load.path) == expected) << form.name;
    }
  }
}

TEST(DumpForms, TrimAndTypedShowPlainValues) {
  TempDir dir;
  testing::WriteFile(dir.Sub("F.RDA"), fuzz::MakeNewFile(fuzz::AllTypesRdf(), 6));
  DumpOptions o;
  o.path = dir.Sub("F.RDA");
  o.format = DumpFormat::kCsv;
  const Outcome exact = Dump(o);
  o.trim = true;
  // The options build up over the three dumps: trim is switched off again before the typed one, so
  // that its texts and dates are expected with their blanks.
  o.csv.lf = true;
  const Outcome trimmed = Dump(o);
  o.format = DumpFormat::kJson;
  o.trim = false;
  o.typed = true;
  const Outcome typed = Dump(o);
  ASSERT_EQ(exact.exit_code + trimmed.exit_code + typed.exit_code, 0) << exact.err << typed.err;
  const std::string head = "VM,CISLO,TEXT,CASTKA,UCET,DRUH,DATUM,MESIC,DATUMS,MESICS";
  // The search starts behind the header and its two-byte line end, so the text compared is the
  // header with the first record.
  EXPECT_EQ(exact.out.substr(0, exact.out.find("\r\n", head.size() + 2) + 2),
            head +
                "\r\n0,\"   5.0\",\"BETA    \",12.50,311000,\"       1\",15.03.2004,\" 3.2004\","
                "01.01.90,12.99\r\n");
  EXPECT_EQ(trimmed.out.substr(0, trimmed.out.find('\n', head.size() + 1) + 1),
            head + "\n0,5.0,BETA,12.50,311000,1,15.03.2004,3.2004,01.01.90,12.99\n");
  // The line ends on both sides make this match a whole record, here one with a negative amount
  // and two-digit years.
  EXPECT_NE(trimmed.out.find("\n0,3.0,ALFA,-3.00,211000,2,01.01.1950,1.2050,31.12.05,1.41\n"),
            std::string::npos)
      << trimmed.out;
  // Cut at the first "}", which closes the first object. Numbers lose their blanks and quotes but
  // keep their decimals (5.0, 12.50), while dates and months stay strings.
  EXPECT_EQ(typed.out.substr(0, typed.out.find('}') + 1),
            "[\n  {\"VM\": 0, \"CISLO\": 5.0, \"TEXT\": \"BETA    \", \"CASTKA\": 12.50, "
            "\"UCET\": 311000, \"DRUH\": 1, \"DATUM\": \"15.03.2004\", \"MESIC\": \" 3.2004\", "
            "\"DATUMS\": \"01.01.90\", \"MESICS\": \"12.99\"}");
}

TEST(DumpForms, ExcelFormIsWhatACzechSpreadsheetSaves) {
  TempDir dir;
  testing::WriteFile(dir.Sub("D.RDF"), rda_testing::AccountsRdf());
  LoadOptions load;
  load.definition = dir.Sub("D.RDF");
  load.path = dir.Sub("F.RDA");
  ASSERT_EQ(Load(load, "UCET,NAZEV\n7,Čáp\n12,░\n").exit_code, 0);
  DumpOptions o;
  o.path = dir.Sub("F.RDA");
  o.definition = dir.Sub("D.RDF");
  o.format = DumpFormat::kCsv;
  o.csv.separator = ';';
  o.decimal_comma = true;
  o.bom = true;
  const Outcome utf8 = Dump(o);
  // Both columns are padded to 6 characters, not bytes: "Čáp" is 5 bytes long in UTF-8 and still
  // gets three blanks.
  EXPECT_EQ(utf8.out,
            "\xEF\xBB\xBFUCET;NAZEV\r\n\"     7\";\"Čáp   \"\r\n\"    12\";\"░     \"\r\n");
  // Windows-1250 has no "░": the record and field are named, exit code 1.
  o.bom = false;
  o.encoding = TextEncoding::kCp1250;
  o.trim = true;
  const Outcome cp1250 = Dump(o);
  EXPECT_EQ(cp1250.exit_code, 1);
  // The header and the first record are already out when the second one fails, and the message
  // counts records from 0. C8 and E1 are "Č" and "á" in Windows-1250.
  EXPECT_EQ(cp1250.out, "UCET;NAZEV\r\n7;\xC8\xE1p\r\n");
  EXPECT_EQ(cp1250.err,
            "rda: věta 1, položka NAZEV: znak „░“ nemá v kódování Windows-1250 obdobu "
            "(zapište UTF-8)\n");

  // A text a spreadsheet would run as a formula gets an apostrophe in
  // front, and so does one that has one already.
  ASSERT_EQ(Load(load, "UCET,NAZEV\n7,=1+1\n8,'x\n9,-x\n10,@\n11,a=b\n").exit_code, 0);
  o.encoding = TextEncoding::kUtf8;
  o.formula_guard = true;
  const Outcome guarded = Dump(o);
  // Only the first character counts, so "a=b" stays as it is. "'x" becomes "''x", so that taking
  // one apostrophe off gives the text back.
  EXPECT_EQ(guarded.out, "UCET;NAZEV\r\n7;'=1+1\r\n8;''x\r\n9;'-x\r\n10;'@\r\n11;a=b\r\n");
}

// No F.RDA is made here: the cases must fail on their options with kUsageError. CSV options are
// wrong for the default table as well, and xlsx is wrong without an output file.
TEST(DumpForms, OptionsOfAnotherFormatAreWrongUsage) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"F.RDA", "--typed"},
           {"F.RDA", "--format", "csv", "--typed"},
           {"F.RDA", "--format", "json", "--sep", ";"},
           {"F.RDA", "--lf"},
           {"F.RDA", "--format", "xlsx"},
           {"F.RDA", "--format", "csv", "--sep", ";;"},
           {"F.RDA", "--format", "csv", "--encoding", "latin2"},
           {"F.RDA", "--format", "csv", "--encoding", "cp1250", "--bom"},
           {"F.RDA", "--format", "ods"}}) {
    const Outcome r = DumpCommandLine(args);
    EXPECT_EQ(r.exit_code, kUsageError) << args.back();
    EXPECT_NE(r.err.find("(nápověda: rda dump --help)"), std::string::npos) << r.err;
  }
}

TEST(DumpForms, AWorkbookIsWrittenWholeUnderItsNameOrNotAtAll) {
  TempDir dir;
  testing::WriteFile(dir.Sub("F.RDA"), fuzz::MakeNewFile(fuzz::AllTypesRdf(), 6));
  DumpOptions o;
  o.path = dir.Sub("F.RDA");
  o.format = DumpFormat::kXlsx;
  o.output = dir.Sub("out.xlsx");
  const Outcome r = Dump(o);
  // Whether workbooks can be written depends on the build. Without support the run must fail with
  // its message and leave no file, and the rest of the test does not apply.
  if (!XlsxSupported()) {
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, std::string("rda: ") + kXlsxUnsupported + "\n");
    EXPECT_FALSE(fs::exists(o.output));
    return;
  }
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Bytes xlsx = testing::ReadFile(o.output);
  // The size is asserted first, so that the two bytes read next are there.
  ASSERT_GT(xlsx.size(), 4u);
  EXPECT_EQ(std::string(xlsx.begin(), xlsx.begin() + 2), "PK");  // a zip
  // Into a directory that is not there: a message, and nothing anywhere.
  o.output = dir.Sub("none/out.xlsx");
  const Outcome failed = Dump(o);
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_NE(failed.err.find("none/out.xlsx"), std::string::npos) << failed.err;
  // The workbook never replaces its own input.
  o.output = o.path;
  EXPECT_EQ(Dump(o).exit_code, 1);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
  // A directory is listed in no set order, so the names are sorted. The exact list shows that the
  // failed runs left neither a partial file nor a directory "none".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"F.RDA", "out.xlsx"}));
}

}  // namespace
}  // namespace pv
