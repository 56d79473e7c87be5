#ifndef PV_FUZZ_FUZZ_SUPPORT_H_
#define PV_FUZZ_FUZZ_SUPPORT_H_

// What the fuzz targets share: an in-memory world installed once per
// process (the Env and a reporter that records and returns), and the
// ways a target drives an opened data file. Every loop here is bounded, so
// that a damaged count cannot make one input run for long.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "recfile/record_file.h"
#include "support/pstr.h"
#include "testing/mem_env.h"

namespace pv::fuzz {

// The Env of the process; installed on first use.
MemEnv& World();
// Options over the world whose reporter counts and keeps the messages
// (Reports, LastReport); every file a target opens is opened with them.
const Options& WorldOptions();
// Forgets every file of the world and the messages counted so far.
void ResetWorld();
// Messages that reached the reporter since the last ResetWorld.
int Reports();
const PStr& LastReport();

// Puts a sound month around an input: the definitions STRUK08, STRUK21,
// PV150, PV120 and OBRATY under "D/", the structures "../STR21.RDA" and
// "/MEM/../STRUK08.RDA" (the working directory's parent), the amounts
// "W/P150.RDA" and the turnovers "W/OBRATY.RDA".
void PutMonth();

// Puts the bytes of a fuzz input as a file of the world.
void PutInput(std::string_view path, const uint8_t* data, size_t size);

// Reads up to max_records records (from record 0, or backwards from the
// last one) and every field of each as text and as number.
void ReadRecords(RecordFile& file, int max_records, bool backwards = false);
// Stores a text chosen by `seed` into every field of the buffer.
void FillFields(RecordFile& file, int seed);
// Opens `path` in mode 'R' and reads it.
void ReadBack(std::string_view definition, std::string_view path, int max_records);

// Drives a NEW data file at "F.RDA" the ways the engine offers: reading,
// appending, rewriting a record in place, and making a new file from its
// definition.
void ExerciseDataFile(bool backwards);
// Reads "F.RDA" with `rda info`, `rda check` and `rda dump`, which read
// its bytes on their own: the header, descriptors and value lists, every
// record's check word and the whole record directory.
void ExerciseWithTool();

}  // namespace pv::fuzz

#endif  // PV_FUZZ_FUZZ_SUPPORT_H_
