// A small drawing whose block tree fills its node limit: three levels of 100
// nested inserts over 100 points (about 41 KB as a file). Reads it, draws it
// onto a 2000 x 1400 bitmap as jwwrender does, and exports it as DXF as
// dxfexport does, printing for each step its processor time and its peak
// memory beyond what the process held when the step began.
//
//   jww_nested_bench [read] [render] [export]      (all three when none given)
//
// Each step runs in a child process of its own. The drawing and the DXF file
// are written into a temporary folder that is removed at the end.
// The archive header first: it uses a word Qt defines as a macro.
#include "core/JwwArchive.h"

#include <QGuiApplication>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchDrawings.h"
#include "bench/BenchView.h"
#include "core/FileIO.h"
#include "core/JwwUnit.h"
#include "dxf/DxfTypes.h"

namespace fs = std::filesystem;

namespace {

using benchclock::CpuSeconds;

// VmHWM or VmRSS of this process, in MiB.
double StatusMB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0) return std::strtod(line.c_str() + n + 1, nullptr) / 1024.0;
  return 0;
}

// A step's cost: the peak is measured from the resident size at its start.
// Steps may nest: starting one restarts the process's peak, so the peak so
// far is kept by every step already running.
class Meter {
 public:
  Meter() {
    for (Meter* m : open_) m->peak_ = std::max(m->peak_, StatusMB("VmHWM"));
    std::ofstream("/proc/self/clear_refs") << "5";  // the process's peak starts again from here
    rss0_ = StatusMB("VmRSS");
    cpu0_ = CpuSeconds();
    open_.push_back(this);
  }
  ~Meter() { open_.pop_back(); }
  void Print(const char* step, const std::string& extra = {}) const {
    const double cpu = CpuSeconds() - cpu0_;
    const double peak = std::max(peak_, StatusMB("VmHWM"));
    std::printf("%-28s %8.3f s processor  %8.1f MiB peak beyond the start%s\n", step, cpu, peak - rss0_, extra.c_str());
    std::fflush(stdout);
  }

 private:
  static inline std::vector<Meter*> open_;
  double rss0_ = 0, cpu0_ = 0, peak_ = 0;
};

template <class Step>
bool InChild(Step step) {
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const bool ok = step();
    std::fflush(stdout);
    ::_exit(ok ? 0 : 1);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

bool Read(const fs::path& file) {
  TJwwData d;
  const Meter m;
  if (!d.FileIn(qm::FromNative(file.string()))) return false;
  m.Print("read", "  (" + std::to_string(d.EntBlockTreeN) + " tree nodes)");
  return true;
}

bool Render(const fs::path& dir, const fs::path& file) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int argc = 1;
  char name[] = "jww_nested_bench";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  qm::InstallImageCodec();
  BenchView view;
  TForm1 form(view, {qm::FromNative((dir / "QuillmereSub").string())});
  form.FormCreate();
  const Meter load;
  if (!form.proc2(qm::FromNative(file.string()))) return false;
  load.Print("render: load");
  const Meter draw;
  form.dispSub(2, 2000, 1400);
  draw.Print("render: draw 2000 x 1400", "  (the bitmap takes 10.7 MiB of it)");
  form.FormClose();
  return true;
}

bool Export(const fs::path& file, const fs::path& out) {
  const Meter whole;
  TJwwData d;
  if (!d.FileIn(qm::FromNative(file.string()))) return false;
  d.GetMinMaxZahyo();
  std::string size;
  {
    const Meter write;
    if (!d.FileOutDXF(qm::FromNative(out.string()), kDxfVerAC1015)) return false;
    std::error_code ec;
    size = "  (" + std::to_string(fs::file_size(out, ec) / 1000) + " KB written)";
    write.Print("export: DXF write (AC1015)", size);
  }
  whole.Print("export: read + write", size);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool read = argc == 1, render = argc == 1, dxf = argc == 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "read") read = true;
    else if (a == "render") render = true;
    else if (a == "export") dxf = true;
    else {
      std::fprintf(stderr, "usage: jww_nested_bench [read] [render] [export]\n");
      return 2;
    }
  }
  std::error_code ec;
  std::string tmpl = (fs::temp_directory_path(ec) / "qm-nestedbench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  const fs::path file = dir / "nested.jww";
  // Made in a child too, so that no step starts with the memory of making it.
  bool ok = InChild([&] {
    TJwwData d;
    benchdraw::Nested(d, 3, 100, 100);
    std::vector<uint8_t> bytes;
    if (!qm::JwwBuildDrawing(d, 700, bytes)) return false;
    std::printf("drawing: %zu bytes, %d tree nodes\n", bytes.size(), d.EntBlockTreeN);
    return qm::WriteFileAtomic(file.string(), {bytes.data(), bytes.size()}, qm::Replace::No);
  });
  if (ok && read) ok = InChild([&] { return Read(file); });
  if (ok && render) ok = InChild([&] { return Render(dir, file); });
  if (ok && dxf) ok = InChild([&] { return Export(file, dir / "nested.dxf"); });
  fs::remove_all(dir, ec);
  if (!ok) std::fprintf(stderr, "a step failed\n");
  return ok ? 0 : 1;
}
