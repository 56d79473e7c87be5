#ifndef PV_SUPPORT_PROGRAM_H_
#define PV_SUPPORT_PROGRAM_H_

// The two programs share every subsystem and differ in exactly two
// behaviours: the way SplitPath takes a file name apart, and what GetField
// does with an identifier the definition lacks. Each program's main sets
// the flavour once, before anything else runs.

namespace pv {

enum class Flavor {
  kPV120,  // SplitPath: name before the first dot, extension from the last;
           // GetField of an unknown identifier gives the empty text.
  kPV150,  // SplitPath: extension from the first dot; unknown identifier
           // is engine error 4.
};

void SetFlavor(Flavor f);
Flavor CurrentFlavor();

}  // namespace pv

#endif  // PV_SUPPORT_PROGRAM_H_
