/*
 * Checks attaching, updating, navigation and the key list against index files built in memory and
 * written to a temporary directory. A test usually makes an index, attaches it through a data path
 * such as OBRATY.X01, runs one operation and compares the whole file, byte for byte, with a copy
 * patched by hand. The helpers read links and chains straight from the file bytes, so they do not
 * lean on the code under test. Reports land in g_reports, and FaultEnv stands between the index
 * and the file where an access has to fail or be counted.
 */
#include "index/index_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "index/key_compare.h"
#include "index/key_search.h"
#include "support/errors.h"
#include "support/kamenicky.h"
#include "testing/fault_env.h"
#include "testing/index_fixture.h"

namespace pv {
namespace {

using namespace index_fixture;

// Shared by all tests of the file: SetUp empties it before a test, and loops that expect a report
// in each round empty it themselves.
std::vector<std::string> g_reports;
// Keeps what the index reports in g_reports.
struct : Reporter {
  void Report(const Failure& failure) override { g_reports.push_back(failure.message.str()); }
} g_recorder;

// The message of a failed access to the index file.
std::string Reindex(int code) {
  // The text in the middle comes from ErrorText, so a test tells failures apart by their code
  // alone; AnIndexCutShortStopsTheUpdateWithTheReindexMessage pins the bytes of one whole message.
  return "OBRATY.X__: " + ErrorText(code).str() + "\r" + KamenickyText("Proveďte indexaci.").str();
}

// The numbers as they stand in the file: -1 means the entry physically before or after, -2 in next
// ends the chain, and rec counts from 1, with 0 for an entry that holds no record.
struct Links {
  int32_t prev, next, rec;
};
// An entry of S bytes: the key image, then PrevPos, NextPos, RecordNo.
Links LinksAt(const Bytes& f, int32_t pos, int s) {
  // The links are the last 12 bytes: an entry of 16 bytes at 704 has its image at 704 to 707 and
  // its links from 708.
  size_t at = pos + s - 12;
  return {Get32(f, at), Get32(f, at + 4), Get32(f, at + 8)};
}
void SetLinks(Bytes& f, int32_t pos, int s, Links l) {
  size_t at = pos + s - 12;
  Put32(f, at, l.prev);
  Put32(f, at + 4, l.next);
  Put32(f, at + 8, l.rec);
}
// Overwrites the key image alone. The links behind it stay, provided the image is no longer than
// the entry size less 12.
void SetImage(Bytes& f, int32_t pos, const Bytes& image) {
  std::copy(image.begin(), image.end(), f.begin() + pos);
}
void AppendEntry(Bytes& f, const Bytes& image, int s, Links l) {
  // The old end of the file becomes the entry's position, so it has to be taken before the resize.
  int32_t pos = static_cast<int32_t>(f.size());
  f.resize(f.size() + s, 0);
  SetImage(f, pos, image);
  SetLinks(f, pos, s, l);
}
// Low byte first, as numbers lie in the file: 25 becomes the bytes 25, 0.
Bytes Word(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
// Copies exactly four characters without a terminating zero, so the string must have at least
// four.
Bytes Text4(const char* s) { return Bytes(s, s + 4); }

// Where two files first differ, for a readable failure.
std::string Difference(const Bytes& actual, const Bytes& expected) {
  // Sizes are compared first because the loop below uses one index for both files. An empty result
  // means that they are equal.
  if (actual.size() != expected.size()) {
    return "size " + std::to_string(actual.size()) + " instead of " +
           std::to_string(expected.size());
  }
  for (size_t i = 0; i < actual.size(); i++) {
    if (actual[i] != expected[i]) {
      return "offset " + std::to_string(i) + ": " + std::to_string(actual[i]) + " instead of " +
             std::to_string(expected[i]);
    }
  }
  return "";
}

// The entries of a key's chain in chain order, read from the file bytes.
struct ChainEntry {
  int32_t pos;
  Links links;
};
// Follows the chain from `first` until a next of -2. A position outside the file, or more steps
// than the file has room for entries, fails the test and gives back what was gathered so far, so a
// damaged chain cannot hang the test.
std::vector<ChainEntry> Chain(const Bytes& f, int32_t first, int s) {
  std::vector<ChainEntry> chain;
  int32_t pos = first;
  for (size_t guard = 0; guard <= f.size() / s; guard++) {
    if (pos < 0 || pos + s > static_cast<int64_t>(f.size())) {
      ADD_FAILURE() << "chain leaves the file at " << pos;
      return chain;
    }
    Links l = LinksAt(f, pos, s);
    chain.push_back({pos, l});
    if (l.next == -2) return chain;
    pos = l.next == -1 ? pos + s : l.next;
  }
  ADD_FAILURE() << "chain does not end";
  return chain;
}
// Shows the order of a chain at a glance: {1, 0, 3} is record 1, an entry without a record, then
// record 3.
std::vector<int32_t> ChainRecords(const Bytes& f, int32_t first, int s) {
  std::vector<int32_t> r;
  for (const ChainEntry& e : Chain(f, first, s)) r.push_back(e.links.rec);
  return r;
}

// Puts the four numbers into one string such as "1/1/16/0", so that a single comparison covers a
// locator and a failure prints it whole.
std::string Loc(const FieldLocator& l) {
  return std::to_string(l.type) + "/" + std::to_string(l.word_index) + "/" +
         std::to_string(l.length) + "/" + std::to_string(l.position);
}

class IndexFileTest : public ::testing::Test {
 protected:
  void SetUp() override { g_reports.clear(); }

  // Records get their numbers from 1 in the order given. The result refers to built_, so the next
  // call changes what an earlier reference shows.
  const BuiltIndex& Make(const std::vector<Bytes>& records, const std::vector<BuilderKey>& keys) {
    IndexBuilder b;
    for (const Bytes& r : records) b.AddRecord(r);
    for (const BuilderKey& k : keys) b.AddKey(k);
    built_ = b.Build();
    Write(built_.bytes);
    return built_;
  }
  void Write(const Bytes& f) { testing::WriteFile(index_path_, f); }
  Bytes File() { return testing::ReadFile(index_path_); }
  std::unique_ptr<IndexFile> Attach(const std::string& ext = "X01", Options options = Options()) {
    // Set here whatever the caller passed, so that no test can miss a report.
    options.reporter = &g_recorder;
    return OpenIndex(PStr(dir_.Sub("OBRATY." + ext)), options);
  }
  // Attached over `env`, whose counts of calls then start again at 0.
  std::unique_ptr<IndexFile> AttachOver(FaultEnv* env) {
    Options options;
    options.env = env;
    std::unique_ptr<IndexFile> index = Attach("X01", options);
    env->Reset();
    return index;
  }

  testing::TempDir dir_;
  // Built from dir_, which must stay declared before it, since members are initialized in the
  // order of their declaration.
  std::string index_path_ = dir_.Sub("OBRATY.X__");
  BuiltIndex built_;
};

// The hand-built index has keys 1 and 3. Key 1's area lies at 76, and its first entry at 436,
// which is 360 bytes into the area.
TEST_F(IndexFileTest, AttachReadsEveryKeyAndAssemblesItsPartsByName) {
  Write(HandBuiltTwoKeyIndex());
  auto index = Attach("X03");
  ASSERT_EQ(index->status(), 0);
  EXPECT_EQ(index->key_number(), 3);
  EXPECT_EQ(index->NewRecordCount(), 7);
  // The key table also has slots for 0 and 2; they hold no key and add nothing to keys().
  ASSERT_EQ(index->keys().size(), 2u);

  const KeyDescriptor& k1 = index->keys()[0];
  EXPECT_EQ(k1.key_number, 1);
  EXPECT_EQ(k1.area_pos, 76);
  EXPECT_EQ(k1.first_pos, 436);
  EXPECT_EQ(k1.entry_size, 18);
  struct Want {
    const char* ident;
    int width, mode;
    std::string data, key;
  };
  const std::vector<Want> want = {
      {"CISLO       ", 5, 0, "1/1/16/0", "1/1/16/0"},
      {"NAZEV       ", 0, 3, "2/2/4/0", "2/2/4/0"},
      {"JINE        ", 0, 2, "0/0/0/0", "0/0/0/0"},  // no part record names it
  };
  ASSERT_EQ(k1.parts.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) {
    const KeyPart& p = k1.parts[i];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.ident), 12), want[i].ident);
    EXPECT_EQ(p.width, want[i].width) << i;
    EXPECT_EQ(p.compare_mode, want[i].mode) << i;
    EXPECT_EQ(Loc(p.data), want[i].data) << i;
    EXPECT_EQ(Loc(p.key), want[i].key) << i;
  }
  const KeyDescriptor& k3 = index->keys()[1];
  EXPECT_EQ(k3.key_number, 3);
  EXPECT_EQ(k3.first_pos, 704);
  EXPECT_EQ(k3.entry_size, 16);
  ASSERT_EQ(k3.parts.size(), 1u);
  EXPECT_EQ(Loc(k3.parts[0].key), "2/1/4/0");

