#include "tools/common/raw_file.h"

#include <algorithm>

#include <cstring>

#include "support/share.h"

namespace pv {

namespace {
constexpr size_t kCacheBytes = 1 << 20;
constexpr int kShareAll = 4;  // others may read and write
}  // namespace

RawFile::~RawFile() {
  if (file_ != kNoFile) GetEnv()->CloseFile(file_);
}

int RawFile::Open(const std::string& path) {
  Env* env = GetEnv();
  // A file another process holds is waited for, as the engine does.
  const int rc = OpenWaiting(env, PStr(path), Access::kRead, kShareAll, &file_);
  if (rc != kDosOk) return rc;
  return env->FileSize(file_, &size_);
}

bool RawFile::Read(uint64_t offset, void* buf, size_t n) {
  if (file_ == kNoFile || offset > size_ || n > size_ - offset) return false;
  if (n > kCacheBytes) {
    size_t got = 0;
    error_ = GetEnv()->ReadAt(file_, offset, buf, n, &got);
    return error_ == kDosOk && got == n;
  }
  if (offset < cache_start_ || offset + n > cache_start_ + cache_.size()) {
    // A piece of the file, never more than it holds from there.
    cache_.resize(static_cast<size_t>(std::min<uint64_t>(kCacheBytes, size_ - offset)));
    size_t got = 0;
    error_ = GetEnv()->ReadAt(file_, offset, cache_.data(), cache_.size(), &got);
    cache_.resize(error_ == kDosOk ? got : 0);
    cache_start_ = offset;
    if (error_ != kDosOk || got < n) return false;
  }
  std::memcpy(buf, cache_.data() + (offset - cache_start_), n);
  return true;
}

}  // namespace pv
