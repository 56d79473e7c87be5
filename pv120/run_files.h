#ifndef PV_PV120_RUN_FILES_H_
#define PV_PV120_RUN_FILES_H_

// The data files of a run of PV120 and their names: the turnover file as
// the engine opens it, the statement files P12A, P12B, P12C + month beside
// it, and which of them the statement type has the run write.

#include "pv120/run_settings.h"
#include "support/options.h"
#include "support/pstr.h"

namespace pv {

// The turnover path taken apart and put together again (a DOS name:
// "OBRATY2005.RDA" becomes "OBRATY20.RDA").
PStr TurnoverDataPath(const RunSettings& settings, const Options& options);

// True when the run writes statement 1, 2 or 3: statement type 0 writes
// all three, any other type that statement alone.
bool Produces(const RunSettings& settings, int statement);

// The statement file of statement 1, 2 or 3: the turnover file's
// directory, "P12A", "P12B" or "P12C", and the month (no extension: the
// engine adds ".RDA").
PStr StatementPath(const RunSettings& settings, const Options& options, int statement);

// The first statement file the run writes that is a file the run reads
// (the turnover file, the structure file, an index either is read through,
// a definition) or another statement file of the run: the same file of the
// file system, whatever its name, links and letter case included. With
// ".RDA"; empty when there is none. Creating it would empty a file the run
// reads.
PStr StatementOverInput(const RunSettings& settings, const Options& options);

// What the run says when it refuses such a file (Kamenický).
PStr StatementIsInputMessage(const PStr& path);

}  // namespace pv

#endif  // PV_PV120_RUN_FILES_H_