  ASSERT_NE(index->selected_key(), nullptr);
  EXPECT_EQ(index->selected_key()->key_number, 3);
  // Offset 50 of an area header is UpdateCount. The 9 shows that the header in memory is the one
  // of the selected key 3.
  EXPECT_EQ(Get32(Bytes(index->area_header(), index->area_header() + 142), 50), 9);
  EXPECT_EQ(index->current_links().next_pos, 704);
  EXPECT_TRUE(g_reports.empty());
}

// Key 1 is asked for directly by X01 and x1. Keys 0, 2 and 5 are missing, so key_number() must
// change to 1 along with the entry that navigation starts from.
TEST_F(IndexFileTest, AKeyTheIndexLacksFallsBackToKey1) {
  Write(HandBuiltTwoKeyIndex());
  for (const char* ext : {"X01", "X02", "X05", "X00", "x1"}) {
    auto index = Attach(ext);
    EXPECT_EQ(index->status(), 0) << ext;
    EXPECT_EQ(index->key_number(), 1) << ext;
    EXPECT_EQ(index->current_links().next_pos, 436) << ext;
  }
  EXPECT_TRUE(g_reports.empty());
}

// The index here has key 2 alone, so X05 finds neither its own key nor key 1 to fall back on.
TEST_F(IndexFileTest, NoIndexIsAttachedSilentlyWhenThereIsNoKeyToUse) {
  Make({Rec(1, "A")}, {NameKey(2)});
  struct Case {
    const char* ext;
    bool remove_file;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"RDA", false},
           {"X__", false},
           {"X", false},
           {"X05", false},  // neither key 5 nor key 1
           {"X02", true},   // no index file
       }) {
    // The file is gone for good after this, which is why the case that removes it stands last.
    if (c.remove_file) std::filesystem::remove(index_path_);
    auto index = Attach(c.ext);
    EXPECT_EQ(index->status(), 1) << c.ext;
    EXPECT_EQ(index->selected_key(), nullptr) << c.ext;
    index->UpdateIndex(Rec(2, "B").data(), nullptr, 1);  // does nothing
  }
  EXPECT_TRUE(g_reports.empty());
}

