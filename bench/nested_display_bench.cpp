// The drawing step alone for the nested-insert drawing (three levels of 100
// inserts over 100 points, the block tree at its cap) through the worker's
// display onto a 2000 x 1400 bitmap: the paper, then zoomed out 50 and 200
// times (inserts under a pixel) and in 10 and 100 times on the first insert. Prints processor time, wall time, the peak
// memory the drawing took beyond what the process held before it.
//
//   nested_display_bench [levels fan points [paper|zooms]]    (defaults 3 100
//   100; "paper": the paper view only, "zooms": all but the paper view)
#include <QGuiApplication>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchDrawings.h"
#include "BenchView.h"
#include "core/JwwUnit.h"
#include "core/UnitVal.h"

namespace {

// Resident-set figures of this process from /proc, in KB.
long StatusKb(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string k;
  long v = -1;
  while (f >> k) {
    if (k == key) {
      f >> v;
      return v;
    }
    f.ignore(1 << 20, '\n');
  }
  return -1;
}
// Lets the next peak be measured from the memory held now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Step {
  double cpu, wall;
  long peakKb;  // peak beyond what was resident before the step
};

template <class F>
Step Measure(F&& f) {
  ResetPeak();
  const long before = StatusKb("VmRSS:");
  const auto t0 = std::chrono::steady_clock::now();
  const std::clock_t c0 = std::clock();
  f();
  const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return {cpu, wall, StatusKb("VmHWM:") - before};
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int levels = argc > 3 ? std::atoi(argv[1]) : 3;
  const int fan = argc > 3 ? std::atoi(argv[2]) : 100;
  const int points = argc > 3 ? std::atoi(argv[3]) : 100;
  int qargc = 1;
  QGuiApplication app(qargc, argv);
  qm::InstallImageCodec();
  std::string tmpl = (std::filesystem::temp_directory_path() / "qm-nestbench-XXXXXX").string();
  const std::string dir = ::mkdtemp(tmpl.data());

  BenchView view;
  TForm1 form(view, {qm::FromNative(dir + "/QuillmereSub")});
  form.FormCreate();
  benchdraw::Nested(*form.JWW1, levels, fan, points);
  form.JWW1->GetPaperSize(form.papx, form.papy);
  std::printf("nested %d x %d over %d points: %d tree nodes\n", levels, fan, points, form.JWW1->EntBlockTreeN);
  // The bitmap and the fonts exist before the first measured step.
  view.ImageCanvas(2000, 1400);

  const std::string only = argc > 4 ? argv[4] : "";
  if (only != "zooms") {
    const Step paper = Measure([&] { form.dispSub(2, 2000, 1400); });
    std::printf("paper view      %8.3f s CPU %8.3f s wall  %7.1f MB peak beyond the bitmap and the model\n", paper.cpu,
                paper.wall, paper.peakKb / 1024.0);
  }

  gViewWidth = 2000, gViewHeight = 1400;
  for (double zoom : {0.02, 0.005, 10.0, 100.0}) {
    if (only == "paper") break;
    const double scale = form.papx > 0 ? 2000 / (form.papx * 1.05) * zoom : zoom;
    gViewScale = scale;
    gViewMinX = -1000 / scale + 2, gViewMaxX = 1000 / scale + 2;
    gViewMinY = -700 / scale + 0.5, gViewMaxY = 700 / scale + 0.5;
    const Step s = Measure([&] { form.dispDraw(2); });
    std::printf("%5gx zoom     %8.3f s CPU %8.3f s wall  %7.1f MB peak\n", zoom, s.cpu, s.wall, s.peakKb / 1024.0);
  }
  form.FormClose();
  std::filesystem::remove_all(dir);
  return 0;
}
