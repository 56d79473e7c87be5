#ifndef PV_PV150_RUN_FILES_H_
#define PV_PV150_RUN_FILES_H_

// The files of a run of PV150, named once from its command line, and the
// opening of the run step by step: the structure loaded, the input opened,
// the outputs checked against the inputs and prepared. The program opens
// its run with OpenPv150Run; rda doctor takes the same steps one by one, so
// that it finds every problem of a month and not only the first, and rda
// trace takes those it needs. Each step reports a failure to the reporter
// of its options.

#include <memory>
#include <vector>

#include "pv150/command_line.h"
#include "pv150/range_list.h"
#include "recfile/record_file.h"
#include "support/options.h"
#include "support/pstr.h"

namespace pv {

struct Pv150Files {
  PStr structure_name;        // "STRUK08", or the variant's "STR0816"
  PStr structure_definition;  // definition prefix + structure name
  PStr structure;             // the structure's data path (StructureDataPath)
  PStr definition;            // definition prefix + "PV150": input and outputs
  PStr input;                 // data prefix + "P150.RDA"
  PStr outputs[2];            // the line output, then the unmatched output
};

// The names of the run's files; the structure's is found from `env`'s
// working directory.
Pv150Files Pv150FilesOf(const CommandLine& cl, Env* env);

// The input, opened 'R' with block reads in `write_behind`; null after a
// failure, which has been reported.
std::unique_ptr<RecordFile> OpenPv150Input(const Pv150Files& files, const Options& options,
                                           WriteBehindGroup* write_behind);

// The first output of the run (with ".RDA") that is its input, its
// structure file, one of its definitions or its other output (the same
// file of the file system, whatever its name, links and letter case
// included), or the empty text: creating it would empty a file the run
// reads.
PStr OutputOverInput(const Pv150Files& files, const Options& options);
// What the run says when it refuses such a file (Kamenický).
PStr OutputIsInputMessage(const PStr& path);

// Output 0 (lines) or 1 (unmatched), prepared with block writes in
// `write_behind` (RecordFile::PrepareNew: its definition read, the file
// not yet emptied); null after a failure, which has been reported.
std::unique_ptr<RecordFile> PreparePv150Output(const Pv150Files& files, int output,
                                               const Options& options,
                                               WriteBehindGroup* write_behind);

// A run opened whole.
struct Pv150Run {
  Pv150Files files;
  RangeList ranges;
  std::unique_ptr<RecordFile> input;
  std::unique_ptr<RecordFile> outputs[2];  // prepared, not yet made
};

// Opens a run as the program does: the structure, the input, the refusal
// of an output that is an input, then both outputs prepared, so that a run
// refused for any of them leaves last month's outputs as they were. False
// after the first failure, which has been reported.
bool OpenPv150Run(const CommandLine& cl, const Options& options, WriteBehindGroup* write_behind,
                  Pv150Run* run);

}  // namespace pv

#endif  // PV_PV150_RUN_FILES_H_
