/*
 * Checks a data file for contradictions between its records, counts, check words and, in the NEW
 * format, its directory and value lists. RunCheck opens the file twice: through the file module,
 * which supplies the figures of a plain file, and raw, for the bytes themselves. One Checker goes
 * through the records and prints problems as it finds them. Along the way it sums the stored check
 * words; a record that could not be counted clears all_read_, and the comparison with the file's
 * total is then left out. The problem count at the end decides between the summary line and a
 * failing status.
 */
#include "tools/cmd/check.h"

#include <algorithm>
#include <string>
#include <vector>

#include "recfile/layout.h"
#include "recfile/record_directory.h"
#include "support/paths.h"
#include "tools/common/raw_file.h"
#include "tools/common/rda_file.h"
#include "tools/common/rda_text.h"

namespace pv {

namespace {

// Problems past this number are still counted, and RunCheck prints how many were held back.
constexpr size_t kMaxShownProblems = 1000;

// The pointer blocks of the directory as the check reads them: a whole
// block at a time, kept while the next records go through it; a block is
// taken when it lies after the header and inside the file.
class CheckedBlocks : public DirectoryReader {
 public:
  explicit CheckedBlocks(RawFile* raw) : raw_(raw) {}

  // The first test also refuses 0, the mark of an absent block, and negative offsets, which makes
  // the cast to unsigned in the second one sound.
  bool Fits(int64_t offset, size_t size) const {
    return offset >= static_cast<int64_t>(kHeaderSize) &&
           static_cast<uint64_t>(offset) + size <= raw_->size();
  }
  // Holds the pointer block at `at` for `level`; false when it cannot be
  // read (failed_at() then names it).
  bool Load(int level, int64_t at) {
    // loaded_ starts at 0, which means that nothing is held, since no block can lie inside the
    // header. An offset therefore has to pass Fits before it comes here.
    if (loaded_[level] == at) return true;
    if (!raw_->Read(at, blocks_[level], kPointerBlockSize)) {
      failed_at_ = at;
      return false;
    }
    loaded_[level] = at;
    return true;
  }
  int64_t failed_at() const { return failed_at_; }

  bool ReadPointer(int level, int64_t block, int entry, int64_t* to) override {
    if (!Load(level, block)) return false;
    *to = OffsetAt(blocks_[level] + 4 * entry);
    return true;
  }
  // The block pointed to has to fit as a whole, and its size depends on the level it hangs below.
  bool Accept(int level, int64_t block) override { return Fits(block, BlockSizeBelow(level)); }

 private:
  RawFile* raw_;
  uint8_t blocks_[kDirectoryLevels][kPointerBlockSize];
  int64_t loaded_[kDirectoryLevels] = {};
  int64_t failed_at_ = 0;
};

// Good for one file: sum_, problems_ and all_read_ are not reset. Plain and New set record_length_
// and size record_ before the first call of Record, which relies on both.
class Checker {
 public:
  Checker(RawFile* raw, Output* out) : raw_(raw), out_(out) {}

  // A negative record number marks a problem of the file as a whole and prints no record prefix.
  void Problem(int64_t record, const std::string& text) {
    if (++problems_ > kMaxShownProblems) return;
    *out_ << (record >= 0 ? "věta " + std::to_string(record) + ": " : std::string()) << text
          << "\n";
  }
  size_t problems() const { return problems_; }

  // Plain file: the records, then the end record at `count`.
  void Plain(int record_length, int32_t count, uint16_t check_total, int32_t appended);
  // NEW file, from its raw header.
  void New(const uint8_t* header);

 private:
  // Checks record n at `offset`, adding its check word to the sum.
  void Record(int32_t n, uint64_t offset);
  void ValueLists(const uint8_t* header);
  void Directory(const uint8_t* header, int32_t count);
  void CheckTotal(uint16_t stored, const char* where);
  // A read that failed without an OS error is reported as a file that is too short.
  std::string ReadFailure() const {
    return raw_->error() != 0 ? "nelze číst: " + OsErrorText(raw_->error())
                              : std::string("soubor je kratší");
  }

