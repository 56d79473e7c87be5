#ifndef PV_TOOLS_CMD_TRACE_H_
#define PV_TOOLS_CMD_TRACE_H_

// `rda trace`: from one figure of an output back to the input records
// behind it, read and routed by the programs' own code, without writing
// anything:
//
//   rda trace PV120 ARGS... --cell STATEMENT/PAGE/ROW/COLUMN
//   rda trace PV150 ARGS... --line ZV/HS/VY/LINE
//
// A PV120 cell lists every turnover record whose account a structure line
// of that cell holds: the record's number in the turnover file (from 0)
// and its account, the structure line by its record number in the
// structure file (from 0) and its range, the amount code, the amount as
// the cell record stores it, and the running sum. A PV150 line of a key
// group lists every input record whose postings reach the line, with the
// range that took its account and the posting's sign, and after every run
// of the group's records the total the run writes for it. Both end with
// the figure: the sum of what the run writes, which is what `rda
// statement` and `rda summary` show for that cell or line.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/rda_args.h"

namespace pv {

// One row of a trace.
struct TraceRow {
  int32_t record = -1;            // in the turnover or input file
  std::string account;            // as the chart writes it
  int32_t structure_record = -1;  // -1: no structure line (an account's own row)
  std::string range;              // of that structure line
  std::string how;                // the amount code, or the posting's sign
  int64_t amount = 0;             // haléře, as stored
  int64_t running = 0;            // haléře
  // PV150: a row that gives what the run writes for a run of the group's
  // records (record: the run's first record; amount: the total written).
  bool written = false;
  int32_t last_record = -1;  // the run's last record
};

struct Trace {
  std::string program;  // "PV120", "PV150"
  std::string output;   // the file the figure goes into
  std::string target;   // "výkaz 1, strana 1, řádek 3, sloupec 1"
  std::vector<TraceRow> rows;
  int64_t total = 0;    // haléře: the figure
  int64_t records = 0;  // input records behind it
  std::string note;     // said under the rows, may be empty
};

// The traces themselves. A failure (UTF-8) when the program's command line
// or a file cannot be taken, or when the run would end with a message
// (which the failure then gives); a usage failure when the cell or line is
// not written as it must be.
Status TracePv120(const std::vector<std::string>& args, const std::string& cell, Trace* trace);
Status TracePv150(const std::vector<std::string>& args, const std::string& line, Trace* trace);

struct TraceOptions {
  std::string program;            // "PV120" or "PV150", in any letter case
  std::vector<std::string> args;  // the program's arguments
  std::string cell;               // --cell, PV120
  std::string line;               // --line, PV150
  bool json = false;
  bool plain_numbers = false;
};

// Prints the trace to standard output.
Status RunTrace(const TraceOptions& options);

// `rda trace` on the command line.
extern const char kTraceUsage[];
Status TraceCommand(SubcommandCall& call);

}  // namespace pv

#endif  // PV_TOOLS_CMD_TRACE_H_
