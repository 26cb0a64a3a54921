#pragma once
// Replaces the global operator new of a test binary, so that the test can make
// chosen allocations fail. Include it in exactly one source of the binary.
#include <cstddef>
#include <cstdlib>
#include <new>

// Defined by the including test: true makes this allocation of n bytes fail.
bool FailThisAllocation(size_t n);

inline void* TakeOrFail(size_t n) { return FailThisAllocation(n) ? nullptr : std::malloc(n ? n : 1); }

void* operator new(size_t n) {
  if (void* p = TakeOrFail(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  if (void* p = TakeOrFail(n)) return p;
  throw std::bad_alloc();
}
// Once GCC inlines this replaced pair it takes free() after new for a
// mismatch; the pair is matched by construction.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