TEST_F(IndexFileTest, AppendingAddsAnEntryToEveryKeyAndCountsInTheSelectedKeyOnly) {
  const BuiltIndex& b = Make({Rec(20, "BETA"), Rec(30, "GAMA")}, {NumberKey(1), NameKey(2)});
  auto index = Attach("X01");
  ASSERT_EQ(index->status(), 0);
  // Record numbers are passed from 0 and stored from 1, so this 2 appears as record 3 in the links
  // expected below.
  index->UpdateIndex(Rec(25, "ALFA").data(), nullptr, 2);

  Bytes f = b.bytes;
  // Key 1: 25 goes between 20 and 30, as a new entry at the end.
  const BuiltKey& k1 = b.keys[0];
  const int32_t end1 = static_cast<int32_t>(f.size());
  SetLinks(f, k1.EntryPos(1), 14, {-1, end1, 1});
  SetLinks(f, k1.EntryPos(2), 14, {end1, -2, 2});
  AppendEntry(f, Word(25), 14, {k1.EntryPos(1), k1.EntryPos(2), 3});
  // Key 2: "ALFA" sorts before every entry: it takes the first position and
  // the former first entry moves to the end, second in the chain.
  const BuiltKey& k2 = b.keys[1];
  const int32_t end2 = static_cast<int32_t>(f.size());
  AppendEntry(f, Text4("BETA"), 16, {k2.EntryPos(1), k2.EntryPos(2), 1});
  SetLinks(f, k2.EntryPos(2), 16, {end2, -2, 2});
  // A chain starts at the fixed first position of its key, so the smallest key has to be moved in
  // there; nothing else in the file says where the chain begins.
  SetImage(f, k2.EntryPos(1), Text4("ALFA"));
  SetLinks(f, k2.EntryPos(1), 16, {-1, end2, 3});
  // UpdateCount of key 1 only; NewRecordCount.
  Put32(f, k1.area_pos + 50, 1);
  Put32(f, 4, 1);

  EXPECT_EQ(Difference(File(), f), "");
  EXPECT_EQ(ChainRecords(File(), k2.first_pos, 16), (std::vector<int32_t>{3, 1, 2}));
  EXPECT_TRUE(g_reports.empty());
}

// The new key takes over the entry without a record: image and record number change, both links
// stay and the file does not grow.
TEST_F(IndexFileTest, AKeyPlacedOnARetiredEntryReusesItsPositionAndLinks) {
  struct Case {
    int retired;   // entry of the primary run that holds no record
    uint16_t key;  // of the appended record
  };
  // Both neighbours' sides are tried: with entry 2 (key 20) retired, 25 and 15 both fit between 10
  // and 30. The last two cases do the same at the head and at the end of the chain.
  for (const Case& c : std::initializer_list<Case>{{2, 25}, {2, 15}, {1, 5}, {3, 35}}) {
    const BuiltIndex& b = Make({Rec(10, "A"), Rec(20, "B"), Rec(30, "C")}, {NumberKey(1)});
    const BuiltKey& k = b.keys[0];
    Bytes f = b.bytes;
    const int32_t pos = k.EntryPos(c.retired);
    Links l = LinksAt(f, pos, 14);
    SetLinks(f, pos, 14, {l.prev, l.next, 0});
    Write(f);
    auto index = Attach();
    index->UpdateIndex(Rec(c.key, "X").data(), nullptr, 3);

    SetImage(f, pos, Word(c.key));
    SetLinks(f, pos, 14, {l.prev, l.next, 4});
    Put32(f, k.area_pos + 50, 1);
    Put32(f, 4, 1);
    EXPECT_EQ(Difference(File(), f), "") << "retired " << c.retired << " key " << c.key;
  }
  EXPECT_TRUE(g_reports.empty());
}

// Records 2 and 3 share key 20, so the place of a further 20 depends on which of their entries the
// search meets.
TEST_F(IndexFileTest, EqualKeysAreLinkedDirectlyAfterTheFirstEqualEntryTheSearchMeets) {
  const BuiltIndex& b =
      Make({Rec(10, "A"), Rec(20, "B"), Rec(20, "C"), Rec(30, "D")}, {NumberKey(1)});
  const BuiltKey& k = b.keys[0];
  auto index = Attach();
  index->UpdateIndex(Rec(20, "E").data(), nullptr, 4);
  // The bisection meets entry 3 first; the new entry follows it.
  Bytes f = File();
  const int32_t end = static_cast<int32_t>(b.bytes.size());
  EXPECT_EQ(LinksAt(f, k.EntryPos(3), 14).next, end);
  EXPECT_EQ(LinksAt(f, k.EntryPos(4), 14).prev, end);
  EXPECT_EQ(LinksAt(f, end, 14).prev, k.EntryPos(3));
  EXPECT_EQ(LinksAt(f, end, 14).next, k.EntryPos(4));
  index->UpdateIndex(Rec(20, "F").data(), nullptr, 5);
  // Record 6 goes directly after entry 3 as well and pushes record 5 back, so among equal keys the
  // newer one comes first here.
  EXPECT_EQ(ChainRecords(File(), k.first_pos, 14), (std::vector<int32_t>{1, 2, 3, 6, 5, 4}));
  EXPECT_TRUE(g_reports.empty());
}

