#include "recfile/text_reader.h"

namespace pv {

namespace {
constexpr int kEndOfText = 26;
constexpr int kMaxNumberRun = 32;
bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }
}  // namespace

int TextReader::Peek() {
  if (pos_ == len_) {
    if (eof_) return -1;
    size_t got = 0;
    int rc = env_->ReadAt(file_, offset_, buf_, sizeof(buf_), &got);
    if (rc != kDosOk) {
      error_ = rc;
      got = 0;
    }
    if (got == 0) {
      eof_ = true;
      return -1;
    }
    offset_ += got;
    len_ = got;
    pos_ = 0;
  }
  int c = buf_[pos_];
  if (c == kEndOfText) {
    eof_ = true;  // nothing after it counts
    len_ = pos_;
    return -1;
  }
  return c;
}

bool TextReader::AtEnd() { return Peek() < 0; }

void TextReader::SkipLineEnd() {
  int c = Peek();
  if (c == '\r') {
    Advance();
    if (Peek() == '\n') Advance();
  } else if (c == '\n') {
    Advance();
  }
}

PStr TextReader::ReadLine() {
  PStr line;
  for (int c = Peek(); c >= 0 && !IsLineEnd(c); c = Peek()) {
    line += static_cast<char>(c);
    Advance();
  }
  SkipLineEnd();
  return line;
}

PStr TextReader::ReadChars(int n) {
  PStr s;
  for (int c = Peek(); s.size() < n && c >= 0 && !IsLineEnd(c); c = Peek()) {
    s += static_cast<char>(c);
    Advance();
  }
  return s;
}

void TextReader::SkipLine() {
  for (int c = Peek(); c >= 0 && !IsLineEnd(c); c = Peek()) Advance();
  SkipLineEnd();
}

TextReader::Number TextReader::ReadInteger(int32_t* value) {
  int c = Peek();
  while (c >= 0 && c <= ' ') {
    Advance();
    c = Peek();
  }
  if (c < 0) return Number::kEnd;
  PStr run;
  int length = 0;
  while (c > ' ') {
    if (length < kMaxNumberRun) run += static_cast<char>(c);
    length++;
    Advance();
    c = Peek();
  }
  if (length > kMaxNumberRun) return Number::kBad;
  return ParseDecimal(run, value) ? Number::kOk : Number::kBad;
}

bool ParseDecimal(const PStr& s, int32_t* value) {
  int i = 0, n = s.size();
  while (i < n && s[i] == ' ') i++;
  while (n > i && s[n - 1] == ' ') n--;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    i++;
  }
  if (i == n) return false;
  int64_t v = 0;
  for (; i < n; i++) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

}  // namespace pv
