// Exporting a JWW drawing made with the builders as DXF, in each version:
// the export time (drawing to file) and its MB/s next to a plain copy of the
// written file, the export's own peak memory, and the time for the whole
// drawing against half of it. Then 2,000 drawing frames exported with one
// layout per frame, and 20,000 block definitions of one name.
//
//   jww_dxf_bench [entities] [folder]
//
// Each export runs in a child process of its own, so its peak memory is its
// own (the peak after building the drawing is subtracted). Times are the best
// of three runs, the two sizes taking turns.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "core/JwwUnit.h"
#include "core/UnitVal.h"
#include "dxf/SaveUnit.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// n entities: lines, arcs, ellipses, Japanese texts, points, solids (one in
// ten an arc solid), inserts and dimensions.
void BuildMix(TJwwData& d, int n) {
  d.AddEntPre();
  d.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"部品");
  for (int i = 0; i < 8; ++i) d.AddBlkLine(0, 0, 0, 0, 2, 1, 1, 0, i, 0, i, 10);
  d.AddBlkArc(0, 0, 0, 0, 3, 1, 1, 0, 5, 5, 3, 1, 0, 360, 0);
  for (int i = 0; i < n; ++i) {
    const double x = (i % 1000) * 30.0, y = (i / 1000) * 30.0;
    const int g = i % 4, l = i % 16, c = 1 + i % 8;
    switch (i % 10) {
      case 0:
      case 1:
      case 2: d.AddEntLine(0, g, l, c, 1 + i % 9, 1, 0, x, y, x + 20.125, y + 7.3333333); break;
      case 3: d.AddEntArc(0, g, l, c, 1, 1, 0, x, y, 6.5, 1, 30, 120.5, 0); break;
      case 4: d.AddEntArc(0, g, l, c, 1, 1, 0, x, y, 6.5, 0.5, 10, 200, 15); break;
      case 5:
        d.AddEntMoji(0, g, l, c, 0, 1, 0, 1 + i % 10, x, y, 2.5, 2.5, 0, 0, u"ＭＳ ゴシック",
                     u"日本語の文字 " + IntStr(i));
        break;
      case 6: d.AddEntTen(0, g, l, c, i % 20 == 6 ? 100 : 1, 1, 0, x, y, 0, 1); break;
      case 7:
        if (i % 100 == 7)
          d.AddEntSolidC(0, g, l, c, 0, 1, 0, 0, x, y, 5, 1, 0, 0, 90);
        else
          d.AddEntSolid(0, g, l, c, 1, 1, 0, 0, x, y, x + 5, y, x + 5, y + 5, x, y + 5);
        break;
      case 8: d.AddEntBlock(0, g, l, c, 1, 1, 0, 0, x, y, 1, 1, 15); break;
      default:
        d.AddEntSunpo(0, g, l, c, 1, 1, 0, x, y, x + 20, y, c, 1, 1, 0, 1, x + 8, y + 1, 2, 2, 0, 0, u"ＭＳ ゴシック",
                      u"20");
        break;
    }
  }
  d.AddEntPost();
}

// k frames of frame lines in a grid, each with ten lines and a text inside.
void BuildFrames(TJwwData& d, int k) {
  d.AddEntPre();
  for (int f = 0; f < k; ++f) {
    const double x = (f % 50) * 500.0, y = (f / 50) * 400.0;
    d.AddEntLine(0, 0, 0, 9, 16, 200, 0, x, y, x + 420, y);
    d.AddEntLine(0, 0, 0, 9, 16, 200, 0, x + 420, y, x + 420, y + 297);
    d.AddEntLine(0, 0, 0, 9, 16, 200, 0, x + 420, y + 297, x, y + 297);
    d.AddEntLine(0, 0, 0, 9, 16, 200, 0, x, y + 297, x, y);
    for (int i = 0; i < 10; ++i) d.AddEntLine(0, 0, 1, 2, 1, 1, 0, x + 10 + i * 30, y + 10, x + 20 + i * 30, y + 200);
    d.AddEntMoji(0, 0, 1, 2, 0, 1, 0, 1, x + 30, y + 250, 5, 5, 0, 0, u"", u"図面 " + IntStr(f));
  }
  d.AddEntPost();
}

