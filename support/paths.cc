/*
 * Takes paths apart, forms file names and turns clock readings into stamps. DirectoryEnd finds
 * where the file name starts, and the splitting and extension functions build on it, so they agree
 * on what separates a directory. The work is done on string_views of the caller's text, and
 * results are copied out as PStr, which is bounded, or as std::string where a long name must stay
 * whole for a check by the caller. File system and clock are reached through the Env passed in,
 * and no state is kept between calls.
 */
#include "support/paths.h"

#include "support/kamenicky.h"
#include "support/platform.h"

namespace pv {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Position (1-based) of the last separator or ":" of path; 0 when none.
int DirectoryEnd(std::string_view path) {
  // The 1-based result doubles as a length: the first i characters include the separator, and the
  // file name starts at offset i.
  for (size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1]) || path[i - 1] == ':') return static_cast<int>(i);
  }
  return 0;
}

// The directory part: everything up to the last separator or ":", without
// that final separator unless it follows ":" or another separator or is
// the first character ('C:\A\B\F' gives 'C:\A\B', 'C:\F' gives 'C:\').
std::string_view DirectoryView(std::string_view path) {
  int p = DirectoryEnd(path);
  std::string_view dir = path.substr(0, static_cast<size_t>(p));
  // Testing p > 1 first keeps dir[p - 2] from being read when the directory is empty or a single
  // character.
  if (p > 1 && IsSeparator(dir[p - 1]) && dir[p - 2] != ':' && !IsSeparator(dir[p - 2])) {
    dir.remove_suffix(1);
  }
  return dir;
}

}  // namespace

PStr DirectoryPart(const PStr& path) { return PStr(DirectoryView(path.view())); }

PathParts SplitPath(const PStr& path, NameSplit split) {
  PathParts parts;
  const std::string_view v = path.view();
  parts.dir.Assign(DirectoryView(v));
  std::string_view f = v.substr(static_cast<size_t>(DirectoryEnd(v)));

  if (split == NameSplit::kFirstDot) {
    // Name and extension from the first dot of the first 20 characters.
    if (f.size() > 20) f = f.substr(0, 20);
    const size_t dot = f.find('.');
    if (dot == std::string_view::npos) {
      parts.name.Assign(f);
    } else {
      // The extension takes the dot and up to three characters, and what follows it rejoins the
      // name: "NAME.TOOLONG" gives ".TOO" and "NAMELONG". The pieces are joined in a full-size
      // PStr before the name is cut to its 8 characters.
      const std::string_view ext = f.substr(dot, 4);
      parts.ext.Assign(ext);
      PStr rest = PStr(f.substr(0, dot));
      rest.Append(f.substr(dot + ext.size()));
      parts.name.Assign(rest.view());
    }
  } else {
    // Name before the first dot, extension from the last one.
    const size_t first = f.find('.');
    const size_t last = f.rfind('.');
    // Without a dot, first is npos and the substr takes the whole file name.
    parts.name.Assign(f.substr(0, first));
    if (last != std::string_view::npos) parts.ext.Assign(f.substr(last, 4));
  }

  // Puts back the separator that DirectoryView removed, so that dir + name + ext forms a path
  // again. After ":" none is added, since "C:\" is the root and "C:" the drive's current
  // directory.
  if (!parts.dir.empty()) {
    const char last = static_cast<char>(parts.dir.back());
    if (last != ':' && !IsSeparator(last) && parts.dir.size() < parts.dir.capacity()) {
      parts.dir.Append('\\');
    }
  }
  return parts;
}

namespace {

// The at most 3 characters after the last dot of the file-name part.
std::string_view ExtensionView(std::string_view v) {
  const std::string_view f = v.substr(static_cast<size_t>(DirectoryEnd(v)));
  const size_t dot = f.rfind('.');
  if (dot == std::string_view::npos) return std::string_view();
  // A dot at the very end is no error: dot + 1 equals the size, and substr yields an empty view.
  return f.substr(dot + 1, 3);
}

}  // namespace

PStr ExtensionOf(const PStr& path) { return PStr(ExtensionView(path.view())); }

PStr WithDataExtension(const PStr& path) {
  return ExtensionOf(path).empty() ? path + ".RDA" : path;
}

bool FileExists(Env* env, const PStr& path) { return env->FileExists(path); }

// Both files are held open while they are compared, and each one that opened is closed again. A
// path that cannot be opened gives false, even when both are the same text.
bool SameExistingFile(Env* env, const PStr& a, const PStr& b) {
  FileId fa = kNoFile, fb = kNoFile;
  bool same = false;
  if (env->OpenFile(a, Access::kRead, 0, &fa) == kDosOk) {
    if (env->OpenFile(b, Access::kRead, 0, &fb) == kDosOk) {
      same = env->SameFile(fa, fb);
      env->CloseFile(fb);
    }
    env->CloseFile(fa);
  }
  return same;
}

