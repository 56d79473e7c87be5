#ifndef PV_TOOLS_COMMON_RDA_FILE_H_
#define PV_TOOLS_COMMON_RDA_FILE_H_

// Opening a data file for the tool's reading subcommands, and what the
// tool shows about a definition: type names, the fields that have a text
// form, the creation time of a NEW file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pv120/run_settings.h"
#include "recfile/record_file.h"
#include "tools/common/rda_console.h"
#include "tools/common/status.h"

namespace pv {

struct DataFile {
  std::unique_ptr<RecordFile> file;
  std::string path;        // the data path as given
  std::string definition;  // the definition path given to the engine
  // The paths the engine may start a message with.
  std::vector<std::string> MessagePaths() const;
};

// The definition that belongs to a data file when none is named: the same
// name with ".RDF" in the same directory.
std::string DefaultDefinition(const std::string& data_path);

// The options every file of the tool is opened with: those of the
// statement builder (an identifier the definition lacks reads as the
// empty text, names split at the first and the last dot, no key list),
// over the Env in force, with failures going to `reporter`.
inline Options ToolOptions(Reporter* reporter) {
  Options options = Pv120Options();
  options.reporter = reporter;
  return options;
}

// A failure when a path does not fit the engine's texts.
Status PathFits(const std::string& path);

// Opens `path` in mode 'R'. `definition` is needed by a plain file only;
// empty means DefaultDefinition. A failure with the engine's message when
// the file cannot be opened.
Status OpenDataFile(const std::string& path, const std::string& definition, ErrorCapture* capture,
                    DataFile* out);

// The name of a field type code ("ftBitNumber", ...; "bez úložné formy"
// for codes without storage).
std::string TypeName(uint8_t type);

// The fields that GetField shows as text: a type with a text form, every
// byte inside the record, and the first of fields with the same
// identifier. Hidden fields are left out.
std::vector<const FieldDef*> TextFields(const RecordFile& file);

// The Czech text of an OS or runtime error code, as the engine's messages
// give it (support/errors.h), in UTF-8.
std::string OsErrorText(int code);

// A creation time as stored in a NEW header ("15.12.2026 12:05:00"), or
// the empty text when the value cannot be one.
std::string StampText(uint32_t stamp);

// The statement a file holds by its name: P12A, P12B, P12C (any letter
// case, in any directory) give 1, 2, 3; 0 for any other name.
int StatementOfName(const std::string& path);

}  // namespace pv

#endif  // PV_TOOLS_COMMON_RDA_FILE_H_