// k definitions, all of one name, each inserted once.
void BuildSameName(TJwwData& d, int k) {
  d.AddEntPre();
  for (int b = 0; b < k; ++b) {
    d.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"部品" + IntStr(b));
    d.AddBlkLine(b, 0, 0, 0, 2, 1, 1, 0, 0, 0, 1, 1);
    d.AddEntBlock(0, 0, 0, 2, 1, 1, 0, b, b * 3.0, 0, 1, 1, 0);
  }
  d.AddEntPost();
  for (int b = 0; b < k; ++b) d.EntBlockDef[static_cast<size_t>(b)].strName = u"部品@@SfigorgFlag@@1";
}

double PeakMB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

struct Run {
  double seconds = 0, peakMB = 0;
  uintmax_t size = 0;
};

// One export in a child process: build (not timed), export, report.
template <class Build>
Run Export(Build build, int ver, const fs::path& file) {
  int fd[2];
  if (::pipe(fd) != 0) std::exit(1);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fd[0]);
    TJwwData d;
    build(d);
    d.GetMinMaxZahyo();
    const double before = PeakMB();
    std::error_code ec;
    fs::remove(file, ec);
    const auto t0 = Clock::now();
    const bool ok = d.FileOutDXF(qm::FromNative(file.string()), ver);
    Run r;
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.peakMB = PeakMB() - before;
    r.size = ok ? fs::file_size(file, ec) : 0;
    if (::write(fd[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) ::_exit(1);
    ::_exit(ok ? 0 : 1);
  }
  ::close(fd[1]);
  Run r;
  const ssize_t got = ::read(fd[0], &r, sizeof r);
  ::close(fd[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  if (got != static_cast<ssize_t>(sizeof r) || !WIFEXITED(st) || WEXITSTATUS(st) != 0) {
    std::fprintf(stderr, "export failed\n");
    std::exit(1);
  }
  return r;
}

// A plain copy of the written file: read it whole, write it the same atomic way.
double CopySeconds(const fs::path& file, const fs::path& copy) {
  double best = 1e30;
  for (int r = 0; r < 3; ++r) {
    std::error_code ec;
    fs::remove(copy, ec);
    const auto t0 = Clock::now();
    std::vector<uint8_t> bytes;
    if (!qm::ReadFileBytes(file.string(), bytes) || !qm::WriteFileAtomic(copy.string(), bytes, qm::Replace::Yes))
      std::exit(1);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 500000;
  fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
  dir /= "qm-jwwdxf-bench-" + std::to_string(::getpid());
  fs::create_directories(dir);
  const fs::path file = dir / "out.dxf";
  const int reps = 3;
  std::printf("%d entities, best of %d runs\n", n, reps);
  std::printf("%-7s %8s %9s %10s %9s %10s %10s %9s\n", "version", "MB", "export s", "export MB/s", "copy s",
              "copy MB/s", "peak MB", "all/half");
  const char* names[] = {"AC1009", "AC1015", "AC1021"};
  for (int ver = 0; ver <= 2; ++ver) {
    Run half, all;
    half.seconds = all.seconds = 1e30;
    for (int r = 0; r < reps; ++r) {
      const Run h = Export([&](TJwwData& d) { BuildMix(d, n / 2); }, ver, file);
      if (h.seconds < half.seconds) half = h;
      const Run a = Export([&](TJwwData& d) { BuildMix(d, n); }, ver, file);
      if (a.seconds < all.seconds) all = a;
    }
    const double copy = CopySeconds(file, dir / "copy.dxf");
    const double mb = static_cast<double>(all.size) / 1e6;
    std::printf("%-7s %8.1f %9.3f %10.1f %9.3f %10.1f %10.1f %9.2f\n", names[ver], mb, all.seconds, mb / all.seconds,
                copy, mb / copy, all.peakMB, all.seconds / half.seconds);
  }

  qm::gDxfSpaceMode = 2;
  qm::gDxfPapX = 420;
  qm::gDxfPapY = 297;
  qm::gDxfFramePapX = 420;
  qm::gDxfFramePapY = 297;
  const Run frames = Export([](TJwwData& d) { BuildFrames(d, 2000); }, 1, file);
  std::printf("2000 frames, one layout each (AC1015): %.3f s, %.1f MB, peak %.1f MB\n", frames.seconds,
              static_cast<double>(frames.size) / 1e6, frames.peakMB);
  qm::gDxfSpaceMode = 0;
  const Run same = Export([](TJwwData& d) { BuildSameName(d, 20000); }, 1, file);
  std::printf("20000 definitions of one name (AC1015): %.3f s, %.1f MB, peak %.1f MB\n", same.seconds,
              static_cast<double>(same.size) / 1e6, same.peakMB);
  fs::remove_all(dir);
  return 0;
}
