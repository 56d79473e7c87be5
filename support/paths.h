#ifndef PV_SUPPORT_PATHS_H_
#define PV_SUPPORT_PATHS_H_

// File names, paths and time stamps. Paths have the drive-and-backslash
// form; "/" separates directories as well as "\" wherever a path is taken
// apart, while a separator the system adds itself is "\".

#include <cstdint>
#include <string>
#include <string_view>

#include "support/options.h"
#include "support/platform.h"
#include "support/pstr.h"

namespace pv {

// The directory keeps the whole directory part of the path (not only its
// first 67 characters), so that dir + name + ext names the file again and
// dir + name + another extension a companion file beside it, however deep
// the directory lies.
struct PathParts {
  PStr dir;  // ends in "\" or ":" unless empty
  PStr name = PStr::WithCapacity(8);
  PStr ext = PStr::WithCapacity(4);  // with its dot
};

// Splits a path into directory, name and extension, the name and the
// extension found as `split` says (support/options.h).
PathParts SplitPath(const PStr& path, NameSplit split);
// The at most 3 characters after the last dot of the file-name part.
PStr ExtensionOf(const PStr& path);
// The path with ".RDA" added when its file name has no extension: the file
// the engine opens for it.
PStr WithDataExtension(const PStr& path);
// True when a file, not a directory, exists under the path.
bool FileExists(Env* env, const PStr& path);
// True when both paths name one existing file of the file system (links
// and letter case included).
bool SameExistingFile(Env* env, const PStr& a, const PStr& b);
// The current directory, "\" and name.
PStr InCurrentDir(Env* env, const PStr& name);

// --- Names longer than a name can be ----------------------------------------
// A path is a PStr: a name the system forms of a directory, a prefix or a
// working directory that is longer than 255 bytes would be cut, and name
// another file. Such a name is refused before any file is opened.
//
// The path the engine opens for `path`: `ext` (".RDA", ".RDF") added when
// its file name has no extension, as the engine adds it.
std::string WithDefaultExtension(std::string_view path, std::string_view ext);
// InCurrentDir, whole however long it is.
std::string InCurrentDirWhole(Env* env, std::string_view name);
// True when `path` fits a name (at most 255 bytes).
inline bool NameFits(std::string_view path) {
  return path.size() <= static_cast<size_t>(PStr::kMaxCapacity);
}
// The refusal of a name that does not fit (Kamenický):
//   "<path>: jméno souboru je delší než 255 znaků"
// with the middle of the path left out ("...") where the whole would not
// fit the message. *subject receives the path as the message shows it.
PStr NameTooLongMessage(std::string_view path, PStr* subject);
// The directory part of path without a leading drive letter and colon.
PStr DirWithoutDrive(const PStr& path);
// The characters after the last separator of path.
PStr LastPathPart(const PStr& path);
// The directory part of a path (without its final separator unless that
// follows ":" or another separator, or is the first character).
PStr DirectoryPart(const PStr& path);

struct DateTimeStamp {
  uint16_t year, month, day, hour, minute, second;
};

// The present local date and time, with out-of-range parts replaced.
DateTimeStamp TakeStamp(Env* env);
// Seconds from 1970-01-01 to the stamp as plain calendar values, + 18000.
uint32_t StampSeconds(const DateTimeStamp& s);
// Fills `width` bytes of `field` with blanks, then copies text into it with
// A..Z turned into a..z.
void PutFixedLower(const PStr& text, uint8_t* field, int width);

}  // namespace pv

#endif  // PV_SUPPORT_PATHS_H_
