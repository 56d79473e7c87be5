#ifndef PV_RECFILE_RECORD_DEFINITION_H_
#define PV_RECFILE_RECORD_DEFINITION_H_

// The definition of the records of a data file, as a value: the fields,
// the record length and the directory values. It comes from one of two
// places, each read by a free function here:
//
//   - a record definition file (.RDF), the text that a plain data file
//     needs to be read (ReadRdf, ParseRdf);
//   - the field descriptors and value lists behind the header of a NEW
//     data file, which carries its own definition (ParseNewDescriptors).
//
// A RecordFile holds the definition it opened its data file with; a tool
// can read one without opening any data file:
//
//   RecordDefinition def;
//   if (ReadRdf(env, "C:\\DEF\\OBRATY", &def) != 0) ...  // an engine code
//   for (const FieldDef& f : def.fields) ...

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "codec/field_def.h"
#include "recfile/new_header.h"
#include "support/platform.h"
#include "support/pstr.h"

namespace pv {

class TextReader;

struct RecordDefinition {
  // The first line of an .RDF: the default name of the data file. Empty
  // for a definition read from a NEW file.
  PStr data_name;
  // The fields in file order, at most 1000; an identifier is upper-cased
  // without blanks on the right.
  std::vector<FieldDef> fields;
  int32_t record_length = 0;  // bytes, even
  // True when a field is of type 22 (ftHidden): the data file then locates
  // its records through a directory.
  bool has_directory = false;
  // The directory values a new file with a directory carries in its
  // header (an .RDF's second and third "/" values).
  uint8_t dir_value1 = 4;
  uint8_t dir_value2 = 2;
};

// Reads the .RDF at `path` (".RDF" appended when the path has no
// extension) into `def`, a fresh definition, waiting while another process
// holds the file (RetryOnShare). Returns 0; 1 (kErrNoDefinition) when the
// file does not exist; minus the DOS code when it cannot be opened for
// another reason; 2 (kErrBadDefinition) when its text cannot be right.
// After a failure `def` keeps what was read before it.
int32_t ReadRdf(Env* env, const PStr& path, RecordDefinition* def);

// Reads the text of an .RDF into `def`, a fresh definition. False when it
// cannot be right (an unreadable line or value, a record length outside 2
// to 4096 bytes, more than 1000 fields, no "$" line, a failed read); `def`
// then keeps what was read before it.
//
//   line 1     the default data file name, the whole line
//   line 2     record length in words, a blank, then "width/DirValue1/
//              DirValue2" (the width must be a number; the others are
//              optional, 4 and 2 when absent)
//   field      identifier in columns 1-6, then seven integers: Type,
//   lines      WordIndex, Position, Length, Extra1, Width, Extra2
//   "$"        the end of the field lines
//   value      a code and a text; a line whose text is empty opens the
//   lines      value list of the next listed-number field without one
bool ParseRdf(TextReader* in, RecordDefinition* def);

// Positioned reads of the NEW data file a definition is read from: fills
// the n bytes at `at` and returns 0, or returns the DOS code of the
// failure (kDosShortRead when fewer bytes came).
using ReadAtFn = std::function<int(int64_t at, void* buf, size_t n)>;

// True when the header's record length (even, 2 to 4096 bytes), field
// count (at most 1000) and descriptor size (at least 16 bytes) can be
// those of a definition.
bool NewDefinitionIsSound(const NewHeader& header);

// Reads the field descriptors and value lists of a NEW data file of
// `file_size` bytes whose header is `header` into `def`, a fresh
// definition, through one read per descriptor, per list head and per list
// entry. Returns 0; 15 (kErrFileStructure) when the definition cannot be
// right (an unsound header, descriptors or lists past the end of the file,
// records that would lie inside the definition); or minus the DOS code of
// a failed read. `*operation` is set to the number of the step under way
// (33 the descriptors, 34 to 36 a value list) for the report of a failure.
// After a failure `def` keeps what was read before it (the fields not yet
// read are empty).
int32_t ParseNewDescriptors(const NewHeader& header, uint64_t file_size, const ReadAtFn& read,
                            RecordDefinition* def, uint16_t* operation);

// Writes the 22-byte descriptor of `field` as a new NEW file carries it:
// the identifier in 6 bytes, the value list `list_words` words after the
// descriptor's first byte (0 for none).
void EncodeNewDescriptor(const FieldDef& field, uint32_t list_words, uint8_t* descriptor);

}  // namespace pv

#endif  // PV_RECFILE_RECORD_DEFINITION_H_
