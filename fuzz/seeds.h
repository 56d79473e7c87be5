#ifndef PV_FUZZ_SEEDS_H_
#define PV_FUZZ_SEEDS_H_

// The files the fuzz targets start from, made by the system's own code:
// definitions, plain and NEW data files (with and without a record
// directory) written by the engine, index files laid out by the index
// builder and then kept current by the engine, CSV from `rda dump`, and
// field codec inputs. Every builder runs on a MemEnv of its own and leaves
// the Env in force as it was.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pv::fuzz {

// A definition with a field of every type with a storage form and a value
// list (16 words, "ALL.RDA").
std::string AllTypesRdf();
// The same fields and an ftHidden field: its files have a record directory
// (20 words, "DIR.RDA").
std::string DirectoryRdf();

// A NEW file made by CreateNew from the definition, holding `records`
// records filled with values of every kind.
std::string MakeNewFile(const std::string& rdf, int records);
// A plain file of the definition, holding `records` such records.
std::string MakePlainFile(const std::string& rdf, int records);

// The data file the index target attaches its inputs to (AllTypesRdf, six
// records) and index files over it: one key, several keys of every key
// field type and compare mode, and one whose chains the engine has grown
// by appends and rewrites.
std::string IndexDataFile();
std::vector<std::pair<std::string, std::string>> IndexSeeds();

// The record definitions of a month as the programs read them: STRUK08,
// STRUK21, PV150, PV120 and OBRATY, each as (file name, text).
std::vector<std::pair<std::string, std::string>> MonthDefinitions();
// A NEW file of the month definition `rdf_name` ("STRUK08.RDF" ...) with
// one record per row of (identifier, text).
using Row = std::vector<std::pair<std::string, std::string>>;
std::string MakeMonthFile(const std::string& rdf_name, const std::vector<Row>& rows);
// Rows of the month's files: ranges of STRUK08, lines of STRUK21, amounts
// of P150, turnovers of OBRATY, cells of a statement, line totals.
std::vector<Row> Struk08Rows();
std::vector<Row> Struk21Rows();
std::vector<Row> P150Rows();
std::vector<Row> ObratyRows();
std::vector<Row> StatementRows();
std::vector<Row> LineRows();

// Named seed inputs of every target, keyed by target name.
struct Seed {
  std::string target;
  std::string name;
  std::string bytes;
};
std::vector<Seed> AllSeeds();

// The input layout of the field codec target:
//   byte 0 type | int16 word index | int16 length | int16 width |
//   int16 position | byte record words (0 counts as 1) | the record image
//   (missing bytes read as 0) | the rest: the text (its first 255 bytes)
struct CodecInput {
  uint8_t type = 0;
  int16_t word_index = 1, length = 0, width = 0, position = 0;
  uint8_t record_words = 1;
  std::string record;
  std::string text;
};
constexpr size_t kCodecHeaderSize = 10;
std::string EncodeCodecInput(const CodecInput& in);
CodecInput DecodeCodecInput(const uint8_t* data, size_t size);

}  // namespace pv::fuzz

#endif  // PV_FUZZ_SEEDS_H_
