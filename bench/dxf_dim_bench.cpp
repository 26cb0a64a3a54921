// Exporting a JWW drawing full of dimension groups, at half and at the full
// number of groups, with the DXF model filled in memory and with the whole
// file written.
//
//   dxf_dim_bench [groups] [folder]
//
// The groups take turns being diameter, radius, angle and linear dimensions,
// each of a line or an arc, a text, and extension lines or arrow points.
// Prints per size the fill time (groups recognised, "*D" blocks filled,
// DIMENSIONs added) and the time of the whole export to an AC1015 file, then
// the ratio of the full size to half. Times are the best of three runs, the
// two sizes taking turns.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/BenchDrawings.h"
#include "core/FileIO.h"
#include "core/JwwUnit.h"
#include "core/UnitVal.h"
#include "dxf/JwDxfExport.h"
#include "dxf/SaveUnit.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Times {
  double fill = 1e30, file = 1e30;
};

void Run(TJwwData& j, int n, const fs::path& file, Times& t, int32_t& dims) {
  benchdraw::DimGroups(j, n);
  {
    TJwDxfExport ex(j);
    auto t0 = Clock::now();
    ex.BeginExport(kDxfVerAC1015);
    ex.DxfAddEntities(qm::FromNative(file.string()));
    t.fill = std::min(t.fill, std::chrono::duration<double>(Clock::now() - t0).count());
    dims = DxfModel->deDimN;
    FreeDxfModel();
  }
  fs::remove(file);
  auto t0 = Clock::now();
  if (!j.FileOutDXF(qm::FromNative(file.string()), kDxfVerAC1015)) {
    std::fprintf(stderr, "export failed\n");
    std::exit(1);
  }
  t.file = std::min(t.file, std::chrono::duration<double>(Clock::now() - t0).count());
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 50000;
  fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
  dir /= "qm-dxf-dim-bench-" + std::to_string(::getpid());
  fs::create_directories(dir);
  JwwTypeInit();
  gDxfGroupDim = true;
  TJwwData j;
  Times half, all;
  int32_t dimsHalf = 0, dimsAll = 0;
  const fs::path file = dir / "dims.dxf";
  for (int r = 0; r < 3; ++r) {
    Run(j, n / 2, file, half, dimsHalf);
    Run(j, n, file, all, dimsAll);
  }
  std::printf("%-8s %10s %10s %10s\n", "groups", "DIMENSION", "fill s", "file s");
  std::printf("%-8d %10d %10.3f %10.3f\n", n / 2, dimsHalf, half.fill, half.file);
  std::printf("%-8d %10d %10.3f %10.3f\n", n, dimsAll, all.fill, all.file);
  std::printf("all/half %10s %10.2f %10.2f\n", "", all.fill / half.fill, all.file / half.file);
  fs::remove_all(dir);
  return 0;
}
