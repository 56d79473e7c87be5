/*
 * Carries the tool's output and messages to the Env, escaping control characters where the stream
 * is a terminal. Output gathers text and passes it in chunks to WriteStdoutShown, which holds back
 * a cut UTF-8 character; Flush, which the destructor also calls, sends the rest. Progress keeps
 * rewriting one line on standard error. ErrorCapture stores a Failure and makes text of it only
 * when it is taken.
 */
#include "tools/common/rda_console.h"

#include "support/console.h"
#include "support/errors.h"
#include "support/platform.h"
#include "support/terminal_text.h"
#include "tools/common/rda_text.h"

namespace pv {

namespace {

constexpr size_t kOutputChunk = 1 << 16;
constexpr uint32_t kProgressDelayMs = 1000;
constexpr uint32_t kProgressStepMs = 200;

}  // namespace

bool WriteStdoutShown(std::string_view bytes, bool terminal, std::string* held) {
  if (!terminal) return bytes.empty() || GetEnv()->WriteStdout(bytes);
  std::string text = std::move(*held);
  // A moved-from string has no certain content, so it is emptied explicitly.
  held->clear();
  text.append(bytes);
  // A piece that ends inside a character keeps its start for the next.
  if (!bytes.empty()) {
    size_t cut = text.size();
    // Three bytes back are enough, since a cut character has at most three of its four bytes. For
    // a text ending in E2 82, the first step meets a continuation byte and the second finds E2,
    // whose length 3 exceeds 2, so both bytes are held.
    for (size_t back = 1; back <= 3 && back <= text.size(); back++) {
      const uint8_t b = static_cast<uint8_t>(text[text.size() - back]);
      if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
      const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (length > back) cut = text.size() - back;
      break;
    }
    held->assign(text, cut, std::string::npos);
    text.resize(cut);
  }
  return text.empty() || GetEnv()->WriteStdout(TerminalUtf8(text, Layout::kKeep));
}

Output::Output() : terminal_(GetEnv()->IsTerminal(Env::Stream::kStdout)) {}

void Output::Write(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= kOutputChunk) {
    // After a failure nothing more is written, but the buffer is still emptied, so that long
    // output does not pile up in memory.
    if (!failed_ && !WriteStdoutShown(buffer_, terminal_, &held_)) failed_ = true;
    buffer_.clear();
  }
}

bool Output::Flush() {
  if (!failed_ && !buffer_.empty() && !WriteStdoutShown(buffer_, terminal_, &held_)) {
    failed_ = true;
  }
  // Sent after the buffer, because writing the buffer may just have put a cut end into held_.
  buffer_.clear();
  // A character cut at the very end goes out as it is.
  if (!failed_ && !held_.empty() && !WriteStdoutShown("", terminal_, &held_)) failed_ = true;
  held_.clear();
  return !failed_;
}

std::string Output::OneLine(std::string_view text) const {
  return terminal_ ? TerminalUtf8(text, Layout::kEscape) : std::string(text);
}

void PrintError(std::string_view text) {
  std::string line = "rda: ";
  if (GetEnv()->IsTerminal(Env::Stream::kStderr)) {
    line += TerminalUtf8(text, Layout::kEscape);
  } else {
    line.append(text);
  }
  line.push_back('\n');
  GetEnv()->WriteStderr(line);
}

Progress::Progress(std::string what, int64_t total)
    : what_(std::move(what)), total_(total), enabled_(GetEnv()->IsTerminal(Env::Stream::kStderr)) {
  if (enabled_) start_ms_ = GetEnv()->TickMs();
}

void Progress::Show(int64_t done) {
  const uint32_t now = GetEnv()->TickMs();
  // The unsigned difference stays right when the tick count wraps: from 4294967000 to 704 it is
  // 1000.
  if (now - start_ms_ < kProgressDelayMs) return;
  if (shown_ && now - last_ms_ < kProgressStepMs) return;
  last_ms_ = now;
  std::string line = "\r" + what_ + ": " + std::to_string(done);
  // A total of 0 shows the bare count, which also avoids dividing by zero; 50 of 200 shows 25 %.
  if (total_ > 0) {
    line += " / " + std::to_string(total_) + " (" + std::to_string(done * 100 / total_) + " %)";
  }
  // The spaces cover the end of a slightly longer line shown before.
  line += "   ";
  GetEnv()->WriteStderr(line);
  shown_ = true;
}

void Progress::Done() {
  // A second call, such as the destructor's after an explicit one, writes nothing.
  if (!shown_) return;
  // Wipe the line so that what follows starts on a clean one.
  GetEnv()->WriteStderr("\r\x1b[K");
  shown_ = false;
}

void ErrorCapture::Report(const Failure& failure) {
  if (has_message_) return;
  has_message_ = true;
  failure_ = failure;
}

std::string ErrorCapture::Take(const std::vector<std::string>& paths) {
  if (!has_message_) return std::string();
  // Only the flag is cleared; failure_ keeps its content, which is still needed below.
  has_message_ = false;
  std::vector<std::string> named = paths;
  if (!failure_.path.empty()) named.push_back(failure_.path.str());
  return EngineMessageToUtf8(failure_.message, named, failure_.page);
}

std::string ErrorCapture::TakeAsRun() {
  if (!has_message_) return std::string();
  has_message_ = false;
  return MessageText(failure_.message, failure_.page, failure_.path);
}

std::string MessageText(const PStr& message, MessagePage page, const PStr& subject) {
  std::string text = ConsoleText(message, page, subject, ConsoleForm::kUtf8);
  // Each character is replaced singly, so a CR LF pair becomes two spaces.
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return "Chyba: " + text;
}

}  // namespace pv
