#ifndef PV_TOOLS_COMMON_OUTPUT_FORMAT_H_
#define PV_TOOLS_COMMON_OUTPUT_FORMAT_H_

// The format of a command's output from the name of the file it goes to:
// `--output vykaz.xlsx` writes a workbook without `--format xlsx`, and a
// --format that says otherwise than the name is refused rather than
// written under a name that misleads whoever opens the file.

#include <string>
#include <string_view>

#include "tools/common/status.h"

namespace pv {

// The format an output file's name asks for, as --format names it: the
// extension after the last "." of the name's last part, in any letter
// case: ".csv" csv, ".json" json, ".html" and ".htm" html, ".xlsx" xlsx,
// ".pdf" pdf, ".txt" `text_name` (the command's plain form: "text", or
// "table" for rda dump). Empty when the name has no extension; "?" when it
// has one that names no format.
std::string FormatOfName(std::string_view name, std::string_view text_name);

// The format of an output from --format `given` (empty when not given) and
// the --output name `output` (empty for standard output). True with
// *format: `given` when set, else the format the name asks for, else empty
// (the command's default). A failure, whose message is the reason of a
// usage error, when `given` contradicts the name's extension, or when
// without `given` the name has an extension that names no format: the
// message lists the extensions that do.
Status ChooseOutputFormat(std::string_view given, std::string_view output,
                          std::string_view text_name, std::string* format);

}  // namespace pv

#endif  // PV_TOOLS_COMMON_OUTPUT_FORMAT_H_