// The two images differ in the third value of Rec, which neither key covers. No chain may change,
// and NewRecordCount stays because an old image was passed.
TEST_F(IndexFileTest, RewritingWithUnchangedKeysOnlyCountsTheUpdate) {
  const BuiltIndex& b = Make({Rec(20, "BETA", 1), Rec(30, "GAMA")}, {NumberKey(1), NameKey(2)});
  auto index = Attach("X02");
  index->UpdateIndex(Rec(20, "BETA", 99).data(), Rec(20, "BETA", 1).data(), 0);
  Bytes f = b.bytes;
  Put32(f, b.keys[1].area_pos + 50, 1);  // key 2 is the selected one
  EXPECT_EQ(Difference(File(), f), "");
  EXPECT_TRUE(g_reports.empty());
}

// The number goes from 10 to 25 while the name stays "A", so key 1 changes its chain and key 2
// must be left untouched.
TEST_F(IndexFileTest, RewritingWithAChangedKeyRetiresTheOldEntryAndLinksANewOne) {
  const BuiltIndex& b =
      Make({Rec(10, "A"), Rec(20, "B"), Rec(30, "C")}, {NumberKey(1), NameKey(2)});
  auto index = Attach("X01");
  index->UpdateIndex(Rec(25, "A").data(), Rec(10, "A").data(), 0);

  const BuiltKey& k = b.keys[0];
  Bytes f = b.bytes;
  const int32_t end = static_cast<int32_t>(f.size());
  // The entry keeps its image and its links and loses the record number, so entry 2 can still
  // reach it with a prev of -1.
  SetLinks(f, k.EntryPos(1), 14, {-1, -1, 0});  // stays in the chain
  SetLinks(f, k.EntryPos(2), 14, {-1, end, 2});
  SetLinks(f, k.EntryPos(3), 14, {end, -2, 3});
  AppendEntry(f, Word(25), 14, {k.EntryPos(2), k.EntryPos(3), 1});
  Put32(f, k.area_pos + 50, 1);  // NewRecordCount stays
  EXPECT_EQ(Difference(File(), f), "");
  EXPECT_TRUE(g_reports.empty());
}

// Going by the key alone would retire record 3's entry. The expected chain has the 0 in record 2's
// old place, and record 2 again at the end with key 40.
TEST_F(IndexFileTest, RewritingOneOfEqualKeysRetiresThatRecordsOwnEntry) {
  // The bisection stops at entry 3 (record 3); record 2's entry lies before.
  const BuiltIndex& b =
      Make({Rec(10, "A"), Rec(20, "B"), Rec(20, "C"), Rec(30, "D")}, {NumberKey(1)});
  auto index = Attach();
  index->UpdateIndex(Rec(40, "B").data(), Rec(20, "B").data(), 1);
  EXPECT_EQ(ChainRecords(File(), b.keys[0].first_pos, 14), (std::vector<int32_t>{1, 0, 3, 4, 2}));
  EXPECT_TRUE(g_reports.empty());
}

// Record 9 is in no entry. The keys cover a place before the first entry, an entry of equal key
// but another record, and a place after the last.
TEST_F(IndexFileTest, DeletingARecordThatNoEntryHoldsChangesNothing) {
  const BuiltIndex& b = Make({Rec(10, "A"), Rec(20, "B"), Rec(30, "C")}, {NumberKey(1)});
  auto index = Attach();
  for (uint16_t key : {5, 20, 35}) {
    // KeyChain is used directly here, with a file handle of its own; that works beside the
    // attached index because the index keeps its file closed between operations.
    IndexIo io;
    io.SetNames(PStr(index_path_), "OBRATY.X__");
    ASSERT_EQ(io.Open(Access::kReadWrite), 0);
    std::vector<uint8_t> entry(14);
    KeyChain(io, index->keys()[0], 3, entry.data()).DeleteKey(Rec(key, "").data(), 9);
    io.Close();
    EXPECT_EQ(Difference(File(), b.bytes), "") << key;
  }
  EXPECT_TRUE(g_reports.empty());
}