PStr InCurrentDir(Env* env, const PStr& name) { return PStr(InCurrentDirWhole(env, name.view())); }

std::string WithDefaultExtension(std::string_view path, std::string_view ext) {
  std::string r(path);
  // "X." counts as having no extension and becomes "X..RDF" when ext is ".RDF".
  if (ExtensionView(path).empty()) r.append(ext);
  return r;
}

std::string InCurrentDirWhole(Env* env, std::string_view name) {
  std::string r = env->CurrentDir();
  r += '\\';
  r.append(name);
  return r;
}

PStr NameTooLongMessage(std::string_view path, PStr* subject) {
  static const PStr kTooLong = KamenickyText(": jméno souboru je delší než 255 znaků");
  // The start says where the path lies, the end which file it names.
  constexpr size_t kHead = 60;
  // The suffix takes 38 bytes in Kamenický, which leaves 217 for the path. A longer path is shown
  // as 60 bytes, "..." and its last 154.
  const size_t room = static_cast<size_t>(PStr::kMaxCapacity - kTooLong.size());
  std::string shown(path);
  if (shown.size() > room) {
    shown = std::string(path.substr(0, kHead)) + "..." +
            std::string(path.substr(path.size() - (room - kHead - 3)));
  }
  *subject = PStr(shown);
  return *subject + kTooLong;
}

PStr DirWithoutDrive(const PStr& path) {
  std::string_view dir = DirectoryView(path.view());
  const size_t colon = dir.find(':');
  // Position 1 means a one-character drive before the colon; a colon elsewhere is left alone.
  if (colon == 1) dir.remove_prefix(2);
  return PStr(dir);
}

PStr LastPathPart(const PStr& path) {
  const std::string_view v = path.view();
  // Unlike DirectoryEnd, ":" does not count here, so "C:F.RDA" gives the empty text.
  for (size_t i = v.size(); i > 0; --i) {
    if (IsSeparator(v[i - 1])) return PStr(v.substr(i));
  }
  return PStr();
}

DateTimeStamp TakeStamp(Env* env) {
  const LocalTime t = env->Now();
  DateTimeStamp s;
  s.year = static_cast<uint16_t>(t.year >= 1980 && t.year <= 2030 ? t.year : 2000);
  s.month = static_cast<uint16_t>(t.month >= 1 && t.month <= 12 ? t.month : 1);
  s.day = static_cast<uint16_t>(t.day >= 1 && t.day <= 31 ? t.day : 1);
  // Hour 24 passes unchanged. Each part is checked alone, so a day is not matched to its month.
  s.hour = static_cast<uint16_t>(t.hour >= 0 && t.hour <= 24 ? t.hour : 0);
  s.minute = static_cast<uint16_t>(t.minute >= 0 && t.minute <= 59 ? t.minute : 0);
  s.second = static_cast<uint16_t>(t.second >= 0 && t.second <= 59 ? t.second : 0);
  return s;
}

uint32_t StampSeconds(const DateTimeStamp& s) {
  // Every year divisible by 4 is a leap year, which holds for 1901..2099.
  static constexpr uint32_t kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  uint32_t days = 0;
  for (uint32_t y = 1970; y < s.year; ++y) days += (y % 4 == 0) ? 366 : 365;
  for (uint32_t m = 1; m < s.month && m <= 12; ++m) {
    // The leap day is added only once February has passed, that is from March on.
    days += kMonthDays[m - 1] + ((m == 2 && s.year % 4 == 0) ? 1 : 0);
  }
  days += s.day;
  const uint32_t secs = uint32_t{s.second} + 60u * s.minute + 3600u * s.hour;
  // s.day was added without subtracting 1, which is one day (86400 s) too many; taking off 68400
  // corrects that and leaves the 18000. 1970-01-01 at midnight gives 86400 - 68400 = 18000.
  return secs + 86400u * days - 68400u;
}

void PutFixedLower(const PStr& text, uint8_t* field, int width) {
  if (width <= 0) return;
  for (int i = 0; i < width; ++i) field[i] = ' ';
  // Longer text is cut to the width, and no terminator is written. Bytes outside A..Z, including
  // those from 0x80 up, are copied as they are.
  const int n = text.size() < width ? text.size() : width;
  for (int i = 0; i < n; ++i) {
    const uint8_t b = text[i];
    field[i] = (b >= 'A' && b <= 'Z') ? static_cast<uint8_t>(b + 32) : b;
  }
}

}  // namespace pv
