/*
 * Builds test inputs byte by byte and reads results back. A record is a run of 16-bit words, low
 * byte first and numbered from 1, so word i begins at byte 2 * (i - 1). Setters return the record
 * for chaining, with Check called last because it sums what the others stored. PlainDataFile then
 * adds up those check words for its end record, ReadNewFile unpacks a NEW file, and Run captures
 * the output of a command.
 */
#include "testing/fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "support/kamenicky.h"

namespace pv::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    fs::path p =
        fs::temp_directory_path() / ("pvtest-" + std::to_string(rd()) + std::to_string(rd()));
    std::error_code ec;
    // True only if this call made the directory; a name already taken gives false and a new one is
    // drawn.
    if (fs::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps a file system error from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), bytes.size());
}

// A file that cannot be opened gives the same empty result as an empty file.
Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

std::string RdfText(const std::vector<std::string>& utf8_lines) {
  std::string out;
  for (const std::string& line : utf8_lines) {
    out += Utf8ToKamenicky(line);
    out += "\r\n";
  }
  return out;
}

std::string RdfField(std::string_view ident, int type, int word, int position, int length,
                     int width) {
  std::string id(ident);
  // Fills a short identifier and cuts a long one, so that the numbers begin after column 7.
  id.resize(6, ' ');
  std::ostringstream s;
  s << id << ' ' << type << ' ' << word << ' ' << position << ' ' << length << " 0 " << width
    << " 0";
  return s.str();
}

Record& Record::Word(int index, uint16_t v) {
  // Word(2, 0x1234) puts 0x34 in byte 2 and 0x12 in byte 3. An index outside the record makes at()
  // throw.
  bytes_.at(2 * (index - 1)) = static_cast<uint8_t>(v);
  bytes_.at(2 * (index - 1) + 1) = static_cast<uint8_t>(v >> 8);
  return *this;
}

uint16_t Record::GetWord(int index) const {
  return static_cast<uint16_t>(bytes_.at(2 * (index - 1)) | bytes_.at(2 * (index - 1) + 1) << 8);
}

Record& Record::Bits(int index, int p, int n, uint32_t v) {
  // Needs p + n <= 16. For p = 4, n = 3 the shift is 9 and the mask 0x0E00, so v = 5 stores
  // 0x0A00; higher bits of v are masked off.
  uint32_t shift = 16 - p - n;
  uint32_t mask = ((1u << n) - 1) << shift;
  uint32_t w = GetWord(index);
  w = (w & ~mask) | ((v << shift) & mask);
  return Word(index, static_cast<uint16_t>(w));
}

Record& Record::Text(int index, int pos, int len, std::string_view utf8) {
  std::string k = Utf8ToKamenicky(utf8);
  // Sized after the conversion, because len counts stored bytes and an accented letter takes more
  // than one byte in UTF-8.
  k.resize(len, ' ');
  size_t at = 2 * (index - 1) + pos;
  for (int i = 0; i < len; i++) bytes_.at(at + i) = static_cast<uint8_t>(k[i]);
  return *this;
}

Record& Record::Decimal(int index, int n, int64_t scaled) {
  bool negative = scaled < 0;
  uint64_t mag = negative ? static_cast<uint64_t>(-scaled) : scaled;
  std::vector<uint16_t> w(n);
  // Each word holds four decimal digits, the highest word first: 123456789 in three words is 1,
  // 2345, 6789. Digits beyond n words are lost.
  for (int i = n - 1; i >= 0; i--) {
    w[i] = static_cast<uint16_t>(mag % 10000);
    mag /= 10000;
  }
  if (negative) {  // two's complement over the whole word sequence
    uint32_t carry = 1;
    // The carry runs from the last word to the first: -10000 in two words starts as 1, 0 and ends
    // as 0xFFFF, 0.
    for (int i = n - 1; i >= 0; i--) {
      uint32_t v = static_cast<uint16_t>(~w[i]) + carry;
      w[i] = static_cast<uint16_t>(v);
      carry = v >> 16;
    }
  }
  for (int i = 0; i < n; i++) Word(index + i, w[i]);
  return *this;
}

