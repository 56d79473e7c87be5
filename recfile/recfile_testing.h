#ifndef PV_RECFILE_RECFILE_TESTING_H_
#define PV_RECFILE_RECFILE_TESTING_H_

// Test helpers of the record-file engine, header only: a hook that records
// every message, access to the engine's private state, and NEW data files
// laid out byte by byte from the format tables (docs/formats.md) with
// literal offsets, independent of the engine's own writer.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "recfile/record_file.h"
#include "support/errors.h"
#include "support/platform.h"
#include "testing/fixture.h"

namespace pv {

// Reaches the engine's private operations and members.
class RecordFileInternals {
 public:
  static std::unique_ptr<RecordFile> Fresh(const Options& options = Options()) {
    std::unique_ptr<RecordFile> f(new RecordFile());
    f->TakeOptions(options, nullptr);
    return f;
  }
  // Reads a definition into a fresh file as Open does (the message subject
  // is the path as given).
  static void ReadDefinition(RecordFile& f, const PStr& path) {
    f.message_ = path;
    f.ReadDefinition(path);
  }
  static void Report(RecordFile& f, int32_t code) { f.ReportError(code); }
  static void SetState(RecordFile& f, const PStr& message, const PStr& data_path,
                       int32_t record_count, uint16_t operation) {
    f.message_ = message;
    f.data_path_ = data_path;
    f.record_count_ = record_count;
    f.operation_ = operation;
  }
  static uint16_t Operation(const RecordFile& f) { return f.operation_; }
  static uint8_t DirValue1(const RecordFile& f) { return f.definition_.dir_value1; }
  static uint8_t DirValue2(const RecordFile& f) { return f.definition_.dir_value2; }
  static uint16_t DataStart(const RecordFile& f) { return f.data_start_; }
  static int64_t Position(const RecordFile& f) { return f.position_; }
};

namespace recfile_testing {

using testing::Bytes;

// A reporter that records the messages it is given and returns; files
// opened with options() report to it.
class ReportRecorder : public Reporter {
 public:
  void Report(const Failure& failure) override { messages_.push_back(failure.message.str()); }
  const std::vector<std::string>& messages() const { return messages_; }
  std::string last() const { return messages_.empty() ? "" : messages_.back(); }
  void clear() { messages_.clear(); }
  // `options` reporting here.
  Options options(Options options = Options()) {
    options.reporter = this;
    return options;
  }

 private:
  std::vector<std::string> messages_;
};

// Installs an Env for the life of the object.
class EnvScope {
 public:
  explicit EnvScope(Env* env) : old_(SetEnv(env)) {}
  ~EnvScope() { SetEnv(old_); }

