// Preloaded into the launcher and so into the worker it starts. With
// QM_NO_TMPFILE set, the file system makes no unnamed files (O_TMPFILE), as
// FAT or many network mounts. With QM_KILL_IN_FOLDER set, the worker
// (QuillmereSub) is killed outright, as the out-of-memory killer does, in
// the middle of its first write to a file it made in that folder.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<int> gMade{-1};  // the file to be killed in

bool InTheFolder(int dir, const char* path) {
  const char* folder = ::getenv("QM_KILL_IN_FOLDER");
  if (folder == nullptr || ::strcmp(program_invocation_short_name, "QuillmereSub") != 0) return false;
  if (::strchr(path, '/') != nullptr) return false;  // the writer names files in a folder it holds open
  char link[64], at[PATH_MAX];
  ::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
  const ssize_t n = ::readlink(link, at, sizeof at - 1);
  if (n <= 0) return false;
  at[n] = 0;
  char want[PATH_MAX];
  return ::realpath(folder, want) != nullptr && ::strcmp(at, want) == 0;
}

}  // namespace

extern "C" int openat(int dir, const char* path, int flags, ...) {
  using Fn = int (*)(int, const char*, int, ...);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "openat"));
  mode_t mode = 0;
  const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
  if ((flags & O_CREAT) != 0 || unnamed) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  if (unnamed && ::getenv("QM_NO_TMPFILE") != nullptr) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int fd = real(dir, path, flags, mode);
  if (fd >= 0 && (unnamed || (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) && InTheFolder(dir, path))
    gMade.store(fd);
  return fd;
}

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
  using Fn = ssize_t (*)(int, const void*, size_t);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "write"));
  if (fd < 0 || fd != gMade.load()) return real(fd, buf, n);
  const ssize_t w = real(fd, buf, n / 2);
  ::raise(SIGKILL);
  return w;
}
