/*
 * Splits a file into lines, character fields and numbers on top of a one-byte lookahead. The
 * reading methods look at a byte with Peek, which refills buf_ once it is used up, and consume it
 * with Advance. Advance checks no bound, so it may only follow a Peek that returned a byte.
 */
#include "recfile/text_reader.h"

#include <string_view>

#include "support/number_text.h"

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
    // With len_ cut to pos_ and eof_ set, later calls find the buffer used up and return -1
    // without another read.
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
    // This Peek may load the next block, so a CR that ends one block still pairs with an LF that
    // starts the next.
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
    // Bytes past the limit are counted but not stored: a run of 33 is consumed whole, then
    // reported as kBad.
    if (length < kMaxNumberRun) run += static_cast<char>(c);
    length++;
    Advance();
    c = Peek();
  }
  if (length > kMaxNumberRun) return Number::kBad;
  return ParseDecimal(run, value) ? Number::kOk : Number::kBad;
}

bool ParseDecimal(const PStr& s, int32_t* value) {
  std::string_view v = s.view();
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return DecimalTextToInt(v, value);
}

}  // namespace pv