// The result is a file position, or 0 when the key belongs before the first entry. The buffer then
// still holds entry 1, so result and entry_position() differ in that case and are checked apart.
TEST_F(IndexFileTest, LocateKeyFindsTheFirstLiveEqualEntryOrThePlaceBeforeTheKey) {
  struct Case {
    int retired;  // entry holding no record, 0 for none
    uint16_t key;
    int32_t result;  // entry number, 0 for "before the first entry"
    int buffer;      // entry left in the buffer
  };
  // Without a retired entry, 15 gives entry 1, the last one below it. With entry 2 retired, the
  // same 15 gives entry 2 although its key is 20, which lets an insertion reuse it.
  for (const Case& c : std::initializer_list<Case>{
           {0, 5, 0, 1},
           {0, 10, 1, 1},
           {0, 15, 1, 1},
           {0, 20, 2, 2},
           {0, 25, 2, 2},
           {0, 30, 3, 3},
           {0, 35, 3, 3},
           {2, 20, 2, 2},  // equal to an entry without record: the place after it
           {2, 15, 2, 2},
           {1, 5, 0, 1},
           {1, 10, 1, 1}}) {
    const BuiltIndex& b = Make({Rec(10, "A"), Rec(20, "B"), Rec(30, "C")}, {NumberKey(1)});
    const BuiltKey& k = b.keys[0];
    if (c.retired) {
      Bytes f = b.bytes;
      Links l = LinksAt(f, k.EntryPos(c.retired), 14);
      SetLinks(f, k.EntryPos(c.retired), 14, {l.prev, l.next, 0});
      Write(f);
    }
    auto index = Attach();
    IndexIo io;
    io.SetNames(PStr(index_path_), "OBRATY.X__");
    ASSERT_EQ(io.Open(Access::kRead), 0);
    std::vector<uint8_t> entry(14);
    KeyChain chain(io, index->keys()[0], 3, entry.data());
    int32_t result = chain.LocateKey(Rec(c.key, "").data());
    EXPECT_EQ(result, c.result ? k.EntryPos(c.result) : 0) << c.retired << "/" << c.key;
    EXPECT_EQ(chain.entry_position(), k.EntryPos(c.buffer)) << c.retired << "/" << c.key;
  }
  EXPECT_TRUE(g_reports.empty());
}

// Runs 300 random appends and rewrites, then checks links, order and completeness of both chains.
// Twelve numbers and six names over 30 or more records make equal keys frequent.
TEST_F(IndexFileTest, KeepsEveryChainSortedThroughManyUpdates) {
  // The fixed seed gives the same updates on each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  const char* names[] = {"ALFA", "BETA", "beta", "GAMA", "CHAT", "HRAD"};
  auto random_record = [&] { return Rec(static_cast<uint16_t>(rng() % 12), names[rng() % 6]); };
  std::vector<Bytes> records;
  for (int i = 0; i < 30; i++) records.push_back(random_record());
  BuilderKey folded = NameKey(2);
  // With folded comparison "BETA" and "beta" are equal keys, so some rewrites change the record
  // and keep its entry.
  folded.parts[0].compare_mode = cmFolded;
  const BuiltIndex& b = Make(records, {NumberKey(1), folded});
  auto index = Attach();
  ASSERT_EQ(index->status(), 0);

  int appends = 0, updates = 0;
  for (int op = 0; op < 300; op++) {
    Bytes next = random_record();
    if (rng() % 2 == 0) {
      // The vector stands for the data file: element k is record k + 1. It grows before the call,
      // hence the size() - 1 as the new record's number.
      records.push_back(next);
      index->UpdateIndex(next.data(), nullptr, static_cast<int32_t>(records.size() - 1));
      appends++;
    } else {
      size_t k = rng() % records.size();
      // The old image has to be passed before records[k] is replaced, since the index finds the
      // entry to retire by its old key.
      index->UpdateIndex(next.data(), records[k].data(), static_cast<int32_t>(k));
      records[k] = next;
    }
    updates++;
  }
  ASSERT_TRUE(g_reports.empty()) << g_reports[0];

  Bytes f = File();
  EXPECT_EQ(Get32(f, 4), appends);
  EXPECT_EQ(Get32(f, b.keys[0].area_pos + 50), updates);
  // Key 2 went through the same updates, but it is not the selected key.
  EXPECT_EQ(Get32(f, b.keys[1].area_pos + 50), 0);
  for (size_t n = 0; n < 2; n++) {
    const KeyDescriptor& key = index->keys()[n];
    const int s = key.entry_size;
    std::vector<ChainEntry> chain = Chain(f, key.first_pos, s);
    std::set<int32_t> seen;
    const Bytes* last_live = nullptr;
    Bytes last_image;
    for (size_t i = 0; i < chain.size(); i++) {
      const ChainEntry& e = chain[i];
      if (i > 0) {  // PrevPos leads back to the entry before
        // A prev of -1 stands for the entry directly before in the file, so it is turned into a
        // position before the comparison.
        int32_t back = e.links.prev == -1 ? e.pos - s : e.links.prev;
        EXPECT_EQ(back, chain[i - 1].pos) << "key " << n << " entry " << i;
      }
      // Entries without a record take part in the link check above, but not in the checks of order
      // and record numbers.
      if (e.links.rec == 0) continue;
      ASSERT_GE(e.links.rec, 1);
      ASSERT_LE(e.links.rec, static_cast<int32_t>(records.size()));
      EXPECT_TRUE(seen.insert(e.links.rec).second) << "record twice: " << e.links.rec;
      const Bytes& record = records[e.links.rec - 1];
      // The entry holds the record's key (a folded text may differ in case:
      // a rewrite that changes only that keeps the entry).
      Bytes image(f.begin() + e.pos, f.begin() + e.pos + s - 12);
      EXPECT_EQ(CompareKey(255, record.data(), image.data(), key), 0) << "record " << e.links.rec;
      if (last_live) {
        // CompareKey sets a record against a key image, so the present record is compared with the
        // image of the last live entry.
        EXPECT_GE(CompareKey(255, record.data(), last_image.data(), key), 0)
            << "key " << n << " out of order at entry " << i;
      }
      last_live = &record;
      last_image = image;
    }
    // Together with the insert check above, this proves that each record has exactly one live
    // entry in the chain.
    EXPECT_EQ(seen.size(), records.size()) << "key " << n;
  }
}

