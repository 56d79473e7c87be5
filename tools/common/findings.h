#ifndef PV_TOOLS_COMMON_FINDINGS_H_
#define PV_TOOLS_COMMON_FINDINGS_H_

// What `rda doctor` finds in a month before a run, and the messages the
// run itself would show.
//
// A finding is an error when the run would end with a message, a warning
// when it would end well with figures the user most likely did not mean,
// and a note when it is worth knowing but changes nothing (an output that
// exists and will be replaced). Each names the file as the run names it
// and, where it is about one record, the record's number counted from 0.
// Findings that come once per account or per key group are listed up to a
// number and the rest only counted.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/console.h"
#include "support/pstr.h"
#include "tools/common/rda_console.h"

namespace pv {

enum class Severity { kError, kWarning, kNote };

struct Finding {
  Severity severity = Severity::kNote;
  std::string kind;     // a short English name for scripts: "overlap", "posting"
  std::string file;     // as the run names it, UTF-8; empty for the command line
  int32_t record = -1;  // counted from 0; -1 for the whole file
  std::string text;     // Czech, UTF-8
  std::string hint;     // what fixes it, when the text alone does not say; may be empty
};

class Findings {
 public:
  // `shown`: findings of one kind listed at most (0: all).
  explicit Findings(int shown) : shown_(shown) {}

  void Add(Severity severity, std::string kind, std::string file, int32_t record, std::string text,
           std::string hint = {});

  int Count(Severity severity) const { return counts_[static_cast<int>(severity)]; }
  // 0 when nothing would fail or go wrong unseen, 1 when something would.
  int ExitCode() const { return Count(Severity::kError) + Count(Severity::kWarning) > 0 ? 1 : 0; }
  const std::vector<Finding>& listed() const { return listed_; }

  // One line per finding ("varování  STR21.RDA, věta 4: ...") and its hint
  // on a line of its own below ("          rada: ..."), then the findings
  // left out per kind and a closing line with the counts.
  // On a `terminal`, the line feeds and tabs of a place or a text are
  // shown escaped, so that no finding breaks its line.
  std::string Text(std::string_view program, bool terminal = false) const;
  // {"program": ..., "findings": [...], "left_out": {...}, "errors": ...};
  // a finding with a hint has it as "hint".
  std::string Json(std::string_view program) const;

 private:
  int shown_;
  std::vector<Finding> listed_;
  std::map<std::string, int64_t> per_kind_;
  std::map<std::string, std::pair<Severity, int64_t>> left_out_;
  int counts_[3] = {0, 0, 0};
};

// A path or another text the user gave, as bytes of the file system, for
// a finding (broken UTF-8 shows as U+FFFD).
std::string Shown(const PStr& path);

}  // namespace pv

#endif  // PV_TOOLS_COMMON_FINDINGS_H_
