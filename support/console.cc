/*
 * Works out from the environment how messages should look on the console, and converts a message
 * to that form. ReadConsoleSettings gathers the form and the pause flag, and the form is then
 * passed to ConsoleText. ConsoleText handles a message as two parts, the path copy at its start
 * and the rest, because the two can be in different encodings. AnswerInfoRequest stands apart and
 * answers the help and version requests.
 */
#include "support/console.h"

#include <algorithm>

#include "support/kamenicky.h"
#include "support/terminal_text.h"

#ifndef PV_VERSION
#error "PV_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace pv {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Folds only the ASCII letters, by hand, so the result does not depend on the C locale in force.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// A name of the file system as it spells it, in valid UTF-8.
void AppendName(std::string_view name, std::string* out) {
  size_t i = 0;
  while (i < name.size()) {
    const size_t start = i;
    uint32_t code_point;
    if (DecodeUtf8(name, &i, &code_point)) {
      out->append(name.substr(start, i - start));
    } else {
      // Each byte of a sequence that is no character shows as one mark.
      AppendUtf8(kReplacement, out);
      // A failed decode may have moved i, so it restarts one byte after the start: C0 AF gives two
      // marks, and the loop still advances.
      i = start + 1;
    }
  }
}

}  // namespace

bool LocaleIsUtf8(Env* env) {
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    if (env->GetVariable(name, &locale) && !locale.empty()) break;
    // With no usable variable the string ends up empty, holds no dot, and the answer is false.
    locale.clear();
  }
  const size_t dot = locale.find('.');
  if (dot == std::string::npos) return false;
  std::string_view charset = std::string_view(locale).substr(dot + 1);
  // Without an "@" find gives npos, and substr then keeps the whole charset.
  charset = charset.substr(0, charset.find('@'));
  return SameLetters(charset, "utf-8") || SameLetters(charset, "utf8");
}

ConsoleForm ChooseConsoleForm(Env* env) {
  std::string choice;
  if (env->GetVariable("PV_CONSOLE", &choice)) {
    if (SameLetters(choice, "utf-8") || SameLetters(choice, "utf8")) return ConsoleForm::kUtf8;
    if (SameLetters(choice, "bytes")) return ConsoleForm::kBytes;
  }
  return LocaleIsUtf8(env) ? ConsoleForm::kUtf8 : ConsoleForm::kBytes;
}

ConsoleSettings ReadConsoleSettings(Env* env) {
  ConsoleSettings settings;
  settings.form = ChooseConsoleForm(env);
  std::string pause;
  settings.pause = env->IsTerminal(Env::Stream::kStdin) && env->IsTerminal(Env::Stream::kStdout) &&
                   !(env->GetVariable("PV_PAUSE", &pause) && pause == "0");
  return settings;
}

std::string ConsoleText(const PStr& message, MessagePage page, const PStr& subject,
                        ConsoleForm form, bool terminal) {
  const std::string_view bytes = message.view();
  if (form == ConsoleForm::kBytes && !terminal) return std::string(bytes);

  std::string out;
  out.reserve(bytes.size() * 2);
  // A path longer than the message is cut to it: for a 4-byte message, named is at most 4 and rest
  // is empty.
  const size_t named = std::min(static_cast<size_t>(subject.size()), bytes.size());
  std::string rest;
  if (form == ConsoleForm::kBytes) {
    out = TerminalBytes(bytes.substr(0, named), Layout::kEscape, /*upper_controls=*/true);
    rest = bytes.substr(named);
  } else {
    AppendName(subject.view().substr(0, named), &out);
    // Escaping comes after AppendName, so TerminalUtf8 gets valid UTF-8 even from a path that is
    // not.
    if (terminal) out = TerminalUtf8(out, Layout::kEscape);
    for (const char c : bytes.substr(named)) {
      const uint8_t b = static_cast<uint8_t>(c);
      AppendUtf8(page == MessagePage::kKamenicky ? KamenickyCodePoint(b) : Windows1250CodePoint(b),
                 &rest);
    }
  }
  // No byte of a longer UTF-8 character is a CR.
  if (!terminal) {
    // The subject is already in out, so its CRs become line ends here too.
    out += rest;
    for (char& c : out) {
      if (c == '\r') c = '\n';
    }
    return out;
  }
  // On a terminal every piece between the CRs is shown escaped.
  size_t from = 0;
  for (;;) {
    const size_t cr = rest.find('\r', from);
    // At the last piece cr is npos; the count is then huge and substr stops at the end of rest.
    const std::string_view piece = std::string_view(rest).substr(from, cr - from);
    // Upper controls stay raw here, unlike in the subject, because bytes 0x80..0x9F can be letters
    // of the message's code page.
    out += form == ConsoleForm::kBytes ? TerminalBytes(piece, Layout::kEscape, false)
                                       : TerminalUtf8(piece, Layout::kEscape);
    if (cr == std::string::npos) break;
    out += '\n';
    from = cr + 1;
  }
  return out;
}

std::string_view SuiteVersion() { return PV_VERSION; }

std::string VersionText(std::string_view program) {
  std::string text(program);
  text += ' ';
  text += SuiteVersion();
  text += '\n';
  return text;
}

bool AnswerInfoRequest(int argc, const char* const* argv, std::string_view program,
                       std::string_view help, int* exit_code) {
  if (argc != 2) return false;
  const std::string_view arg = argv[1];
  std::string text;
  if (arg == "--help" || arg == "-h") {
    text = help;
  } else if (arg == "--version") {
    text = VersionText(program);
  } else {
    return false;
  }
  *exit_code = GetEnv()->WriteStdout(text) ? 0 : 1;
  // A refused write still counts as answered; only the exit code tells.
  return true;
}

}  // namespace pv
