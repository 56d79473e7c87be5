/*
 * Turns an engine failure into one line of Kamenický text and can find the path at the front of
 * such a line again. EngineMessage sorts the code by sign and value, chooses the path or
 * identifier to put in front, and takes the wording from EngineErrorText, whose texts are
 * converted once and then kept. LeadingPath works on a finished message: it compares its first
 * bytes with the two paths the message could have been built from.
 */
#include "recfile/engine_error.h"

#include <array>

#include "index/codepage.h"
#include "support/errors.h"
#include "support/kamenicky.h"
#include "support/number_text.h"
#include "support/text.h"

namespace pv {

namespace {

// A key for the generic prefix. A reported code 99 takes the default branch of EngineMessage like
// other codes above 18 and reads "kód chyby: 99".
constexpr int32_t kGenericCode = 99;

// The texts of codes 0..18; index 0 is unused.
const std::array<PStr, 19>& Texts() {
  // The position in this list is the code, so inserting an entry in the middle would give each
  // later code the wrong wording.
  static const std::array<PStr, 19> texts = {
      PStr(),
      KamenickyText("chybí .RDF"),
      KamenickyText("špatná struktura RDF"),
      KamenickyText("typ položky není CC, RE, DD, BC, DA"),
      KamenickyText("identifikátor položky není v RDF"),
      KamenickyText("chybí .RDA"),
      KamenickyText("nenumerický vstupní údaj"),
      KamenickyText("chybná struktura údaje DA"),
      KamenickyText("chybný způsob otevření při OPEN"),
      KamenickyText("není místo na disku"),
      KamenickyText("nesouhlasí operace a kód otevření"),
      KamenickyText("položka není typu CC"),
      KamenickyText("chybí koncová věta na pozici "),
      KamenickyText("přístup odepřen"),
      KamenickyText("chybí koncová věta"),
      KamenickyText("chybná struktura (typ) souboru"),
      KamenickyText("indexový přístup a .RDA není typu NEW"),
      KamenickyText("nastavení za konec souboru"),
      KamenickyText("příkaz I_ReadD vyzaduje Access = acDirect"),
  };
  return texts;
}

}  // namespace

const PStr& EngineErrorText(int32_t code) {
  static const PStr generic = KamenickyText("kód chyby: ");
  static const PStr none;
  if (code == kGenericCode) return generic;
  if (code >= 1 && code <= 18) return Texts()[code];
  return none;
}

// Code 0 has no branch of its own: it falls to the default one and yields the file name and ": "
// with no text after it.
PStr EngineMessage(int32_t code, const PStr& subject, const PStr& data_path, int32_t record_count,
                   uint16_t operation, const PStr& rejected) {
  // Before Open knows the data path (a definition read for a file still to
  // be made) the subject, the definition path, names the file instead.
  const PStr& file = data_path.empty() ? subject : data_path;
  PStr m;
  if (code < 0) {
    // A code of minus an OS code; the most negative value has no positive
    // counterpart and keeps its digits.
    int32_t os = code == INT32_MIN ? code : -code;
    m = file + ": ";
    m += ErrorText(os);
    m += IntToText(operation, 3);
    return m;
  }
  switch (code) {
    case kErrNoDefinition:
    case kErrBadDefinition:
    case kErrUnknownField:
      m = subject + ": ";
      m += EngineErrorText(code);
      break;
    case 6:
      m = file + ": ";
      m += rejected;
      m += '\r';
      m += EngineErrorText(code);
      break;
    case kErrNoEndRecord:
      m = file + ": ";
      m += EngineErrorText(code);
      // The count is padded on the left, so 42 becomes "   42"; a count of six digits is written
      // whole.
      m += IntToText(record_count, 5);
      break;
    default:
      m = file + ": ";
      if (code > 18) {
        m += EngineErrorText(kGenericCode);
        m += IntToText(code, 2);
      } else {
        m += EngineErrorText(code);
      }
      break;
  }
  return m;
}

// Tries both paths and keeps the longer match. The byte after the match must be the colon
// EngineMessage puts there: with subject "F" and data path "F.RDA", the message "F.RDA: ..." also
// begins with "F", but a dot follows, so the data path is returned.
PStr LeadingPath(int32_t code, const PStr& message, const PStr& subject, const PStr& data_path) {
  PStr best;
  if (code == kErrUnknownField) return best;
  for (const PStr* path : {&subject, &data_path}) {
    const int n = path->size();
    if (n == 0 || n <= best.size() || n > message.size()) continue;
    if (message.view().substr(0, static_cast<size_t>(n)) != path->view()) continue;
    // A path that fills the whole message leaves no room for the colon, so reaching the end counts
    // as a match too.
    if (n == message.size() || message[n] == ':') best = *path;
  }
  return best;
}

}  // namespace pv
