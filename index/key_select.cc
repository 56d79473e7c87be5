/*
 * Derives the key number and the index and data file paths from a data path's extension, returning
 * a default KeySelection when no key is selected.
 */
#include "index/key_select.h"

#include "support/number_text.h"
#include "support/paths.h"
#include "support/text.h"

namespace pv {

namespace {

PStr Companion(const PathParts& parts, const char* ext) {
  PStr base = PStr::WithCapacity(75);
  base.Append(parts.dir.view());
  base.Append(parts.name.view());
  PStr path = PStr::WithCapacity(79);
  path.Append(base.view());
  path.Append(ext);
  return path;
}

}  // namespace

KeySelection SelectKey(const PStr& data_path, NameSplit split) {
  KeySelection sel;
  PathParts parts = SplitPath(data_path, split);
  const PStr& ext = parts.ext;
  // The size test must come first: it guards ext[1] and lets substr(2, 2) start at the very end.
  if (ext.size() < 2 || ext[0] != '.' || (ext[1] != 'X' && ext[1] != 'x')) {
    return sel;
  }
  // The (at most two) characters after the "X".
  IntParse number = TextToInt(PStr(ext.view().substr(2, 2)));
  // ".X12" leaves "12" and so key 12.
  if (number.error_pos != 0) return sel;
  sel.selected = true;
  sel.key_number = number.value;
  sel.index_path = Companion(parts, ".X__");
  sel.index_file_name = parts.name + ".X__";
  sel.data_path = Companion(parts, ".RDA");
  return sel;
}

}  // namespace pv