TEST_F(IndexFileTest, AnIndexCutShortStopsTheUpdateWithTheReindexMessage) {
  const BuiltIndex& b = Make({Rec(10, "A"), Rec(20, "B"), Rec(30, "C")}, {NumberKey(1)});
  // The cut falls 5 bytes into the 14 of entry 3. Headers and key records are whole, so the attach
  // works and the first trouble comes when the update reads that entry.
  Bytes cut(b.bytes.begin(), b.bytes.begin() + b.keys[0].EntryPos(3) + 5);
  Write(cut);
  FaultEnv env;
  auto index = AttachOver(&env);
  ASSERT_EQ(index->status(), 0);  // entries are read only by updates
  index->UpdateIndex(Rec(40, "D").data(), nullptr, 3);
  // The Kamenický bytes of the message, unconverted.
  EXPECT_EQ(g_reports, std::vector<std::string>{"OBRATY.X__: chyba diskov\x82ho \x87ten\xA1"
                                                "\rProve\x83te indexaci."});
  // The search fails before anything is written, so neither the entries nor the counts may have
  // changed.
  EXPECT_EQ(Difference(File(), cut), "");
  EXPECT_EQ(env.OpenFiles(), 0);
}

TEST_F(IndexFileTest, AttachStopsAtAnIndexShorterThanItsKeysSay) {
  const Bytes whole = HandBuiltTwoKeyIndex();
  // The sizes run from an empty file to 690 bytes, 14 short of key 3's first entry at 704. Each
  // one cuts off something that the attach has to read.
  for (size_t size : {0, 10, 20, 40, 70, 200, 300, 400, 480, 690}) {
    g_reports.clear();
    Write(Bytes(whole.begin(), whole.begin() + size));
    auto index = Attach("X03");
    EXPECT_EQ(index->status(), 1) << size;
    EXPECT_EQ(g_reports, std::vector<std::string>{Reindex(100)}) << size;
  }
}

TEST_F(IndexFileTest, CountsAndSizesBeyondTheFileStopTheAttachAsItsShortReadWould) {
  // Each is checked against the size of the file before room is made for
  // what it counts: a key table of 32768 slots, 32767 key parts of 8-byte
  // items, descriptors of 131070 bytes (4 GB with that many parts).
  struct Case {
    const char* what;
    std::vector<std::pair<size_t, uint16_t>> words;  // offset, value
  };
  // Code 100, not 13, is expected for the part counts too: 32767 items of 8 bytes need 262136
  // bytes, and ReadKey checks them against the file before it counts them off parts_left.
  for (const Case& c :
       std::vector<Case>{{"highest key number", {{8, 32767}}},
                         {"part count", {{34, 32767}}},
                         {"descriptor size", {{76 + 106, 65535}}},
                         {"part count and descriptor size", {{34, 32767}, {76 + 106, 65535}}}}) {
    g_reports.clear();
    Bytes f = HandBuiltTwoKeyIndex();
    for (const auto& [at, value] : c.words) {
      f[at] = static_cast<uint8_t>(value);
      f[at + 1] = static_cast<uint8_t>(value >> 8);
    }
    Write(f);
    auto index = Attach("X03");
    EXPECT_EQ(index->status(), 1) << c.what;
    EXPECT_EQ(g_reports, std::vector<std::string>{Reindex(100)}) << c.what;
  }
}

TEST_F(IndexFileTest, NonsenseInTheKeyRecordsOrAreasIsReportedAtAttach) {
  struct Case {
    const char* what;
    size_t at;
    int bytes;  // 2 or 4
    int32_t value;
  };
  // Several values lie just past a limit: 7 words make a descriptor of 14 bytes, key 1's image of
  // 18 - 12 = 6 bytes has words 0 to 2, and a record of 2048 words ends at word 2047.
  for (const Case& c : std::initializer_list<Case>{
           {"entry size below 12", 30, 2, 11},
           {"negative part count", 34, 2, -1},
           {"descriptor size below 16", 76 + 106, 2, 7},
           {"negative area position", 24, 4, -472},
           {"key field outside the key image", 412 + 2, 2, 3},  // CISLO at key word 4
           {"data field outside the largest record", 402 + 2, 2, 2048},
           {"bit field beyond its word", 402 + 1, 2, 8 * 4},  // place 4, 16 bits
       }) {
    g_reports.clear();
    Bytes f = HandBuiltTwoKeyIndex();
    // Two-byte fields are patched byte by byte, because Put32 would also overwrite the two bytes
    // behind them.
    if (c.bytes == 2) {
      f[c.at] = static_cast<uint8_t>(c.value);
      f[c.at + 1] = static_cast<uint8_t>(c.value >> 8);
    } else {
      Put32(f, c.at, c.value);
    }
    Write(f);
    auto index = Attach("X03");
    EXPECT_EQ(index->status(), 1) << c.what;
    EXPECT_EQ(g_reports, std::vector<std::string>{Reindex(13)}) << c.what;
  }
}

