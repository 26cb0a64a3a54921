// Display of a 500,000-entity JWW drawing through the worker's display
// functions onto a 2000 x 1400 bitmap: the whole paper, then a 10x zoom on
// its middle. Prints the times and the heap allocations per entity (all
// kinds, and the lines alone).
#include <QGuiApplication>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "core/JwwUnit.h"
#include "core/UnitVal.h"
#include "bench/BenchView.h"

namespace {
std::atomic<long> gAllocs{0};
}

void* operator new(std::size_t n) {
  ++gAllocs;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A grid of rooms on A1 paper (841 x 594, centred on the origin): lines,
// arcs, points, texts, solids and block inserts in proportion; or lines
// only, in changing pens or in one.
enum class Mix { All, Lines, LinesOnePen };
void Build(TJwwData& d, int n, Mix mix) {
  const bool linesOnly = mix != Mix::All;
  const bool onePen = mix == Mix::LinesOnePen;
  d.DataDefaultSet();
  d.Enthd.nZumen = 1;
  d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"mark");
  d.AddBlkLine(0, 0, 0, 0, 1, 1, 0, 0, -1, 0, 1, 0);
  d.AddBlkArc(0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0.5, 1, 0, 360, 0);
  const int side = 700;
  int made = 0;
  for (int i = 0; made < n; ++i) {
    const double x = -400 + (i % side) * (800.0 / side), y = -280 + (i / side) * (560.0 * side / n);
    const int kind = linesOnly ? 0 : i % 20;
    if (kind < 12)
      d.AddEntLine(0, 0, onePen ? 0 : i % 16, onePen ? 1 : 1 + i % 8, onePen ? 1 : 1 + i % 4, 0, 0, x, y, x + 0.9,
                   y + 0.3);
    else if (kind < 15)
      d.AddEntArc(0, 0, 0, 2, 1 + i % 3, 0, 0, x, y, 0.4, 1, 0, 270, 0);
    else if (kind < 16)
      d.AddEntTen(0, 0, 0, 3, 0, 0, 0, x, y, 0, 1);
    else if (kind < 18)
      d.AddEntMoji(0, 0, 0, 2, 1, 0, 0, 0, x, y, x + 1.5, y, 0.5, 0.5, 0, 0, u"ＭＳ ゴシック", u"A1");
    else if (kind < 19)
      d.AddEntSolid(0, 0, 0, 10, 1, 0, 0, 0x00C0C0, x, y, x + 0.5, y, x + 0.5, y + 0.5, x, y + 0.5);
    else
      d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 0, x, y, 0.3, 0.3, 30);
    ++made;
  }
  d.AddEntPost();
}

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  qm::InstallImageCodec();
  std::string tmpl = (std::filesystem::temp_directory_path() / "qm-dispbench-XXXXXX").string();
  const std::string dir = ::mkdtemp(tmpl.data());
  const int n = 500000;
  for (Mix mix : {Mix::All, Mix::Lines, Mix::LinesOnePen}) {
    BenchView view;
    TForm1 form(view, {qm::FromNative(dir + "/QuillmereSub")});
    form.FormCreate();
    Build(*form.JWW1, n, mix);
    form.JWW1->GetPaperSize(form.papx, form.papy);
    form.dispSub(2, 2000, 1400);  // warm: fonts, caches, the bitmap

    long a0 = gAllocs;
    auto t0 = std::chrono::steady_clock::now();
    form.dispSub(2, 2000, 1400);
    const double whole = Seconds(t0);
    const long wholeAllocs = gAllocs - a0;

    // A tenth of the view's width and height about its centre.
    const double cx = (gViewMinX + gViewMaxX) / 2, cy = (gViewMinY + gViewMaxY) / 2;
    gViewScale *= 10;
    gViewMinX = cx - 1000 / gViewScale, gViewMaxX = cx + 1000 / gViewScale;
    gViewMinY = cy - 700 / gViewScale, gViewMaxY = cy + 700 / gViewScale;
    a0 = gAllocs;
    t0 = std::chrono::steady_clock::now();
    form.dispDraw(2);
    const double zoom = Seconds(t0);
    const long zoomAllocs = gAllocs - a0;
    std::printf("%s: %d entities  whole view %.3f s (%.3f allocations/entity)  10x zoom %.3f s (%.3f allocations/entity, %.2f of whole)\n",
                mix == Mix::All ? "mixed" : mix == Mix::Lines ? "lines, changing pens" : "lines, one pen", n, whole, double(wholeAllocs) / n, zoom, double(zoomAllocs) / n,
                zoom / whole);
    form.FormClose();
  }
  std::filesystem::remove_all(dir);
  return 0;
}
