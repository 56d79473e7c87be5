#ifndef PV_TOOLS_REPORT_OUTPUT_H_
#define PV_TOOLS_REPORT_OUTPUT_H_

// Whole files of the reports, through the platform Env: a small text file
// read at once (a caption list), and a report written so that its file is
// either whole or not there at all.

#include <string>
#include <string_view>
#include <vector>

namespace pv {

// Reads the whole file, waiting while another process holds it. False with
// *error ("path: Czech text of the failure").
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error);

// Writes `bytes` as the file `path`. They go into a file without a name in
// the same directory, which takes the name only when every byte is on the
// disk; a file of that name is replaced in one step. On a failure (a full
// disk, a directory that refuses the name) the file `path` is as it was,
// nothing is left beside it, and *error says why.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error);

// Writes the report to standard output, or to the file `path` when it is
// not empty; false after an error printed to standard error.
bool WriteReport(const std::string& path, std::string_view bytes);

// False, with *error, when the file `output` exists and is one of the
// files `inputs` (under this name or another, a link, a case variant), so
// that a report would replace the file it is made from.
bool OutputIsNoInput(const std::string& output, const std::vector<std::string>& inputs,
                     std::string* error);

}  // namespace pv

#endif  // PV_TOOLS_REPORT_OUTPUT_H_
