#include "support/errors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <ostream>
#include <string>

#include "support/fault_env.h"
#include "support/kamenicky.h"

namespace pv {

// Shows a failing text as its bytes.
[[maybe_unused]] static void PrintTo(const PStr& s, std::ostream* os) { *os << '"' << s.view() << '"'; }

namespace {

TEST(ErrorText, GivesTheTableTextInKamenicky) {
  struct Case { int32_t code; const char* utf8; };
  for (const Case& c : std::initializer_list<Case>{
           {1, "chybné číslo funkce DOS"},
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

TEST(ErrorText, CodesFrom150To199StandForTheOsCodes19To68) {
  struct Case { int32_t code; int32_t same_as; };
  for (const Case& c : std::initializer_list<Case>{
           {150, 19}, {152, 21}, {162, 31}, {163, 32}, {181, 50}, {199, 68}}) {
    EXPECT_EQ(ErrorText(c.code), ErrorText(c.same_as)) << c.code;
  }
}

TEST(ErrorText, UnknownCodesGiveTheNumberCutToFourCharacters) {
  struct Case { int32_t code; const char* number; };
  for (const Case& c : std::initializer_list<Case>{
           {14, "14"}, {12345, "1234"}, {0, "0"}, {-5, "-5"}, {-12345, "-123"},
           {89, "89"}, {107, "107"}, {217, "217"},
           {168, "168"}}) {  // 168 maps to 37, which has no text: the number stays 168
    EXPECT_EQ(ErrorText(c.code), KamenickyText(std::string("chyba číslo ") + c.number))
        << c.code;
  }
}

// Records the console instead of using it and ends the child of a death test
// with a report of what FatalExit did on stderr.
class ConsoleEnv : public FaultEnv {
 public:
  bool write_works = true;
  bool input_has_line = true;
  std::string out;
  int reads = 0;

  bool WriteStdout(std::string_view bytes) override {
    if (!write_works) return false;
    out.append(bytes);
    return true;
  }
  bool ReadStdinLine() override {
    ++reads;
    return input_has_line;
  }
  [[noreturn]] void Exit(int code) override {
    std::fprintf(stderr, "out=[%s] reads=%d", out.c_str(), reads);
    std::fflush(stderr);
    std::_Exit(code);
  }
};

void FatalWith(const char* message, bool write_works, bool input_has_line) {
  static ConsoleEnv env;
  env.write_works = write_works;
  env.input_has_line = input_has_line;
  SetEnv(&env);
  FatalExit(message);
}

TEST(FatalExitDeathTest, PrintsTheLineWaitsForOneLineAndEndsWithCode1) {
  EXPECT_EXIT(FatalWith("soubor nenalezen", true, true), testing::ExitedWithCode(1),
              "^out=\\[Chyba: soubor nenalezen\n\\] reads=1$");
  EXPECT_EXIT(FatalWith("", true, true), testing::ExitedWithCode(1),
              "^out=\\[Chyba: \n\\] reads=1$");
}

TEST(FatalExitDeathTest, EndOfInputOrAFailedWriteStillEndsWithCode1) {
  EXPECT_EXIT(FatalWith("x", true, false), testing::ExitedWithCode(1),
              "^out=\\[Chyba: x\n\\] reads=1$");
  // A message nobody could see is not waited for.
  EXPECT_EXIT(FatalWith("x", false, true), testing::ExitedWithCode(1), "^out=\\[\\] reads=0$");
}

// Run in a child process by the test below, with the real console.
TEST(FatalExitHelper, DISABLED_EndsTheRun) {
  if (std::getenv("PV_FATAL_HELPER") == nullptr) GTEST_SKIP();
  FatalExit(KamenickyText("zpráva"));
}

TEST(FatalExit, RealConsoleDoesNotWaitAtEndOfInput) {
  namespace fs = std::filesystem;
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const fs::path out =
      fs::temp_directory_path() /
      ("pv_fatal_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  const std::string cmd = "PV_FATAL_HELPER=1 timeout 20 '" + self.string() +
                          "' --gtest_also_run_disabled_tests"
                          " --gtest_filter=FatalExitHelper.DISABLED_EndsTheRun"
                          " </dev/null >'" + out.string() + "' 2>/dev/null";
  const int status = std::system(cmd.c_str());
  std::ifstream in(out, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  fs::remove(out);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(text.str().find("Chyba: zpr\xA0va\n"), std::string::npos) << text.str();
}

TEST(ErrorHook, DefaultsToFatalExitAndCallsTheInstalledHook) {
  static PStr last;
  EXPECT_EQ(GetErrorHook(), &FatalExit);
  SetErrorHook([](const PStr& m) { last = m; });
  CallErrorHook("chyba 7");
  EXPECT_EQ(last, "chyba 7");
  SetErrorHook(nullptr);
  EXPECT_EQ(GetErrorHook(), &FatalExit);
}

}  // namespace
}  // namespace pv
