#ifndef PV_TOOLS_COMMON_PROGRAM_ARGS_H_
#define PV_TOOLS_COMMON_PROGRAM_ARGS_H_

// The command line of PV120 or PV150 as `rda doctor` and `rda trace` take
// it, and what both need to look at a month as the program does: the
// fields a definition must have, and the files the run reads and writes.

#include <span>
#include <string>
#include <vector>

#include "recfile/record_file.h"
#include "support/platform.h"
#include "tools/common/findings.h"
#include "tools/common/rda_console.h"

namespace pv {

// The arguments in the form a program's main gets them: argv[0] is the
// program's name, the others the given texts as they stand.
class ProgramArgv {
 public:
  ProgramArgv(const char* program, const std::vector<std::string>& args);
  int argc() const { return static_cast<int>(pointers_.size()); }
  const char* const* argv() const { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<const char*> pointers_;
};

// How the run uses the fields it names.
enum class FieldUse {
  kRead,   // GetField
  kStore,  // PutField
};

// Checks the fields `idents` of an open file as the run uses them and
// adds a finding for each field the run cannot take:
//   read, the definition lacks it: error with the run's message when the
//     file's options make that an error (PV150), otherwise its name goes
//     to *missing and the caller weighs what the empty text does;
//   stored, the definition lacks it: a warning, the output goes without it;
//   read, hidden (ftHidden): a warning, the run reads the empty text;
//   a type without text form, or a field beyond the record: the run's
//     message as an error (stored fields are given `sample` texts, one per
//     identifier, the texts the run stores).
// Touches only the file's record buffer; `message` is the reporter the file
// was opened with. Returns the number of errors.
int CheckFields(RecordFile& file, ErrorCapture* message, const std::string& name,
                std::span<const char* const> idents, FieldUse use, std::span<const PStr> sample,
                Findings* findings, std::vector<std::string>* missing);

// --- Hints that name the fix of a command line ------------------------------

// A month that is not 01 to 12: a warning. The run takes any two
// characters and names its outputs with them (`output`, "P12A13.RDA").
void CheckMonth(const PStr& month, std::string_view output, Findings* findings);

// A prefix the run puts in front of names as it stands (`role` is
// "DEF-PREFIX" or "DATA-PREFIX", `first` the first name the run puts
// after it, "STRUK21.RDF"). A warning when the prefix names a definition
// (.RDF) or a data file (.RDA, an index path) where a directory is meant,
// or a directory without its final "/" (prefix + "/" + first exists, the
// file the run would find with it).
void CheckPrefix(Env* env, std::string_view role, const PStr& prefix, std::string_view first,
                 Findings* findings);

// A warning when `path`, given where the run expects a data file, names a
// definition (.RDF); `what` says which data file ("soubor obratů").
void CheckDataPath(const PStr& path, std::string_view what, Findings* findings);

// The hint for a structure that is not there: `program` reads it from the
// parent of the working directory, whatever its other arguments say; the
// hint names that directory and where to start the run. Empty when the
// file `path` exists.
std::string StructureHint(Env* env, std::string_view program, const PStr& path);

}  // namespace pv

#endif  // PV_TOOLS_COMMON_PROGRAM_ARGS_H_
