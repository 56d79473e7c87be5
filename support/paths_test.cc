/*
 * Checks path splitting, name building and time stamps against tables of expected results. Most
 * tests are pure text checks; the ones that need a working directory or a clock use FixedEnv,
 * whose answers the test sets, and the file existence test works on a real temporary directory
 * that it creates and removes. The splitting tests share one helper and run under the naming rule
 * they concern, or under both where the results must agree. Expected directories are spelled with
 * their final separator or without it, since SplitPath and DirectoryPart differ in this.
 */
#include "support/paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <string>

#include "support/kamenicky.h"
#include "testing/fault_env.h"

namespace pv {

// Shows a failing text as its bytes.
[[maybe_unused]] static void PrintTo(const PStr& s, std::ostream* os) {
  *os << '"' << s.view() << '"';
}

namespace {

struct SplitCase {
  const char* path;
  const char* dir;
  const char* name;
  const char* ext;
};

// Runs the rows under one split rule. The parts are compared separately, so a failure shows which
// of the three went wrong, with the path beside it.
void ExpectSplits(NameSplit split, std::initializer_list<SplitCase> cases) {
  for (const SplitCase& c : cases) {
    const PathParts p = SplitPath(c.path, split);
    EXPECT_EQ(p.dir, c.dir) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
    EXPECT_EQ(p.ext, c.ext) << c.path;
  }
}

// With a single dot near the start of the name both rules find the same one. The rows also fix
// that "/" inside a directory is kept while the final separator becomes "\", that "C:" gains none,
// and that a name is cut to 8 characters: OBRATY2005 gives OBRATY20.
TEST(SplitPath, BothProgramsAgreeOnPlainNames) {
  for (NameSplit f : {NameSplit::kFirstAndLastDot, NameSplit::kFirstDot}) {
    ExpectSplits(f, {{"C:\\DATA\\P150MD.RDA", "C:\\DATA\\", "P150MD", ".RDA"},
                     {"P150.RDA", "", "P150", ".RDA"},
                     {"C:P150", "C:", "P150", ""},
                     {"\\F.RDA", "\\", "F", ".RDA"},
                     {"C:\\F.RDA", "C:\\", "F", ".RDA"},
                     {"..\\STRUK08.RDA", "..\\", "STRUK08", ".RDA"},
                     {"data/sub/obraty.rda", "data/sub\\", "obraty", ".rda"},
                     {"/tmp/x/P.X01", "/tmp/x\\", "P", ".X01"},
                     {"C:\\DATA\\OBRATY2005.RDA", "C:\\DATA\\", "OBRATY20", ".RDA"}});
  }
}

// Characters after the extension return to the name, so NAME.TOOLONG gives NAMELONG. In the last
// row 18 letters, the dot and one R make up the 20 characters looked at, which leaves ".R" as the
// extension.
TEST(SplitPath, Pv150TakesTheExtensionFromTheFirstDot) {
  ExpectSplits(NameSplit::kFirstDot, {{"D:\\X\\NAME.TOOLONG", "D:\\X\\", "NAMELONG", ".TOO"},
                                      {"A.B.C", "", "A", ".B.C"},
                                      // the first dot after the 20th character is not seen
                                      {"ABCDEFGHIJKLMNOPQRSTU.RDA", "", "ABCDEFGH", ""},
                                      {"ABCDEFGHIJKLMNOPQR.RDA", "", "ABCDEFGH", ".R"}});
}

// Text between the first and the last dot is dropped: A.B.C gives A and .C. There is no
// 20-character limit here, so the extension after 21 letters is found.
TEST(SplitPath, Pv120TakesTheNameBeforeTheFirstDotAndTheExtensionFromTheLast) {
  ExpectSplits(NameSplit::kFirstAndLastDot,
               {{"D:\\X\\NAME.TOOLONG", "D:\\X\\", "NAME", ".TOO"},
                {"A.B.C", "", "A", ".C"},
                {"ABCDEFGHIJKLMNOPQRSTU.RDA", "", "ABCDEFGH", ".RDA"}});
}

// The directory is 100 characters long, well past 67, so a limit of that size on dir would make
// this fail. The expected value ends in "\" because SplitPath adds that separator itself.
TEST(SplitPath, KeepsADeepDirectoryWholeSoCompanionFilesStayBesideTheFile) {
  const std::string dir = "/home/accounts/" + std::string(80, 'd') + "/2024";
  const PathParts p = SplitPath(PStr(dir + "/OBRATY.RDA"), NameSplit::kFirstDot);
  EXPECT_EQ(p.dir, dir + "\\");
  EXPECT_EQ(p.name, "OBRATY");
  EXPECT_EQ(p.ext, ".RDA");
}

// Each row feeds one path to three functions, because they treat ":" differently. In "C:F.RDA" the
// colon ends the directory, but it is no separator for LastPathPart, which finds nothing. A root
// keeps its separator, and so does a directory that ends in two.
TEST(PathParts, DirectoryLastPartAndDriveAreTakenAtEitherSeparator) {
  struct Case {
    const char* path;
    const char* dir;
    const char* no_drive;
    const char* last;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"C:\\A\\B\\F.RDA", "C:\\A\\B", "\\A\\B", "F.RDA"},
           {"C:\\F.RDA", "C:\\", "\\", "F.RDA"},
           {"C:F.RDA", "C:", "", ""},
           {"\\F.RDA", "\\", "\\", "F.RDA"},
           {"F.RDA", "", "", ""},
           {"C:\\WORK\\DATA\\..\\STRUK08.RDA", "C:\\WORK\\DATA\\..", "\\WORK\\DATA\\..",
            "STRUK08.RDA"},
           {"/work/data/../s.rda", "/work/data/..", "/work/data/..", "s.rda"},
           {"C:\\\\F", "C:\\\\", "\\\\", "F"}}) {
    EXPECT_EQ(DirectoryPart(c.path), c.dir) << c.path;
    EXPECT_EQ(DirWithoutDrive(c.path), c.no_drive) << c.path;
    EXPECT_EQ(LastPathPart(c.path), c.last) << c.path;
  }
  // Chaining the two functions gives the last directory of a path. ".." comes back as written,
  // since nothing resolves it.
  EXPECT_EQ(LastPathPart(DirWithoutDrive("C:\\WORK\\DATA\\..\\STRUK08.RDA")), "..");
}

