/*
 * Settles an output's format from the --format value and the extension of its name. Extension cuts
 * the name, FormatOfName looks the result up, and ChooseOutputFormat weighs it against the given
 * value. Between them an empty string means no extension and "?" one that is not in the table.
 */
#include "tools/common/output_format.h"

namespace pv {

namespace {

struct NamedFormat {
  const char* extension;  // lower case, without the dot
  const char* format;     // nullptr: the command's plain form
};
// Two extensions share "html", so --format html agrees with both out.htm and out.html.
constexpr NamedFormat kNamedFormats[] = {{"csv", "csv"},  {"json", "json"}, {"html", "html"},
                                         {"htm", "html"}, {"xlsx", "xlsx"}, {"pdf", "pdf"},
                                         {"txt", nullptr}};

// The extension of the name's last part, in lower case; empty without one.
std::string Extension(std::string_view name) {
  // The directories go first, so that a dot in one is not taken for an extension: "out.d/report"
  // has none.
  const size_t slash = name.find_last_of('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return {};  // ".profile" has none
  // "a.b.CSV" gives "csv"; "report." gives an empty string, the same as no dot.
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return ext;
}

}  // namespace

std::string FormatOfName(std::string_view name, std::string_view text_name) {
  const std::string ext = Extension(name);
  if (ext.empty()) return {};
  for (const NamedFormat& f : kNamedFormats) {
    if (ext == f.extension) return f.format != nullptr ? f.format : std::string(text_name);
  }
  return "?";
}

Status ChooseOutputFormat(std::string_view given, std::string_view output,
                          std::string_view text_name, std::string* format) {
  const std::string named = output.empty() ? std::string() : FormatOfName(output, text_name);
  const std::string out(output);
  if (!given.empty()) {
    // A given format stands when the name says nothing or is unknown: csv with out.dat passes, csv
    // with out.json is refused.
    if (!named.empty() && named != "?" && named != given) {
      return Status::Error("--format " + std::string(given) + " se neshoduje s příponou souboru " +
                           out + " (" + named +
                           "): vynechte --format, nebo dejte souboru příponu, která k němu patří");
    }
    *format = given;
    return Status();
  }
  if (named == "?") {
    return Status::Error("z přípony souboru " + out +
                         " nelze poznat formát: zadejte --format, nebo dejte souboru příponu .csv, "
                         ".json, .html, .xlsx, .pdf nebo .txt");
  }
  *format = named;
  return Status();
}

}  // namespace pv
