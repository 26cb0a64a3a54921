/*
 * Names output files, turns the local time into a day-count text, cuts paths apart and clears away
 * what an ended worker left. The path helpers build on one another: FileNamePart finds the last
 * part, ExtensionPart its extension, and WithoutExtension cuts that off, which lets
 * UniqueFileNameWith put a number before the extension. Paths are handled as plain text; only
 * PathTaken and RemoveFilesMade make file calls here.
 */
#include "launcher/Func_.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <time.h>

#include "core/FileIO.h"
#include "core/Func_2.h"

namespace {
constexpr int kLastVariant = 99999;
}

bool PathTaken(const std::u16string& path) {
  // Any failure of lstat counts as not taken, whatever its cause.
  struct stat st {};
  return !path.empty() && ::lstat(qm::ToNative(path).c_str(), &st) == 0;
}

int RemoveFilesMade(const std::string& records) {
  int removed = 0;
  for (size_t at = 0; at < records.size();) {
    size_t end = records.find('\0', at);
    if (end == std::string::npos) break;  // cut short: the worker died while telling it
    const std::string r = records.substr(at, end - at);
    at = end + 1;
    // "<T|C> <device> <inode> <path>"
    char kind = 0;
    unsigned long long dev = 0, ino = 0;
    int used = 0;
    // %n is not counted in sscanf's result, hence 3; used gets the offset where the path starts, 7
    // for "T 5 77 /a/b".
    if (std::sscanf(r.c_str(), "%c %llu %llu %n", &kind, &dev, &ino, &used) != 3 || used == 0 ||
        (kind != 'T' && kind != 'C'))
      continue;
    const std::string path = r.substr(static_cast<size_t>(used));
    const size_t slash = path.rfind('/');
    if (path.empty() || path[0] != '/' || slash + 1 >= path.size()) continue;
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash), name = path.substr(slash + 1);
    // Holding the folder open makes the check and the removal below act in the same directory,
    // even if its path is renamed between them.
    const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) continue;
    struct stat st {};
    // A temporary file may have its second name already, the finished
    // copy's, when the worker was killed between the link and the removal:
    // only its own hidden name goes.
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_dev == dev &&
        st.st_ino == ino && (kind == 'T' || (st.st_nlink == 1 && st.st_size == 0)) &&
        ::unlinkat(dir, name.c_str(), 0) == 0)
      ++removed;
    ::close(dir);
  }
  return removed;
}

std::u16string UniqueFileName(const std::u16string& name) { return UniqueFileNameWith(name, PathTaken); }

std::u16string UniqueFileNameWith(const std::u16string& name,
                                  const std::function<bool(const std::u16string&)>& exists) {
  if (!exists(name)) return name;
  const std::u16string base = WithoutExtension(name);
  const std::u16string ext = ExtensionPart(name);
  std::u16string candidate;
  // With a/p.jww and a/p~1.jww taken, n = 2 gives a/p~2.jww.
  for (int n = 1; n <= kLastVariant; ++n) {
    candidate = base + u"~" + qm::IntStr(n) + ext;
    if (!exists(candidate)) break;
  }
  return candidate;
}

std::u16string LaunchTimeText(int64_t days, int64_t msecOfDay) {
  // Truncate in integers: 1e8 parts of a day are 86400000 ms / 1e8 each,
  // so the parts elapsed are msec * 1000 / 864, rounded down.
  const int64_t parts = msecOfDay * 1000 / 864;
  // The last millisecond of a day, 86399999, gives 99999998 parts, so the fraction stays below 1
  // and cannot carry into the next day.
  return qm::DblToStrF(static_cast<double>(days) + static_cast<double>(parts) / 1e8, 8);
}

std::u16string NowLaunchTimeText() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  tm lt{};
  time_t sec = ts.tv_sec;
  ::localtime_r(&sec, &lt);
  // Days from the civil date (proleptic Gregorian), counted from 1970-01-01.
  int64_t y = lt.tm_year + 1900;
  const int64_t m = lt.tm_mon + 1;
  const int64_t d = lt.tm_mday;
  // January and February count as months 10 and 11 of the year before, which puts the leap day at
  // the end of the year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 gives era 4 and doe 135080: 584388 + 135080 - 719468 = 0.
  const int64_t unixDays = era * 146097 + doe - 719468;
  constexpr int64_t k18991230To19700101 = 25569;
  // A leap second, 60, is held at 59, so 23:59:60 stays within its day.
  const int64_t msec = (int64_t(lt.tm_hour) * 3600 + lt.tm_min * 60 + std::min(lt.tm_sec, 59)) * 1000 +
                       ts.tv_nsec / 1000000;
  return LaunchTimeText(unixDays + k18991230To19700101, msec);
}

std::u16string FileNamePart(const std::u16string& path) {
  const size_t p = path.rfind(u'/');
  return p == std::u16string::npos ? path : path.substr(p + 1);
}

std::u16string FolderPart(const std::u16string& path) {
  const size_t p = path.rfind(u'/');
  return p == std::u16string::npos ? std::u16string() : path.substr(0, p + 1);
}

std::u16string ExtensionPart(const std::u16string& path) {
  // Looking in the last part alone keeps a dot in a folder's name out: /a.b/c has no extension.
  const std::u16string name = FileNamePart(path);
  const size_t p = name.rfind(u'.');
  return p == std::u16string::npos ? std::u16string() : name.substr(p);
}

std::u16string WithoutExtension(const std::u16string& path) {
  return path.substr(0, path.size() - ExtensionPart(path).size());
}

std::u16string AddSlash(const std::u16string& path) {
  return !path.empty() && path.back() == u'/' ? path : path + u"/";
}

std::u16string AbsolutePath(const std::u16string& path, const std::u16string& cwd) {
  if (path.empty() || path.front() == u'/') return path;
  // Repeated prefixes go too, so ././p.jww under /w becomes /w/p.jww; a leading ".." stays as it
  // is.
  std::u16string rest = path;
  while (rest.size() > 2 && rest.compare(0, 2, u"./") == 0) rest.erase(0, 2);
  return AddSlash(cwd) + rest;
}

std::u16string SettingsPathOf(const std::u16string& exePath) { return WithoutExtension(exePath) + u".dat"; }

bool IsJwwName(const std::u16string& path) { return qm::UpperCaseLoc(ExtensionPart(path)) == u".JWW"; }
