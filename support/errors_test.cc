/*
 * Checks the texts of error codes, the fatal exit and the hand-over of a failure to a reporter.
 * Most cases run against a scripted console whose fields must be set before the call, because the
 * settings are read from it when FatalExit is started. Its Exit throws, so the exit code, the
 * bytes written and the number of reads can be compared afterwards. One test instead starts this
 * same binary as a child process and looks at what the real console leaves in a file.
 */
#include "support/errors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/kamenicky.h"
#include "testing/fault_env.h"

namespace pv {

// Shows a failing text as its bytes.
[[maybe_unused]] static void PrintTo(const PStr& s, std::ostream* os) {
  *os << '"' << s.view() << '"';
}

namespace {

// Both sides of the loop's comparison hold Kamenický bytes, the right one through the converter.
// The last check spells its bytes out, so a fault in the converter cannot hide there.
TEST(ErrorText, GivesTheTableTextInKamenicky) {
  struct Case {
    int32_t code;
    const char* utf8;
  };
  for (const Case& c : std::initializer_list<Case>{{1, "chybné číslo funkce DOS"},
                                                   {2, "soubor nenalezen"},
                                                   {4, "příliž mnoho otevřených souborů"},
                                                   {32, "chyba při sdílení souborů"},
                                                   {88, "chyba zařízení sítě"},
                                                   {101, "chyba zápisu na disk (plný disk)"},
                                                   {106, "nenumerický formát vstupních dat"},
                                                   {200, "dělení nulou"},
                                                   {216, "chyba všeobecné ochrany"}}) {
    EXPECT_EQ(ErrorText(c.code), KamenickyText(c.utf8)) << c.code;
  }
  // Built byte by byte: á is 160, ř is 169.
  EXPECT_EQ(ErrorText(3), "adres\xA0\xA9 nenalezen");
}

// The distance is 131 throughout: 163 - 131 = 32, whose own text is checked literally in the test
// above.
TEST(ErrorText, CodesFrom150To199StandForTheOsCodes19To68) {
  struct Case {
    int32_t code;
    int32_t same_as;
  };
  for (const Case& c : std::initializer_list<Case>{
           {150, 19}, {152, 21}, {162, 31}, {163, 32}, {181, 50}, {199, 68}}) {
    EXPECT_EQ(ErrorText(c.code), ErrorText(c.same_as)) << c.code;
  }
}

// The sign counts among the four characters, so 12345 keeps four digits and -12345 only three.
TEST(ErrorText, UnknownCodesGiveTheNumberCutToFourCharacters) {
  struct Case {
    int32_t code;
    const char* number;
  };
  for (const Case& c : std::initializer_list<Case>{
           {14, "14"},
           {12345, "1234"},
           {0, "0"},
           {-5, "-5"},
           {-12345, "-123"},
           {89, "89"},
           {107, "107"},
           {217, "217"},
           {168, "168"}}) {  // 168 maps to 37, which has no text: the number stays 168
    EXPECT_EQ(ErrorText(c.code), KamenickyText(std::string("chyba číslo ") + c.number)) << c.code;
  }
}

// A console the test sets up: which streams are terminals, the locale,
// the variables. Standard output is kept, and Exit throws instead of
// ending the process, so that FatalExit can be watched to its end.
class ConsoleEnv : public FaultEnv {
 public:
  // Carries the exit code from Exit up the stack to the catch in the test.
  struct Exited {
    int code;
  };

  bool stdin_terminal = false;
  bool stdout_terminal = false;
  bool utf8_locale = false;
  // Null stands for a variable that is not set, which differs from one set to an empty text.
  const char* pv_console = nullptr;
  const char* pv_pause = nullptr;
  bool write_works = true;
  bool input_has_line = true;
  std::string out;
  // Counts each attempt to read, also one that finds the input ended, so a test can tell waiting
  // from not waiting.
  int reads = 0;

