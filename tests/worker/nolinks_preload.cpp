// Preloaded into a program under test: the file system answers as one
// without hard links (FAT, exFAT, many network mounts) does. With
// QM_NO_NOREPLACE set, a rename that must not replace is refused too.
#include <dlfcn.h>
#include <errno.h>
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