// Entries here have a 2-byte image, so PrevPos is at offset 2 and NextPos at 2 + 4. The first case
// makes entries 2 and 3 point at each other, which has to end in a report.
TEST_F(IndexFileTest, ChainsThatLoopOrPointNowhereEndInAReportNotAHang) {
  struct Case {
    const char* what;
    int entry;      // entry of the primary run to patch, 0: the area header
    int field;      // byte offset of the patched number in it
    int32_t value;  // -100: the position of entry 2
    int code;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"NextPos back to an earlier entry", 3, 2 + 4, -100, 13},
           {"NextPos below -2", 3, 2 + 4, -7, 13},
           {"PrevPos below -1", 3, 2, -9, 13},
           {"PrimaryCount past the file", 0, 16, 1000000, 100},
       }) {
    g_reports.clear();
    const BuiltIndex& b = Make({Rec(10, "A"), Rec(20, "B"), Rec(30, "C")}, {NumberKey(1)});
    const BuiltKey& k = b.keys[0];
    Bytes f = b.bytes;
    // The position of entry 2 is known only once the index is built, so the table carries -100 in
    // its place.
    const int32_t value = c.value == -100 ? k.EntryPos(2) : c.value;
    Put32(f, (c.entry ? k.EntryPos(c.entry) : k.area_pos) + c.field, value);
    Write(f);
    auto index = Attach();
    // 40 walks past entry 3; 25 steps back from entry 3 to the one before.
    index->UpdateIndex(Rec(c.entry && c.field == 2 ? 25 : 40, "D").data(), nullptr, 3);
    EXPECT_EQ(g_reports, std::vector<std::string>{Reindex(c.code)}) << c.what;
    // The file still equals the patched copy: in all four cases the search fails before the first
    // write.
    EXPECT_EQ(Difference(File(), f), "") << c.what;
  }
}

// The access numbers count from the end of the attach, because AttachOver resets the counts. One
// failure must give one report, even though several keys and counts would still follow.
TEST_F(IndexFileTest, EveryFailedAccessIsReportedOnceAndTheFileIsClosed) {
  struct Case {
    FaultEnv::Op op;
    int n, code;
  };
  for (const Case& c : std::initializer_list<Case>{
           {FaultEnv::kRead, 1, kDosReadFault},
           {FaultEnv::kRead, 4, kDosReadFault},
           {FaultEnv::kWrite, 1, kDosDiskFull},
           {FaultEnv::kWrite, 3, kDosWriteFault},
           {FaultEnv::kSeek, 2, kDosSeekError},
           {FaultEnv::kSize, 1, kDosGeneralFailure},
       }) {
    g_reports.clear();
    Make({Rec(20, "B"), Rec(30, "C")}, {NumberKey(1), NameKey(2)});
    FaultEnv env;
    auto index = AttachOver(&env);
    env.FailNth(c.op, c.n, c.code);
    index->UpdateIndex(Rec(25, "A").data(), nullptr, 2);
    EXPECT_EQ(g_reports, std::vector<std::string>{Reindex(c.code)}) << c.op << "/" << c.n;
    EXPECT_EQ(env.OpenFiles(), 0) << c.op << "/" << c.n;
    // The next update works again.
    g_reports.clear();
    // Some of the failures come after earlier writes, so the file is put back before the same
    // index object is used again.
    Write(built_.bytes);
    index->UpdateIndex(Rec(25, "A").data(), nullptr, 2);
    EXPECT_TRUE(g_reports.empty()) << c.op << "/" << c.n;
  }
}

// Two calls of open show that the first refusal was tried again, and the raised NewRecordCount
// shows that the update then went through without a report.
TEST_F(IndexFileTest, OpeningForUpdateWaitsOutASharingViolation) {
  Make({Rec(20, "B")}, {NumberKey(1)});
  FaultEnv env;
  auto index = AttachOver(&env);
  env.FailNth(FaultEnv::kOpen, 1, kDosSharingViolation);
  index->UpdateIndex(Rec(25, "A").data(), nullptr, 1);
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(env.Calls(FaultEnv::kOpen), 2);
  EXPECT_EQ(Get32(File(), 4), 1);
}

TEST_F(IndexFileTest, AnIndexThatCannotBeOpenedForUpdateIsReportedWithItsPath) {
  for (int code : {kDosFileNotFound, kDosAccessDenied}) {
    g_reports.clear();
    Make({Rec(20, "B")}, {NumberKey(1)});
    FaultEnv env;
    auto index = AttachOver(&env);
    // The file is removed after the attach, which needs it; the update is the first to notice that
    // it is gone.
    if (code == kDosFileNotFound) {
      std::filesystem::remove(index_path_);
    } else {
      env.FailNth(FaultEnv::kOpen, 1, code);
    }
    index->UpdateIndex(Rec(25, "A").data(), nullptr, 1);
    // A failed open gives the path and the error text, without the request to reindex that read
    // and write failures carry.
    EXPECT_EQ(g_reports,
              std::vector<std::string>{index->index_path().str() + ":\r" + ErrorText(code).str()})
        << code;
  }
}

TEST_F(IndexFileTest, AKeyReachingBeyondTheRecordIsRefused) {
  const BuiltIndex& b = Make({Rec(20, "B")}, {NameKey(1)});
  auto index = Attach();
  // The attach accepted this key against the limit of 4096 bytes. With records of 4 bytes, a field
  // that ends in byte 5 no longer fits, and the update stops before it opens the file.
  index->SetRecordLength(4);  // "NAZEV" lies in bytes 2 to 5
  index->UpdateIndex(Rec(25, "A").data(), nullptr, 1);
  EXPECT_EQ(g_reports, std::vector<std::string>{Reindex(13)});
  EXPECT_EQ(Difference(File(), b.bytes), "");
}