 private:
  Env* old_;
};

// dir/T.RDF: 3-word records with "A" in word 1, "B" in word 2 and the
// check word in word 3. Returns its path.
inline std::string WriteDefinition(const testing::TempDir& dir,
                                   const std::string& first_line = "T") {
  const std::string path = dir.Sub("T.RDF");
  testing::WriteFile(path,
                     testing::RdfText({first_line, "3 6", testing::RdfField("A", 1, 1, 0, 16, 5),
                                       testing::RdfField("B", 1, 2, 0, 16, 5), "$"}));
  return path;
}

// A record of that definition.
inline testing::Record Rec3(uint16_t a, uint16_t b) {
  return testing::Record(3).Word(1, a).Word(2, b).Check();
}

inline void Put16(Bytes& b, size_t at, uint16_t v) {
  b.at(at) = static_cast<uint8_t>(v);
  b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t Get16(const Bytes& b, size_t at) {
  return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}
inline uint32_t Get32(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b.at(at)) | static_cast<uint32_t>(b.at(at + 1)) << 8 |
         static_cast<uint32_t>(b.at(at + 2)) << 16 | static_cast<uint32_t>(b.at(at + 3)) << 24;
}

// One field of a NEW definition, as its descriptor holds it.
struct NewField {
  NewField() = default;
  explicit NewField(std::string id) : ident(std::move(id)) {}
  std::string ident;  // written as it is, blank-filled
  uint8_t type = 1;
  int word = 1;  // WordIndex
  int place = 0;
  int length = 16;
  int decimals = 0;
  int16_t width = 5;
  int16_t extra1 = 0;
  int16_t extra2 = 0;
  uint16_t list_width = 0;
  std::vector<std::pair<uint16_t, std::string>> list;  // written when not empty
};

// A listed-number field with a value in every member its descriptor
// keeps: "druh", type 9 in word 2 at place 4, 4 bits, 1 decimal, width 3,
// extras -7 and 300, and a list of width 5: (1, "jedna"), (2, "dva").
inline NewField ListedDruh() {
  NewField f("druh");
  f.type = 9;
  f.word = 2;
  f.place = 4;
  f.length = 4;
  f.decimals = 1;
  f.width = 3;
  f.extra1 = -7;
  f.extra2 = 300;
  f.list_width = 5;
  f.list = {{1, "jedna"}, {2, "dva"}};
  return f;
}

struct NewSpec {
  int record_words = 3;
  std::vector<NewField> fields;
  int descriptor_size = 22;
  std::vector<testing::Record> records;
  uint32_t rewritten = 0;     // header offset 50
  uint16_t check_total = 0;   // header offset 40
  int32_t record_count = -1;  // header offset 16; -1: the number of records
  bool directory = false;     // three pointer blocks and a leaf
};

struct NewLayout {
  Bytes bytes;
  size_t data_start = 0;      // header offset 4
  size_t root = 0;            // header offset 24
  size_t leaf = 0;            // the first leaf block
  std::vector<size_t> lists;  // where each written value list starts
};

// Header, descriptors, value lists, 40 zero bytes, the first directory
// blocks when asked for, then the records (their slots filled in the first
// leaf, at most 32 of them).
inline NewLayout BuildNewFile(const NewSpec& s) {
  NewLayout out;
  Bytes& b = out.bytes;
  const size_t ds = s.descriptor_size;
  const size_t fields = s.fields.size();
  b.assign(142 + fields * ds, 0);
  size_t list_bytes = 0;
  for (size_t k = 0; k < fields; k++) {
    const NewField& f = s.fields[k];
    const size_t at = 142 + k * ds;
    b[at + 0] = f.type;
    b[at + 1] = static_cast<uint8_t>(f.place * 8);
    Put16(b, at + 2, static_cast<uint16_t>(f.word - 1));
    b[at + 4] = static_cast<uint8_t>(f.length);
    b[at + 5] = static_cast<uint8_t>(f.decimals * 8);
    Put16(b, at + 10, static_cast<uint16_t>(f.extra1));
    Put16(b, at + 12, static_cast<uint16_t>(f.width));
    Put16(b, at + 14, static_cast<uint16_t>(f.extra2));
    for (size_t i = 16; i < ds; i++) b[at + i] = ' ';
    for (size_t i = 0; i < f.ident.size() && 16 + i < ds; i++) b[at + 16 + i] = f.ident[i];
    if (!f.list.empty()) {
      const size_t list_at = 142 + fields * ds + list_bytes;
      Put32(b, at + 6, static_cast<uint32_t>((list_at - at) / 2));
      out.lists.push_back(list_at);
      const size_t w = f.list_width;
      Bytes list(4, 0);
      Put16(list, 0, static_cast<uint16_t>(f.list.size()));
      Put16(list, 2, static_cast<uint16_t>(w));
      for (const auto& [code, text] : f.list) {
        Bytes e(2 + w + (w & 1), 0);
        Put16(e, 0, code);
        for (size_t i = 0; i < w; i++) e[2 + i] = i < text.size() ? text[i] : ' ';
        list.insert(list.end(), e.begin(), e.end());
      }
      b.insert(b.end(), list.begin(), list.end());
      list_bytes += list.size();
    }
  }
  const size_t zero_block = b.size();
  b.resize(b.size() + 40, 0);
  out.root = b.size();
  const size_t record_bytes = 2 * static_cast<size_t>(s.record_words);
  if (s.directory) {
    b.resize(b.size() + 3 * 128 + 264, 0);
    for (size_t i = 0; i < 3; i++)
      Put32(b, out.root + 128 * i, static_cast<uint32_t>(out.root + 128 * (i + 1)));
    out.leaf = out.root + 384;
  }
  out.data_start = b.size();
  for (size_t n = 0; n < s.records.size(); n++) {
    if (s.directory) {
      Put32(b, out.leaf + 8 + 8 * n, static_cast<uint32_t>(b.size()));
      Put32(b, out.leaf + 12 + 8 * n, static_cast<uint32_t>(record_bytes));
    }
    const Bytes& r = s.records[n].bytes();
    b.insert(b.end(), r.begin(), r.end());
  }
  const int32_t count =
      s.record_count >= 0 ? s.record_count : static_cast<int32_t>(s.records.size());
  Put32(b, 0, 0xFFFFFFFFu);
  Put32(b, 4, static_cast<uint32_t>(out.data_start));
  Put16(b, 8, static_cast<uint16_t>(record_bytes));
  Put32(b, 10, 104);
  Put16(b, 14, static_cast<uint16_t>(38 + fields * 22 + list_bytes));
  Put32(b, 16, static_cast<uint32_t>(count));
  Put32(b, 24, static_cast<uint32_t>(out.root));
  Put16(b, 38, static_cast<uint16_t>(s.record_words - 1));
  Put16(b, 40, s.check_total);
  Put16(b, 42, static_cast<uint16_t>(zero_block));
  Put16(b, 48, 22);
  Put32(b, 50, s.rewritten);
  Put16(b, 104, 19);
  Put16(b, 106, static_cast<uint16_t>(ds / 2));
  Put16(b, 114, static_cast<uint16_t>(fields));
  Put16(b, 116, static_cast<uint16_t>(s.record_words));
  Put16(b, 118, static_cast<uint16_t>(record_bytes));
  Put16(b, 120, Get16(b, 14));
  Put16(b, 134, static_cast<uint16_t>(record_bytes));
  b[141] = 2;
  return out;
}

}  // namespace recfile_testing
}  // namespace pv

#endif  // PV_RECFILE_RECFILE_TESTING_H_
