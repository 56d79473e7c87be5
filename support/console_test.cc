#include "support/console.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "support/kamenicky.h"
#include "testing/fault_env.h"

namespace pv {
namespace {

// A console whose streams and variables the test sets; standard output is
// kept.
class ConsoleEnv : public FaultEnv {
 public:
  bool terminal = false;
  std::map<std::string, std::string> variables;
  std::string out;
  bool write_works = true;

  bool IsTerminal(Stream) override { return terminal; }
  bool GetVariable(std::string_view name, std::string* value) override {
    auto it = variables.find(std::string(name));
    if (it == variables.end()) return false;
    *value = it->second;
    return true;
  }
  bool WriteStdout(std::string_view bytes) override {
    out.append(bytes);
    return write_works;
  }
};

TEST(LocaleIsUtf8, TheFirstOfLcAllLcCtypeAndLangThatIsSetNamesTheCharacterSet) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  };
  for (const Case& c : std::initializer_list<Case>{
           {nullptr, nullptr, nullptr, false},  // nothing set: the C locale
           {nullptr, nullptr, "cs_CZ.UTF-8", true},
           {nullptr, nullptr, "C.utf8", true},
           {nullptr, nullptr, "sr_RS.UTF-8@latin", true},
           {nullptr, nullptr, "xx_YY.UTF-8", true},  // not installed: the name still tells
           {nullptr, nullptr, "cs_CZ", false},       // no character set named
           {nullptr, nullptr, "cs_CZ.ISO-8859-2", false},
           {nullptr, nullptr, "C", false},
           {nullptr, nullptr, "POSIX", false},
           {nullptr, "C.UTF-8", "C", true},  // LC_CTYPE before LANG
           {nullptr, "C", "C.UTF-8", false},
           {"C", "C.UTF-8", "cs_CZ.UTF-8", false},  // LC_ALL before both
           {"cs_CZ.UTF-8", "C", "C", true},
           {"", "C.UTF-8", nullptr, true},  // empty counts as unset
           {"", "", "C.UTF-8", true}}) {
    ConsoleEnv env;
    if (c.lc_all != nullptr) env.variables["LC_ALL"] = c.lc_all;
    if (c.lc_ctype != nullptr) env.variables["LC_CTYPE"] = c.lc_ctype;
    if (c.lang != nullptr) env.variables["LANG"] = c.lang;
    EXPECT_EQ(LocaleIsUtf8(&env), c.utf8)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(ChooseConsoleForm, Utf8WithAUtf8LocaleOnAnyOutputUnlessPvConsoleSaysOtherwise) {
  struct Case {
    const char* pv_console;
    bool terminal;
    const char* lang;
    ConsoleForm form;
  };
  constexpr ConsoleForm kB = ConsoleForm::kBytes, kU = ConsoleForm::kUtf8;
  for (const Case& c :
       std::initializer_list<Case>{{nullptr, true, "cs_CZ.UTF-8", kU},
                                   {nullptr, false, "cs_CZ.UTF-8", kU},  // a file or a pipe alike
                                   {nullptr, true, "C", kB},
                                   {nullptr, false, "cs_CZ.ISO-8859-2", kB},
                                   {"utf-8", false, "C", kU},
                                   {"UTF8", false, "C", kU},
                                   {"bytes", true, "C.UTF-8", kB},
                                   {"BYTES", false, "C.UTF-8", kB},
                                   {"latin2", true, "C.UTF-8", kU},  // not a choice: as if unset
                                   {"", false, "C", kB}}) {
    ConsoleEnv env;
    env.terminal = c.terminal;
    env.variables["LANG"] = c.lang;
    if (c.pv_console != nullptr) env.variables["PV_CONSOLE"] = c.pv_console;
    EXPECT_EQ(ChooseConsoleForm(&env), c.form)
        << (c.pv_console ? c.pv_console : "(unset)") << " " << c.terminal << " " << c.lang;
  }
}

TEST(ConsoleText, TheByteFormIsTheMessageItself) {
  const PStr kam = KamenickyText("Proveďte indexaci.\rdál");
  for (MessagePage page : {MessagePage::kKamenicky, MessagePage::kWindows1250}) {
    EXPECT_EQ(ConsoleText(kam, page, PStr(), ConsoleForm::kBytes), kam.str());
    EXPECT_EQ(ConsoleText(PStr("\x81\xB0\xFF"), page, PStr("\x81"), ConsoleForm::kBytes),
              "\x81\xB0\xFF");
  }
}

TEST(ConsoleText, Utf8ConvertsFromTheCodePageTheMessageWasBuiltIn) {
  struct Case {
    const char* message;
    MessagePage page;
    const char* utf8;
  };
  constexpr MessagePage kKam = MessagePage::kKamenicky, k1250 = MessagePage::kWindows1250;
  for (const Case& c : std::initializer_list<Case>{
           // The program's own message and the engine's, the same letters
           // in their two code pages.
           {"PV150: neplatn\x98 m\x88s\xA1"
            "c md",
            kKam, "PV150: neplatný měsíc md"},
           {"X.RDA: chyb\xED koncov\xE1 v\xECta", k1250, "X.RDA: chybí koncová věta"},
           {"\xA9\xE8", kKam, "řΦ"},  // 232: no letter, the PC character
           {"\xB3\xC4\xFF", kKam, "│─\u00A0"},
           {"\x81\xE8", k1250, "\uFFFDč"},  // 129 is empty in Windows-1250
           // A CR starts a new line instead of overwriting this one.
           {"A.X__: chyba\rProve\x83te indexaci.", kKam, "A.X__: chyba\nProveďte indexaci."},
           {"D.RDA: 12\r\xE8", k1250, "D.RDA: 12\nč"}}) {
    EXPECT_EQ(ConsoleText(PStr(c.message), c.page, PStr(), ConsoleForm::kUtf8), c.utf8)
        << c.message;
  }
}

TEST(ConsoleText, TheSubjectShowsAsTheFileSystemSpellsIt) {
  // The engine's copy of "účty/A.RDA" went through its conversion and is
  // no longer the path; the subject carries the path's own bytes.
  const std::string path = "\xC3\xBA\xC4\x8Dty/A.RDA";
  std::string copy = path;
  copy[1] = '\xE5';  // what the conversion made of one byte
  const PStr message(copy + ": chyba p\xF8i sd\xEDlen\xED");
  EXPECT_EQ(ConsoleText(message, MessagePage::kWindows1250, PStr(path), ConsoleForm::kUtf8),
            "účty/A.RDA: chyba při sdílení");
  EXPECT_EQ(ConsoleText(message, MessagePage::kWindows1250, PStr(path), ConsoleForm::kBytes),
            message.str());

  struct Case {
    const char* subject;
    const char* message;
    const char* utf8;
  };
  for (const Case& c : std::initializer_list<Case>{
           // Bytes that are no UTF-8 (a Kamenický name) show as U+FFFD.
           {"\x9E\x41.RDA", "\x9E\x41.RDA: x", "\uFFFD\x41.RDA: x"},
           {"\xC3", "\xC3: x", "\uFFFD: x"},                     // cut short
           {"\xC0\xAF", "\xC0\xAF: x", "\uFFFD\uFFFD: x"},       // overlong "/"
           {"\xED\xA0\x80", "abc: x", "\uFFFD\uFFFD\uFFFD: x"},  // a surrogate
           {"\xF0\x9F\x93\x81", "abcd", "\U0001F4C1"},           // the whole message
           {"a\rb", "a\rb: x", "a\nb: x"},
           {"LONGER THAN THE MESSAGE", "LONG", "LONG"}}) {
    EXPECT_EQ(
        ConsoleText(PStr(c.message), MessagePage::kKamenicky, PStr(c.subject), ConsoleForm::kUtf8),
        c.utf8)
        << c.subject;
  }
}

TEST(ConsoleText, OnATerminalNoControlOfTheMessageGoesOutRaw) {
  // The subject's controls (a line end that would forge a second line, an
  // OSC that retitles the window, a C1 CSI) and the rest's; a CR of the
  // message itself still starts a line, and the letters of its code page
  // stay in the byte form.
  struct Case {
    const char* subject;
    const char* message;
    ConsoleForm form;
    const char* shown;
  };
  constexpr ConsoleForm kB = ConsoleForm::kBytes, kU = ConsoleForm::kUtf8;
  for (const Case& c : std::initializer_list<Case>{
           {"x\x1b]0;t\a.RDA", "x\x1b]0;t\a.RDA: chyba", kU, "x\\x1b]0;t\\x07.RDA: chyba"},
           {"x\x1b]0;t\a.RDA", "x\x1b]0;t\a.RDA: chyba", kB, "x\\x1b]0;t\\x07.RDA: chyba"},
           {"a\nChyba: b", "a\nChyba: b: x", kU, "a\\x0aChyba: b: x"},
           {"c\xC2\x9B"
            "2J",
            "c\xC2\x9B"
            "2J: x",
            kU, "c\\x9b2J: x"},
           {"c\xC2\x9B"
            "2J",
            "c\xC2\x9B"
            "2J: x",
            kB, "c\xC2\\x9b2J: x"},
           {"", "ID\x1b[1m: chyba\rdal", kU, "ID\\x1b[1m: chyba\ndal"},
           {"", "ID\x1b[1m: chyba\rdal", kB, "ID\\x1b[1m: chyba\ndal"},
           {"", "n\xA0\x9C\x7F", kB, "n\xA0\x9C\\x7f"},
       }) {
    EXPECT_EQ(ConsoleText(PStr(c.message), MessagePage::kKamenicky, PStr(c.subject), c.form,
                          /*terminal=*/true),
              c.shown)
        << c.message;
  }
}

TEST(AnswerInfoRequest, HelpAndVersionAloneAreAnsweredAndNothingElse) {
  struct Case {
    std::vector<const char*> args;
    bool answered;
    std::string out;
  };
  const std::string version = "PROG " + std::string(SuiteVersion()) + "\n";
  for (const Case& c : std::initializer_list<Case>{{{"PROG", "--help"}, true, "nápověda\n"},
                                                   {{"PROG", "-h"}, true, "nápověda\n"},
                                                   {{"PROG", "--version"}, true, version},
                                                   {{"PROG"}, false, ""},
                                                   {{"PROG", "--help", "x"}, false, ""},
                                                   {{"PROG", "07", "--version"}, false, ""},
                                                   {{"PROG", "--HELP"}, false, ""},
                                                   {{"PROG", "-v"}, false, ""}}) {
    ConsoleEnv env;
    Env* old = SetEnv(&env);
    int exit_code = -1;
    const bool answered = AnswerInfoRequest(static_cast<int>(c.args.size()), c.args.data(), "PROG",
                                            "nápověda\n", &exit_code);
    SetEnv(old);
    EXPECT_EQ(answered, c.answered) << c.args.back();
    EXPECT_EQ(env.out, c.out) << c.args.back();
    EXPECT_EQ(exit_code, answered ? 0 : -1) << c.args.back();
  }
  EXPECT_EQ(VersionText("rda"), "rda " + std::string(SuiteVersion()) + "\n");
  EXPECT_FALSE(SuiteVersion().empty());

  // A closed standard output makes the answer fail.
  ConsoleEnv env;
  env.write_works = false;
  Env* old = SetEnv(&env);
  const char* args[] = {"PROG", "--version"};
  int exit_code = -1;
  EXPECT_TRUE(AnswerInfoRequest(2, args, "PROG", "", &exit_code));
  SetEnv(old);
  EXPECT_EQ(exit_code, 1);
}

}  // namespace
}  // namespace pv
