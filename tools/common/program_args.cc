#include "tools/common/program_args.h"

#include "codec/field_def.h"
#include "support/paths.h"

namespace pv {

ProgramArgv::ProgramArgv(const char* program, const std::vector<std::string>& args) {
  texts_.push_back(program);
  texts_.insert(texts_.end(), args.begin(), args.end());
  for (const std::string& t : texts_) pointers_.push_back(t.c_str());
}

int CheckFields(RecordFile& file, const std::string& name, std::span<const char* const> idents,
                FieldUse use, std::span<const PStr> sample, Findings* findings,
                std::vector<std::string>* missing) {
  int errors = 0;
  for (size_t i = 0; i < idents.size(); i++) {
    const char* ident = idents[i];
    const RecordFile::FieldHandle field = file.ResolveField(PStr(ident));
    ErrorCapture message;
    if (use == FieldUse::kStore) {
      if (field.index < 0) {
        findings->Add(Severity::kWarning, "field", name, -1,
                      std::string("definice nemá položku ") + ident +
                          ": výstup ji nedostane, běh to nehlásí");
        continue;
      }
      file.PutField(field, i < sample.size() ? sample[i] : PStr("0"));
      if (message.Has()) {
        findings->Add(
            Severity::kError, "field", name, -1,
            std::string("položka ") + ident + " nepřijme, co do ní běh ukládá: " + message.TakeAsRun());
        errors++;
      }
      continue;
    }
    file.GetField(field);
    if (message.Has()) {
      const char* why = field.index < 0 ? "definice nemá položku " : "běh nepřečte položku ";
      findings->Add(Severity::kError, "field", name, -1,
                    why + std::string(ident) + ": " + message.TakeAsRun());
      errors++;
    } else if (field.index < 0) {
      missing->push_back(ident);
    } else if (file.Fields()[static_cast<size_t>(field.index)].type == ftHidden) {
      findings->Add(Severity::kWarning, "field", name, -1,
                    std::string("položka ") + ident +
                        " je skrytá (typ ftHidden): běh ji čte jako prázdný text, tedy 0");
    }
  }
  return errors;
}

}  // namespace pv
