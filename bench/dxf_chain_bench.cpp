// Polyline chaining of N shuffled lines of one group and one pen that touch
// end to end in one zigzag path, at N / 2 and N. Chaining near linear in the
// number of pieces gives a time ratio near 2 between the sizes.
//   dxf_chain_bench [N]       best of three runs at N / 2 and N (default 100000)
//   dxf_chain_bench N once    one chaining of N lines, for timing whole processes
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string_view>
#include <vector>

#include "dxf/SaveUnit.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Adds the n pieces of the path in a shuffled order, half of them reversed.
void AddPath(TDXFmodel& m, int n, unsigned seed) {
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::mt19937 rng(seed);
  std::shuffle(order.begin(), order.end(), rng);
  auto px = [](int k) { return k * 1.5; };
  auto py = [](int k) { return (k % 2) * 0.75 + (k % 7) * 0.01; };
  for (int k : order) {
    if (rng() & 1)
      m.Pw_AddEnt(1, k, 1, 4, 1, 1, 0, px(k), py(k), px(k + 1), py(k + 1), 0);
    else
      m.Pw_AddEnt(1, k, 1, 4, 1, 1, 0, px(k + 1), py(k + 1), px(k), py(k), 0);
  }
}

double TimeChain(int n, int runs) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    CreateDxfModel();
    AddPath(*DxfModel, n, 1234u + static_cast<unsigned>(r));
    const auto t0 = Clock::now();
    DxfModel->Pw_Sort();
    const auto t1 = Clock::now();
    if (DxfModel->dpw2n != 1 || DxfModel->dpw2[0].n != n + 1) {
      std::fprintf(stderr, "wrong chain: %d polylines\n", DxfModel->dpw2n);
      std::abort();
    }
    FreeDxfModel();
    best = std::min(best, Ms(t0, t1));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100000;
  if (argc > 2 && std::string_view(argv[2]) == "once") {
    CreateDxfModel();
    AddPath(*DxfModel, n, 1234u);
    DxfModel->Pw_Sort();
    const int ok = DxfModel->dpw2n == 1 ? 0 : 1;
    FreeDxfModel();
    return ok;
  }
  const double a = TimeChain(n / 2, 3), b = TimeChain(n, 3);
  std::printf("chaining %d shuffled lines: %.1f ms\n", n / 2, a);
  std::printf("chaining %d shuffled lines: %.1f ms\n", n, b);
  std::printf("ratio %.2f\n", b / a);
  return 0;
}
