// The programs and rda, run as a user runs them, on a month whose files
// count more than they hold: a NEW header's record count of 2^31 - 1, and
// an index whose key has 32767 parts of 131070-byte descriptors (some
// 4 GB). Each run has a limit on its memory (`ulimit -v`; in the
// sanitizer build, where that cannot be used, on the size of one
// allocation) and on its time, and must end with its message and its
// exit code: never an abort, a kill or a long run.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/fixture.h"
#include "testing/index_builder.h"

namespace pv {
namespace {

using testing::Bytes;

constexpr int kSeconds = 30;
constexpr int kMemoryKb = 400 * 1024;

void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The sample month, loaded by rda as NEW files: RDF/, the structures in
// the root, the month's data in data/, where the programs run.
class Month {
 public:
  Month() {
    const std::string ex = PV_EXAMPLES_DIR;
    const std::string load = std::string("'") + RDA_BINARY + "' load ";
    Must("(mkdir -p RDF data && cp '" + ex + "'/RDF/*.RDF RDF/ && " + load +
         "RDF/STRUK21.RDF STR21.RDA <'" + ex + "/data/STR21.csv' && " + load +
         "RDF/STRUK08.RDF STRUK08.RDA <'" + ex + "/data/STRUK08.csv' && " + load +
         "RDF/OBRATY.RDF data/OBRATY.RDA <'" + ex + "/data/OBRATY.csv' && " + load +
         "RDF/PV150.RDF data/P150.RDA <'" + ex + "/data/P150.csv')");
    // An index of OBRATY with key 1 on the account (MD, 6 packed digits).
    IndexBuilder b;
    for (int i = 0; i < 36; i++) b.AddRecord(std::vector<uint8_t>(98, 0));
    BuilderKey key;
    key.key_number = 1;
    key.entry_size = 16;
    key.parts.push_back({"MD", {5, 1, 6, 0}, {5, 1, 6, 0}, 0, 6});
    b.AddKey(key);
    const BuiltIndex built = b.Build();
    index_ = built.bytes;
    area_ = static_cast<size_t>(built.keys[0].area_pos);
    testing::WriteFile(Path("data/OBRATY.X__"), index_);
  }
  std::string Path(const std::string& rel) const { return dir_.Sub(rel); }

  // The file with its NEW header counting 2^31 - 1 records.
  void CountTooMany(const std::string& rel) {
    Bytes b = testing::ReadFile(Path(rel));
    Put32(b, 16, 0x7FFFFFFF);
    testing::WriteFile(Path(rel), b);
  }
  // The index with 32767 parts of descriptors of 131070 bytes in its key.
  void IndexTooLarge() {
    Bytes b = index_;
    const size_t key_record = 12 + 4 * 2;  // after the key table of keys 0 and 1
    Put16(b, key_record + 6, 32767);
    Put16(b, area_ + 106, 65535);
    testing::WriteFile(Path("data/OBRATY.X__"), b);
  }

  // Runs a command in data/ under the limits, the console in UTF-8.
  testing::RunResult Run(const std::string& command) const {
#if PV_SANITIZED
    const std::string limit =
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_allocation_size_mb=" +
        std::to_string(kMemoryKb / 1024) + ":allocator_may_return_null=0\" ";
#else
    const std::string limit = "ulimit -v " + std::to_string(kMemoryKb) + " && ";
#endif
    return testing::Run(Path("data"), "(" + limit + "PV_CONSOLE=utf-8 timeout -s KILL " +
                                          std::to_string(kSeconds) + " " + command + ")");
  }

 private:
  void Must(const std::string& command) {
    const testing::RunResult r = testing::Run(dir_.path().string(), command);
    ASSERT_EQ(r.exit_code, 0) << command << "\n" << r.out;
  }
  testing::TempDir dir_;
  Bytes index_;
  size_t area_ = 0;
};

std::string Program(const char* binary) { return std::string("'") + binary + "' "; }

TEST(HeaderCounts, EveryRunOverACountBeyondTheFileEndsWithItsMessage) {
  const std::string read_error = "chyba diskového čtení";
  const std::string reindex = "Proveďte indexaci.";
  const std::string pv120 = Program(PV120_BINARY), pv150 = Program(PV150_BINARY);
  const std::string rda = Program(RDA_BINARY);
  struct Case {
    const char* name;
    void (*damage)(Month&);
    std::string command;
    int exit_code;
    std::string says;  // what the output holds
  };
  auto structure = [](Month& m) { m.CountTooMany("STRUK08.RDA"); };
  auto input = [](Month& m) { m.CountTooMany("data/P150.RDA"); };
  auto turnovers = [](Month& m) { m.CountTooMany("data/OBRATY.RDA"); };
  auto index = [](Month& m) { m.IndexTooLarge(); };
  auto nothing = [](Month&) {};
  for (const Case& c : std::vector<Case>{
           {"PV150, intact", nothing, pv150 + "03 ../RDF/ ./", 0, ""},
           {"PV120 through the index, intact", nothing, pv120 + "03 ../RDF/ OBRATY.X01 0", 0, ""},
           {"PV150, structure", structure, pv150 + "03 ../RDF/ ./", 1, read_error},
           {"PV150, input", input, pv150 + "03 ../RDF/ ./", 1, read_error},
           {"PV120, turnovers", turnovers, pv120 + "03 ../RDF/ OBRATY.RDA 0", 1, read_error},
           {"PV120 through the index", index, pv120 + "03 ../RDF/ OBRATY.X01 0", 1, reindex},
           {"rda diff", structure, rda + "diff ../STRUK08.RDA ../STR21.RDA", 1, read_error},
           {"rda doctor PV150", structure, rda + "doctor PV150 03 ../RDF/ ./", 1, read_error},
           {"rda doctor PV150, input", input, rda + "doctor PV150 03 ../RDF/ ./", 1, read_error},
           {"rda doctor PV120 through the index", index,
            rda + "doctor PV120 03 ../RDF/ OBRATY.X01 0", 1, "Proveďte indexaci."},
           {"rda trace PV150", input, rda + "trace PV150 03 ../RDF/ ./ --line 01/100/NAB/1", 1,
            read_error},
           {"rda trace PV120 through the index", index,
            rda + "trace PV120 03 ../RDF/ OBRATY.X01 0 --cell 1/1/1/1", 1, "Proveďte indexaci."},
           {"rda info", structure, rda + "info ../STRUK08.RDA", 0,
            "Počet vět:          2147483647"},
           {"rda info with the index", index, rda + "info OBRATY.RDA", 0, "nelze číst"}}) {
    Month month;
    c.damage(month);
    const testing::RunResult r = month.Run(c.command);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << ":\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.name << ":\n" << r.out;
    EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << c.name << ":\n" << r.out;
  }
}

}  // namespace
}  // namespace pv