  RawFile* raw_;
  Output* out_;
  size_t problems_ = 0;
  int record_length_ = 0;
  // May wrap without harm: the comparison uses the low 16 bits, and those survive a 32-bit
  // overflow.
  uint32_t sum_ = 0;
  bool all_read_ = true;  // every record counted into sum_
  std::vector<uint8_t> record_;
};

void Checker::Record(int32_t n, uint64_t offset) {
  if (!raw_->Read(offset, record_.data(), record_.size())) {
    Problem(n, "větu na pozici " + std::to_string(offset) + " " + ReadFailure());
    all_read_ = false;
    return;
  }
  const int words = record_length_ / 2;
  // The check word is the last word of the record: with 8 bytes there are 4 words and it lies at
  // byte 6.
  const uint16_t stored = DecodeWord(&record_[2 * (words - 1)]);
  const uint16_t expected = RecordCheckWord(record_.data(), static_cast<size_t>(words));
  if (stored != expected) {
    Problem(n, "kontrolní slovo " + std::to_string(stored) + ", podle obsahu věty má být " +
                   std::to_string(expected));
  }
  // The stored word is summed, not the expected one, since the file's total is compared with the
  // words the file holds. A wrong check word is thus reported for its record without upsetting the
  // total.
  sum_ += stored;
}

void Checker::CheckTotal(uint16_t stored, const char* where) {
  // With records left out of the sum a difference would say nothing about the total.
  if (!all_read_) return;
  // The total is kept modulo 65536: check words 40000 and 30000 add up to 70000, which is compared
  // as 4464.
  const uint16_t sum = static_cast<uint16_t>(sum_);
  if (sum != stored) {
    Problem(-1, std::string("kontrolní součet ") + where + " je " + std::to_string(stored) +
                    ", součet kontrolních slov vět je " + std::to_string(sum));
  }
}

void Checker::Plain(int record_length, int32_t count, uint16_t check_total, int32_t appended) {
  record_length_ = record_length;
  record_.assign(record_length, 0);
  // Records fill a plain file from offset 0, so its size should be a multiple of their length.
  // 1003 bytes with records of 100 leave a tail of 3.
  const uint64_t tail = raw_->size() % static_cast<uint64_t>(record_length);
  if (tail != 0) {
    Problem(-1, "za koncovou větou je ještě " +
                    CountOf(static_cast<int64_t>(tail), "bajt", "bajty", "bajtů") +
                    ", méně než celá věta");
  }
  Progress progress("kontrola vět", count);
  // Stops in front of the end record, whose figures came in as arguments.
  for (int32_t n = 0; n < count; n++) {
    progress.Update(n);
    Record(n, static_cast<uint64_t>(n) * record_length);
  }
  progress.Done();
  CheckTotal(check_total, "v koncové větě");
  if (count < 0xFFFF && appended > count) {
    Problem(-1, "koncová věta uvádí " +
                    CountOf(appended, "přidanou větu", "přidané věty", "přidaných vět") +
                    ", soubor jich má jen " + std::to_string(count));
  }
}

void Checker::ValueLists(const uint8_t* h) {
  const int fields = DecodeWord(h + kHeaderFieldCount);
  const int size = 2 * DecodeWord(h + kHeaderDescriptorWords);
  // Computed in 64 bits, so large counts from a damaged header cannot wrap past the size test
  // below.
  const uint64_t definition_end = kHeaderSize + static_cast<uint64_t>(fields) * size;
  if (size < 16 || definition_end > raw_->size()) {
    Problem(-1, "popisy položek (" + std::to_string(fields) + " po " + std::to_string(size) +
                    " bajtech) se do souboru nevejdou");
    return;
  }
  // The lists lie between the descriptors and the 40 zero bytes in front
  // of the directory (or of the records).
  const uint64_t root = DecodeLong(h + kHeaderDirectoryRoot);
  // The condition also keeps the subtraction from wrapping. A root of 0, or one too close to the
  // descriptors, makes the start of the records the limit.
  uint64_t limit = root >= definition_end + kZeroBlockSize ? root - kZeroBlockSize
                                                           : DecodeLong(h + kHeaderDataStart);
  std::vector<uint8_t> d(size);
  for (int k = 0; k < fields; k++) {
    const uint64_t at = kHeaderSize + static_cast<uint64_t>(k) * size;
    if (!raw_->Read(at, d.data(), d.size())) return;
    const uint32_t offset = DecodeLong(&d[kFieldDescValueList]);
    // An offset of 0 means that the field has no list.
    if (offset == 0) continue;
    std::string ident(reinterpret_cast<const char*>(&d[kFieldDescIdent]),
                      static_cast<size_t>(size - kFieldDescIdent));
    while (!ident.empty() && (ident.back() == ' ' || ident.back() == '\0')) ident.pop_back();
    const std::string name = "položka " + std::to_string(k + 1) + " " + KamToUtf8(ident);
    // The offset counts words from the start of the field's own descriptor: 50 in a descriptor at
    // 100 leads to 200.
    const uint64_t q = at + 2 * static_cast<uint64_t>(offset);
    uint8_t head[kListHeaderSize];
    // The header has to lie inside the list area before its width and count can be used.
    if (q < definition_end || q + kListHeaderSize > limit || !raw_->Read(q, head, sizeof head)) {
      Problem(-1, name + ": seznam hodnot na pozici " + std::to_string(q) +
                      " leží mimo místo pro seznamy (" + std::to_string(definition_end) + " až " +
                      std::to_string(limit) + ")");
      continue;
    }
    const uint64_t width = DecodeWord(head + kListWidth);
    // An item takes 2 bytes plus its text, padded to an even length. Three items of width 5 take 3
    // * (2 + 5 + 1) = 24 bytes after the list header.
    const uint64_t end =
        q + kListHeaderSize + DecodeWord(head + kListCount) * (2 + width + (width & 1));
    if (end > limit) {
      Problem(-1, name + ": seznam hodnot na pozici " + std::to_string(q) + " končí na " +
                      std::to_string(end) + ", za místem pro seznamy (" + std::to_string(limit) +
                      ")");
    }
    if (d[kFieldDescType] != ftListedNumber) {
      Problem(-1, name + ": má seznam hodnot, ale není typu ftListedNumber");
    }
  }
}

// Walks the records by number, from the root through the pointer blocks to a leaf slot, and hands
// the sound slots to Record. A broken block is reported once for the whole range of records it
// covers, and the walk goes on behind that range. A pointer block that cannot be read ends the
// walk.
void Checker::Directory(const uint8_t* h, int32_t count) {
  const uint64_t data_start = DecodeLong(h + kHeaderDataStart) & 0xFFFF;
  const int64_t root = OffsetAt(h + kHeaderDirectoryRoot);
  CheckedBlocks blocks(raw_);
  uint8_t leaf[kLeafBlockSize];
  // Fits has to come first, because Load takes offset 0 for a block it already holds.
  if (!blocks.Fits(root, kPointerBlockSize) || !blocks.Load(0, root)) {
    Problem(-1, "kořen adresáře na pozici " + std::to_string(root) + " leží mimo soubor");
    all_read_ = false;
    return;
  }
  if (count > kMaxDirectoryRecords) {
    Problem(-1, "hlavička udává " + std::to_string(count) + " vět, adresář jich pojme nejvýš " +
                    std::to_string(kMaxDirectoryRecords));
    // The walk goes on with as many records as the directory can address. The rest are missing
    // from the sum, so the total is not compared.
    count = kMaxDirectoryRecords;
    all_read_ = false;
  }
  int64_t loaded_leaf = 0;
  int64_t previous_leaf = 0;  // the leaf before the current one
  int64_t previous_next = 0;  // its next-leaf offset
  Progress progress("kontrola vět", count);
  int32_t n = 0;
  while (n < count) {
    progress.Update(n);
    // Down the three pointer levels.
    const DirectoryPlace place = PlaceOf(n);
    // The result names the level where the walk stopped: at a leaf, at a failed read, or at a
    // pointer that is 0 or leads outside the file.
    const DirectoryPath path = WalkToLeaf(&blocks, root, place);
    if (path.end == DirectoryPath::kFailed) {
      Problem(n, "blok ukazatelů na pozici " + std::to_string(blocks.failed_at()) + " " +
                     ReadFailure());
      all_read_ = false;
      return;
    }
    if (path.end != DirectoryPath::kLeaf) {
      const int level = path.level;
      const int64_t next = path.block[level];
      const int32_t span = kLevelSpan[level];
      // Last record below the missing block, cut off at the record count. With a span of 100,
      // record 250 belongs to 200 to 299; in a file of 280 records the range ends at 279. The
      // 64-bit product cannot overflow near the top of the range.
      const int32_t last = std::min<int64_t>(count, (n / span + 1) * int64_t{span}) - 1;
      Problem(n,
              (next == 0
                   ? std::string("v adresáři chybí blok ")
                   : "ukazatel adresáře " + std::to_string(next) + " na blok mimo soubor; blok ") +
                  (level < 2 ? "ukazatelů" : "slotů") + " pro věty " + std::to_string(n) + " až " +
                  std::to_string(last) + " (záznam " + std::to_string(place.entry[level]) +
                  " bloku na pozici " + std::to_string(path.From(root, level)) + ")");
      all_read_ = false;
      n = last + 1;
      continue;
    }
    const int64_t b = path.block[kDirectoryLevels - 1];
    // A leaf serves many consecutive records, so it is read and its chain links are tested when
    // the walk enters it, not for every record.
    if (loaded_leaf != b) {
      if (!raw_->Read(b, leaf, sizeof leaf)) {
        Problem(n, "blok slotů na pozici " + std::to_string(b) + " " + ReadFailure());
        all_read_ = false;
        // Continues at the first record of the next leaf.
        n = (n / kLeafSlotCount + 1) * kLeafSlotCount;
        continue;
      }
      loaded_leaf = b;
      // The leaves are chained both ways in record order.
      const int64_t prev = OffsetAt(leaf + kLeafPrevious);
      // The first leaf has to point back to 0, the starting value of previous_leaf.
      if (prev != previous_leaf) {
        Problem(n, "blok slotů na pozici " + std::to_string(b) + " odkazuje zpět na " +
                       std::to_string(prev) + ", předchozí blok je na " +
                       std::to_string(previous_leaf));
      }
      // The forward link is tested separately, from the leaf before, so a chain broken in one
      // direction gives one problem and in both directions two. The first leaf has no leaf before
      // it.
      if (previous_leaf != 0 && previous_next != b) {
        Problem(n, "blok slotů na pozici " + std::to_string(previous_leaf) + " odkazuje dál na " +
                       std::to_string(previous_next) + ", další blok je na " + std::to_string(b));
      }
      previous_leaf = b;
      previous_next = OffsetAt(leaf + kLeafNext);
    }
    const int slot = place.slot;
    const uint8_t* s = leaf + kLeafSlots + kLeafSlotSize * slot;
    // A slot starts with the record's offset, followed by its length 4 bytes on.
    const int64_t offset = OffsetAt(s);
    const uint32_t length = DecodeLong(s + 4);
    // The tests go from empty slot to wrong length to wrong place, and the first that applies is
    // reported. A slot that fails one of them contributes no check word, hence all_read_ is
    // cleared.
    if (offset == 0) {
      Problem(n, "slot v adresáři je prázdný");
      all_read_ = false;
    } else if (length != static_cast<uint32_t>(record_length_)) {
      Problem(n, "slot v adresáři udává délku " + std::to_string(length) + " místo " +
                     std::to_string(record_length_));
      all_read_ = false;
    } else if (offset < static_cast<int64_t>(data_start) ||
               static_cast<uint64_t>(offset) + record_length_ > raw_->size()) {
      Problem(n,
              "slot v adresáři ukazuje na pozici " + std::to_string(offset) + " mimo oblast vět");
      all_read_ = false;
    } else {
      Record(n, static_cast<uint64_t>(offset));
    }
    // From here n is the number of records done, while slot still belongs to record n - 1.
    n++;
    // Past the last record: the rest of its leaf stays empty and no leaf
    // follows.
    if (n == count) {
      for (int k = slot + 1; k < kLeafSlotCount; k++) {
        if (DecodeLong(leaf + kLeafSlots + kLeafSlotSize * k) != 0) {
          // n - slot - 1 is the leaf's first record. With n = 20 and slot 3 that is 16, so slot 5
          // stands for record 21. The first occupied slot ends the search.
          Problem(n - slot - 1 + k, "slot za poslední větou je obsazen; hlavička počítá jen " +
                                        CountOf(count, "větu", "věty", "vět"));
          break;
        }
      }
      if (previous_next != 0) {
        Problem(-1, "za posledním blokem slotů (na pozici " + std::to_string(previous_leaf) +
                        ") adresář pokračuje na " + std::to_string(previous_next) +
                        "; hlavička počítá jen " + CountOf(count, "větu", "věty", "vět"));
      }
    }
  }
  progress.Done();
}

void Checker::New(const uint8_t* h) {
  record_length_ = DecodeWord(h + kHeaderRecordLength);
  // Goes through a signed 32-bit value, so a stored 0xFFFFFFFF becomes -1 and is caught below as a
  // negative count.
  const int64_t count = static_cast<int32_t>(DecodeLong(h + kHeaderRecordCount));
  uint32_t rewritten = DecodeLong(h + kHeaderRewritten);
  // The value 0xFFFFFFFF counts as 0 here and so cannot trip the comparison with the record count.
  if (rewritten == 0xFFFFFFFFu) rewritten = 0;
  // Needs neither the record length nor the count, so it runs before the tests that may end the
  // check.
  ValueLists(h);
  // Record needs at least one whole word for the check word, and the length is a divisor further
  // down.
  if (record_length_ < 2 || record_length_ % 2 != 0 || record_length_ > kMaxRecordBytes) {
    Problem(-1, "hlavička udává nemožnou délku věty " + std::to_string(record_length_));
    return;
  }
  if (count < 0) {
    Problem(-1, "hlavička udává záporný počet vět " + std::to_string(count));
    return;
  }
  if (rewritten > static_cast<uint64_t>(count)) {
    Problem(-1, "hlavička udává " + std::to_string(count) + " vět, z toho " +
                    std::to_string(rewritten) + " nepřidaných: počet přidaných vět by byl záporný");
  }
  record_.assign(record_length_, 0);
  // A field of type ftHidden decides that the records are reached through the directory; without
  // one they follow each other from the data start. Descriptors under 16 bytes are not searched,
  // so such a file is taken as one without a directory.
  bool directory = false;
  {
    const int fields = DecodeWord(h + kHeaderFieldCount);
    const int size = 2 * DecodeWord(h + kHeaderDescriptorWords);
    std::vector<uint8_t> d(size > 0 ? size : 1);
    for (int k = 0; k < fields && size >= 16; k++) {
      if (!raw_->Read(kHeaderSize + static_cast<uint64_t>(k) * size, d.data(), d.size())) break;
      directory |= d[kFieldDescType] == ftHidden;
    }
  }
  if (directory) {
    Directory(h, static_cast<int32_t>(count));
  } else {
    const uint64_t start = DecodeLong(h + kHeaderDataStart) & 0xFFFF;
    // Whole records that fit behind the data start. With start 512, size 1112 and length 100 there
    // is room for 6: a count of 8 is reported and 6 are checked, a count of 4 leaves 2 uncounted
    // records.
    const uint64_t room = raw_->size() > start ? (raw_->size() - start) / record_length_ : 0;
    const int64_t present = std::min<int64_t>(count, static_cast<int64_t>(room));
    if (present < count) {
      Problem(-1, "hlavička udává " + CountOf(count, "větu", "věty", "vět") +
                      ", soubor jich obsahuje jen " + std::to_string(present));
      // The missing records are not in the sum, so the total is not compared.
      all_read_ = false;
    } else if (room > static_cast<uint64_t>(count)) {
      Problem(-1, "za poslední větou je ještě " +
                      CountOf(static_cast<int64_t>(room) - count, "celá věta", "celé věty",
                              "celých vět") +
                      ", kterou hlavička nepočítá");
    }
    Progress progress("kontrola vět", present);
    for (int64_t n = 0; n < present; n++) {
      progress.Update(n);
      Record(static_cast<int32_t>(n), start + static_cast<uint64_t>(n) * record_length_);
    }
  }
  CheckTotal(DecodeWord(h + kHeaderCheckTotal), "v hlavičce");
}

}  // namespace

const char kCheckUsage[] =
    "Použití: rda check SOUBOR [--def DEFINICE.RDF]\n"
    "\n"
    "Ověří, co modul souborů při čtení sám neověřuje: kontrolní slovo každé věty,\n"
    "kontrolní součet, počty v koncové větě nebo v hlavičce, adresář vět (bloky,\n"
    "řetěz bloků slotů a slot každé věty) a umístění seznamů hodnot v definici\n"
    "souboru NEW. Každý problém vypíše s číslem věty (od 0) a skončí kódem 1;\n"
    "jinak vypíše jeden řádek souhrnu a skončí kódem 0.\n"
    "\n"
    "  --def DEFINICE.RDF  definice prostého souboru (jinak SOUBOR s příponou .RDF)\n"
    "\n"
    "Příklad:\n"
    "  rda check DATA/OBRATY.RDA --def DEF/OBRATY.RDF\n";

Status CheckCommand(SubcommandCall& call) {
  static constexpr Option kOptions[] = {{"--def", true}};
  if (Status s = call.Read(kOptions, 1, "rda check čeká právě jeden datový soubor"); !s.ok())
    return s;
  return RunCheck({call.positional()[0], call.Value("--def")});
}

Status RunCheck(const CheckOptions& options) {
  if (Status s = PathFits(options.path); !s.ok()) return s;
  if (Status s = PathFits(options.definition); !s.ok()) return s;
  ErrorCapture capture;
  DataFile data;
  Output out;
  // A refusal by the module does not end the check: it becomes the first problem, and the raw
  // bytes are still examined where possible.
  const Status open = OpenDataFile(options.path, options.definition, &capture, &data);
  const bool opened = open.ok();
  std::string raw_path = opened ? data.file->DataPath().str() : options.path;
  // The module could not supply the resolved path, so a name without an extension gets the one for
  // data files.
  if (!opened && ExtensionOf(PStr(raw_path)).empty()) raw_path += ".RDA";
  RawFile raw;
  const int rc = raw.Open(raw_path);
  Checker checker(&raw, &out);
  if (!opened) checker.Problem(-1, "modul souborů soubor neotevře: " + open.message());
  if (rc != kDosOk) {
    // If the module failed too, its message has already been printed and this one is left out.
    if (opened) checker.Problem(-1, raw_path + ": soubor nelze číst: " + OsErrorText(rc));
  } else if (opened && !data.file->IsNewFormat()) {
    const RecordFile& f = *data.file;
    checker.Plain(f.RecordLength(), f.RecordCount(), f.CheckTotal(), f.AppendCount());
  } else {
    // Reached for a NEW file and for one the module refused. The latter is checked further just
    // when it bears the NEW mark, because the record length and counts of a plain file come from
    // the module.
    uint8_t header[kHeaderSize];
    if (raw.Read(0, header, sizeof header) && DecodeLong(header + kHeaderMark) == kNewMark) {
      checker.New(header);
    }
  }
  if (checker.problems() > kMaxShownProblems) {
    out << "… a " << std::to_string(checker.problems() - kMaxShownProblems) << " dalších\n";
  }
  if (checker.problems() > 0) {
    out << options.path << ": "
        << CountOf(static_cast<int64_t>(checker.problems()), "problém", "problémy", "problémů")
        << "\n";
    out.Flush();
    return Status::ProblemsShown();
  }
  // data.file can be used here: a failed open counts as a problem and has returned above.
  const RecordFile& f = *data.file;
  out << options.path << ": v pořádku, " << CountOf(f.RecordCount(), "věta", "věty", "vět")
      << ", kontrolní součet " << std::to_string(f.CheckTotal()) << "\n";
  // A summary that could not be written makes the command fail as well.
  return out.Flush() ? Status() : Status::ProblemsShown();
}

}  // namespace pv
