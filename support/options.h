#ifndef PV_SUPPORT_OPTIONS_H_
#define PV_SUPPORT_OPTIONS_H_

// Options: how a run reads and writes its files. One value is made by the
// caller (a program from its settings, the tool for each command, a test)
// and given to every RecordFile::Open / CreateNew / PrepareNew of the run;
// the engine passes it on to the file's index. Nothing of it is read from
// process-wide state.
//
// The two programs differ in the first three members: PV120's files are
// opened with Pv120Options() (pv120/run_settings.h), PV150's with the
// defaults.
//
//   Options options;
//   options.reporter = &reporter;   // where the run's failures go
//   auto f = RecordFile::Open('R', "..\\DEF\\OBRATY", "OBRATY.RDA", options);

#include <cstdint>

#include "support/platform.h"

namespace pv {

class Reporter;

// What GetField does with an identifier the definition lacks.
enum class MissingField : uint8_t {
  kError,      // engine error 4 (PV150, the default)
  kEmptyText,  // the empty text, no error (PV120)
};

// How a file name is taken apart into name and extension (SplitPath).
enum class NameSplit : uint8_t {
  // The extension from the first dot of the first 20 characters, the name
  // the rest (PV150, the default).
  kFirstDot,
  // The name before the first dot, the extension from the last (PV120).
  kFirstAndLastDot,
};

struct Options {
  // The operating system. Default: the Env in force when the value is
  // made (GetEnv(): the real one, unless a test installed another).
  Env* env = GetEnv();

  // Where every failure of the run goes (support/errors.h), once each.
  // Default: none, and a failure ends the process as a program's would
  // (FatalExit with the console settings of `env`). The reporter must
  // outlive every file opened with it.
  Reporter* reporter = nullptr;

  // Default: engine error 4.
  MissingField missing_field = MissingField::kError;

  // Default: the first dot.
  NameSplit name_split = NameSplit::kFirstDot;

  // Whether an attached index fills its key list (IndexFile::BuildList).
  // Default: true (PV150); PV120 never uses the list.
  bool key_list = true;

  // Bits 0-1 access, bits 4-6 sharing of the opens of existing files.
  // Default: 2, read and write with compatibility sharing, as both
  // programs open their files.
  uint8_t open_setting = 2;

  // Records read and written in blocks (RecordFile::SetBlockIo) from the
  // open on. Default: false, one record a call.
  bool block_io = false;
};

}  // namespace pv

#endif  // PV_SUPPORT_OPTIONS_H_
