/*
 * Rebuilds a program's argv, tries the fields of an open file by really reading or storing them,
 * and turns doubtful arguments into findings. CheckFields listens to the file's own reporter: it
 * restarts the capture, touches one field and looks whether a message came. The checks of month,
 * prefix and data path add a warning at most and return nothing, so the caller goes on either way,
 * while StructureHint hands its text back. Extensions are compared in upper case, so ".rdf" counts
 * as RDF.
 */
#include "tools/common/program_args.h"

#include "codec/field_def.h"
#include "support/paths.h"
#include "support/text.h"
#include "tools/common/rda_text.h"

namespace pv {

ProgramArgv::ProgramArgv(const char* program, const std::vector<std::string>& args) {
  texts_.push_back(program);
  texts_.insert(texts_.end(), args.begin(), args.end());
  // The pointers are taken only once texts_ is complete: growing the vector later could move the
  // strings and leave these pointers dangling.
  for (const std::string& t : texts_) pointers_.push_back(t.c_str());
}

int CheckFields(RecordFile& file, ErrorCapture* capture, const std::string& name,
                std::span<const char* const> idents, FieldUse use, std::span<const PStr> sample,
                Findings* findings, std::vector<std::string>* missing) {
  int errors = 0;
  for (size_t i = 0; i < idents.size(); i++) {
    const char* ident = idents[i];
    const RecordFile::FieldHandle field = file.ResolveField(PStr(ident));
    // Restarted for each field, so that a message about the previous one is not charged to this
    // one.
    ErrorCapture& message = capture->Restart();
    if (use == FieldUse::kStore) {
      if (field.index < 0) {
        findings->Add(Severity::kWarning, "field", name, -1,
                      std::string("definice nemá položku ") + ident +
                          ": výstup ji nedostane, běh to nehlásí");
        continue;
      }
      // A sample list shorter than the identifiers is filled up with "0": with three identifiers
      // and one sample, the second and third fields are given "0".
      file.PutField(field, i < sample.size() ? sample[i] : PStr("0"));
      if (message.Has()) {
        findings->Add(Severity::kError, "field", name, -1,
                      std::string("položka ") + ident +
                          " nepřijme, co do ní běh ukládá: " + message.TakeAsRun());
        errors++;
      }
      continue;
    }
    // The read is made even when the index is negative, because the file's options decide whether
    // a lacking field is an error. With a message it is counted as one; without, the name goes to
    // *missing.
    file.GetField(field);
    if (message.Has()) {
      const char* why = field.index < 0 ? "definice nemá položku " : "běh nepřečte položku ";
      findings->Add(Severity::kError, "field", name, -1,
                    why + std::string(ident) + ": " + message.TakeAsRun());
      errors++;
    } else if (field.index < 0) {
      // This test must stand before the next one, which uses the index to look into Fields().
      missing->push_back(ident);
    } else if (file.Fields()[static_cast<size_t>(field.index)].type == ftHidden) {
      findings->Add(Severity::kWarning, "field", name, -1,
                    std::string("položka ") + ident +
                        " je skrytá (typ ftHidden): běh ji čte jako prázdný text, tedy 0");
    }
  }
  // Warnings and names put into *missing are not counted, so 0 does not mean that there were no
  // findings.
  return errors;
}

namespace {

// The upper-case extension of a path without its dot ("RDF").
std::string Extension(const PStr& path) { return UpperAscii(ExtensionOf(path)).str(); }

// A colon ends a prefix as well, so "C:" is taken as a place that a name can follow directly.
bool IsSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

}  // namespace

void CheckMonth(const PStr& month, std::string_view output, Findings* findings) {
  const std::string_view m = month.view();
  // The length is tested first, so both characters exist when they are looked at. "07" gives 7 and
  // passes; "7" and "1a" are not two digits and give 0, which warns just as "00" and "13" do.
  const bool digits = m.size() == 2 && m[0] >= '0' && m[0] <= '9' && m[1] >= '0' && m[1] <= '9';
  const int number = digits ? (m[0] - '0') * 10 + (m[1] - '0') : 0;
  if (number >= 1 && number <= 12) return;
  findings->Add(Severity::kWarning, "month", "", -1,
                "měsíc " + Shown(month) + " není 01 až 12: běh ho přesto vezme a zapíše " +
                    std::string(output),
                "první argument je měsíc dvěma číslicemi, 01 až 12 (7 se čte jako 07)");
}

void CheckPrefix(Env* env, std::string_view role, const PStr& prefix, std::string_view first,
                 Findings* findings) {
  const std::string shown = Shown(prefix);
  const std::string r(role);
  // An empty prefix adds nothing to the name, and testing it first keeps back() from being called
  // on an empty text.
  if (prefix.empty() || IsSeparator(prefix.view().back())) return;
  const std::string ext = Extension(prefix);
  // Three characters starting with X, such as "X01", are taken for an index path and described as
  // a data file. The return below keeps one prefix from getting two warnings.
  if (ext == "RDF" || ext == "RDA" || (ext.size() == 3 && ext[0] == 'X')) {
    const char* what = ext == "RDF" ? "definice" : "datový soubor";
    findings->Add(Severity::kWarning, "prefix", "", -1,
                  r + " " + shown + " je " + what + ", ne adresář: běh k němu přidá jméno, jak " +
                      "stojí (" + shown + std::string(first) + ")",
                  r + " je adresář s „/“ na konci, v němž leží " + std::string(first) +
                      ", např. ../RDF/ nebo ./");
    return;
  }
  // Warns only when the file is really there behind a "/". With "../DEF" and "STRUK21.RDF" the run
  // would ask for "../DEFSTRUK21.RDF", and the warning comes if "../DEF/STRUK21.RDF" exists;
  // otherwise the prefix passes without a word.
  if (FileExists(env, prefix + "/" + std::string(first))) {
    findings->Add(Severity::kWarning, "prefix", "", -1,
                  r + " " + shown + " nekončí „/“: běh k němu přidá jméno, jak stojí (" + shown +
                      std::string(first) + "), ale " + std::string(first) + " leží v " + shown +
                      "/",
                  "zadejte " + shown + "/");
  }
}

void CheckDataPath(const PStr& path, std::string_view what, Findings* findings) {
  if (Extension(path) != "RDF") return;
  findings->Add(Severity::kWarning, "argument", "", -1,
                Shown(path) + " je definice (.RDF), ne datový soubor: na jeho místě čeká běh " +
                    std::string(what),
                "definice najde běh sám podle DEF-PREFIX; zadejte datový soubor (.RDA)");
}

std::string StructureHint(Env* env, std::string_view program, const PStr& path) {
  // The name tested, and later shown, is the one with the data extension.
  const PStr data = WithDataExtension(path);
  if (FileExists(env, data)) return {};
  std::string name(data.view());
  const size_t cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  std::string parent = env->CurrentDir();
  const size_t last = parent.find_last_of('/');
  // "/data/07" gives "/data", "/07" gives "/" because its only slash is the root, and a directory
  // text without a slash gives "..".
  parent = last == std::string::npos ? ".." : last == 0 ? "/" : parent.substr(0, last);
  const std::string p(program);
  return p + " čte strukturu vždy z nadřazeného adresáře pracovního adresáře, zde z " +
         ValidUtf8(parent) + ", a " + ValidUtf8(name) + " tam není: spusťte " + p +
         " v adresáři měsíce, jehož nadřazený adresář strukturu má";
}

}  // namespace pv
