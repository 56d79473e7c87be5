#ifndef PV_SUPPORT_CONSOLE_H_
#define PV_SUPPORT_CONSOLE_H_

// What a person reads on the console. The system builds its messages as
// bytes: the engine's in Windows-1250, the programs' own and the index's in
// Kamenický. A console line goes out in one of two forms:
//
//   bytes  the message's own bytes, as the programs have always written
//          them; what a reader in the C locale, or any locale that is not
//          UTF-8, gets.
//   UTF-8  each part of the message converted from the code page it was
//          built in, for a user whose locale speaks UTF-8: a terminal, a
//          pipe, a log file or a cron mail alike.
//
// Nothing is guessed from the bytes: every message comes with the code
// page it was built in.

#include <cstdint>
#include <string>
#include <string_view>

#include "support/platform.h"
#include "support/pstr.h"

namespace pv {

// The code page a message was built in.
enum class MessagePage : uint8_t {
  kKamenicky,    // the programs' own messages and the index's
  kWindows1250,  // the record-file engine's
};

enum class ConsoleForm : uint8_t { kBytes, kUtf8 };

// True when the user's locale names UTF-8 as its character set. The
// locale is the value of the first of LC_ALL, LC_CTYPE and LANG (read
// through `env`) that is set and not empty; its character set is the part
// after its "." and before an "@" ("cs_CZ.UTF-8", "C.utf8",
// "sr_RS.UTF-8@latin"), in any letter case, with or without the "-". Only
// the name counts: the programs use nothing else of a locale, so a UTF-8
// locale that is not installed on the machine still tells which character
// set its user reads, and "C", "POSIX" and a name without a character set
// ("cs_CZ") are not UTF-8.
bool LocaleIsUtf8(Env* env);

// The form of the messages. The variable PV_CONSOLE decides when it is
// "utf-8" or "bytes" (in any letter case; another value counts as unset);
// otherwise UTF-8 when LocaleIsUtf8, the bytes when not, whatever the
// output is.
ConsoleForm ChooseConsoleForm(Env* env);

// How a program shows its fatal message, read once by its main.
struct ConsoleSettings {
  ConsoleForm form = ConsoleForm::kBytes;
  // The message is followed by "Stiskněte Enter." and the run waits for a
  // line: only when standard input and standard output are both a
  // terminal (someone there sees the prompt and can answer it), and not
  // when the variable PV_PAUSE is "0".
  bool pause = false;
};
ConsoleSettings ReadConsoleSettings(Env* env);

// A message as the console shows it, without a line end.
//
// `subject`, when not empty, is the file path that the message begins
// with, in the path's own bytes: the first subject.size() bytes of the
// message are its copy of the path, which went through the message's
// code-page conversion with the rest (the engine converts whole messages
// from Kamenický to Windows-1250).
//
// The byte form is the message, byte for byte. The UTF-8 form is the
// subject as the file system spells it (a byte that belongs to no valid
// UTF-8 character shows as U+FFFD), then the rest of the message with
// every byte converted from `page` (a Kamenický byte that is no letter as
// the IBM PC character of that byte; see KamenickyCodePoint); a CR, with
// which a terminal would write the rest of the line over its beginning,
// becomes a line end.
//
// For a `terminal`, in either form, no control character of the message
// goes out raw (support/terminal_text.h): the subject's controls, its line
// ends and its bytes 0x80..0x9F in the byte form included, are shown
// escaped, the rest's too but for a CR, which becomes a line end.
std::string ConsoleText(const PStr& message, MessagePage page, const PStr& subject,
                        ConsoleForm form, bool terminal = false);

// The suite's version ("1.0.0"), set once in the build.
std::string_view SuiteVersion();
// "PROGRAM 1.0.0\n": what --version shows.
std::string VersionText(std::string_view program);

// The requests a program answers instead of running when one of them is
// its only argument: "--help" or "-h" writes `help` (UTF-8), "--version"
// the VersionText, to standard output. argv[0] is the program. Returns
// true when the arguments were such a request, with *exit_code 0 (1 when
// standard output refused the text); any other argument list is left to
// the program.
bool AnswerInfoRequest(int argc, const char* const* argv, std::string_view program,
                       std::string_view help, int* exit_code);

}  // namespace pv

#endif  // PV_SUPPORT_CONSOLE_H_
