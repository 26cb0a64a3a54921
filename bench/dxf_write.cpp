// Writing a large DXF model in each version, next to a plain copy of the
// written file, and the time for half the entities against the whole.
//
//   dxf_write [entities] [folder]
//
// Prints per version: the file size, the save time (model to file), its MB/s,
// the copy time of the same file and its MB/s, and the ratio of the time for
// all entities to the time for half of them. Times are the best of five runs,
// the two sizes taking turns, so a busy machine disturbs them least.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "dxf/DxfSave.h"
#include "dxf/SaveUnit.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void Fill(TDXFmodel& m, int n) {
  AddStdLtypes();
  AddDefaultLayers();
  AddDefaultStyles();
  m.SetTenTransType(2, 0.5);
  AddTenBlock();
  AddMarkerBlocks();
  for (int l = 0; l < 16; ++l) m.AddLayer(u"layer" + IntStr(l), 1 + l % 7, 1 + l % 5, 0, true, true);
  const int blk = m.AddBlockDef(u"part", 1);
  for (int i = 0; i < 20; ++i) m.AddBlockLine(blk, 0, 4, 0, 0, 0, i, 0, i, 10);
  const TDXF_PLinePoint pts[] = {{0, 0, 0}, {10, 0, std::numbers::pi / 3}, {10, 10, 0}, {0, 10, 0}};
  for (int i = 0; i < n; ++i) {
    const int spc = i % 10 == 0 ? 1 : i % 10 == 1 ? 2 : 0;
    const int lay = 4 + i % 16;
    const double x = (i % 1000) * 12.5, y = (i / 1000) * 7.25;
    switch (i % 8) {
      case 0:
      case 1:
      case 2: m.AddLine(spc, lay, i % 9, 0, 0, x, y, x + 10.125, y + 3.3333333333333); break;
      case 3: m.AddArc(spc, lay, 0, 0, 0, x, y, 4.5, 1, 30, 120.5, 0); break;
      case 4: m.AddMojiA(spc, lay, 0, 0, 0, 0, x, y, x + 20, y, 2.5, 2.5, 0, 0, u"", u"文字 text " + IntStr(i)); break;
      case 5: m.AddTen(spc, lay, 0, 0, 0, x, y, 0, 1); break;
      case 6: m.AddPLine(spc, lay, 0, 0, 0, 0, 0, true, 4, pts); break;
      default: m.AddBlock(spc, lay, 0, 0, 0, blk, x, y, std::fmod(i * 0.37, 360.0), 1, 1); break;
    }
  }
}

// One save of a freshly filled model; the filling is not timed.
double SaveSeconds(int ver, int n, const fs::path& file, uintmax_t& size) {
  CreateDxfModel();
  DxfModel->SetDXFVer(ver, 0);
  Fill(*DxfModel, n);
  fs::remove(file);
  auto t0 = Clock::now();
  if (!DxfModel->SaveDXF(u"", qm::FromNative(file.string()))) {
    std::fprintf(stderr, "save failed\n");
    std::exit(1);
  }
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  FreeDxfModel();
  size = fs::file_size(file);
  return s;
}

// A plain copy: read the whole file and write it to a new one the same atomic way.
double CopySeconds(const fs::path& file, const fs::path& copy, int reps) {
  std::vector<double> t;
  for (int r = 0; r < reps; ++r) {
    fs::remove(copy);
    auto t0 = Clock::now();
    std::vector<uint8_t> bytes;
    if (!qm::ReadFileBytes(file.string(), bytes) || !qm::WriteFileAtomic(copy.string(), bytes, qm::Replace::Yes)) {
      std::fprintf(stderr, "copy failed\n");
      std::exit(1);
    }
    t.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return *std::min_element(t.begin(), t.end());
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 500000;
  fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
  dir /= "qm-dxf-bench-" + std::to_string(::getpid());
  fs::create_directories(dir);
  const int reps = 5;
  std::printf("%d entities, best of %d runs\n", n, reps);
  std::printf("%-7s %9s %9s %9s %9s %9s %12s\n", "version", "MB", "save s", "save MB/s", "copy s", "copy MB/s",
              "all/half");
  const char* names[] = {"AC1009", "AC1015", "AC1021"};
  for (int ver = 0; ver <= 2; ++ver) {
    uintmax_t size = 0, halfSize = 0;
    const fs::path file = dir / "big.dxf";
    double half = 1e30, all = 1e30;
    for (int r = 0; r < reps; ++r) {
      half = std::min(half, SaveSeconds(ver, n / 2, file, halfSize));
      all = std::min(all, SaveSeconds(ver, n, file, size));
    }
    const double copy = CopySeconds(file, dir / "copy.dxf", reps);
    const double mb = static_cast<double>(size) / 1e6;
    std::printf("%-7s %9.1f %9.3f %9.1f %9.3f %9.1f %12.2f\n", names[ver], mb, all, mb / all, copy, mb / copy,
                all / half);
  }
  fs::remove_all(dir);
  return 0;
}
