// Preloaded into the worker: its converting thread runs off the end of its
// stack the moment it logs its first check, once its run folder is there.
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

volatile int gDeeper = 1;

[[gnu::noinline]] int Deep(int n) {
  volatile char pad[1024];
  pad[n % sizeof pad] = static_cast<char>(n);
  if (gDeeper == 0) return n;
  return Deep(n + 1) + pad[(n * 7) % sizeof pad];
}

}  // namespace

extern "C" size_t fwrite(const void* buf, size_t size, size_t n, FILE* stream) {
  using Fn = size_t (*)(const void*, size_t, size_t, FILE*);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "fwrite"));
  const bool converting = ::syscall(SYS_gettid) != ::getpid();
  if (stream == stdout && converting && size * n >= 6 && ::memcmp(buf, "CHECK1", 6) == 0)
    return static_cast<size_t>(Deep(0));
  return real(buf, size, n, stream);
}
