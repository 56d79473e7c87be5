/*
 * Collects findings and renders them as Czech text for people or as JSON for scripts. Add counts
 * each finding by severity, then either lists it or, once its kind has reached the limit, only
 * tallies it as left out. Text and Json read that shared state without changing it, so both can be
 * called at any point and report what was added so far.
 */
#include "tools/common/findings.h"

#include "support/errors.h"
#include "support/terminal_text.h"
#include "tools/common/rda_text.h"

namespace pv {

namespace {

const char* SeverityWord(Severity s) {
  switch (s) {
    case Severity::kError: return "chyba";
    case Severity::kWarning: return "varování";
    case Severity::kNote: return "poznámka";
  }
  // Reached only by a value outside the enum; without a default above, a compiler can warn when a
  // new severity has no word.
  return "";
}

const char* SeverityName(Severity s) {
  switch (s) {
    case Severity::kError: return "error";
    case Severity::kWarning: return "warning";
    case Severity::kNote: return "note";
  }
  return "";
}

std::string Place(const Finding& f) {
  std::string place = f.file.empty() ? "příkazová řádka" : f.file;
  // Record 0 is a real record, so only negative numbers mean the whole file.
  if (f.record >= 0) place += ", věta " + std::to_string(f.record);
  return place;
}

}  // namespace

void Findings::Add(Severity severity, std::string kind, std::string file, int32_t record,
                   std::string text, std::string hint) {
  // Counted before the limit is applied, so findings left out still weigh in the totals and the
  // exit code.
  counts_[static_cast<int>(severity)]++;
  // The old count is compared: with a limit of 2, the first two of a kind see 0 and 1 and are
  // listed, the third sees 2 and is left out.
  if (shown_ > 0 && per_kind_[kind]++ >= shown_) {
    auto& [s, n] = left_out_[kind];
    // A kind has one severity in the summary, that of its last finding left out.
    s = severity;
    n++;
    return;
  }
  listed_.push_back(
      {severity, std::move(kind), std::move(file), record, std::move(text), std::move(hint)});
}

std::string Findings::Text(std::string_view program, bool terminal) const {
  std::string out;
  for (const Finding& f : listed_) {
    std::string word = SeverityWord(f.severity);
    // Padded by columns, not bytes: "varování" takes 8 columns but 10 bytes in UTF-8, and by bytes
    // would get no blanks. A word wider than 10 columns would turn the difference into a huge
    // count.
    word.append(10 - DisplayWidth(word), ' ');
    const std::string line = Place(f) + ": " + f.text;
    // Only the line itself is escaped; the line feed that ends it is added afterwards.
    out += word + (terminal ? TerminalUtf8(line, Layout::kEscape) : line) + "\n";
    if (!f.hint.empty()) {
      const std::string hint = "rada: " + f.hint;
      out += std::string(10, ' ') + (terminal ? TerminalUtf8(hint, Layout::kEscape) : hint) + "\n";
    }
  }
  for (const auto& [kind, left] : left_out_) {
    std::string word = SeverityWord(left.first);
    word.append(10 - DisplayWidth(word), ' ');
    out += word + "… a " + std::to_string(left.second) + " dalších zjištění druhu " + kind +
           " (všechna ukáže --shown 0)\n";
  }
  const int errors = Count(Severity::kError);
  const int warnings = Count(Severity::kWarning);
  out += std::string(program) + ": " + CountOf(errors, "chyba", "chyby", "chyb") + ", " +
         CountOf(warnings, "varování", "varování", "varování") + ", " +
         CountOf(Count(Severity::kNote), "poznámka", "poznámky", "poznámek") + " – ";
  // Notes alone still end as in order, which agrees with ExitCode.
  if (errors > 0) {
    out += "běh skončí chybou\n";
  } else if (warnings > 0) {
    out += "běh projde, ale čísla nejspíš nebudou, jak je chcete\n";
  } else {
    out += "v pořádku\n";
  }
  return out;
}

std::string Findings::Json(std::string_view program) const {
  std::string out = "{\n  \"program\": " + JsonString(program) + ",\n  \"findings\": [";
  for (size_t i = 0; i < listed_.size(); i++) {
    const Finding& f = listed_[i];
    out += i > 0 ? ",\n    {" : "\n    {";
    // The severity names are fixed ASCII words and need no JsonString, unlike the texts that come
    // from callers.
    out += std::string("\"severity\": \"") + SeverityName(f.severity) +
           "\", \"kind\": " + JsonString(f.kind) + ", \"file\": " + JsonString(f.file) +
           ", \"record\": " + (f.record >= 0 ? std::to_string(f.record) : "null") +
           ", \"message\": " + JsonString(f.text) +
           (f.hint.empty() ? std::string() : ", \"hint\": " + JsonString(f.hint)) + "}";
  }
  out += listed_.empty() ? "],\n" : "\n  ],\n";
  out += "  \"left_out\": {";
  bool first = true;
  for (const auto& [kind, left] : left_out_) {
    if (!first) out += ", ";
    out += JsonString(kind) + ": " + std::to_string(left.second);
    first = false;
  }
  // These totals include the findings left out, so they can exceed the entries in "findings".
  out += "},\n  \"errors\": " + std::to_string(Count(Severity::kError)) +
         ", \"warnings\": " + std::to_string(Count(Severity::kWarning)) +
         ", \"notes\": " + std::to_string(Count(Severity::kNote)) +
         ", \"exit_code\": " + std::to_string(ExitCode()) + "\n}\n";
  return out;
}

std::string Shown(const PStr& path) { return ValidUtf8(path.view()); }

}  // namespace pv