// A dot in a directory name must not count: "C:\A.B\X" and "a.b/x" have no extension. "X." has a
// dot but nothing after it, which reads the same as no extension at all.
TEST(ExtensionOf, TakesAtMostThreeCharactersAfterTheLastDotOfTheName) {
  struct Case {
    const char* path;
    const char* ext;
  };
  for (const Case& c : std::initializer_list<Case>{{"X.RDF", "RDF"},
                                                   {"X.", ""},
                                                   {"C:\\A.B\\X", ""},
                                                   {"X.ABCD", "ABC"},
                                                   {"A.B.C", "C"},
                                                   {"a.b/x", ""},
                                                   {"C:X.R", "R"},
                                                   {"X", ""}}) {
    EXPECT_EQ(ExtensionOf(c.path), c.ext) << c.path;
  }
}

// An Env with a chosen working directory and clock, so results do not depend on the machine. Tests
// change the public members before the call; the remaining behaviour is inherited from FaultEnv.
class FixedEnv : public FaultEnv {
 public:
  std::string dir = "C:\\WORK\\DATA";
  LocalTime now{2024, 3, 15, 13, 45, 30};
  std::string CurrentDir() override { return dir; }
  LocalTime Now() override { return now; }
};

TEST(InCurrentDir, JoinsTheWorkingDirectoryWithoutResolvingDots) {
  FixedEnv env;
  EXPECT_EQ(InCurrentDir(&env, "..\\STRUK08.RDA"), "C:\\WORK\\DATA\\..\\STRUK08.RDA");
  // Whole, however long the directory is.
  env.dir = std::string(300, 'd');
  // The 300-character directory is longer than a PStr can hold, so only the std::string form can
  // return the joined name complete.
  EXPECT_EQ(InCurrentDirWhole(&env, "..\\X.RDA"), std::string(300, 'd') + "\\..\\X.RDA");
}

// "x.dPV150" stays as it is because "dPV" already counts as an extension, however odd it looks,
// and "X." gains a second dot. A dot in the directory, as in "A.B/PV150", does not prevent the
// addition.
TEST(WithDefaultExtension, AddsTheExtensionWhereTheEngineAddsIt) {
  struct Case {
    const char* path;
    const char* with;
  };
  for (const Case& c : std::initializer_list<Case>{{"../RDF/PV150", "../RDF/PV150.RDF"},
                                                   {"A.B/PV150", "A.B/PV150.RDF"},
                                                   {"x.dPV150", "x.dPV150"},
                                                   {"STR.TXT", "STR.TXT"},
                                                   {"X.", "X..RDF"}}) {
    EXPECT_EQ(WithDefaultExtension(c.path, ".RDF"), c.with) << c.path;
  }
}

TEST(NameTooLongMessage, NamesThePathAndKeepsItsStartAndEndWhenItIsLong) {
  // The expected suffix is converted to Kamenický as well, since the message holds one byte for
  // each accented letter where UTF-8 would hold two.
  const std::string text = Utf8ToKamenicky(": jméno souboru je delší než 255 znaků");
  PStr subject;
  EXPECT_EQ(NameTooLongMessage("D/P150MD.RDA", &subject).str(), "D/P150MD.RDA" + text);
  EXPECT_EQ(subject, "D/P150MD.RDA");
  const std::string path = "/" + std::string(300, 'a') + "/P150MD.RDA";
  const std::string message = NameTooLongMessage(path, &subject).str();
  // The 312-byte path is shortened so that path and suffix fill a PStr exactly. One byte more
  // would cut the end of the message.
  EXPECT_EQ(message.size(), 255u);
  EXPECT_EQ(message, subject.str() + text);
  EXPECT_EQ(subject.str().substr(0, 60), path.substr(0, 60));
  EXPECT_EQ(subject.str().substr(60, 3), "...");
  // The tail starts after 60 bytes of path and 3 dots, and its length is derived from the subject,
  // so it must match the end of the path whatever the suffix takes.
  EXPECT_EQ(subject.str().substr(63), path.substr(path.size() - (subject.size() - 63)));
  EXPECT_FALSE(NameFits(path));
  // 255 bytes is the last length that fits.
  EXPECT_TRUE(NameFits(std::string(255, 'a')));
  EXPECT_FALSE(NameFits(std::string(256, 'a')));
}

