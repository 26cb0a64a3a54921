// Worker benchmark: the whole worker process converting a drawing, started
// fresh every time, against `cp` of the same file, paired run by run (cp,
// worker, cp, worker, ...). Per drawing it prints the median of the paired
// ratios, both median times and the worker's peak memory against the file
// size. Drawings: a large one of every kind, a plan of about 220 KB with block
// definitions made by the entity builders, a tiny one (start-up), and two of
// deeply nested inserts.
//
//   worker_bench [runs] [large-entities] [keep-folder]   (defaults 5, 600000)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "LaunchToken.h"
#include "bench/BenchDrawings.h"
#include "core/FileIO.h"
#include "core/Func_2.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
  int status = -1;
  double ms = 0;
  long maxRssKb = 0;
};

// One whole process, its output thrown away; wall time and peak memory.
Run Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  Run r;
  const auto t0 = Clock::now();
  pid_t pid;
  const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return r;
  int st = 0;
  rusage ru{};
  if (::wait4(pid, &st, 0, &ru) != pid) return r;
  r.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.maxRssKb = ru.ru_maxrss;
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

bool Write(TJwwData& d, const fs::path& p) { return d.FileOut(qm::FromNative(p.string()), 700); }

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int large = argc > 2 ? std::max(7, std::atoi(argv[2])) : 600000;
  const std::string keep = argc > 3 ? argv[3] : "";
  setenv("QT_QPA_PLATFORM", "offscreen", 1);

  fs::path dir;
  if (keep.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "qm-worker-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) return 1;
    dir = tmpl;
  } else {
    dir = keep;
  }
  fs::create_directories(dir / "app");
  std::error_code ec;
  fs::remove(dir / "app/QuillmereSub", ec);
  fs::create_symlink(QM_WORKER_EXE, dir / "app/QuillmereSub");
  const std::string exe = (dir / "app/QuillmereSub").string();
  {
    const std::string dat = "50\r\n50\r\n480\r\n480\r\n1\r\n0\r\n0\r\n0\r\n0\r\n\r\n\r\n\r\n1\r\nWindows\r\n0\r\n";
    qm::WriteFileAtomic((dir / "app/Quillmere.dat").string(),
                        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(dat.data()), dat.size()),
                        qm::Replace::Yes);
  }

  struct Drawing {
    const char* name;
    std::function<void(TJwwData&)> make;
  };
  const std::vector<Drawing> drawings = {
      {"large", [&](TJwwData& d) { benchdraw::Large(d, large); }},
      {"plan", [](TJwwData& d) { benchdraw::Plan(d, 160); }},
      {"tiny", [](TJwwData& d) { benchdraw::Large(d, 7); }},
      {"nested-100", [](TJwwData& d) { benchdraw::Nested(d, 3, 100, 100); }},
      {"nested-2000", [](TJwwData& d) { benchdraw::Nested(d, 3, 100, 2000); }},
  };
  const std::string token = qm::U8(QM_LAUNCH_TOKEN);
  std::printf("%-12s %9s %9s %10s %7s %10s %6s  (median of %d pairs)\n", "drawing", "size", "cp ms", "worker ms",
              "ratio", "peak", "/size", runs);
  int failed = 0;
  for (const Drawing& dr : drawings) {
    const fs::path src = dir / (std::string(dr.name) + ".jww");
    // Made in a child: a worker started from a large parent would count the
    // parent's memory as its own peak.
    const pid_t maker = ::fork();
    if (maker == 0) {
      TJwwData d;
      dr.make(d);
      fs::remove(src, ec);
      ::_exit(Write(d, src) ? 0 : 1);
    }
    int st = 0;
    if (maker < 0 || ::waitpid(maker, &st, 0) != maker || !WIFEXITED(st) || WEXITSTATUS(st) != 0) return 1;
    const double size = static_cast<double>(fs::file_size(src));
    std::vector<double> cpMs, workMs, ratio;
    long peakKb = 0;
    for (int r = -1; r < runs; ++r) {  // run -1 warms the caches and is not counted
      const fs::path copy = dir / "copy.jww", out = dir / "out.jww";
      const Run c = Spawn({"cp", src.string(), copy.string()});
      const Run w = Spawn({exe, token, "0", src.string(), out.string()});
      fs::remove(copy, ec);
      fs::remove(out, ec);
      if (c.status != 0 || w.status != 0) {
        std::fprintf(stderr, "%s: cp or worker failed\n", dr.name);
        ++failed;
        break;
      }
      if (r < 0) continue;
      cpMs.push_back(c.ms);
      workMs.push_back(w.ms);
      ratio.push_back(w.ms / c.ms);
      peakKb = std::max(peakKb, w.maxRssKb);
    }
    const double peak = peakKb * 1024.0;
    std::printf("%-12s %8.2fM %9.1f %10.1f %7.2f %9.1fM %6.2f\n", dr.name, size / 1e6, Median(cpMs), Median(workMs),
                Median(ratio), peak / 1e6, peak / size);
    std::fflush(stdout);
  }
  if (keep.empty()) fs::remove_all(dir, ec);
  return failed == 0 ? 0 : 1;
}
