// Preloaded into a program under test: the file system answers as one
// without hard links (FAT, exFAT, many network mounts) does, which makes no
// unnamed files (O_TMPFILE) either. With
// QM_NO_NOREPLACE set, a rename that must not replace is refused too.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

extern "C" int link(const char*, const char*) noexcept {
  errno = EPERM;
  return -1;
}

extern "C" int linkat(int, const char*, int, const char*, int) noexcept {
  errno = EPERM;
  return -1;
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) noexcept {
  using Fn = int (*)(int, const char*, int, const char*, unsigned);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "renameat2"));
  if ((flags & RENAME_NOREPLACE) != 0 && ::getenv("QM_NO_NOREPLACE") != nullptr) {
    errno = EINVAL;
    return -1;
  }
  return real(fromDir, from, toDir, to, flags);
}

extern "C" int openat(int dir, const char* path, int flags, ...) {
  using Fn = int (*)(int, const char*, int, ...);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "openat"));
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  return real(dir, path, flags, mode);
}
