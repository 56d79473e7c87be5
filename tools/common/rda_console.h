#ifndef PV_TOOLS_COMMON_RDA_CONSOLE_H_
#define PV_TOOLS_COMMON_RDA_CONSOLE_H_

// What the tool shows and how it hears the engine: buffered standard
// output, error lines on standard error, a progress line for long work,
// and a reporter that keeps the engine's message instead of ending the
// process. Everything goes through the platform Env.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/errors.h"
#include "support/pstr.h"

namespace pv {

// Where standard output is a terminal, a person reads it: every control
// character of what the tool writes there is shown escaped (line feeds and
// tabs stay, they shape the text; support/terminal_text.h). Files and
// pipes get the bytes as they are.
//
// Writes `bytes` to standard output so; `terminal` says whether it is one
// (asked once by the writer), and *held keeps the end of a character that
// a piece cut, to go out with the next piece (flushed by a last call with
// no bytes). False when standard output refused a byte.
bool WriteStdoutShown(std::string_view bytes, bool terminal, std::string* held);

// Standard output, written in large pieces.
class Output {
 public:
  Output();
  ~Output() { Flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Write(std::string_view text);
  Output& operator<<(std::string_view text) {
    Write(text);
    return *this;
  }
  // False when standard output refused a byte (a closed pipe, a full disk).
  bool Flush();
  // A path or a text placed inside one line: where standard output is a
  // terminal, its line feeds and tabs are shown escaped too, so that it
  // cannot break the line; elsewhere the text as it is.
  std::string OneLine(std::string_view text) const;
  bool terminal() const { return terminal_; }

 private:
  std::string buffer_;
  std::string held_;
  bool terminal_;
  bool failed_ = false;
};

// Writes "rda: " + text + "\n" to standard error. The text is one line:
// where standard error is a terminal, its control characters, line feeds
// included, are shown escaped, so that a name holding a line end cannot
// show a line of its own.
void PrintError(std::string_view text);

// A line on standard error that tells how far long work has come. It shows
// only when standard error is a terminal and the work has run for more than
// a second, and it is wiped when the work is done.
class Progress {
 public:
  // `what` names the work ("čtení vět"); `total` the units to do.
  Progress(std::string what, int64_t total);
  ~Progress() { Done(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // `done` units are finished. Cheap: looks at the clock every 256 calls.
  void Update(int64_t done) {
    if (enabled_ && (++calls_ & 0xFF) == 0) Show(done);
  }
  void Done();

 private:
  void Show(int64_t done);

  std::string what_;
  int64_t total_;
  bool enabled_;
  uint32_t start_ms_ = 0;
  uint32_t last_ms_ = 0;  // when the line was last shown
  uint32_t calls_ = 0;
  bool shown_ = false;
};

// The tool's reporter: keeps the first failure the engine, the index or a
// program's check reports, instead of ending the process. A command makes
// one for the work whose failure it will show and gives it in the Options
// of every file of that work (ToolOptions, tools/common/rda_file.h).
class ErrorCapture final : public Reporter {
 public:
  ErrorCapture() = default;
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  // Keeps the failure unless one is kept already: the engine's later
  // reports of the same failure add nothing.
  void Report(const Failure& failure) override;

  // Forgets a failure kept before a new piece of work; returns the capture.
  ErrorCapture& Restart() {
    has_message_ = false;
    return *this;
  }

  // True when a failure came since construction, Restart or the last Take.
  bool Has() const { return has_message_; }
  // The first message since then, as UTF-8 (see EngineMessageToUtf8 for
  // `paths`), and forgets it.
  std::string Take(const std::vector<std::string>& paths);
  // The same as the run that made it would show it: MessageText below.
  // Empty when no message came.
  std::string TakeAsRun();

 private:
  bool has_message_ = false;
  Failure failure_;
};

// "Chyba: " and a message as a run shows it on a UTF-8 terminal (see
// ConsoleText), on one line.
std::string MessageText(const PStr& message, MessagePage page, const PStr& subject);
inline std::string MessageText(const Failure& failure) {
  return MessageText(failure.message, failure.page, failure.path);
}

}  // namespace pv

#endif  // PV_TOOLS_COMMON_RDA_CONSOLE_H_