// The built run holds the keys 10, 20, 30 as records 2, 1, 3. Key 15 is added as record 4 at the
// end of the file and can be reached in order through the links alone.
TEST_F(IndexFileTest, NavigationFollowsTheChainOfTheSelectedKey) {
  const BuiltIndex& b = Make({Rec(20, "A"), Rec(10, "B"), Rec(30, "C")}, {NumberKey(1)});
  const BuiltKey& k = b.keys[0];
  auto index = Attach();
  index->UpdateIndex(Rec(15, "D").data(), nullptr, 3);

  std::vector<int32_t> records;
  int32_t pos = index->current_links().next_pos;
  EXPECT_EQ(pos, k.first_pos);
  for (int guard = 0; guard < 10 && pos != -2; guard++) {
    // The returned position belongs to the entry after this one, while current_links() describes
    // the entry just read.
    pos = index->NextPosition(pos);
    records.push_back(index->current_links().record_no);
  }
  EXPECT_EQ(records, (std::vector<int32_t>{2, 4, 1, 3}));

  // -1 reads the entry physically after the one visited last.
  auto fresh = Attach();
  // The first entry's NextPos is the old end of the file, where record 4 went; b.bytes was built
  // before the update and still has that size.
  EXPECT_EQ(fresh->NextPosition(-1), static_cast<int32_t>(b.bytes.size()));
  EXPECT_EQ(fresh->current_position(), k.first_pos);
  // A second -1 goes to entry 2, next in the file, and does not follow the link to record 4.
  EXPECT_EQ(fresh->NextPosition(-1), k.EntryPos(3));
  EXPECT_EQ(fresh->current_position(), k.EntryPos(2));
  EXPECT_EQ(fresh->current_links().record_no, 1);

  int32_t position = 0;
  auto image = index->ReadEntry(2, &position);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(position, k.EntryPos(2));
  EXPECT_EQ(Bytes(image.get(), image.get() + 2), Word(20));
  index->FreeEntry(image);
  // The chain has four entries by now, but the added one is not part of the primary run and has no
  // entry number.
  EXPECT_EQ(index->ReadEntry(4, &position), nullptr);  // PrimaryCount is 3
  EXPECT_EQ(position, 0);
  EXPECT_TRUE(g_reports.empty());
}

// Two of the four records must be missing from the list: the one of zero bytes has an empty key
// text, and the entry of "GAMA" loses its record number.
TEST_F(IndexFileTest, TheKeyListHoldsTheLiveEntriesThatHaveAKeyText) {
  std::vector<Bytes> records = {Rec(0, "BETA"), Rec(0, "alfa"), Bytes(8, 0), Rec(0, "GAMA")};
  const BuiltIndex& b = Make(records, {NameKey(1)});
  Bytes f = b.bytes;
  const BuiltKey& k = b.keys[0];
  for (int n = 1; n <= 4; n++) {  // the entry of "GAMA" holds no record
    // The run is in key order, so the loop looks for the entry that holds record 4 instead of
    // assuming its place.
    if (k.primary_run[n - 1] != 4) continue;
    Links l = LinksAt(f, k.EntryPos(n), 16);
    SetLinks(f, k.EntryPos(n), 16, {l.prev, l.next, 0});
  }
  Write(f);
  auto index = Attach();
  index->BuildList();
  ASSERT_EQ(index->ListCount(), 2);
  EXPECT_EQ(index->ListRecord(0), 1);  // "alfa", record 2
  EXPECT_EQ(index->ListRecord(1), 0);  // "BETA", record 1
  EXPECT_EQ(index->ListRecord(2), -1);
  EXPECT_EQ(index->ListRecord(-1), -1);
  int i = 1;
  EXPECT_EQ(index->ListRecordOf(i), 0);

  struct Case {
    const char* key;
    bool found;
    int item;
    int32_t record;
  };
  // "ALFA" finds "alfa", so the lookup ignores case. A miss gives the place to insert: both "ZETA"
  // and "GAMA" would follow "BETA" at item 2.
  for (const Case& c : std::initializer_list<Case>{{"ALFA", true, 0, 1},
                                                   {"beta", true, 1, 0},
                                                   {"ZETA", false, 2, 0},
                                                   {"GAMA", false, 2, 0}}) {
    // Starting from -1 shows that FindByKey sets both results on a miss as well.
    int item = -1;
    int32_t record = -1;
    Bytes image = Text4(c.key);
    EXPECT_EQ(index->FindByKey(image.data(), &item, &record), c.found) << c.key;
    EXPECT_EQ(item, c.item) << c.key;
    EXPECT_EQ(record, c.record) << c.key;
  }
  index->ClearList();
  EXPECT_EQ(index->ListCount(), 0);

  Options no_list;
  no_list.key_list = false;  // as PV120 opens its files
  std::unique_ptr<IndexFile> pv120 = Attach("X01", no_list);
  pv120->BuildList();
  EXPECT_EQ(pv120->ListCount(), 0);
  EXPECT_TRUE(g_reports.empty());
}

}  // namespace
}  // namespace pv
