#include "tools/common/output_format.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace pv {
namespace {

TEST(ChooseOutputFormat, TheNameChoosesUnlessFormatIsGivenAndAContradictionIsRefused) {
  struct Case {
    const char* given;
    const char* output;
    bool ok;
    const char* format;  // or a part of the error
  };
  for (const Case& c : std::initializer_list<Case>{
           // The name alone.
           {"", "vykaz.xlsx", true, "xlsx"},
           {"", "out/VYKAZ.CSV", true, "csv"},
           {"", "a.b/vykaz.json", true, "json"},
           {"", "vykaz.htm", true, "html"},
           {"", "vykaz.pdf", true, "pdf"},
           {"", "vykaz.txt", true, "text"},
           {"", "", true, ""},             // standard output: the default
           {"", "vykaz", true, ""},        // no extension: the default
           {"", "dir.d/vykaz", true, ""},  // the dot of a directory is no extension
           {"", ".vykaz", true, ""},
           {"", "vykaz.dat", false, ".csv, .json, .html, .xlsx, .pdf nebo .txt"},
           {"", "vykaz.", true, ""},  // an empty extension is none
           {"", "vykaz.xls", false, "z přípony souboru vykaz.xls nelze poznat formát"},
           // --format and the name.
           {"xlsx", "vykaz.xlsx", true, "xlsx"},
           {"text", "vykaz.TXT", true, "text"},
           {"csv", "vykaz.dat", true, "csv"},  // a name that says nothing
           {"json", "", true, "json"},
           {"csv", "vykaz.xlsx", false,
            "--format csv se neshoduje s příponou souboru vykaz.xlsx (xlsx)"},
           {"text", "vykaz.html", false, "(html)"}}) {
    std::string format = "unset";
    const Status s = ChooseOutputFormat(c.given, c.output, "text", &format);
    EXPECT_EQ(s.ok(), c.ok) << c.given << " " << c.output;
    if (c.ok) {
      EXPECT_EQ(format, c.format) << c.given << " " << c.output;
    } else {
      EXPECT_NE(s.message().find(c.format), std::string::npos) << s.message();
    }
  }
  // rda dump's plain form is its table.
  EXPECT_EQ(FormatOfName("obraty.txt", "table"), "table");
}

}  // namespace
}  // namespace pv
