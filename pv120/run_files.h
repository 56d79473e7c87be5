#ifndef PV_PV120_RUN_FILES_H_
#define PV_PV120_RUN_FILES_H_

// The files of a run of PV120, named once from its settings (the turnover
// file as the engine opens it, the statement files P12A, P12B, P12C + month
// beside it, and which of them the statement type has the run write), and
// the opening of the run step by step: the structure loaded, the turnover
// file opened, the statement files checked against the inputs and
// prepared. The program opens its run with OpenPv120Run; rda doctor takes
// the same steps one by one, so that it finds every problem of a month and
// not only the first, and rda trace takes those it needs. Each step
// reports a failure to the reporter of its options.

#include <memory>

#include "pv120/run_settings.h"
#include "pv120/structure.h"
#include "recfile/record_file.h"
#include "support/options.h"
#include "support/pstr.h"

namespace pv {

struct Pv120Files {
  PStr structure_definition;  // definition prefix + "STRUK21"
  PStr structure;             // StructurePath
  PStr turnover_definition;   // definition prefix + "OBRATY"
  // The turnover path taken apart and put together again (a DOS name:
  // "OBRATY2005.RDA" becomes "OBRATY20.RDA").
  PStr turnover;
  PStr statement_definition;  // definition prefix + "PV120"
  // The files of statements 1, 2 and 3: the turnover file's directory,
  // "P12A", "P12B" or "P12C", and the month (no extension: the engine adds
  // ".RDA").
  PStr statements[3];
};

// The names of the run's files; the turnover path is taken apart here, once.
Pv120Files Pv120FilesOf(const RunSettings& settings, const Options& options);

// True when the run writes statement 1, 2 or 3: statement type 0 writes
// all three, any other type that statement alone.
bool Produces(const RunSettings& settings, int statement);

// The first statement file the run writes that is a file the run reads
// (the turnover file, the structure file, an index either is read through,
// a definition) or another statement file of the run: the same file of the
// file system, whatever its name, links and letter case included. With
// ".RDA"; empty when there is none. Creating it would empty a file the run
// reads.
PStr StatementOverInput(const RunSettings& settings, const Pv120Files& files,
                        const Options& options);

// What the run says when it refuses such a file (Kamenický).
PStr StatementIsInputMessage(const PStr& path);

// The turnover file, opened 'R' with block reads in `write_behind`; null
// after a failure, which has been reported.
std::unique_ptr<RecordFile> OpenTurnoverFile(const Pv120Files& files, const Options& options,
                                             WriteBehindGroup* write_behind);

// The file of statement 1, 2 or 3, prepared with block writes in
// `write_behind` (RecordFile::PrepareNew: its definition read, the file not
// yet emptied); null after a failure, which has been reported.
std::unique_ptr<RecordFile> PrepareStatementFile(const Pv120Files& files, int statement,
                                                 const Options& options,
                                                 WriteBehindGroup* write_behind);

// A run opened whole.
struct Pv120Run {
  Pv120Files files;
  StructureList structure;
  std::unique_ptr<RecordFile> turnover;
  std::unique_ptr<RecordFile> statements[3];  // those the run writes, not yet made
};

// Opens a run as the program does: the structure, the turnover file, the
// refusal of a statement file that is an input or another statement file,
// then the statement files the run writes prepared, so that a run refused
// for any of them leaves last month's statements as they were. False after
// the first failure, which has been reported.
bool OpenPv120Run(const RunSettings& settings, const Options& options,
                  WriteBehindGroup* write_behind, Pv120Run* run);

}  // namespace pv

#endif  // PV_PV120_RUN_FILES_H_
