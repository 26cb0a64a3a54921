#pragma once
// Replaces the global operator new of a test binary to count the bytes held
// from the heap, so that a test can bound the memory a step takes by its
// input. Include it in exactly one source of the binary.
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace livebytes {

inline std::atomic<size_t> gLive{0}, gPeak{0};

inline void* Take(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (p == nullptr) return nullptr;
  const size_t now = gLive += malloc_usable_size(p);
  size_t peak = gPeak.load();
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

inline void Give(void* p) {
  if (p == nullptr) return;
  gLive -= malloc_usable_size(p);
  std::free(p);
}

// The most bytes held at once since it was made, beyond those held then.
class PeakMeter {
 public:
  PeakMeter() : start_(gLive.load()) { gPeak = start_; }
  size_t Peak() const { return gPeak.load() - start_; }

 private:
  size_t start_;
};

}  // namespace livebytes

void* operator new(size_t n) {
  if (void* p = livebytes::Take(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  if (void* p = livebytes::Take(n)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return livebytes::Take(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return livebytes::Take(n); }
void operator delete(void* p) noexcept { livebytes::Give(p); }
void operator delete[](void* p) noexcept { livebytes::Give(p); }
void operator delete(void* p, size_t) noexcept { livebytes::Give(p); }
void operator delete[](void* p, size_t) noexcept { livebytes::Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { livebytes::Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { livebytes::Give(p); }
