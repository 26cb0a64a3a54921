// File and path helpers on Linux.
//
// Decisions: the separator is '/', and both '/' and '\' count as
// separators where names are split. The only character Linux refuses in a
// path is U+0000, so that is the only "character not allowed in paths": every
// name that Linux allows goes through every routine, and ExtractExtLower never
// raises. MakeFolder, RemoveFile and RemoveFolder return the real outcome;
// CopyFileBlock reports a failed copy. The copies and SaveImageData write
// through the atomic writer: a failed or ended write leaves no part of a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/Func_2_internal.h"

namespace qm {

namespace detail {
bool NativePath(const std::u16string& path, std::string& out) {
  if (path.empty() || path.find(u'\0') != std::u16string::npos) return false;
  out = ToNative(path);
  return !out.empty();
}
}  // namespace detail

namespace {

bool IsSep(char16_t c) { return c == u'/' || c == u'\\'; }
bool IsDriveColonAt(const std::u16string& p, size_t i) {
  return i == 1 && p.size() >= 2 && p[1] == u':' &&
         ((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z'));
}
// Index just after the last separator or drive colon: where the last element starts.
size_t LastElementStart(const std::u16string& p) {
  for (size_t i = p.size(); i-- > 0;) {
    if (IsSep(p[i]) || (p[i] == u':' && IsDriveColonAt(p, i))) return i + 1;
  }
  return 0;
}

constexpr size_t kMaxPath = 4096;  // Linux PATH_MAX, in place of Windows' 260

int RetryOpen(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

char16_t PathSepChar() { return u'/'; }

std::u16string AddPathDelim(const std::u16string& path) {
  if (!path.empty() && IsSep(path.back())) return path;
  return path + u'/';
}

std::u16string ExtractDir(const std::u16string& path) {
  size_t a = 0, b = path.size();
  while (a < b && path[a] <= 0x20) ++a;
  if (a == b) return std::u16string();
  bool longPrefix = path.rfind(u"\\\\?\\", 0) == 0;
  if (path.size() >= kMaxPath && !longPrefix) return std::u16string();
  if (path.find(u'\0') != std::u16string::npos) return std::u16string();
  size_t last = std::u16string::npos;
  for (size_t i = path.size(); i-- > 0;)
    if (IsSep(path[i])) {
      last = i;
      break;
    }
  std::u16string dir;
  if (last == std::u16string::npos) {
    if (IsDriveColonAt(path, 1)) dir = path.substr(0, 2);  // 'C:b.jww' -> 'C:'
    // else: a bare name has an empty folder part
  } else {
    size_t root = 0;
    if (IsDriveColonAt(path, 1) && path.size() > 2 && IsSep(path[2])) root = 3;  // 'C:\'
    else if (IsSep(path[0])) root = 1;                                            // '/'
    size_t end = last + 1;
    while (end > root && IsSep(path[end - 1])) --end;
    if (end < root) end = root;
    dir = path.substr(0, end);
  }
  return AddPathDelim(dir);
}

std::u16string ExtractName(const std::u16string& path) {
  if (path.find(u'\0') != std::u16string::npos) return std::u16string();
  return path.substr(LastElementStart(path));
}

std::u16string ExtractExtLower(const std::u16string& path) {
  size_t start = LastElementStart(path);
  size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || dot < start) return std::u16string();
  return LowerCaseLoc(path.substr(dot));
}

std::u16string ChangeExt(const std::u16string& path, const std::u16string& ext) {
  if (path.find(u'\0') != std::u16string::npos || ext.find(u'\0') != std::u16string::npos)
    return std::u16string();
  size_t start = LastElementStart(path);
  size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || dot < start) return path + ext;
  return path.substr(0, dot) + ext;
}

bool IsFile(const std::u16string& path) {
  std::string p;
  if (!detail::NativePath(path, p)) return false;
  struct stat st {};
  // Only a regular file: reading a FIFO or a device could wait for ever.
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::u16string& path) {
  std::string p;
  if (!detail::NativePath(path, p)) return false;
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolder(const std::u16string& path) {
  std::string p;
  if (!detail::NativePath(path, p)) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(p), ec);
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(const std::u16string& path) {
  std::string p;
  if (!detail::NativePath(path, p)) return false;
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(p.c_str()) == 0;
}

bool RemoveFolder(const std::u16string& path) {
  std::string p;
  if (!detail::NativePath(path, p)) return false;
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return ::rmdir(p.c_str()) == 0;
}

TDateTime FileCreateDate(const std::u16string& path) {
  std::string p;
  if (!detail::NativePath(path, p)) return 0;
  struct statx sx {};
  if (::statx(AT_FDCWD, p.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0) return 0;
  if (sx.stx_mask & STATX_BTIME) return UnixToDateTimeLocal(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
  return UnixToDateTimeLocal(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
}

TDateTime FileWriteDate(const std::u16string& path) {
  std::string p;
  if (!detail::NativePath(path, p)) return 0;
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return UnixToDateTimeLocal(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

namespace {

// Through a temporary file beside dst, so an ended copy never leaves a part
// of a file. Replace::No: dst is created here and never replaces anything
// (not even a link).
bool CopyFileBlockTo(const std::u16string& src, const std::u16string& dst, Replace mode) {
  std::string s, d;
  if (!detail::NativePath(src, s) || !detail::NativePath(dst, d)) return false;
  int in = RetryOpen(s.c_str(), O_RDONLY);
  if (in < 0) return false;
  struct stat sst {};
  if (::fstat(in, &sst) != 0 || S_ISDIR(sst.st_mode)) {
    ::close(in);
    return false;
  }
  // Never replace the source by copying a file onto itself.
  struct stat dst_st {};
  if (::stat(d.c_str(), &dst_st) == 0 && dst_st.st_dev == sst.st_dev && dst_st.st_ino == sst.st_ino) {
    ::close(in);
    return false;
  }
  AtomicFileWriter out(d, mode);
  if (S_ISREG(sst.st_mode)) out.expect(static_cast<uint64_t>(sst.st_size));
  bool ok = out.ok();
  uint8_t buf[4096];
  uint64_t copied = 0;
  while (ok) {
    ssize_t r = ::read(in, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = r == 0;
      break;
    }
    copied += static_cast<uint64_t>(r);
    ok = out.write(buf, static_cast<size_t>(r));
  }
  // A file cut short or written meanwhile gives no copy.
  if (ok && S_ISREG(sst.st_mode))
    ok = FileStillAsOpened(s, sst) && copied == static_cast<uint64_t>(sst.st_size);
  ::close(in);
  return ok && out.commit();
}

}  // namespace

bool CopyFileBlock(const std::u16string& src, const std::u16string& dst) {
  return CopyFileBlockTo(src, dst, Replace::Yes);
}

bool CopyFileBlockNew(const std::u16string& src, const std::u16string& dst) {
  return CopyFileBlockTo(src, dst, Replace::No);
}

int SplitPathParts(const std::u16string& path, std::vector<std::u16string>& parts) {
  int count = 0;
  std::u16string cur;
  auto store = [&]() {
    if (cur.empty()) return;
    if (static_cast<size_t>(count) >= parts.size()) parts.resize(static_cast<size_t>(count) + 1);
    parts[static_cast<size_t>(count)] = cur;
    ++count;
    cur.clear();
  };
  for (char16_t c : path) {
    if (IsSep(c)) store();
    else cur.push_back(c);
  }
  store();
  return count;
}

bool SaveImageData(int kind, int size, const std::u16string& base, std::span<const uint8_t> bytes,
                   std::u16string& fileName) {
  fileName.clear();
  const char16_t* ext = nullptr;
  switch (kind) {
    case 1: ext = u".JPG"; break;
    case 2: ext = u".PNG"; break;
    case 10: ext = u".GIF"; break;
    case 11: ext = u".TIF"; break;
    case 12: ext = u".BMP"; break;
    default: return false;
  }
  if (size < 0 || static_cast<size_t>(size) > bytes.size()) return false;
  std::u16string name = base + ext;
  std::string p;
  if (!detail::NativePath(name, p)) return false;
  AtomicFileWriter f(p, Replace::Yes);
  size_t done = 0;
  const size_t total = static_cast<size_t>(size);
  while (f.ok() && done < total) {
    const size_t n = std::min<size_t>(2048, total - done);
    f.write(bytes.data() + done, n);
    done += n;
  }
  if (!f.commit()) return false;
  fileName = name;
  return true;
}

}  // namespace qm
