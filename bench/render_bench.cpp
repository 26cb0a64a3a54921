// Renderer benchmark: 500,000 world lines and arcs drawn through TGraph2
// onto a 2000 x 1400 image, the pen set per entity from the attribute table
// as the drawing operations do (the colour changes with every entity).
// Prints milliseconds per pass (median), wall clock and process CPU time,
// and the deciding code alone on a canvas that draws nothing.
//
//   render_bench [entities] [passes] [filter]    (defaults 500000, 5, all runs)
// A filter runs only the runs whose names contain it ("plain lines, aliased").
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "render/GraUnit2.h"
#include "render/QtCanvas.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Ent {
  bool arc;
  int32_t typ, col;
  double x1, y1, x2, y2;  // line ends, or centre, radius and sweep for an arc
};

std::vector<Ent> MakeEntities(size_t n, bool mixed) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> px(0, 400), py(0, 280), len(-15, 15), rad(1, 20),
      ang(0, 6.283185307179586);
  static constexpr int32_t kTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15};
  std::vector<Ent> v;
  v.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    Ent e{};
    e.col = static_cast<int32_t>(i % 9) + 1;  // the pen changes with every entity
    e.typ = mixed ? kTypes[i % std::size(kTypes)] : 1;
    e.arc = mixed && i % 10 < 3;
    e.x1 = px(rng);
    e.y1 = py(rng);
    if (e.arc) {
      e.x2 = rad(rng);
      e.y2 = ang(rng);
    } else {
      e.x2 = e.x1 + len(rng);
      e.y2 = e.y1 + len(rng);
    }
    v.push_back(e);
  }
  return v;
}

struct Times {
  double wall, cpu;  // milliseconds
};

Times Pass(TGraph2& g, TCanvas& c, const std::vector<Ent>& ents) {
  const auto t0 = Clock::now();
  const std::clock_t c0 = std::clock();
  c.BeginScene();
  g.GCls(0xFFFFFFFFu);
  g.GLSetDT();
  for (const Ent& e : ents) {
    g.GLPenSet(0, e.col, e.typ, 0.25);
    g.GLSetDT();
    if (e.arc) g.GLEllipseArcDT(0, e.typ, e.x1, e.y1, e.x2, 1.0, 0.0, 0.0, e.y2);
    else g.GLLineDT(0, e.typ, e.x1, e.y1, e.x2, e.y2);
  }
  c.EndScene();
  return {std::chrono::duration<double, std::milli>(Clock::now() - t0).count(),
          1000.0 * static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC};
}

// The same plain lines handed straight to QPainter, one pen per entity:
// what the painting alone costs.
Times BarePass(QImage& img, const std::vector<Ent>& ents, bool aa) {
  const auto t0 = Clock::now();
  const std::clock_t c0 = std::clock();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, aa);
  p.fillRect(img.rect(), Qt::white);
  static constexpr QRgb kCols[9] = {0xFF000000, 0xFF000000, 0xFFFF0000, 0xFFFF00FF, 0xFF00FF00,
                                    0xFF00FFFF, 0xFF0000FF, 0xFF808080, 0xFFFFAA00};
  for (const Ent& e : ents) {
    QPen pen(QColor::fromRgba(kCols[e.col - 1]));
    pen.setWidthF(1);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(QLineF(e.x1 * gViewScale, gViewHeight - e.y1 * gViewScale, e.x2 * gViewScale,
                      gViewHeight - e.y2 * gViewScale));
  }
  p.end();
  return {std::chrono::duration<double, std::milli>(Clock::now() - t0).count(),
          1000.0 * static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC};
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 500000;
  const int passes = std::max(argc > 2 ? std::atoi(argv[2]) : 5, 1);
  const std::string filter = argc > 3 ? argv[3] : "";
  int qargc = 1;
  QGuiApplication app(qargc, argv);

  ResetUnitVal();
  gViewMinX = 0;
  gViewMinY = 0;
  gViewMaxX = 400;
  gViewMaxY = 280;
  gViewScale = 5;
  gViewWidth = 2000;
  gViewHeight = 1400;
  TgraAttribute attr;
  attr.SetDisplayMode(true);
  gJwAttr = &attr;

  QImage img(2000, 1400, QImage::Format_ARGB32_Premultiplied);
  TQtCanvas canvas(img);
  TGraph2 g(&canvas);
  TGraph2 decideOnly(&qm::NullCanvas());

  enum How { kPaint, kDecideOnly, kBareQt };
  struct Run {
    const char* name;
    bool mixed, aa;
    How how;
  };
  const Run runs[] = {{"plain lines, antialiased", false, true, kPaint},
                      {"plain lines, aliased", false, false, kPaint},
                      {"plain lines, deciding only (no canvas)", false, false, kDecideOnly},
                      {"plain lines, bare QPainter, antialiased", false, true, kBareQt},
                      {"mixed line types and arcs, antialiased", true, true, kPaint},
                      {"mixed line types and arcs, aliased", true, false, kPaint},
                      {"mixed, deciding only (no canvas)", true, false, kDecideOnly}};
  std::printf("%zu entities on 2000 x 1400, %d passes each\n", n, passes);
  for (const Run& r : runs) {
    if (std::string(r.name).find(filter) == std::string::npos) continue;
    const auto ents = MakeEntities(n, r.mixed);
    canvas.SetAntialiasing(r.aa);
    std::vector<double> wall, cpu;
    for (int i = 0; i < passes; ++i) {
      const Times t = r.how == kPaint        ? Pass(g, canvas, ents)
                      : r.how == kDecideOnly ? Pass(decideOnly, *decideOnly.C, ents)
                                             : BarePass(img, ents, r.aa);
      wall.push_back(t.wall);
      cpu.push_back(t.cpu);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-40s median %8.1f ms wall, %8.1f ms CPU  (wall min %.1f, max %.1f)\n", r.name,
                wall[wall.size() / 2], cpu[cpu.size() / 2], wall.front(), wall.back());
  }
  gJwAttr = nullptr;
  return 0;
}
