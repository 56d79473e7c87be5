/*
 * Keeps file contents in strings shared between a map of normalized names and a table of handles.
 * Opening a file adds a handle to the string its name leads to, so handles on one file see each
 * other's writes at once. Removing or renaming touches just the map and closing just the handle; a
 * string lives until both sides have let go of it. A FileId is an index into the table, and closed
 * slots are not reused, so a stale number is refused until Clear empties the table.
 */
#include "testing/mem_env.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pv {

// Backslashes are turned before the prefix is looked at, so ".\.\data\x.rda" also loses its
// prefixes and becomes "DATA/X.RDA".
std::string MemEnv::Key(std::string_view path) {
  std::string k(path);
  for (char& c : k) {
    if (c == '\\') c = '/';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  while (k.size() >= 2 && k[0] == '.' && k[1] == '/') k.erase(0, 2);
  return k;
}

void MemEnv::Put(std::string_view path, std::string_view bytes) {
  // A new string takes the name, so handles opened earlier go on with the old contents. CreateFile
  // differs: it empties the string in place.
  files_[Key(path)] = std::make_shared<std::string>(bytes);
}

void MemEnv::Put(std::string_view path, const std::vector<uint8_t>& bytes) {
  Put(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool MemEnv::Get(std::string_view path, std::string* bytes) const {
  auto it = files_.find(Key(path));
  if (it == files_.end()) return false;
  *bytes = *it->second;
  return true;
}

// File numbers start from 0 again, so a FileId from before the call must not be used after it.
// tick_ is not reset.
void MemEnv::Clear() {
  files_.clear();
  handles_.clear();
  stdin_.clear();
  stdin_pos_ = 0;
  stdout_.clear();
  stderr_.clear();
}

// Counts handles, not files: a file opened twice counts as 2.
int MemEnv::OpenFiles() const {
  return static_cast<int>(std::count_if(handles_.begin(), handles_.end(),
                                        [](const Handle& h) { return h.bytes != nullptr; }));
}

// Null for a number out of range and for a closed handle. The pointer leads into handles_, so it
// must not be kept across a call that opens a file.
MemEnv::Handle* MemEnv::Find(FileId file) {
  if (file < 0 || static_cast<size_t>(file) >= handles_.size()) return nullptr;
  Handle* h = &handles_[file];
  return h->bytes != nullptr ? h : nullptr;
}

int MemEnv::OpenFile(const PStr& path, Access access, int, FileId* file) {
  *file = kNoFile;
  auto it = files_.find(Key(path.view()));
  if (it == files_.end()) return kDosFileNotFound;
  handles_.push_back(Handle{it->second, access != Access::kWrite, access != Access::kRead});
  *file = static_cast<FileId>(handles_.size() - 1);
  return kDosOk;
}

int MemEnv::CreateFile(const PStr& path, int, FileId* file) {
  *file = kNoFile;
  if (path.empty()) return kDosFileNotFound;
  Bytes& b = files_[Key(path.view())];
  // An existing string is kept and cleared, so handles already open on it see the file become
  // empty.
  if (b == nullptr) b = std::make_shared<std::string>();
  b->clear();
  handles_.push_back(Handle{b, true, true});
  *file = static_cast<FileId>(handles_.size() - 1);
  return kDosOk;
}

// The path is just tested for being empty. The bytes belong to the handle alone, so closing it
// before LinkTempFile drops them.
int MemEnv::CreateTempFile(const PStr& path, FileId* file) {
  *file = kNoFile;
  if (path.empty()) return kDosFileNotFound;
  handles_.push_back(Handle{std::make_shared<std::string>(), true, true, true});
  *file = static_cast<FileId>(handles_.size() - 1);
  return kDosOk;
}

int MemEnv::LinkTempFile(FileId file, const PStr& path) {
  Handle* h = Find(file);
  if (h == nullptr || !h->unnamed) return kDosInvalidHandle;
  if (path.empty()) return kDosFileNotFound;
  // The lookup creates a null entry for a free name, and a non-null one means the name is taken.
  // The null is replaced right below; entries in files_ must not stay null, because the other
  // methods dereference them.
  Bytes& b = files_[Key(path.view())];
  if (b != nullptr) return kDosFileExists;
  b = h->bytes;
  h->unnamed = false;
  return kDosOk;
}

int MemEnv::SyncFile(FileId file) { return Find(file) != nullptr ? kDosOk : kDosInvalidHandle; }

int MemEnv::ReadAt(FileId file, uint64_t offset, void* buf, size_t n, size_t* got) {
  *got = 0;
  Handle* h = Find(file);
  if (h == nullptr) return kDosInvalidHandle;
  if (!h->can_read) return kDosAccessDenied;
  const std::string& b = *h->bytes;
  // Reading at or past the end succeeds with 0 bytes, and past this test the subtraction below
  // cannot wrap. From a file of 10 bytes, 5 bytes at offset 8 give 2.
  if (n == 0 || offset >= b.size()) return kDosOk;
  *got = std::min<uint64_t>(n, b.size() - offset);
  std::memcpy(buf, b.data() + offset, *got);
  return kDosOk;
}

int MemEnv::WriteAt(FileId file, uint64_t offset, const void* buf, size_t n, size_t* written) {
  *written = 0;
  Handle* h = Find(file);
  if (h == nullptr) return kDosInvalidHandle;
  if (!h->can_write) return kDosAccessDenied;
  // The offset is tested first so that the subtraction cannot wrap. A write that does not fit
  // stores nothing.
  if (offset > kMaxFileBytes || n > kMaxFileBytes - offset) return kDosDiskFull;
  if (n == 0) return kDosOk;
  std::string& b = *h->bytes;
  // A gap is filled with zeros: 2 bytes written at 10 into a file of 4 make it 12 long, with 4 to
  // 9 zero.
  if (b.size() < offset + n) b.resize(offset + n, '\0');
  std::memcpy(b.data() + offset, buf, n);
  *written = n;
  return kDosOk;
}

// No position is kept, as reads and writes carry their own offset; just the arguments are checked.
int MemEnv::Seek(FileId file, int64_t offset) {
  if (Find(file) == nullptr) return kDosInvalidHandle;
  return offset < 0 ? kDosSeekError : kDosOk;
}

int MemEnv::FileSize(FileId file, uint64_t* size) {
  *size = 0;
  Handle* h = Find(file);
  if (h == nullptr) return kDosInvalidHandle;
  *size = h->bytes->size();
  return kDosOk;
}

int MemEnv::TruncateFile(FileId file, uint64_t size) {
  Handle* h = Find(file);
  if (h == nullptr) return kDosInvalidHandle;
  // Shrinks only: a size beyond the end leaves the file as it is and still succeeds.
  if (size < h->bytes->size()) h->bytes->resize(size);
  return kDosOk;
}

int MemEnv::CloseFile(FileId file) {
  Handle* h = Find(file);
  if (h == nullptr) return kDosInvalidHandle;
  h->bytes.reset();
  return kDosOk;
}

// Nothing is recorded, so overlapping locks are granted as well.
int MemEnv::LockRange(FileId file, uint32_t, uint32_t) {
  return Find(file) != nullptr ? kDosOk : kDosInvalidHandle;
}

int MemEnv::UnlockRange(FileId file, uint32_t, uint32_t) {
  return Find(file) != nullptr ? kDosOk : kDosInvalidHandle;
}

bool MemEnv::SameFile(FileId a, FileId b) {
  Handle* ha = Find(a);
  Handle* hb = Find(b);
  // Handles are equal when they share one string, which holds even after the file was renamed or
  // removed.
  return ha != nullptr && hb != nullptr && ha->bytes == hb->bytes;
}

bool MemEnv::FileExists(const PStr& path) { return files_.count(Key(path.view())) != 0; }

bool MemEnv::WriteStdout(std::string_view bytes) {
  stdout_.append(bytes);
  return true;
}

bool MemEnv::WriteStderr(std::string_view bytes) {
  stderr_.append(bytes);
  return true;
}

// At the end of the text this succeeds with 0 bytes. stdin_pos_ advances by what was copied, so it
// cannot pass the end.
int MemEnv::ReadStdin(void* buf, size_t n, size_t* got) {
  *got = std::min(n, stdin_.size() - stdin_pos_);
  if (*got == 0) return kDosOk;
  std::memcpy(buf, stdin_.data() + stdin_pos_, *got);
  stdin_pos_ += *got;
  return kDosOk;
}

int MemEnv::RenameFile(const PStr& from, const PStr& to) {
  auto it = files_.find(Key(from.view()));
  if (it == files_.end()) return kDosFileNotFound;
  // The string is held here before the old entry goes, so renaming a file to its own name keeps
  // it. A file already at the target name is replaced.
  Bytes b = it->second;
  files_.erase(it);
  files_[Key(to.view())] = b;
  return kDosOk;
}

int MemEnv::RemoveFile(const PStr& path) {
  return files_.erase(Key(path.view())) != 0 ? kDosOk : kDosFileNotFound;
}

void MemEnv::Exit(int) {
  // Nothing run on this Env may end the process: the reporter of a fuzz
  // target or test records and returns.
  std::abort();
}

}  // namespace pv
