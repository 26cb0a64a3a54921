#pragma once
// Prefix lengths for sweeps over a file cut short: every length up to a few
// kilobytes, each structure boundary with the bytes on either side of it, the
// last bytes of the file, and a fixed-seed sample of the rest. A sweep then
// costs in proportion to the file's size, not to its square.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace qmtest {

struct PrefixPlan {
  size_t dense = 4096;   // every length up to this one
  size_t sample = 256;   // lengths drawn from the rest
  uint32_t seed = 34;
};

// Sorted, distinct lengths from 0 to size, both included.
inline std::vector<size_t> PrefixLengths(size_t size, const std::vector<size_t>& bounds, PrefixPlan plan = {}) {
  std::vector<size_t> out;
  for (size_t n = 0; n <= std::min(plan.dense, size); ++n) out.push_back(n);
  auto near = [&](size_t at) {
    for (size_t d = at > 0 ? at - 1 : 0; d <= at + 1; ++d)
      if (d <= size) out.push_back(d);
  };
  for (size_t b : bounds) near(b);
  for (size_t k = 0; k <= 16 && k <= size; ++k) out.push_back(size - k);
  if (size > plan.dense) {
    // mt19937 gives the same numbers everywhere; a distribution might not.
    std::mt19937 rng(plan.seed);
    for (size_t i = 0; i < plan.sample; ++i) out.push_back(plan.dense + 1 + rng() % (size - plan.dense));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace qmtest
