// Block I/O and resolved fields: a file written and read in blocks is the
// file written and read record by record, at the end and at every error
// report; a field handle does what the identifier does.

#include <array>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "recfile/recfile_testing.h"
#include "recfile/write_behind.h"
#include "support/coding.h"
#include "support/number_text.h"
#include "support/text.h"
#include "testing/fault_env.h"
#include "testing/fixture.h"

namespace pv {
namespace {

using recfile_testing::EnvScope;
using recfile_testing::ReportRecorder;
using recfile_testing::WriteDefinition;
using testing::Bytes;
using testing::ReadFile;
using testing::TempDir;

// A NEW file without its creation time (header bytes 54 to 61).
Bytes WithoutStamp(Bytes b) {
  for (size_t i = 54; i < 62 && i < b.size(); i++) b[i] = 0;
  return b;
}

// Appends `count` records (A = n, B = n * 7) to a new file, NEW or plain.
void WriteRecords(const std::string& def, const std::string& data, bool plain, bool blocks,
                  int count) {
  WriteBehindGroup group;
  Options options;
  options.block_io = blocks;
  auto f = plain ? RecordFile::Open('W', PStr(def), PStr(data), options, &group)
                 : RecordFile::CreateNew(PStr(def), PStr(data), options, &group);
  ASSERT_EQ(f->ErrorCode(), 0);
  for (int n = 0; n < count; n++) {
    f->PutField("A", IntToText(n % 65536, 0));
    f->PutField("B", IntToText(n * 7 % 65536, 0));
    f->WriteRecord();
  }
  f->Close();
}

TEST(BlockIo, FilesWrittenAndReadInBlocksAreThoseOfRecordByRecord) {
  ReportRecorder hook;
  TempDir dir;
  const std::string def = WriteDefinition(dir);
  // The same name in two directories: a NEW header holds the name.
  std::filesystem::create_directories(dir.Sub("one"));
  std::filesystem::create_directories(dir.Sub("block"));
  const std::string one_path = dir.Sub("one/X.RDA");
  const std::string block_path = dir.Sub("block/X.RDA");
  for (bool plain : {false, true}) {
    // Enough records for several blocks and a part of one.
    for (int count : {0, 1, 25000}) {
      WriteRecords(def, one_path, plain, false, count);
      WriteRecords(def, block_path, plain, true, count);
      EXPECT_EQ(WithoutStamp(ReadFile(block_path)), WithoutStamp(ReadFile(one_path)))
          << (plain ? "plain, " : "NEW, ") << count << " records";
      auto one = RecordFile::Open('R', PStr(def), PStr(one_path), hook.options());
      auto block = RecordFile::Open('R', PStr(def), PStr(block_path), hook.options());
      block->SetBlockIo(true);
      ASSERT_EQ(block->RecordCount(), count);
      // In order, then jumping back and forth.
      for (int k = 0; k < (count == 0 ? 0 : count + 200); k++) {
        const int n = k < count ? k : static_cast<int>((k * 7919) % count);
        one->SeekRecord(n);
        one->ReadRecord();
        // A look ahead into the block gives the record that is read next.
        const uint8_t* ahead = block->BufferedRecord(n);
        if (k > 0 && k < count) {
          EXPECT_TRUE(ahead != nullptr || n % 10922 == 0) << "record " << n;
        }
        block->SeekRecord(n);
        block->ReadRecord();
        ASSERT_EQ(Bytes(block->Buffer(), block->Buffer() + 6),
                  Bytes(one->Buffer(), one->Buffer() + 6))
            << "record " << n;
        if (ahead != nullptr) {
          ASSERT_EQ(Bytes(ahead, ahead + 6), Bytes(one->Buffer(), one->Buffer() + 6))
              << "record " << n;
        }
      }
      // Past the last record: the same short read as record by record.
      one->SeekRecord(count);
      one->ReadRecord();
      block->SeekRecord(count);
      block->ReadRecord();
      EXPECT_EQ(block->ErrorCode(), one->ErrorCode());
    }
  }
  // The short reads past the last record, one per file and case.
  EXPECT_EQ(hook.messages().size(), 2u * 2 * 3);
}

// Takes the size of the file named here when a failure is reported.
struct MeasureAtReport : Reporter {
  std::string watched;
  uintmax_t size = 0;
  void Report(const Failure&) override { size = std::filesystem::file_size(watched); }
};

TEST(BlockIo, HeldBackRecordsAreOnDiskWhenAnErrorIsReported) {
  TempDir dir;
  const std::string def = WriteDefinition(dir);
  WriteBehindGroup group;
  MeasureAtReport measure;
  Options run;
  run.reporter = &measure;
  Options blocks = run;
  blocks.block_io = true;
  auto out = RecordFile::CreateNew(PStr(def), PStr(dir.Sub("OUT")), blocks, &group);
  // Another file of the run, holding nothing back: its report writes the
  // group's records too.
  auto other = RecordFile::CreateNew(PStr(def), PStr(dir.Sub("OTHER")), run, &group);
  const uintmax_t start = std::filesystem::file_size(dir.Sub("OUT.RDA"));
  for (int n = 0; n < 10; n++) {
    out->PutField("A", IntToText(n, 0));
    out->WriteRecord();
  }
  EXPECT_EQ(std::filesystem::file_size(dir.Sub("OUT.RDA")), start);  // held back
  measure.watched = dir.Sub("OUT.RDA");
  other->GetField("NOFIELD");  // error 4 in another file
  EXPECT_EQ(measure.size, start + 10 * 6);
  // A program's own message, about any file of the run.
  out->WriteRecord();
  other->ReportOwnError("own");
  EXPECT_EQ(measure.size, start + 11 * 6);
  // The destructor of a file that was not closed writes its records too.
  out->WriteRecord();
  out.reset();
  EXPECT_EQ(std::filesystem::file_size(dir.Sub("OUT.RDA")), start + 12 * 6);
}

TEST(BlockIo, AFailedBlockIsReportedAsTheFirstRecordThatDidNotFit) {
  // Three records of 6 bytes; the disk takes `room` bytes of them. Record
  // by record, the first record that does not fit fails; in a block, the
  // block fails after the same bytes. Report, counters and file agree.
  struct Outcome {
    std::vector<std::string> messages;
    int32_t count;
    uint16_t check_total;
    Bytes file;
  };
  auto run = [](bool blocks, size_t room) {
    ReportRecorder hook;
    TempDir dir;
    const std::string def = WriteDefinition(dir);
    FaultEnv env;
    EnvScope scope(&env);
    WriteBehindGroup group;
    Options options;
    options.block_io = blocks;
    auto f = RecordFile::CreateNew(PStr(def), PStr(dir.Sub("N")), hook.options(options), &group);
    const int writes = env.Calls(FaultEnv::kWrite);
    const size_t record = room / 6;
    // Record by record the failing write is that record's own; in blocks
    // it is the one write of the block, after the bytes of the records
    // before.
    env.FailNth(FaultEnv::kWrite, writes + 1 + (blocks ? 0 : static_cast<int>(record)),
                kDosDiskFull, blocks ? room : room % 6);
    for (int n = 1; n <= 3; n++) {
      f->PutField("A", IntToText(n, 0));
      f->WriteRecord();
      if (f->ErrorCode() != 0) break;  // as the programs stop
    }
    f->Close();
    std::vector<std::string> messages;
    for (const std::string& m : hook.messages()) messages.push_back(m.substr(dir.Sub("").size()));
    return Outcome{messages, f->RecordCount(), f->CheckTotal(),
                   WithoutStamp(ReadFile(dir.Sub("N.RDA")))};
  };
  for (size_t room : {0u, 2u, 6u, 8u, 12u, 17u}) {
    const Outcome one = run(false, room);
    const Outcome block = run(true, room);
    ASSERT_EQ(one.messages.size(), 1u) << room;
    EXPECT_EQ(block.messages, one.messages) << room << " bytes of room";
    EXPECT_EQ(block.count, one.count) << room << " bytes of room";
    EXPECT_EQ(block.check_total, one.check_total) << room << " bytes of room";
    EXPECT_EQ(block.file, one.file) << room << " bytes of room";
  }
}

// Three outputs written in turns, as the programs write theirs. Whatever
// write fails, every file holds at the error report what record-by-record
// writing leaves when that record's own write fails: the records made
// before it, nothing made after it, and the same report.
struct Interleaved {
  std::vector<std::string> messages;
  std::vector<Bytes> files;  // as they were when the hook was called
  int failed_file = -1;      // and the record that failed in it
  int32_t failed_record = -1;
  // After the run: each file's counters (records, check total, appends)
  // and its bytes.
  std::vector<std::array<int32_t, 3>> counters;
  std::vector<Bytes> after;
};

constexpr int kInterleavedFiles = 3;
std::vector<std::string> g_paths;
std::vector<RecordFile*> g_files;
Interleaved* g_seen = nullptr;

// Takes every file's bytes when the first failure is reported.
struct SnapshotAtReport : Reporter {
  void Report(const Failure& failure) override;
};

void SnapshotAtReport::Report(const Failure& failure) {
  if (!g_seen->messages.empty()) return;
  g_seen->messages.push_back(failure.message.str());
  for (int i = 0; i < kInterleavedFiles; i++) {
    g_seen->files.push_back(ReadFile(g_paths[static_cast<size_t>(i)]));
    if (g_files[static_cast<size_t>(i)]->ErrorCode() != 0) {
      g_seen->failed_file = i;
      g_seen->failed_record = g_files[static_cast<size_t>(i)]->RecordCount();
    }
  }
}

// The file of each append, in order: busy, middling and rare outputs.
std::vector<int> InterleavedScript() {
  std::vector<int> script;
  std::mt19937 rng(4);
  for (int n = 0; n < 25000; n++) {
    const unsigned pick = rng() % 10;
    script.push_back(pick < 6 ? 0 : pick < 9 ? 1 : 2);
  }
  return script;
}

// With `checked`, each record is appended by AppendChecked with the check
// word CheckWordOf gives.
Interleaved RunInterleaved(const std::vector<int>& script, bool blocks, int fail_write, size_t keep,
                           bool checked = false) {
  Interleaved seen;
  TempDir dir;
  const std::string def = WriteDefinition(dir);
  FaultEnv env;
  EnvScope scope(&env);
  SnapshotAtReport snapshot;
  g_seen = &seen;
  WriteBehindGroup group;
  Options options;
  options.reporter = &snapshot;
  options.block_io = blocks;
  std::vector<std::unique_ptr<RecordFile>> files;
  g_paths.clear();
  g_files.clear();
  for (int i = 0; i < kInterleavedFiles; i++) {
    // Two NEW files and a plain one.
    const std::string name = std::string("F").append(std::to_string(i));
    files.push_back(
        i == 1 ? RecordFile::Open('W', PStr(def), PStr(dir.Sub(name + ".RDA")), options, &group)
               : RecordFile::CreateNew(PStr(def), PStr(dir.Sub(name)), options, &group));
    EXPECT_EQ(files.back()->ErrorCode(), 0);
    g_paths.push_back(dir.Sub(name + ".RDA"));
    g_files.push_back(files.back().get());
  }
  env.FailNth(FaultEnv::kWrite, env.Calls(FaultEnv::kWrite) + fail_write, kDosDiskFull, keep);
  for (size_t n = 0; n < script.size(); n++) {
    RecordFile* f = files[static_cast<size_t>(script[n])].get();
    f->PutField("A", IntToText(static_cast<int>(n % 65536), 0));
    f->PutField("B", IntToText(script[n], 0));
    if (checked) {
      EncodeWord(f->MutableBuffer() + f->RecordLength() - 2, f->CheckWordOf(f->Buffer()));
      f->AppendChecked();
    } else {
      f->WriteRecord();
    }
    if (f->ErrorCode() != 0) break;  // as the programs stop
  }
  group.Flush();
  g_seen = nullptr;
  for (const std::unique_ptr<RecordFile>& f : files) {
    seen.counters.push_back({f->RecordCount(), f->CheckTotal(), f->AppendCount()});
  }
  files.clear();
  for (const std::string& path : g_paths) seen.after.push_back(WithoutStamp(ReadFile(path)));
  for (std::string& m : seen.messages) m = m.substr(dir.Sub("").size());
  for (Bytes& b : seen.files) b = WithoutStamp(b);
  return seen;
}

TEST(BlockIo, AFailedWriteLeavesEveryFileAsRecordByRecordWritingWould) {
  const std::vector<int> script = InterleavedScript();
  int failures = 0;
  for (int fail_write = 1; fail_write < 40; fail_write++) {
    for (size_t keep : {0u, 5u, 6u, 30000u, 65530u}) {
      const Interleaved block = RunInterleaved(script, true, fail_write, keep);
      if (block.messages.empty()) continue;  // fewer writes than that
      ASSERT_GE(block.failed_file, 0);
      failures++;
      // The append that failed, counted over all files, and the bytes of
      // it that were placed.
      int seq = -1;
      int32_t seen_in_file = 0;
      for (size_t n = 0; n < script.size(); n++) {
        if (script[n] == block.failed_file && seen_in_file++ == block.failed_record) {
          seq = static_cast<int>(n);
          break;
        }
      }
      ASSERT_GE(seq, 0);
      const Interleaved one = RunInterleaved(script, false, seq + 1, 0);
      ASSERT_EQ(one.failed_file, block.failed_file);
      const size_t data_end = one.files[static_cast<size_t>(one.failed_file)].size();
      const size_t placed = block.files[static_cast<size_t>(block.failed_file)].size() - data_end;
      const Interleaved expected =
          placed == 0 ? one : RunInterleaved(script, false, seq + 1, placed);
      EXPECT_EQ(block.messages, expected.messages) << fail_write << " " << keep;
      EXPECT_EQ(block.failed_record, expected.failed_record) << fail_write << " " << keep;
      for (int i = 0; i < kInterleavedFiles; i++) {
        EXPECT_EQ(block.files[static_cast<size_t>(i)], expected.files[static_cast<size_t>(i)])
            << "file " << i << ", write " << fail_write << ", " << keep << " bytes kept";
      }
    }
  }
  EXPECT_GT(failures, 20);
}

TEST(BlockIo, AppendCheckedWritesWhatWriteRecordWrites) {
  const std::vector<int> script = InterleavedScript();
  for (bool blocks : {false, true}) {
    // Failing early, inside the first blocks, and never.
    for (int fail_write : {1, 2, 4, 7, 12, 1 << 30}) {
      for (size_t keep : {0u, 5u, 30000u}) {
        const Interleaved checked = RunInterleaved(script, blocks, fail_write, keep, true);
        const Interleaved written = RunInterleaved(script, blocks, fail_write, keep);
        const std::string what = std::string(blocks ? "in blocks" : "one by one") + ", write " +
                                 std::to_string(fail_write) + ", " + std::to_string(keep);
        EXPECT_EQ(checked.messages, written.messages) << what;
        EXPECT_EQ(checked.failed_file, written.failed_file) << what;
        EXPECT_EQ(checked.failed_record, written.failed_record) << what;
        EXPECT_EQ(checked.files, written.files) << what;
        EXPECT_EQ(checked.counters, written.counters) << what;
        EXPECT_EQ(checked.after, written.after) << what;
      }
    }
  }
}

TEST(FieldHandle, DoesWhatTheIdentifierDoes) {
  ReportRecorder hook;
  TempDir dir;
  testing::WriteFile(
      dir.Sub("D.RDF"),
      testing::RdfText(
          {"D", "20 40", testing::RdfField("T", 2, 1, 0, 6, 6),
           testing::RdfField("K1", 4, 4, 0, 1, 5), testing::RdfField("K2", 4, 5, 200, 2, 9),
           testing::RdfField("K3", 4, 7, 500, 3, 13), testing::RdfField("K4", 4, 10, 1700, 4, 17),
           testing::RdfField("K5", 4, 14, 200, 5, 21), "$"}));
  auto f = RecordFile::CreateNew(PStr(dir.Sub("D.RDF")), PStr(dir.Sub("D")), hook.options());
  ASSERT_EQ(f->ErrorCode(), 0);
  const char* idents[] = {"t", "K1", "k2", "K3", "K4", "K5"};
  std::mt19937_64 rng(9);
  for (int i = 0; i < 20000; i++) {
    for (int b = 0; b < f->RecordLength(); b++) f->MutableBuffer()[b] = static_cast<uint8_t>(rng());
    for (const char* ident : idents) {
      const RecordFile::FieldHandle h = f->ResolveField(ident);
      const PStr text = f->GetField(ident);
      ASSERT_EQ(f->GetField(h), text) << ident;
      // Bytes outside the field's bytes do not change its text.
      const std::span<const uint8_t> bytes = f->FieldBytes(h);
      ASSERT_FALSE(bytes.empty()) << ident;
      const size_t begin = static_cast<size_t>(bytes.data() - f->Buffer());
      const size_t other = static_cast<size_t>(rng()) % static_cast<size_t>(f->RecordLength());
      if (other < begin || other >= begin + bytes.size()) {
        f->MutableBuffer()[other] =
            static_cast<uint8_t>(f->MutableBuffer()[other] ^ (1 + rng() % 255));
        ASSERT_EQ(f->GetField(h), text) << ident << ", byte " << other;
      }
      double direct = -1;
      // Up to four words the value comes straight from the words, and is
      // what reading the text gives.
      const bool taken = f->GetFieldReal(h, &direct);
      // Not for text, nor for five words; four words only below 2^53.
      if (ident[1] >= '1' && ident[1] <= '3') {
        EXPECT_TRUE(taken) << ident;
      }
      if (ident[1] == 0 || ident[1] == '5') {
        EXPECT_FALSE(taken) << ident;
      }
      if (taken) {
        const double read = TextToReal(text).value;
        ASSERT_EQ(direct, read) << ident << " '" << text.str() << "'";
        ASSERT_EQ(std::signbit(direct), std::signbit(read)) << ident << " '" << text.str() << "'";
      }
    }
  }
  for (const char* text : {"-12.50", "7", "  3.25", "1-2", "99999999999999999.99", "x"}) {
    for (const char* ident : idents) {
      std::vector<uint8_t> by_name(f->Buffer(), f->Buffer() + f->RecordLength());
      f->PutField(ident, text);
      by_name.assign(f->Buffer(), f->Buffer() + f->RecordLength());
      f->PutField(f->ResolveField(ident), text);
      EXPECT_EQ(std::vector<uint8_t>(f->Buffer(), f->Buffer() + f->RecordLength()), by_name)
          << ident << " " << text;
    }
  }
  // A field the definition lacks: error 4 about the identifier as given.
  hook.clear();
  const RecordFile::FieldHandle missing = f->ResolveField("km");
  EXPECT_EQ(f->GetField(missing), "");
  EXPECT_EQ(f->ErrorCode(), 4);
  EXPECT_EQ(hook.last(), "km: identifik\xE1tor polo\x9Eky nen\xED v RDF");
  double unused;
  EXPECT_FALSE(f->GetFieldReal(missing, &unused));
  f->Close();
}

}  // namespace
}  // namespace pv