Record& Record::Packed(int index, int p, std::string_view digits) {
  // Place 0 is the lowest four bits. "123" from place 2 of word 5 sets its upper byte to 0x21 and
  // puts the 3 in place 0 of word 6.
  int word = index, place = p;
  for (char c : digits) {
    uint32_t w = GetWord(word);
    w = (w & ~(0xFu << (4 * place))) | (uint32_t(c - '0') << (4 * place));
    Word(word, static_cast<uint16_t>(w));
    if (++place == 4) {
      place = 0;
      word++;
    }
  }
  return *this;
}

Record& Record::Check() {
  int words = static_cast<int>(bytes_.size() / 2);
  uint32_t sum = 12345;
  // Stops before the last word, so an old check word does not count. Words 1 and 2 of a three-word
  // record holding 1 and 2 give 12348.
  for (int i = 1; i < words; i++) sum += GetWord(i);
  return Word(words, static_cast<uint16_t>(sum));
}

Bytes PlainDataFile(const std::vector<Record>& records, int record_words, uint16_t append_count) {
  Bytes out;
  uint32_t total = 0;
  for (const Record& r : records) {
    out.insert(out.end(), r.bytes().begin(), r.bytes().end());
    // Takes the check word as stored, so Check must have run on each record. The total is kept
    // modulo 65536: 40000 + 30000 becomes 4464.
    total += r.GetWord(record_words);
  }
  Record end(record_words);
  end.Word(1, 0xFFFF).Word(2, static_cast<uint16_t>(total)).Word(3, append_count);
  out.insert(out.end(), end.bytes().begin(), end.bytes().end());
  return out;
}

static uint32_t Le32(const Bytes& b, size_t at) {
  // The top byte is widened to unsigned first, since shifting an int by 24 could reach its sign
  // bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

NewFile ReadNewFile(const std::string& path) {
  NewFile nf;
  Bytes b = ReadFile(path);
  // The length test comes first and covers the fixed header offsets read below.
  if (b.size() < 142 || Le32(b, 0) != 0xFFFFFFFFu) return nf;
  uint32_t start = Le32(b, 4) & 0xFFFF;
  nf.record_length = b[8] | b[9] << 8;
  nf.record_count = static_cast<int32_t>(Le32(b, 16));
  nf.check_total = static_cast<uint16_t>(b[40] | b[41] << 8);
  if (nf.record_length <= 0) return nf;
  for (int32_t n = 0; n < nf.record_count; n++) {
    size_t at = start + size_t(n) * nf.record_length;
    // A header may count more records than the file holds; reading stops there with ok still
    // false, and the records read so far stay.
    if (at + nf.record_length > b.size()) return nf;
    nf.records.emplace_back(b.begin() + at, b.begin() + at + nf.record_length);
  }
  nf.ok = true;
  return nf;
}

uint16_t NewFile::Word(size_t record, int index) const {
  const Bytes& r = records.at(record);
  return static_cast<uint16_t>(r.at(2 * (index - 1)) | r.at(2 * (index - 1) + 1) << 8);
}

std::string NewFile::Text(size_t record, int index, int pos, int len) const {
  const Bytes& r = records.at(record);
  size_t at = 2 * (index - 1) + pos;
  std::string s(r.begin() + at, r.begin() + at + len);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The redirections bind to the last command of a list, so a compound command must come in
// parentheses. dir is put in single quotes and must not contain one.
RunResult Run(const std::string& dir, const std::string& command) {
  TempDir scratch;
  std::string out_file = scratch.Sub("stdout");
  // The C locale: the messages are the bytes the programs have always
  // written, whatever locale the tests were started in.
  std::string line =
      "export LC_ALL=C; cd '" + dir + "' && " + command + " </dev/null >'" + out_file + "' 2>&1";
  int status = std::system(line.c_str());
  RunResult r;
  // std::system returns a wait status; the exit code sits in bits 8-15.
  r.exit_code = (status >= 0 && (status & 0x7F) == 0) ? (status >> 8) & 0xFF : -1;
  // Must be read before returning, as scratch removes the file when it goes out of scope.
  Bytes out = ReadFile(out_file);
  r.out.assign(out.begin(), out.end());
  return r;
}

}  // namespace pv::testing
