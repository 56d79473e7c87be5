#ifndef PV_SUPPORT_PSTR_H_
#define PV_SUPPORT_PSTR_H_

// PStr: the system's short string. A length byte and up to 255 bytes of
// Kamenický text, with a capacity fixed when the variable is declared.
// Storing or appending cuts silently at the capacity; nothing is ever
// allocated on the heap. Ordering is bytewise unsigned, a prefix first.

#include <compare>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace pv {

class PStr {
 public:
  static constexpr int kMaxCapacity = 255;

  PStr() : cap_(kMaxCapacity), len_(0) {}
  // Capacity 255, text cut to 255 bytes.
  PStr(const char* s) : PStr(std::string_view(s)) {}                     // NOLINT: implicit
  PStr(std::string_view s) : cap_(kMaxCapacity), len_(0) { Assign(s); }  // NOLINT
  // An empty text of the given capacity (1 to 255; other values count as 255).
  static PStr WithCapacity(int capacity) {
    PStr p;
    p.cap_ = (capacity >= 1 && capacity <= kMaxCapacity) ? capacity : kMaxCapacity;
    return p;
  }
  static PStr WithCapacity(int capacity, std::string_view s) {
    PStr p = WithCapacity(capacity);
    p.Assign(s);
    return p;
  }

  // Copying makes an equal text of the same capacity.
  PStr(const PStr& o) : cap_(o.cap_), len_(o.len_) { std::memcpy(buf_, o.buf_, len_); }
  // Assigning keeps this variable's capacity and cuts the text to it.
  PStr& operator=(const PStr& o) {
    if (this != &o) Assign(o.view());
    return *this;
  }

  // Stores s, keeping its first capacity() bytes.
  void Assign(std::string_view s) {
    len_ = static_cast<uint8_t>(s.size() < cap_ ? s.size() : cap_);
    if (len_) std::memmove(buf_, s.data(), len_);
  }
  // Appends as much of s as still fits.
  PStr& Append(std::string_view s) {
    size_t room = cap_ - len_;
    size_t n = s.size() < room ? s.size() : room;
    if (n) std::memmove(buf_ + len_, s.data(), n);
    len_ = static_cast<uint8_t>(len_ + n);
    return *this;
  }
  PStr& Append(char c) {
    if (len_ < cap_) buf_[len_++] = static_cast<uint8_t>(c);
    return *this;
  }
  PStr& operator+=(std::string_view s) { return Append(s); }
  PStr& operator+=(const PStr& s) { return Append(s.view()); }
  PStr& operator+=(char c) { return Append(c); }

  // Shortens the text to n bytes (no effect when it is already shorter).
  void Truncate(int n) {
    if (n < 0) n = 0;
    if (n < len_) len_ = static_cast<uint8_t>(n);
  }
  void Clear() { len_ = 0; }

  int size() const { return len_; }
  bool empty() const { return len_ == 0; }
  int capacity() const { return cap_; }
  const char* data() const { return reinterpret_cast<const char*>(buf_); }
  char* mutable_data() { return reinterpret_cast<char*>(buf_); }
  // Byte i counted from 0 (the system's position i + 1). No bounds check
  // beyond the capacity of the storage.
  uint8_t operator[](int i) const { return buf_[i]; }
  uint8_t& operator[](int i) { return buf_[i]; }
  uint8_t back() const { return buf_[len_ - 1]; }

  std::string_view view() const { return std::string_view(data(), len_); }
  std::string str() const { return std::string(view()); }

  friend bool operator==(const PStr& a, const PStr& b) { return a.view() == b.view(); }
  friend bool operator==(const PStr& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const PStr& a, const char* b) { return a.view() == std::string_view(b); }
  // Bytewise unsigned order (std::string_view compares as unsigned char).
  friend std::strong_ordering operator<=>(const PStr& a, const PStr& b) {
    int c = a.view().compare(b.view());
    return c < 0   ? std::strong_ordering::less
           : c > 0 ? std::strong_ordering::greater
                   : std::strong_ordering::equal;
  }

 private:
  uint8_t cap_;
  uint8_t len_;
  uint8_t buf_[kMaxCapacity];
};

inline PStr operator+(const PStr& a, std::string_view b) {
  PStr r(a.view());
  r.Append(b);
  return r;
}
inline PStr operator+(const PStr& a, const PStr& b) { return a + b.view(); }
inline PStr operator+(const PStr& a, const char* b) { return a + std::string_view(b); }

}  // namespace pv

#endif  // PV_SUPPORT_PSTR_H_