  // Streams other than standard input and output are reported as no terminal.
  bool IsTerminal(Stream s) override {
    return s == Stream::kStdin ? stdin_terminal : s == Stream::kStdout && stdout_terminal;
  }
  // LANG has a value in both settings of utf8_locale, and names not listed count as unset. The
  // variables of the machine that runs the tests therefore do not reach the cases.
  bool GetVariable(std::string_view name, std::string* value) override {
    const char* v = name == "PV_CONSOLE" ? pv_console
                    : name == "PV_PAUSE" ? pv_pause
                    : name == "LANG"     ? (utf8_locale ? "cs_CZ.UTF-8" : "cs_CZ.ISO-8859-2")
                                         : nullptr;
    if (v == nullptr) return false;
    *value = v;
    return true;
  }
  // A refused write keeps nothing in `out`, which is why the case with a failing write expects an
  // empty text.
  bool WriteStdout(std::string_view bytes) override {
    if (!write_works) return false;
    out.append(bytes);
    return true;
  }
  bool ReadStdinLine() override {
    ++reads;
    return input_has_line;
  }
  // The throw keeps the promise of [[noreturn]]: control leaves FatalExit without coming back to
  // it.
  [[noreturn]] void Exit(int code) override { throw Exited{code}; }
};

// Runs FatalExit to its end in `env`; returns the exit code.
int FatalIn(ConsoleEnv& env, const PStr& message, MessagePage page, const PStr& subject) {
  Failure failure;
  failure.message = message;
  failure.page = page;
  failure.path = subject;
  int code = -1;
  try {
    // The settings come from the same env that FatalExit writes to, so the caller has to set the
    // terminals and variables first.
    FatalExit(&env, ReadConsoleSettings(&env), failure);
  } catch (const ConsoleEnv::Exited& e) {
    code = e.code;
  }
  return code;
}

// Waiting needs both streams to be terminals, a pause setting other than "0" and a message that
// was written. The exit code is 1 in every row.
TEST(FatalExit, WaitsForEnterOnlyAtATerminalUnlessPvPauseIsZero) {
  // In Kamenický bytes, because utf8_locale stays false here and the console form then leaves the
  // bytes as they are.
  const std::string enter = Utf8ToKamenicky("Stiskněte Enter.\n");
  const std::string shown = "Chyba: soubor nenalezen\n";
  struct Case {
    bool stdin_terminal, stdout_terminal;
    const char* pv_pause;
    bool write_works, input_has_line;
    std::string out;
    int reads;
  };
  for (const Case& c : std::initializer_list<Case>{
           {false, false, nullptr, true, true, shown, 0},  // a pipe, a file
           {true, true, nullptr, true, true, shown + enter, 1},
           {true, true, nullptr, true, false, shown + enter, 1},  // the input ended
           {true, false, nullptr, true, true, shown, 0},          // the message goes to a log
           {false, true, nullptr, true, true, shown, 0},          // nobody can answer
           {true, true, "0", true, true, shown, 0},
           {true, true, "1", true, true, shown + enter, 1},
           {true, true, nullptr, false, true, "", 0}}) {  // a message nobody could see
    ConsoleEnv env;
    env.stdin_terminal = c.stdin_terminal;
    env.stdout_terminal = c.stdout_terminal;
    env.pv_pause = c.pv_pause;
    env.write_works = c.write_works;
    env.input_has_line = c.input_has_line;
    // Tells the rows apart in a failure's output: the second row gives "11-11", the dash standing
    // for an unset PV_PAUSE.
    const std::string name = std::to_string(c.stdin_terminal) + std::to_string(c.stdout_terminal) +
                             (c.pv_pause ? c.pv_pause : "-") + std::to_string(c.write_works) +
                             std::to_string(c.input_has_line);
    EXPECT_EQ(FatalIn(env, "soubor nenalezen", MessagePage::kKamenicky, PStr()), 1) << name;
    EXPECT_EQ(env.out, c.out) << name;
    EXPECT_EQ(env.reads, c.reads) << name;
  }
  // An empty message still gets its prefix and line end; with no terminal set, no prompt follows.
  ConsoleEnv env;
  EXPECT_EQ(FatalIn(env, "", MessagePage::kKamenicky, PStr()), 1);
  EXPECT_EQ(env.out, "Chyba: \n");
}

// In the byte form a message passes unchanged, its "\r" included. In the UTF-8 form the "\r"
// becomes a line feed, and the path is shown from its own bytes instead of the converted ones.
TEST(FatalExit, ShowsTheMessageInTheConsoleFormOfStandardOutput) {
  // "D/ř.RDA: chybí .RDF" as the engine hands it over: the path converted
  // with the rest (ř, 0xC5 0x99 in UTF-8, took 0x99 to 0xB9), and its own
  // bytes beside it.
  const PStr path("D/\xC5\x99.RDA");
  // The converted path is as long as the original, 8 bytes, so the two differ only in the one
  // changed byte. 0xED and 0xE8 are í and č in Windows-1250.
  const PStr engine("D/\xC5\xB9.RDA: chyb\xED .RDF\r\xE8");
  const PStr own = KamenickyText("PV150: neplatný měsíc md");
  struct Case {
    const char* name;
    const char* pv_console;
    bool stdout_terminal, utf8_locale, stdin_terminal;
    // A reference, so the texts must outlive the table; `engine` and `own` are locals declared
    // before it.
    const PStr& message;
    MessagePage page;
    std::string out;
  };
  constexpr MessagePage kKam = MessagePage::kKamenicky, k1250 = MessagePage::kWindows1250;
  // PV_CONSOLE outweighs what the streams and the locale say: "bytes" holds on a UTF-8 terminal,
  // "utf-8" for a file in another locale.
  for (const Case& c : std::initializer_list<Case>{
           {"a file in a locale of another character set", nullptr, false, false, false, engine,
            k1250, "Chyba: " + engine.str() + "\n"},
           {"a file in a UTF-8 locale", nullptr, false, true, false, engine, k1250,
            "Chyba: D/ř.RDA: chybí .RDF\nč\n"},
           {"a terminal of another character set", nullptr, true, false, false, own, kKam,
            "Chyba: " + own.str() + "\n"},
           {"PV_CONSOLE=bytes", "bytes", true, true, true, own, kKam,
            "Chyba: " + own.str() + "\n" + Utf8ToKamenicky("Stiskněte Enter.\n")},
           {"a UTF-8 terminal", nullptr, true, true, true, engine, k1250,
            "Chyba: D/ř.RDA: chybí .RDF\nč\nStiskněte Enter.\n"},
           {"PV_CONSOLE=utf-8", "utf-8", false, false, false, own, kKam,
            "Chyba: PV150: neplatný měsíc md\n"}}) {
    ConsoleEnv env;
    env.pv_console = c.pv_console;
    env.stdout_terminal = c.stdout_terminal;
    env.utf8_locale = c.utf8_locale;
    env.stdin_terminal = c.stdin_terminal;
    // Only the engine's message begins with a path; the other gets an empty one.
    EXPECT_EQ(FatalIn(env, c.message, c.page, c.page == k1250 ? path : PStr()), 1) << c.name;
    EXPECT_EQ(env.out, c.out) << c.name;
  }
}

// Run in a child process by the test below, with the real console.
TEST(FatalExitHelper, DISABLED_EndsTheRun) {
  // Without this guard, a run that includes the disabled tests would be ended here with exit code
  // 1.
  if (std::getenv("PV_FATAL_HELPER") == nullptr) GTEST_SKIP();
  Failure failure;
  failure.message = KamenickyText("zpráva");
  FatalExit(GetEnv(), ReadConsoleSettings(GetEnv()), failure);
}

TEST(FatalExit, TheRealConsoleGivesAFileTheMessageBytesAndDoesNotWait) {
  namespace fs = std::filesystem;
  // Needs Linux's /proc; the link gives the path of the running test binary.
  const fs::path self = fs::read_symlink("/proc/self/exe");
  // The clock's count makes the file name differ from one run to the next.
  const fs::path out =
      fs::temp_directory_path() /
      ("pv_fatal_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  // LC_ALL=C and the removed PV_CONSOLE make the child keep Kamenický bytes. If it waited for
  // input without end, timeout would stop it after 20 seconds with a status other than 1.
  const std::string cmd = "env -u PV_CONSOLE LC_ALL=C PV_FATAL_HELPER=1 timeout 20 '" +
                          self.string() +
                          "' --gtest_also_run_disabled_tests"
                          " --gtest_filter=FatalExitHelper.DISABLED_EndsTheRun"
                          " </dev/null >'" +
                          out.string() + "' 2>/dev/null";
  const int status = std::system(cmd.c_str());
  std::ifstream in(out, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  fs::remove(out);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  // A failed test run also ends with 1, so the text has to be checked as well.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Searched for rather than compared whole, because the test framework's own lines stand in the
  // same file.
  EXPECT_NE(text.str().find("Chyba: zpr\xA0va\n"), std::string::npos) << text.str();
}

TEST(ReportFailure, GoesToTheReporterOfTheOptionsOrEndsTheRunWithoutOne) {
  // A reporter that returns, so control comes back to the test after the report.
  struct Keeper : Reporter {
    std::vector<Failure> kept;
    void Report(const Failure& f) override { kept.push_back(f); }
  } keeper;
  ConsoleEnv env;
  Options options;
  options.env = &env;
  options.reporter = &keeper;
  Failure failure;
  failure.code = 7;
  failure.message = "A.RDA: chyba 7";
  failure.page = MessagePage::kWindows1250;
  failure.path = "A.RDA";
  ReportFailure(options, failure);
  // Stops the test here if nothing was kept, before kept[0] is read.
  ASSERT_EQ(keeper.kept.size(), 1u);
  EXPECT_EQ(keeper.kept[0].code, 7);
  EXPECT_EQ(keeper.kept[0].message, "A.RDA: chyba 7");
  EXPECT_EQ(keeper.kept[0].page, MessagePage::kWindows1250);
  EXPECT_EQ(keeper.kept[0].path, "A.RDA");
  EXPECT_EQ(env.out, "");

  // Without a reporter nothing is lost: the run ends as a program's would.
  options.reporter = nullptr;
  // Stays -1 if ReportFailure returns instead of ending the run, and the check below then fails.
  int code = -1;
  try {
    ReportFailure(options, failure);
  } catch (const ConsoleEnv::Exited& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 1);
  EXPECT_EQ(env.out, "Chyba: A.RDA: chyba 7\n");
}

}  // namespace
}  // namespace pv
