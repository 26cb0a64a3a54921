// Preloaded into a program under test: what another hand or the system
// does to it at a chosen point of its work, so every run is the same.
//
// The file QM_CUT_FILE is cut to QM_CUT_TO bytes, as a drafting program
// saving over a drawing would, once, when QM_CUT_WHEN says:
//   map    right after the program maps the file (its reading then finds
//          the pages past the cut gone)
//   whole  right before the program reads the whole file in one read
//   create right before the program first creates a file (O_CREAT, or an
//          unnamed one with O_TMPFILE): for a
//          copy that reads its source again as it writes
//   piece  right before the program reads a piece of the file (a read
//          shorter than the file): for a copy made a block at a time
// With QM_NO_THREADS set, no thread can be made (EAGAIN), as when memory or
// the process limit has run out. With QM_LATE_THREADS=MS, every thread is
// made but starts MS milliseconds late, as on a machine under load. With
// QM_REFUSE_THREADS=N, the first N threads Qt asks for are refused, and
// those after them made, as when the process limit binds for a while.
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<bool> gDone{false};

const char* When() {
  const char* w = ::getenv("QM_CUT_WHEN");
  return w != nullptr ? w : "";
}

bool IsTheFile(int fd) {
  const char* path = ::getenv("QM_CUT_FILE");
  if (path == nullptr || fd < 0) return false;
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::stat(path, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void Cut() {
  if (gDone.exchange(true)) return;
  const char* path = ::getenv("QM_CUT_FILE");
  const char* to = ::getenv("QM_CUT_TO");
  if (path != nullptr && to != nullptr) (void)::truncate(path, static_cast<off_t>(::atoll(to)));
}

template <class Fn>
Fn Real(const char* name) {
  return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void* mmap(void* addr, size_t len, int prot, int flags, int fd, off_t off) noexcept {
  using Fn = void* (*)(void*, size_t, int, int, int, off_t);
  static const Fn real = Real<Fn>("mmap");
  void* p = real(addr, len, prot, flags, fd, off);
  if (p != MAP_FAILED && !gDone && ::strcmp(When(), "map") == 0 && IsTheFile(fd)) Cut();
  return p;
}

extern "C" ssize_t read(int fd, void* buf, size_t n) {
  using Fn = ssize_t (*)(int, void*, size_t);
  static const Fn real = Real<Fn>("read");
  if (!gDone && ::strcmp(When(), "whole") == 0 && IsTheFile(fd)) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && n >= static_cast<size_t>(st.st_size)) Cut();
  }
  if (!gDone && ::strcmp(When(), "piece") == 0 && IsTheFile(fd)) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && n < static_cast<size_t>(st.st_size)) Cut();
  }
  return real(fd, buf, n);
}

namespace {

bool Creates(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

void BeforeCreate(int flags) {
  if (!gDone && Creates(flags) && ::strcmp(When(), "create") == 0) Cut();
}

mode_t ModeOf(int flags, va_list ap) { return Creates(flags) ? va_arg(ap, mode_t) : 0; }

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  using Fn = int (*)(const char*, int, ...);
  static const Fn real = Real<Fn>("open");
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = ModeOf(flags, ap);
  va_end(ap);
  BeforeCreate(flags);
  return real(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  using Fn = int (*)(const char*, int, ...);
  static const Fn real = Real<Fn>("open64");
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = ModeOf(flags, ap);
  va_end(ap);
  BeforeCreate(flags);
  return real(path, flags, mode);
}

extern "C" int openat(int dir, const char* path, int flags, ...) {
  using Fn = int (*)(int, const char*, int, ...);
  static const Fn real = Real<Fn>("openat");
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = ModeOf(flags, ap);
  va_end(ap);
  BeforeCreate(flags);
  return real(dir, path, flags, mode);
}

extern "C" int openat64(int dir, const char* path, int flags, ...) {
  using Fn = int (*)(int, const char*, int, ...);
  static const Fn real = Real<Fn>("openat64");
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = ModeOf(flags, ap);
  va_end(ap);
  BeforeCreate(flags);
  return real(dir, path, flags, mode);
}

namespace {

struct LateStart {
  void* (*fn)(void*);
  void* arg;
  long ms;
};

void* StartLate(void* p) {
  const LateStart late = *static_cast<LateStart*>(p);
  ::free(p);
  const timespec wait{late.ms / 1000, late.ms % 1000 * 1000000};
  ::nanosleep(&wait, nullptr);
  return late.fn(late.arg);
}

}  // namespace

extern "C" int pthread_create(pthread_t* t, const pthread_attr_t* attr, void* (*fn)(void*), void* arg) {
  using Fn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Fn real = Real<Fn>("pthread_create");
  if (::getenv("QM_NO_THREADS") != nullptr) return EAGAIN;
  if (const char* n = ::getenv("QM_REFUSE_THREADS")) {
    static std::atomic<long> refused{0};
    Dl_info caller {};
    if (::dladdr(__builtin_return_address(0), &caller) != 0 && caller.dli_fname != nullptr &&
        ::strstr(caller.dli_fname, "libQt6Core") != nullptr && refused.fetch_add(1) < ::atol(n))
      return EAGAIN;
  }
  if (const char* ms = ::getenv("QM_LATE_THREADS")) {
    auto* late = static_cast<LateStart*>(::malloc(sizeof(LateStart)));
    if (late == nullptr) return EAGAIN;
    *late = {fn, arg, ::atol(ms)};
    const int made = real(t, attr, StartLate, late);
    if (made != 0) ::free(late);
    return made;
  }
  return real(t, attr, fn, arg);
}
