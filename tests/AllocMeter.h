#pragma once
// Replaces the allocation functions of the test program whose one source file
// includes it (the others of that program define QM_ALLOC_METER_SHARED first), to meter what a call takes: its peak memory and the number of
// allocations it asks for. Past a budget, allocations are refused: a reader
// looping on a hostile count leaves this trace of its work, and the refusal
// ends a loop that would not end by itself.
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

// The replaced delete frees what the replaced new took from malloc; GCC,
// seeing both inlined, takes the pair for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace qmtest {

inline std::atomic<size_t> gLive{0};
inline std::atomic<size_t> gPeak{0};
inline std::atomic<size_t> gTakes{0};
inline std::atomic<size_t> gTakeLimit{SIZE_MAX};

inline void* Take(size_t n) {
  if (gTakes++ >= gTakeLimit) return nullptr;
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

struct Measure {
  bool result = false;
  size_t peak = 0;   // bytes above what was live before the call
  size_t takes = 0;  // allocations asked for by the call
};

// Runs fn with at most `budget` allocations; a call that asks for more sees
// them fail and shows takes > budget.
template <class Fn>
Measure Measured(Fn fn, size_t budget = SIZE_MAX / 2) {
  const size_t base = gLive.load();
  gPeak = base;
  const size_t takes = gTakes.load();
  gTakeLimit = takes + budget + 1;
  Measure m;
  m.result = fn();
  m.takes = gTakes.load() - takes;
  gTakeLimit = SIZE_MAX;
  m.peak = gPeak.load() - base;
  return m;
}

// The most bytes held at once since it was made, beyond those held then.
class PeakMeter {
 public:
  PeakMeter() : start_(gLive.load()) { gPeak = start_; }
  size_t Peak() const { return gPeak.load() - start_; }

 private:
  size_t start_;
};

}  // namespace qmtest

#ifndef QM_ALLOC_METER_SHARED
void* operator new(size_t n) {
  void* p = qmtest::Take(n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t n) {
  void* p = qmtest::Take(n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return qmtest::Take(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return qmtest::Take(n); }
void operator delete(void* p) noexcept { qmtest::Give(p); }
void operator delete[](void* p) noexcept { qmtest::Give(p); }
void operator delete(void* p, size_t) noexcept { qmtest::Give(p); }
void operator delete[](void* p, size_t) noexcept { qmtest::Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { qmtest::Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { qmtest::Give(p); }
#endif
