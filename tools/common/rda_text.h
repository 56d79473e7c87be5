#ifndef PV_TOOLS_COMMON_RDA_TEXT_H_
#define PV_TOOLS_COMMON_RDA_TEXT_H_

// Texts between the suite and the outside: the suite keeps Kamenický bytes,
// the tool speaks UTF-8. Every one of the 256 Kamenický bytes has its own
// character here (the letters of the suite, the remaining upper half as on
// the IBM PC from which the code page comes), so a text read from a file
// and written back through the tool keeps every byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/console.h"
#include "support/kamenicky.h"
#include "support/pstr.h"

namespace pv {

// Kamenický bytes to UTF-8, byte for byte.
inline std::string KamToUtf8(std::string_view kam) { return KamenickyToUtf8(kam); }

// UTF-8 to Kamenický. False when a character has no Kamenický byte or the
// UTF-8 is broken; *bad_char then holds the 1-based number of the first
// such character and *bad_text the character itself (as UTF-8).
bool Utf8ToKamStrict(std::string_view utf8, std::string* kam, size_t* bad_char,
                     std::string* bad_text);

// A reported message (support/errors.h) as UTF-8: the engine's (Windows-1250
// bytes, as the engine hands it on) or, with `page` Kamenický, the
// index's and a program's own. A message that begins with one of `paths`
// (as the tool gave them to the engine) keeps that path's own bytes, so
// that file names are shown as the file system spells them. A CR or line
// feed inside becomes a blank.
std::string EngineMessageToUtf8(const PStr& message, const std::vector<std::string>& paths,
                                MessagePage page = MessagePage::kWindows1250);

// Number of characters of a UTF-8 text (the columns it takes on a
// terminal).
size_t DisplayWidth(std::string_view utf8);

// The text as a JSON string literal, with its quotation marks: always
// valid UTF-8, every control character (C0, DEL, C1) in JSON's own
// escapes, and a byte that belongs to no UTF-8 character (a file name in
// another code page) as U+FFFD.
std::string JsonString(std::string_view utf8);

// The one escaping of JSON strings: writes at `p` the escape of a byte that a
// JSON string cannot hold as it is (quotation mark, backslash, control bytes
// and DEL; at most kJsonEscapeMax bytes) and returns its end, or returns `p`
// itself for any other byte, which the caller then writes.
inline constexpr size_t kJsonEscapeMax = 6;
char* WriteJsonEscape(uint8_t b, char* p);

// "1 věta", "3 věty", "5 vět": a count with the Czech noun form it needs.
std::string CountOf(int64_t n, const char* one, const char* few, const char* many);

// An account as the chart writes it: six digits, zeros in front ("022100");
// a negative one or one of more digits as it is.
std::string AccountText(int64_t account);

// The text with every byte of broken UTF-8 replaced by U+FFFD, for texts
// from outside (file paths, a title) that go into a report or a finding.
std::string ValidUtf8(std::string_view text);

}  // namespace pv

#endif  // PV_TOOLS_COMMON_RDA_TEXT_H_
