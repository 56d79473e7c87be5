#ifndef PV_TOOLS_REPORT_CAPTIONS_H_
#define PV_TOOLS_REPORT_CAPTIONS_H_

// The captions of the rows of statements and of the lines of summaries,
// which the files of the programs carry only as numbers.
//
// A caption list is a CSV file with a header row naming its columns:
//
//   statement,page,row,caption          rows of statements
//   line,caption                        lines of summaries
//
// The numbers are whole numbers; a caption may be empty (no caption). A
// number given twice is refused. The list is UTF-8 split by commas unless
// its form says otherwise (a Czech spreadsheet saves ";" and, in older
// versions, Windows-1250); a UTF-8 byte-order mark in front says UTF-8
// whatever the form says. Captions of statements may come from the
// statement structure too (the record definition STRUK21): the caption of
// a statement, page and row is the NAZEV of its first live line that has
// one; a structure whose definition has no NAZEV gives no captions.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/common/rda_args.h"
#include "tools/common/text_encoding.h"

namespace pv {

// How a caption list is written, from the options of statement and
// summary that rda load's --sep, --encoding and --excel mirror:
// --captions-sep ZNAK, --captions-encoding utf8|cp1250, and
// --captions-excel (";", the encoding by --captions-encoding).
struct CaptionListForm {
  char separator = ',';
  TextEncoding encoding = TextEncoding::kUtf8;
};
inline constexpr Option kCaptionListOptions[] = {
    {"--captions-sep", true}, {"--captions-encoding", true}, {"--captions-excel", false}};
// Reads those options from a call whose option table holds them; a usage
// failure when they are wrong.
Status ReadCaptionListForm(const SubcommandCall& call, CaptionListForm* form);

class Captions {
 public:
  explicit Captions(CaptionListForm form = {}) : form_(form) {}

  // Reads the captions of statement rows from a caption list (a name that
  // ends in ".csv", or a file that begins with "statement") or else from a
  // structure data file; `definition` is the .RDF of a plain structure file
  // (empty: the .RDF of the same name beside it). A failure names the file
  // and the line or record at fault.
  Status LoadStatementRows(const std::string& path, const std::string& definition);
  // Reads the captions of summary lines from a caption list.
  Status LoadSummaryLines(const std::string& path);

  // The caption of a statement row, or of a summary line ({line}); null
  // when there is none.
  const std::string* Find(const std::vector<int64_t>& key) const;
  // Whether captions were loaded at all.
  bool loaded() const { return loaded_; }

 private:
  struct Entry {
    std::string caption;
    int line;  // where it was read (line of the list, record of the file)
  };
  Status LoadList(const std::string& path, const std::string& text,
                  const std::vector<const char*>& keys);
  Status LoadStructure(const std::string& path, const std::string& definition);

  CaptionListForm form_;
  std::map<std::vector<int64_t>, Entry> captions_;
  bool loaded_ = false;
};

}  // namespace pv

#endif  // PV_TOOLS_REPORT_CAPTIONS_H_
