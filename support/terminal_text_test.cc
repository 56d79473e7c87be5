#include "support/terminal_text.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace pv {
namespace {

TEST(TerminalUtf8, ShowsEveryControlEscapedAndKeepsTheRest) {
  struct Case {
    std::string in;
    Layout layout;
    std::string shown;
  };
  constexpr Layout kKeep = Layout::kKeep, kLine = Layout::kEscape;
  for (const Case& c : std::initializer_list<Case>{
           {"OBRATY.RDA", kLine, "OBRATY.RDA"},
           {"účet č. 311", kLine, "účet č. 311"},                // letters stay
           {"x\x1b]0;pwned\ay", kLine, "x\\x1b]0;pwned\\x07y"},  // OSC retitle
           {"a\nrda: forged", kLine, "a\\x0arda: forged"},       // no second line
           {"a\tb\nc", kKeep, "a\tb\nc"},                        // layout stays
           {"a\tb", kLine, "a\\x09b"},
           {"a\rb", kKeep, "a\\x0db"},              // a CR alone is no layout
           {"a;b\r\nc\r", kKeep, "a;b\r\nc\\x0d"},  // CR LF ends a CSV line
           {"a\r\n", kLine, "a\\x0d\\x0a"},
           {std::string("a\0b", 3), kKeep, "a\\x00b"},
           {"del\x7f", kKeep, "del\\x7f"},
           {"csi\xc2\x9b"
            "2J",
            kKeep, "csi\\x9b2J"},  // U+009B, C1
           {"osc\xc2\x9d", kKeep, "osc\\x9d"},
           {"nbsp\xc2\xa0", kKeep, "nbsp\xc2\xa0"},  // U+00A0 is no control
           {"lone\x9b", kKeep, "lone\\x9b"},         // no UTF-8: each byte
           {"cut\xc4", kKeep, "cut\\xc4"},
           {"over\xc0\x80", kKeep, "over\\xc0\\x80"},
       }) {
    const std::string& want = c.shown;
    EXPECT_EQ(TerminalUtf8(c.in, c.layout), want) << c.in;
    EXPECT_EQ(NeedsTerminalEscape(c.in, c.layout), want != c.in) << c.in;
  }
}

TEST(TerminalBytes, EscapesTheUpperControlsOnlyWhereTheBytesAreNoLetters) {
  // Windows-1250: 0x9A is "š", 0x9D "ť"; Kamenický: 0x9B "Ť".
  EXPECT_EQ(TerminalBytes("p\x9a\x9d\x1b[2J", Layout::kEscape, false), "p\x9a\x9d\\x1b[2J");
  EXPECT_EQ(TerminalBytes("p\x9a\x9d\x1b[2J", Layout::kEscape, true), "p\\x9a\\x9d\\x1b[2J");
  EXPECT_EQ(TerminalBytes("a\nb\x7f", Layout::kKeep, false), "a\nb\\x7f");
  EXPECT_EQ(TerminalBytes("a\nb", Layout::kEscape, false), "a\\x0ab");
}

}  // namespace
}  // namespace pv
