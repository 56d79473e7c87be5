#ifndef PV_INDEX_KEY_SELECT_H_
#define PV_INDEX_KEY_SELECT_H_

// How a data path selects a key of an index. A path whose extension starts
// with ".X" (either case) followed by characters that read as an integer
// (leading blanks allowed) selects that key number: ".X01" and ".x1" key 1,
// ".X00" key 0. ".X__", ".X" and every other extension select nothing.

#include "support/options.h"
#include "support/pstr.h"

namespace pv {

struct KeySelection {
  bool selected = false;
  int key_number = 0;
  // directory + name + ".X__", directory and name cut to 75 characters,
  // the whole to 79.
  PStr index_path;
  // name + ".X__", the file named in the index's messages.
  PStr index_file_name;
  // directory + name + ".RDA", cut the same way: the data file itself.
  PStr data_path;
};

// The name is taken apart as `split` says (SplitPath).
KeySelection SelectKey(const PStr& data_path, NameSplit split);

}  // namespace pv

#endif  // PV_INDEX_KEY_SELECT_H_
