#ifndef PV_TOOLS_CMD_DIFF_H_
#define PV_TOOLS_CMD_DIFF_H_

// `rda diff`: whether two data files hold the same records. The files may
// be plain or NEW and may have different definitions: the fields are
// matched by their identifiers, and each field present in both is compared
// by its text as the engine gives it, without the blanks that pad it to
// the field's width. Records are paired by their numbers, or with --key by
// the texts of key fields (the k-th record of a key in A with the k-th of
// that key in B). Every record counts, deleted ones too: a deletion is a
// difference of the field "VM".
//
// The counters of the two files (records, records appended) and their
// check totals are compared apart from the records; the time of creation
// that a NEW header carries is not. The check total depends on the record
// layout, so it is compared only when both definitions lay the fields out
// alike.
//
// Two statement files (fields STRANA, RAD, SLOUP and KCS with a text form)
// compare by their figures instead, summed by cell as rda statement sums
// them: the amount of every cell and the second amount of a row of
// accounts, each difference named by its cell ("výkaz 1, strana 1, řádek
// 4, sloupec 1: 709 014,38 → 1 327 681,48"), a cell of one file alone with
// "–" on the other side. Deleted records do not count there. --records
// compares their records; --cells the figures of any two files with those
// fields.

#include <string>
#include <vector>

#include "tools/common/rda_args.h"

namespace pv {

struct DiffOptions {
  std::string a, b;
  std::string definition;        // .RDF of plain files; empty: beside each file
  std::string definition_b;      // .RDF of a plain B when it differs from A's
  std::vector<std::string> key;  // field identifiers; empty: by record number
  // What is compared: the figures of statement files (summed by cell) when
  // both files are statement files, else records; or as asked.
  enum class Compare { kAuto, kRecords, kCells };
  Compare compare = Compare::kAuto;
  bool json = false;
  int shown = 20;  // differences listed; the rest are only counted (0: all)
};

// Returns the exit code: 0 when the files hold the same records, fields
// and counters, 1 when they differ or when one cannot be read (the reason
// on standard error).
Status RunDiff(const DiffOptions& options);

// `rda diff` on the command line.
extern const char kDiffUsage[];
Status DiffCommand(SubcommandCall& call);

}  // namespace pv

#endif  // PV_TOOLS_CMD_DIFF_H_
