#ifndef PV_RECFILE_ENGINE_ERROR_H_
#define PV_RECFILE_ENGINE_ERROR_H_

// The record-file engine's error codes, and how it words its failures. Every operation records
// its number before it starts; a report builds a one-line Czech message
// from the code, the file's subject text, its data path, its record count
// and that number, converts it from Kamenický to Windows-1250 and hands it
// to the reporter of the file's options (support/errors.h).

#include <cstdint>

#include "support/pstr.h"

namespace pv {

// Engine error codes (positive); a negative code is minus an OS code.
enum EngineError : int32_t {
  kErrNoDefinition = 1,     // "chybí .RDF"
  kErrBadDefinition = 2,    // "špatná struktura RDF"
  kErrFieldType = 3,        // "typ položky není CC, RE, DD, BC, DA"
  kErrUnknownField = 4,     // "identifikátor položky není v RDF"
  kErrOpenMode = 8,         // "chybný způsob otevření při OPEN"
  kErrDiskFull = 9,         // "není místo na disku"
  kErrWrongOperation = 10,  // "nesouhlasí operace a kód otevření"
  kErrNotBitNumber = 11,    // "položka není typu CC"
  kErrNoEndRecord = 12,     // "chybí koncová věta na pozici "
  kErrEndRecordLost = 14,   // "chybí koncová věta"
  kErrFileStructure = 15,   // "chybná struktura (typ) souboru"
  kErrIndexOnPlain = 16,    // "indexový přístup a .RDA není typu NEW"
  kErrPastEnd = 17,         // "nastavení za konec souboru"
};

// Numbers of the operations, shown in the messages of OS errors.
enum EngineOperation : uint16_t {
  kOpCreateNew = 0,
  kOpReadDefinition = 1,
  kOpOpen = 2,
  kOpProbeDataFile = 3,
  kOpCountRecords = 4,
  kOpOpenExisting = 5,
  kOpLocateRecord = 6,
  kOpSeekRecord = 7,
  kOpReadHeader = 8,
  kOpFindEndRecord = 9,
  kOpWriteHeader = 10,
  kOpWriteEnd = 11,
  kOpAllocateSlot = 13,
  kOpReadRecord = 14,
  kOpWriteRecord = 15,
  kOpProbeOpen = 31,
  kOpProbeHeader = 32,
  kOpProbeDescriptors = 33,
  kOpValueListStart = 34,
  kOpValueListEntries = 35,
  kOpValueListReturn = 36,
};

// Codes without a text of their own: a sharing violation while reading a
// directory pointer block or leaf slot.
constexpr int32_t kErrShareInPointerBlock = 101;
constexpr int32_t kErrShareInLeaf = 103;

// The Kamenický text of an engine code 1..18, or of 99 (the generic
// "kód chyby: "); the empty text for any other code.
const PStr& EngineErrorText(int32_t code);

// The message of a report, in Kamenický, cut to 255 characters:
//   1, 2, 4      subject + ": " + text (the definition path as given to
//                Open, or the field identifier)
//   3, 5, 7..11, 13..18
//                data path + ": " + text
//   6            data path + ": " + rejected (the refused number text) + CR
//                + text
//   12           data path + ": " + text + record count in 5 places
//   above 18     data path + ": kód chyby: " + code in 2 places
//   negative     data path + ": " + OS error text + operation in 3 places
PStr EngineMessage(int32_t code, const PStr& subject, const PStr& data_path, int32_t record_count,
                   uint16_t operation, const PStr& rejected = PStr());

// The file path a report's message begins with, in the path's own bytes:
// the data path, or the path a report about a definition names (the
// subject); empty for a field identifier (code 4), a text of the system and
// not a path. The console shows the path as the file system spells it,
// where the message's copy went through the conversion.
PStr LeadingPath(int32_t code, const PStr& message, const PStr& subject, const PStr& data_path);

}  // namespace pv

#endif  // PV_RECFILE_ENGINE_ERROR_H_