// The rows test both edges of the year range: 1980 and 2030 stay, 1979 and 2031 become 2000. Hour
// 24 is accepted and 25 becomes 0. A bad part is replaced alone; in the second row the rest of the
// date survives the changed year.
TEST(TakeStamp, ReplacesPartsOutOfRange) {
  struct Case {
    LocalTime now;
    DateTimeStamp stamp;
  };
  for (const Case& c :
       std::initializer_list<Case>{{{2024, 3, 15, 13, 45, 30}, {2024, 3, 15, 13, 45, 30}},
                                   {{2031, 12, 31, 24, 59, 59}, {2000, 12, 31, 24, 59, 59}},
                                   {{1979, 0, 0, 25, 60, 60}, {2000, 1, 1, 0, 0, 0}},
                                   {{1980, 13, 32, 0, 0, 0}, {1980, 1, 1, 0, 0, 0}},
                                   {{2030, 1, 1, 0, 0, 61}, {2030, 1, 1, 0, 0, 0}}}) {
    FixedEnv env;
    env.now = c.now;
    const DateTimeStamp s = TakeStamp(&env);
    EXPECT_EQ(s.year, c.stamp.year) << c.now.year;
    EXPECT_EQ(s.month, c.stamp.month) << c.now.month;
    EXPECT_EQ(s.day, c.stamp.day) << c.now.day;
    EXPECT_EQ(s.hour, c.stamp.hour) << c.now.hour;
    EXPECT_EQ(s.minute, c.stamp.minute) << c.now.minute;
    EXPECT_EQ(s.second, c.stamp.second) << c.now.second;
  }
}

// Midnight on 2000-01-01 is 946684800 seconds after the start of 1970, and 18000 more makes
// 946702800. The last row lies in 2030, the latest year that TakeStamp lets through.
TEST(StampSeconds, CountsCalendarSecondsFrom1970Plus18000) {
  struct Case {
    DateTimeStamp s;
    uint32_t seconds;
  };
  for (const Case& c :
       std::initializer_list<Case>{{{2000, 1, 1, 0, 0, 0}, 946702800u},
                                   {{2024, 3, 15, 13, 45, 30}, 1710528330u},
                                   {{1980, 1, 1, 0, 0, 0}, 315550800u},
                                   {{2024, 2, 29, 0, 0, 0}, 1709182800u},  // leap day counted
                                   {{2030, 12, 31, 23, 59, 59}, 1925009999u}}) {
    EXPECT_EQ(StampSeconds(c.s), c.seconds) << c.s.year << "-" << c.s.month << "-" << c.s.day;
  }
}

TEST(PutFixedLower, BlankFillsAndLowersOnlyAsciiCapitals) {
  struct Case {
    const char* text;
    int width;
    const char* field;
  };
  for (const Case& c : std::initializer_list<Case>{{"P150MD", 8, "p150md  "},
                                                   {"ABCDEFGHIJ", 8, "abcdefgh"},
                                                   {"", 3, "   "},
                                                   {"\x80Z_", 4, "\x80z_ "}}) {
    // The buffer is larger than the widest case, so the byte just past the width exists and still
    // holds x if nothing overran.
    uint8_t field[16];
    std::memset(field, 'x', sizeof field);
    PutFixedLower(c.text, field, c.width);
    // The field has no terminator, so the string is built with an explicit length.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field), c.width), c.field) << c.text;
    EXPECT_EQ(field[c.width], 'x') << c.text;  // nothing written past the width
  }
}

TEST(FileExists, IsTrueForAFileAndFalseForADirectory) {
  namespace fs = std::filesystem;
  // The clock count in the name keeps runs apart, so leftovers of an earlier run do not disturb
  // this one.
  const fs::path dir =
      fs::temp_directory_path() /
      ("pv_paths_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(dir / "Sub");
  // The temporary stream is destroyed at the end of the statement, which closes the file before
  // the checks look for it.
  std::ofstream(dir / "Sub" / "Data.RDA") << "x";
  const std::string d = dir.string();
  EXPECT_TRUE(FileExists(GetEnv(), PStr(d + "/Sub/Data.RDA")));
  // Separators and letter case both differ from the names on disk, and the file must still be
  // found.
  EXPECT_TRUE(FileExists(GetEnv(), PStr(d + "\\SUB\\DATA.RDA")));  // as copied from DOS
  EXPECT_FALSE(FileExists(GetEnv(), PStr(d + "/Sub")));
  EXPECT_FALSE(FileExists(GetEnv(), PStr(d + "/Sub/None.RDA")));
  EXPECT_FALSE(FileExists(GetEnv(), ""));
  // EXPECT failures do not leave the test, so the directory is removed even when a check above
  // fails.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pv
