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

#include "bench/BenchDrawings.h"
#include "core/FileIO.h"
#include "core/JwwUnit.h"
#include "core/UnitVal.h"
#include "dxf/SaveUnit.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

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
      const Run h = Export([&](TJwwData& d) { benchdraw::Mix(d, n / 2); }, ver, file);
      if (h.seconds < half.seconds) half = h;
      const Run a = Export([&](TJwwData& d) { benchdraw::Mix(d, n); }, ver, file);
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
  const Run frames = Export([](TJwwData& d) { benchdraw::Frames(d, 2000); }, 1, file);
  std::printf("2000 frames, one layout each (AC1015): %.3f s, %.1f MB, peak %.1f MB\n", frames.seconds,
              static_cast<double>(frames.size) / 1e6, frames.peakMB);
  qm::gDxfSpaceMode = 0;
  const Run same = Export([](TJwwData& d) { benchdraw::SameName(d, 20000); }, 1, file);
  std::printf("20000 definitions of one name (AC1015): %.3f s, %.1f MB, peak %.1f MB\n", same.seconds,
              static_cast<double>(same.size) / 1e6, same.peakMB);
  fs::remove_all(dir);
  return 0;
}
