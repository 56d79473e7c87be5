#ifndef PV_TESTING_FIXTURE_H_
#define PV_TESTING_FIXTURE_H_

// Test fixtures built byte by byte, independent of the engine's writer:
// definition texts, record images, plain data files with their end record,
// a reader of NEW data files for checking outputs, temporary directories
// and running a program.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pv::testing {

using Bytes = std::vector<uint8_t>;

// A fresh empty directory below the system's temporary directory, removed
// with its contents when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string Sub(std::string_view rel) const { return (path_ / rel).string(); }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::string& path, const Bytes& bytes);
void WriteFile(const std::string& path, std::string_view bytes);
Bytes ReadFile(const std::string& path);

// A definition (.RDF) text: the lines joined with CR LF (a final CR LF
// added), UTF-8 letters turned into Kamenický bytes.
std::string RdfText(const std::vector<std::string>& utf8_lines);

// One field line of a definition: identifier in columns 1-6, then the seven
// numbers type, word, position, length, extra1, width, extra2.
std::string RdfField(std::string_view ident, int type, int word, int position, int length,
                     int width);

// A record image of `words` words, all zero, with setters that encode the
// storage forms directly (word index counted from 1).
class Record {
 public:
  explicit Record(int words) : bytes_(2 * words, 0) {}
  Record& Word(int index, uint16_t v);
  // Bit field (offset p from the most significant bit, n bits).
  Record& Bits(int index, int p, int n, uint32_t v);
  // Text bytes at byte offset `pos` of word `index`, blank-filled to len.
  Record& Text(int index, int pos, int len, std::string_view utf8);
  // An ftDecimal of `n` words holding `scaled` (the number times 10^d).
  Record& Decimal(int index, int n, int64_t scaled);
  // ftPackedDigits: the digits of `digits` from place p of word `index`.
  Record& Packed(int index, int p, std::string_view digits);
  // Sets the last word to the check word (12345 + sum of the others).
  Record& Check();
  const Bytes& bytes() const { return bytes_; }
  uint16_t GetWord(int index) const;

 private:
  Bytes bytes_;
};

// A plain data file: the records, then the end record (hex FFFF, check
// total, append count; the rest zero).
Bytes PlainDataFile(const std::vector<Record>& records, int record_words, uint16_t append_count);

// The records of a NEW data file without directory, read straight from its
// header (offsets 4, 8, 16); empty when the file is not NEW.
struct NewFile {
  bool ok = false;
  int record_length = 0;
  int32_t record_count = 0;
  uint16_t check_total = 0;
  std::vector<Bytes> records;
  uint16_t Word(size_t record, int index) const;
  // Text bytes of a record (Kamenický), trailing blanks removed.
  std::string Text(size_t record, int index, int pos, int len) const;
};
NewFile ReadNewFile(const std::string& path);

// Runs a command line through the shell in directory `dir`, in the C
// locale (LC_ALL=C) and with standard input from /dev/null; returns the exit code and what it wrote
// to standard output.
struct RunResult {
  int exit_code = -1;
  std::string out;
};
RunResult Run(const std::string& dir, const std::string& command);

}  // namespace pv::testing

#endif  // PV_TESTING_FIXTURE_H_
