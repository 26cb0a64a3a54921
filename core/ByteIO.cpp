/*
 * Narrows a buffer to its whole 2 MiB blocks and advises the kernel on those.
 */
#include "core/ByteIO.h"

#include <sys/mman.h>

#include <cstdint>

namespace qm {

void AdviseLargeBuffer(const void* p, size_t n) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kHuge = uintptr_t(2) << 20;
  // 3 MiB starting 1 MiB past a boundary holds one block.
  const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + n) & ~(kHuge - 1);
  if (p == nullptr || to <= from) return;
  ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)p;
  (void)n;
#endif
}

}  // namespace qm
