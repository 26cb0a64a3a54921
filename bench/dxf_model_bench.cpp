// Filling the DXF model: n block definitions of one name (each needs the next
// free suffix) and n texts, at two sizes. Linear filling gives a time ratio
// near 2 between the sizes.
//   dxf_model_bench [N]       best of three runs at N / 2 and N (default 200000)
//   dxf_model_bench N once    one fill of N blocks and N texts, for timing whole processes
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "dxf/SaveUnit.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Best of a few runs, each on a fresh model.
double TimeBlocks(int n, int runs) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    CreateDxfModel();
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) DxfModel->AddBlockDef(u"BLOCK", i);
    const auto t1 = Clock::now();
    if (DxfModel->deBlockDefN != n) std::abort();
    FreeDxfModel();
    best = std::min(best, Ms(t0, t1));
  }
  return best;
}

double TimeTexts(int n, int runs) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    CreateDxfModel();
    AddDefaultLayers();
    AddDefaultStyles();
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i)
      DxfModel->AddMoji(0, i % 4, 1 + i % 7, 0, 0, 0, i, 0, i + 10, 0, 2.5, 2.5, 0, 0, u"ＭＳ ゴシック",
                        u"文字" + IntStr(i));
    const auto t1 = Clock::now();
    if (DxfModel->deMojiN != n) std::abort();
    FreeDxfModel();
    best = std::min(best, Ms(t0, t1));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int big = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200000;
  if (argc > 2 && std::string_view(argv[2]) == "once") {
    TimeBlocks(big, 1);
    TimeTexts(big, 1);
    return 0;
  }
  const int small = big / 2;
  const int runs = 3;
  const double bs = TimeBlocks(small, runs), bb = TimeBlocks(big, runs);
  const double ts = TimeTexts(small, runs), tb = TimeTexts(big, runs);
  std::printf("blocks of one name: %7d in %8.1f ms, %7d in %8.1f ms, ratio %.2f\n", small, bs, big, bb, bb / bs);
  std::printf("texts:              %7d in %8.1f ms, %7d in %8.1f ms, ratio %.2f\n", small, ts, big, tb, tb / ts);
  return 0;
}
