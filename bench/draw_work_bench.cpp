// The drawing work of block inserts: what one unit of each kind the work
// meter counts costs on the Qt canvas, and crafted drawings that ask much
// of the canvas through few bytes, each drawn by jwwrender as a process.
//
//   draw_work_bench [weights] [tiffs] [tiff-pieces] [charges] [fills] [drawings] [table] [keep]
//                                                    (all but tiff-pieces when none given)
//   draw_work_bench gaps [keep]                      (the drawings of gap patterns only)
//   draw_work_bench only WORD[,WORD...] ...          (the weights, charges or table rows whose name holds a WORD)
//
// weights: each kind drawn onto a 2000 x 1400 bitmap through the meter,
// processor nanoseconds per unit it counts (the weights of
// render/WorkMeter.cpp come from these), dash pieces and chords included.
// tiffs: each compression libtiff reads, decoded by the renderer's codec,
// processor time per byte of its tiles beside the price's rate.
// tiff-pieces: each compression in one-row strips and 16 x 16 tiles, and
// first directories of many unknown tags, decoded with their price read,
// processor time against the price.
// charges: each kind of canvas call at its worst (self-crossing and
// canvas-covering fills, every brush, huge glyphs, pictures), processor
// time against the meter's charge, and the worst ratio.
// fills: polygon fills of the forms Qt's antialiased rasteriser walks
// longest (slivers nearly level, across the canvas and far beyond it,
// tall thin quadrilaterals reaching past its top and bottom, saws, L, U
// and keyhole polygons, wide pens along level lines), each against its
// charge and the law of its rows' cells squared, beside one aliased.
// table: drawings crafted to be slow (a Zelk polygon of many self-crossing
// points, thousands of Zelk polygons over the sheet in each brush, dashed
// Zelk circles and wide dashed polylines, block bombs of lines and solids,
// dashed circles enclosing the view, the million points beside bound
// 8192 x 8192 colour pictures, 12,000 self-crossing solids inserted once or
// in the own list, 9,000 texts of 250 large kanji, 80 texts placing four
// 8192 x 8192 pictures, solids and Zelk quadrilaterals whose corners
// zig-zag across the view and their twins in order, pictures of every
// form their decoders read otherwise than a walker might: scans behind
// FF 00 or a reserved marker, component ids and TIFF tags given twice,
// nested JPEG strips, PNG texts), a plan of 42 lines and a title with five
// 4096 x 4096 photographs and the million points, these two at 100 x 70,
// 800 x 560 and 2000 x 1400; each run in turn with the million points at
// 2000 x 1400, and its processor time over theirs.
// drawings: the drawings written into a temporary folder (kept with
// "keep"), each run as `jwwrender IN OUT.png` at 2000 x 1400 (one at
// 8000 x 5600), with the file's size, wall and processor time (user +
// system) and peak memory of the process, and its cut line. The crafted
// ones should each finish in about as long as the million points, which
// must draw in full, and in under 5 s on a quiet machine; the three million
// entities are mostly reading. Then patterns of gaps only (one of 1.3 and
// seven of 1e-9) on lines, circles and arcs swept 12,888 degrees at the
// leaves of a million inserts, those arcs in the drawing's own list, and a
// dotted Zelk polyline of 27,800 segments across the sheet.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <lzma.h>
#include <zlib.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchDrawings.h"
#include "bench/PictureForms.h"
#include "bench/TiffForms.h"
#include "core/FileIO.h"
#include "core/JwwUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "formats/ZelkUnit.h"
#include "render/GraUnit2.h"
#include "render/JwwDraw.h"
#include "render/PictureCost.h"
#include "render/QtCanvas.h"
#include "render/QtImageCodec.h"
#include "render/TextDraw.h"
#include "render/WorkMeter.h"
#include "worker/ImageCanvas.h"
#include "worker/Unit1.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 2000, kH = 1400;

// ---- weights ----

QImage BitPicture(int k);
QImage SquaresPicture();

// Runs draw on a fresh meter over the bitmap; ns per unit of what quantity
// picks out of the meter's counts.
std::string gOnly;
// Named by the filter: one of its comma-separated parts is in the name.
bool Wanted(const std::string& name) {
  if (gOnly.empty()) return true;
  for (size_t at = 0; at <= gOnly.size();) {
    const size_t end = std::min(gOnly.find(',', at), gOnly.size());
    if (end > at && name.find(gOnly.substr(at, end - at)) != std::string::npos) return true;
    at = end + 1;
  }
  return false;
}
// Processor seconds of draw on a fresh meter over the bitmap, and what it
// metered.
double Metered(qm::TQtCanvas& qc, const std::function<void(qm::TCanvas&)>& setup,
               const std::function<void(qm::TCanvas&)>& draw, qm::TCanvasWork& work) {
  qm::TWorkMeterCanvas m(qc);
  setup(m);
  double s = 0;
  // On the thread the renderer draws on, as a drawing is.
  qc.RunDrawing([&] {
    qc.BeginScene();
    const double c0 = benchclock::CpuSeconds();
    draw(m);
    qc.EndScene();
    s = benchclock::CpuSeconds() - c0;
  });
  work = m.Work();
  return s;
}

void Kind(const char* name, QImage& img, qm::TQtCanvas& qc, const std::function<void(qm::TCanvas&)>& setup,
          const std::function<void(qm::TCanvas&)>& draw, const std::function<double(const qm::TCanvasWork&)>& q) {
  if (!Wanted(name)) return;
  qm::TCanvasWork w;
  const double s = Metered(qc, setup, draw, w);
  const double units = q(w);
  std::printf("%-34s %12.0f units %8.3f s  %8.3f ns/unit\n", name, units, s, units > 0 ? s * 1e9 / units : 0);
  std::fflush(stdout);
  (void)img;
}

void Weights() {
  QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
  img.fill(0xFFFFFFFFu);
  qm::TQtCanvas qc(img);
  auto pen = [](double t, qm::TDashKind d) {
    return [t, d](qm::TCanvas& c) {
      qm::TStrokeStyle s;
      s.thickness = static_cast<float>(t);
      s.dash = d;
      s.cap = qm::TCapStyle::Round;
      c.SetStroke(s);
      c.SetFillColor(0xFF336699u);
    };
  };
  auto calls = [](const qm::TCanvasWork& w) { return w.calls; };
  Kind(
      "dot (per call)", img, qc, pen(1, qm::TDashKind::Solid),
      [](qm::TCanvas& c) {
        for (int i = 0; i < 2000000; ++i) c.DrawDot(i % kW, (i / kW) % kH, 0xFF000000u);
      },
      calls);
  Kind(
      "short line 3 px (per call)", img, qc, pen(1, qm::TDashKind::Solid),
      [](qm::TCanvas& c) {
        for (int i = 0; i < 1000000; ++i) c.DrawLine(i % kW, (i / kW) % kH, i % kW + 2, (i / kW) % kH + 2);
      },
      calls);
  auto sheetLines = [](int n) {
    return [n](qm::TCanvas& c) {
      for (int i = 0; i < n; ++i) c.DrawLine(0, i % kH, kW, kH - i % kH);
    };
  };
  Kind("thin stroke px", img, qc, pen(1, qm::TDashKind::Solid), sheetLines(20000),
       [](const qm::TCanvasWork& w) { return w.strokePx; });
  Kind("wide stroke px (3 px)", img, qc, pen(3, qm::TDashKind::Solid), sheetLines(2000),
       [](const qm::TCanvasWork& w) { return w.widePx; });
  Kind(
      "wide stroke px (3 px, across)", img, qc, pen(3, qm::TDashKind::Solid),
      [](qm::TCanvas& c) {
        for (int i = 0; i < 2000; ++i) c.DrawLine(0, i % kH, kW, i % kH);
      },
      [](const qm::TCanvasWork& w) { return w.widePx; });
  Kind(
      "wide stroke px (3 px, 20 px long)", img, qc, pen(3, qm::TDashKind::Solid),
      [](qm::TCanvas& c) {
        for (int i = 0; i < 200000; ++i) c.DrawLine(i % kW, (i / kW) % kH, i % kW + 12, (i / kW) % kH + 16);
      },
      [](const qm::TCanvasWork& w) { return w.widePx; });
  Kind(
      "wide stroke px (3 px, 200 px long)", img, qc, pen(3, qm::TDashKind::Solid),
      [](qm::TCanvas& c) {
        for (int i = 0; i < 20000; ++i) c.DrawLine(i % kW, (i / kW) % kH, i % kW + 120, (i / kW) % kH + 160);
      },
      [](const qm::TCanvasWork& w) { return w.widePx; });
  Kind(
      "wide circle px (3 px, r 5)", img, qc, pen(3, qm::TDashKind::Solid),
      [](qm::TCanvas& c) {
        for (int i = 0; i < 200000; ++i)
          c.DrawEllipse(TRectF{double(i % kW), double((i / kW) % kH), i % kW + 10.0, (i / kW) % kH + 10.0});
      },
      [](const qm::TCanvasWork& w) { return w.widePx; });
  Kind("wide stroke px (8 px)", img, qc, pen(8, qm::TDashKind::Solid), sheetLines(400),
       [](const qm::TCanvasWork& w) { return w.widePx; });
  Kind("wide stroke px (30 px)", img, qc, pen(30, qm::TDashKind::Solid), sheetLines(100),
       [](const qm::TCanvasWork& w) { return w.widePx; });
  Kind(
      "thin stroke px (20 px long, spread)", img, qc, pen(1, qm::TDashKind::Solid),
      [](qm::TCanvas& c) {
        for (int i = 0; i < 500000; ++i) c.DrawLine(i % kW, (i / kW) % kH, i % kW + 12, (i / kW) % kH + 16);
      },
      [](const qm::TCanvasWork& w) { return w.strokePx; });
  Kind(
      "thin stroke px (200 px long, spread)", img, qc, pen(1, qm::TDashKind::Solid),
      [](qm::TCanvas& c) {
        for (int i = 0; i < 100000; ++i)
          c.DrawLine((i * 37) % kW, (i * 53) % kH, (i * 37) % kW + 120, (i * 53) % kH + 160);
      },
      [](const qm::TCanvasWork& w) { return w.strokePx; });
  Kind(
      "thin stroke px (across, one a call)", img, qc, pen(1, qm::TDashKind::Solid),
      [](qm::TCanvas& c) {
        for (int i = 0; i < 5000; ++i) {
          c.DrawLine(0, i % kH, kW, kH - i % kH);
          c.DrawDot(0, 0, 0xFF000000u);
        }
      },
      [](const qm::TCanvasWork& w) { return w.strokePx; });
  Kind(
      "circle polyline r 25 (per vertex)", img, qc, pen(1, qm::TDashKind::Solid),
      [](qm::TCanvas& c) {
        TPointF p[73];
        for (int i = 0; i < 20000; ++i) {
          const double cx = (i * 37) % kW, cy = (i * 53) % kH;
          for (int k = 0; k < 73; ++k)
            p[k] = {static_cast<float>(cx + 25 * std::cos(k * 0.0872664626)),
                    static_cast<float>(cy + 25 * std::sin(k * 0.0872664626))};
          c.DrawPolyline(p, 73);
        }
      },
      [](const qm::TCanvasWork& w) { return w.strokePx; });
  Kind(
      "disc path r 25 (per call)", img, qc, pen(1, qm::TDashKind::Solid),
      [](qm::TCanvas& c) {
        qm::TCanvasPath path;
        for (int i = 0; i < 20000; ++i) {
          const double cx = (i * 37) % kW, cy = (i * 53) % kH;
          path.Clear();
          path.MoveTo(cx + 25, cy);
          path.ArcTo(cx, cy, 25, 25, 0, 360);
          path.Close();
          c.FillPath(path);
        }
      },
      calls);
  Kind(
      "disc path r 3 (per call)", img, qc, pen(1, qm::TDashKind::Solid),
      [](qm::TCanvas& c) {
        qm::TCanvasPath path;
        for (int i = 0; i < 100000; ++i) {
          const double cx = (i * 37) % kW, cy = (i * 53) % kH;
          path.Clear();
          path.MoveTo(cx + 3, cy);
          path.ArcTo(cx, cy, 3, 3, 0, 360);
          path.Close();
          c.FillPath(path);
        }
      },
      calls);
  Kind(
      "small quad fill (per call)", img, qc, pen(1, qm::TDashKind::Solid),
      [](qm::TCanvas& c) {
        for (int i = 0; i < 200000; ++i) {
          const float x = static_cast<float>((i * 37) % kW), y = static_cast<float>((i * 53) % kH);
          const TPointF p[4] = {{x, y}, {x + 5, y}, {x + 5, y + 5}, {x, y + 5}};
          c.FillPolygon(p, 4);
        }
      },
      calls);
  Kind("dashed stroke px", img, qc, pen(1, qm::TDashKind::Dash), sheetLines(10000),
       [](const qm::TCanvasWork& w) { return w.dashPx; });
  Kind("dash-dot stroke px (3 px)", img, qc, pen(3, qm::TDashKind::DashDot), sheetLines(4000),
       [](const qm::TCanvasWork& w) { return w.dashPx; });
  Kind(
      "circle outline px", img, qc, pen(1, qm::TDashKind::Solid),
      [](qm::TCanvas& c) {
        for (int i = 0; i < 20000; ++i) c.DrawEllipse(TRectF{300, 0, 1700, 1400});
      },
      [](const qm::TCanvasWork& w) { return w.strokePx; });
  Kind(
      "fill px (polygon over the sheet)", img, qc, pen(1, qm::TDashKind::Solid),
      [](qm::TCanvas& c) {
        const TPointF p[4] = {{-10, -10}, {kW + 10, -10}, {kW + 10, kH + 10}, {-10, kH + 10}};
        for (int i = 0; i < 1000; ++i) c.FillPolygon(p, 4);
      },
      [](const qm::TCanvasWork& w) { return w.fillPx; });
  Kind(
      "fill px (ellipse path)", img, qc, pen(1, qm::TDashKind::Solid),
      [](qm::TCanvas& c) {
        qm::TCanvasPath path;
        path.MoveTo(1700, 700);
        path.ArcTo(1000, 700, 700, 700, 0, 360);
        path.Close();
        for (int i = 0; i < 1000; ++i) c.FillPath(path);
      },
      [](const qm::TCanvasWork& w) { return w.fillPx; });
  auto bmp = std::make_shared<TBitmap>(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) bmp->SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 4 << 16 | y * 4 << 8));
  Kind(
      "stretched image px", img, qc, pen(1, qm::TDashKind::Solid),
      [&](qm::TCanvas& c) {
        for (int i = 0; i < 60; ++i) c.DrawBitmap(*bmp, TRectF{0, 0, 64, 64}, TRectF{0, 0, kW, kH}, 1.0);
      },
      [](const qm::TCanvasWork& w) { return w.imagePx; });
  Kind(
      "turned stretched image px", img, qc,
      [&](qm::TCanvas& c) { c.SetMatrix(qm::TMatrix::Rotation(0.3) * qm::TMatrix::Translation(600, -300)); },
      [&](qm::TCanvas& c) {
        for (int i = 0; i < 60; ++i) c.DrawBitmap(*bmp, TRectF{0, 0, 64, 64}, TRectF{0, 0, kW, kH}, 1.0);
      },
      [](const qm::TCanvasWork& w) { return w.imagePx; });
  // Pictures: decoding by the source's pixels, and reading the source while
  // it is scaled (over the destination's pixels, counted above).
  auto png = [](const QImage& q) {
    QByteArray a;
    QBuffer buf(&a);
    buf.open(QIODevice::WriteOnly);
    q.save(&buf, "PNG");
    return std::vector<uint8_t>(a.begin(), a.end());
  };
  const std::vector<uint8_t> bits = png(BitPicture(0)), squares = png(SquaresPicture());
  auto decode = [](const std::vector<uint8_t>& bytes, int n, bool pixels) {
    return [&bytes, n, pixels](qm::TCanvas& c) {
      for (int i = 0; i < n; ++i) {
        int32_t w = 0, h = 0;
        int64_t held = 0;
        if (pixels) {
          const std::shared_ptr<TBitmap> b = qm::GetImageCodec()->Decode(bytes);
          if (b) w = b->Width(), h = b->Height(), held = int64_t{w} * h * 4;
        } else {
          qm::GetImageCodec()->DecodedSize(bytes, w, h, held);
        }
        c.AddWork(qm::TCanvas::OffWork::DecodePx, static_cast<double>(held) / 4);
      }
    };
  };
  auto decoded = [](const qm::TCanvasWork& w) { return w.decodePx; };
  Kind("decode px (8192^2 1-bit PNG)", img, qc, pen(1, qm::TDashKind::Solid), decode(bits, 3, true), decoded);
  Kind("decode px (4000^2 colour PNG)", img, qc, pen(1, qm::TDashKind::Solid), decode(squares, 3, true), decoded);
  Kind("decode px (8192^2 1-bit, no pixels)", img, qc, pen(1, qm::TDashKind::Solid), decode(bits, 3, false),
       decoded);
  {
    const std::shared_ptr<TBitmap> big = qm::GetImageCodec()->Decode(squares);
    auto scaled = [&big](double w, double h, int n) {
      return [&big, w, h, n](qm::TCanvas& c) {
        for (int i = 0; i < n; ++i)
          c.DrawBitmap(*big, TRectF{0, 0, 4000, 4000}, TRectF{(i * 37) % 100 + 0.0, 0, (i * 37) % 100 + w, h}, 1.0);
      };
    };
    auto src = [](const qm::TCanvasWork& w) { return w.pictureSrcPx; };
    auto dst = [](const qm::TCanvasWork& w) { return w.imagePx; };
    Kind("picture src px (4000^2 on sheet)", img, qc, pen(1, qm::TDashKind::Solid), scaled(kW, kH, 10), src);
    Kind("picture dst px (4000^2 on sheet)", img, qc, pen(1, qm::TDashKind::Solid), scaled(kW, kH, 10), dst);
    Kind("picture src px (4000^2 to 400 px)", img, qc, pen(1, qm::TDashKind::Solid), scaled(400, 400, 200), src);
    Kind("picture src px (4000^2 to 40 px)", img, qc, pen(1, qm::TDashKind::Solid), scaled(40, 40, 2000), src);
    Kind("picture src px (4000^2 to 6 px)", img, qc, pen(1, qm::TDashKind::Solid), scaled(6, 6, 20000), src);
  }
  auto glyphs = [](double size, int n, bool latin = false) {
    return [size, n, latin](qm::TCanvas& c) {
      qm::TFontSpec f;
      f.family = u"ＭＳ ゴシック";
      f.size = size;
      c.SetFont(f);
      c.SetFillColor(0xFF000000u);
      const std::u16string s[3] = {u"A", u"漢", u"g"};
      for (int i = 0; i < n; ++i) {
        const double x = (i * 37) % (kW - static_cast<int>(size)), y = (i * 53) % (kH - static_cast<int>(size));
        c.FillGlyph(TRectF{x, y, x + 2 * size, y + 2 * size}, s[latin ? 0 : i % 3]);
      }
    };
  };
  Kind(
      "glyph 6 px (per character)", img, qc, [](qm::TCanvas&) {}, glyphs(6, 300000),
      [](const qm::TCanvasWork& w) { return w.glyphs; });
  Kind(
      "glyph 6 px, latin only", img, qc, [](qm::TCanvas&) {}, glyphs(6, 300000, true),
      [](const qm::TCanvasWork& w) { return w.glyphs; });
  Kind(
      "glyph 20 px (per character)", img, qc, [](qm::TCanvas&) {}, glyphs(20, 200000),
      [](const qm::TCanvasWork& w) { return w.glyphs; });
  Kind(
      "glyph 300 px (per glyph px)", img, qc, [](qm::TCanvas&) {}, glyphs(300, 2000),
      [](const qm::TCanvasWork& w) { return w.glyphPx; });
  Kind(
      "glyph 1000 px (per glyph px)", img, qc, [](qm::TCanvas&) {}, glyphs(1000, 200),
      [](const qm::TCanvasWork& w) { return w.glyphPx; });

  // Work before the canvas: the walk of entities and nodes, and text layout.
  gJwAttr = new TgraAttribute;
  gJwAttr->SetDisplayMode(true);
  gJwAttr->SetDefaultColor();
  gJwAttr->SetDefaultLayer();
  gViewWidth = kW, gViewHeight = kH, gViewScale = 1;
  gViewMinX = 0, gViewMinY = 0, gViewMaxX = kW, gViewMaxY = kH;
  {
    TGraph2 g(&qc);
    const uint64_t l0 = qm::TextLayoutWork();
    std::u16string s(2000, u'W');
    const double c0 = benchclock::CpuSeconds();
    for (int i = 0; i < 500; ++i) g.GLAText3(10, 700, 1990, 700, 4, 0.4, 0.5, 0, u"", s);
    const double t = benchclock::CpuSeconds() - c0;
    const double steps = static_cast<double>(qm::TextLayoutWork() - l0);
    std::printf("%-34s %12.0f steps %8.3f s  %8.3f ns/step (dots included)\n", "text layout (glyphs under 2 px)", steps,
                t, t * 1e9 / steps);
  }
  auto walk = [&](const char* name, int nodes, int per) {
    TJwwData d;
    d.DataDefaultSet();
    d.Enthd.jwVer = 700;
    d.AddEntPre();
    d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"tiny");
    d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"many");
    // Lines too short to be more than dots, spread so the insert is seen.
    // Lines too short to be more than dots, spread so the insert is seen;
    // one line alone is two pixels long, and its inserts are spread.
    const double len = per > 1 ? 0.1 : 2;
    for (int k = 0; k < per; ++k)
      d.AddBlkLine(0, 0, 0, 0, 1, 1, 0, 0, (k * 7) % kW, (k * 13) % kH, (k * 7) % kW + len, (k * 13) % kH);
    for (int k = 0; k < nodes; ++k)
      d.AddBlkBlock(1, 0, 0, 0, 1, 1, 0, 0, 0, (k % 1000) * 1.9, (k / 1000) * 2.7, 1, 1, 0);
    d.AddBlkDefPost(0);
    d.AddBlkDefPost(1);
    d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0);
    d.AddEntPost();
    d.SetGAttLayer();
    qm::SetJwwDrawInsertCap(UINT64_MAX);
    qm::SetJwwDrawWorkBudget(UINT64_MAX);
    TGraph2 g(&qc);
    qc.BeginScene();
    const double c0 = benchclock::CpuSeconds();
    const qm::TJwwDrawCut cut = qm::GLDrawALL(g, d);
    const double t = benchclock::CpuSeconds() - c0;
    qc.EndScene();
    std::printf("%-34s %12llu ents  %8.3f s  %8.3f ns/entity, %llu units\n", name,
                static_cast<unsigned long long>(cut.drawn), t, t * 1e9 / static_cast<double>(cut.drawn),
                static_cast<unsigned long long>(cut.work));
    qm::SetJwwDrawInsertCap(0);
    qm::SetJwwDrawWorkBudget(0);
  };
  walk("entity walk (dot lines, 1 node)", 1, 1000000);
  walk("node + entity (1 dot line each)", 500000, 1);
  // Dash patterns walked: pieces that draw nothing (what a drawn piece
  // draws is metered at the canvas), and the chords of patterned arcs.
  auto patterned = [&](const char* name, std::vector<double> pa, const std::function<void(TGraph2&)>& draw,
                       const std::function<double(const qm::TCanvasWork&)>& q) {
    if (!Wanted(name)) return;
    gJwAttr->SetAttrTypseg(2, static_cast<int32_t>(pa.size()));
    gJwAttr->SetAttrTyppat(2, pa);
    gJwAttr->SetAttrTypamp(2, 0);
    gJwAttr->SetAttrTypPit(2);
    qm::TWorkMeterCanvas m(qc);
    TGraph2 g(&m);
    g.GLPenSet(0, 1, 2, 0.0);
    qc.BeginScene();
    const double c0 = benchclock::CpuSeconds();
    draw(g);
    const double t = benchclock::CpuSeconds() - c0;
    qc.EndScene();
    const double units = q(m.Work());
    std::printf("%-34s %12.0f units %8.3f s  %8.3f ns/unit\n", name, units, t, units > 0 ? t * 1e9 / units : 0);
    std::fflush(stdout);
  };
  const auto gapLines = [](TGraph2& g) {
    for (int i = 0; i < 20000; ++i) {
      g.GLSetDT();
      g.GLLineDT(0, 2, 0, i % kH, kW, kH - i % kH);
    }
  };
  const auto pieces = [](const qm::TCanvasWork& w) { return w.dashPieces; };
  patterned("gap piece (3 px gaps, per piece)", {-3}, gapLines, pieces);
  patterned("gap piece (3 px + 7 tiny gaps)", {-3, -1e-9, -1e-9, -1e-9, -1e-9, -1e-9, -1e-9, -1e-9}, gapLines, pieces);
  patterned(
      "chord (a gap each, per chord)", {-1000},
      [](TGraph2& g) {
        for (int i = 0; i < 50000; ++i) {
          g.GLSetDT();
          g.GLEllipseArcDT(0, 2, 1000, 700, 300 + i % 300, 1, 0, 0, 6.283185307179586);
        }
      },
      [](const qm::TCanvasWork& w) { return w.chords; });
  std::fflush(stdout);
}

// ---- TIFF codecs ----

// Each compression libtiff reads, 4096 x 4096 RGB photograph-like in tiles
// of 256 x 256 (LogLuv as floats), decoded by the renderer's codec:
// processor time beyond the same picture uncompressed, per byte of the
// tiles decoded, against the price's rate.
// Each compression libtiff reads, with the samples it takes.
struct TiffCodec {
  const char* name;
  uint16_t compression, photometric, bits;
};
constexpr TiffCodec kTiffCodecs[] = {
    {"none", COMPRESSION_NONE, PHOTOMETRIC_RGB, 8},          {"LZW", COMPRESSION_LZW, PHOTOMETRIC_RGB, 8},
    {"Deflate", COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_RGB, 8}, {"PackBits", COMPRESSION_PACKBITS, PHOTOMETRIC_RGB, 8},
    {"LZMA", COMPRESSION_LZMA, PHOTOMETRIC_RGB, 8},          {"ZSTD", COMPRESSION_ZSTD, PHOTOMETRIC_RGB, 8},
    {"WebP", COMPRESSION_WEBP, PHOTOMETRIC_RGB, 8},          {"PixarLog", COMPRESSION_PIXARLOG, PHOTOMETRIC_RGB, 8},
    {"LERC", COMPRESSION_LERC, PHOTOMETRIC_RGB, 8},          {"JPEG", COMPRESSION_JPEG, PHOTOMETRIC_RGB, 8},
    {"SGILog (LogLuv)", COMPRESSION_SGILOG, PHOTOMETRIC_LOGLUV, 32},
    {"CCITT G4", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1},
};

void TiffRates() {
  constexpr uint32_t kSide = 4096;
  std::printf("%-18s %10s %9s %9s %12s %12s\n", "TIFF codec", "KB", "cpu s", "beyond s", "ns/byte", "priced ns");
  double none = 0;
  for (const TiffCodec& c : kTiffCodecs) {
    if (!Wanted(c.name) || c.bits == 1) continue;
    benchtiff::Form f;
    f.w = f.h = kSide, f.spp = 3, f.bits = c.bits, f.compression = c.compression, f.photometric = c.photometric;
    f.tileW = f.tileH = 256;
    benchpic::Bytes b = benchtiff::Written(f);
    // libtiff here does not write it: every tile the same one.
    if (b.empty() && c.compression == COMPRESSION_PIXARLOG) b = benchtiff::SharedTiles(f, benchtiff::CodedTile(f));
    if (b.empty()) {
      std::printf("%-18s not written\n", c.name);
      continue;
    }
    double best = 1e300;
    for (int k = 0; k < 2; ++k) {
      const double c0 = benchclock::CpuSeconds();
      const std::shared_ptr<TBitmap> img = qm::GetImageCodec()->Decode(b);
      const double s = benchclock::CpuSeconds() - c0;
      if (!img) best = -1;
      if (best >= 0) best = std::min(best, s);
    }
    if (c.compression == COMPRESSION_NONE) none = best;
    const double bytes = double(kSide) * kSide * 3 * c.bits / 8;
    const qm::TDecodeCost cost = qm::PictureDecodeCost(b);
    std::printf("%-18s %10.0f %9.3f %9.3f %12.2f %12.2f\n", c.name, b.size() / 1024.0, best, best - none,
                (best - none) * 1e9 / bytes, cost.extraPx * 20 / bytes);
    std::fflush(stdout);
  }
}

// What a TIFF costs by its pieces and by its first directory, beyond its
// bytes: one-row strips and 16 x 16 tiles in each compression, decoded by
// the renderer's codec with the price read too, as a drawing's picture is;
// and a small picture whose first directory holds more and more unknown
// tags. Processor time against what the price counts.
void TiffPieceRates() {
  auto timed = [](const benchpic::Bytes& b, bool& drawn) {
    double best = 1e300;
    for (int k = 0; k < 3; ++k) {
      const double c0 = benchclock::CpuSeconds();
      const qm::TDecodeCost cost = qm::PictureDecodeCost(b);
      // Qt's reader reads the size and format first, as the renderer asks.
      if (cost.readable) (void)qm::GetImageCodec()->DecodeShare(b);
      const std::shared_ptr<TBitmap> img = cost.readable ? qm::GetImageCodec()->Decode(b) : nullptr;
      best = std::min(best, benchclock::CpuSeconds() - c0);
      drawn = img != nullptr;
    }
    return best;
  };
  std::printf("%-18s %-12s %8s %8s %9s %12s %12s\n", "TIFF pieces", "form", "pieces", "KB", "cpu s", "ns/piece", "priced ns");
  for (const TiffCodec& c : kTiffCodecs)
    for (const int form : {0, 1, 2}) {
      if (!Wanted(c.name) || !Wanted("tiff-pieces")) continue;
      const bool tiles = form == 2;
      benchtiff::Form f;
      f.spp = c.bits == 1 ? 1 : 3, f.bits = c.bits, f.compression = c.compression, f.photometric = c.photometric;
      // JPEG strips hold whole rows of blocks.
      const uint32_t rows = c.compression == COMPRESSION_JPEG ? 8 : 1;
      if (tiles)
        f.w = f.h = 1024, f.tileW = f.tileH = 16;
      else
        f.w = form == 0 ? 1 : 16, f.h = 65536 * rows, f.rowsPerStrip = rows;
      const benchpic::Bytes b = benchtiff::Written(f);
      if (b.empty()) {
        std::printf("%-18s %-12s not written\n", c.name, tiles ? "16x16 tiles" : "strips");
        continue;
      }
      bool drawn = false;
      const double s = timed(b, drawn);
      const double pieces = tiles ? 64.0 * 64 : 65536;
      const std::string shape = tiles ? "16x16 tiles" : std::to_string(f.w) + "x" + std::to_string(rows) + " strips";
      const qm::TDecodeCost cost = qm::PictureDecodeCost(b);
      // The pass over the pixels is the decode's own weight.
      const double priced = (cost.readPx + cost.extraPx + double(f.w) * f.h) * 20 + double(b.size()) * 10;
      std::printf("%-18s %-12s %8.0f %8.0f %9.3f %12.0f %12.0f%s\n", c.name, shape.c_str(),
                  pieces, b.size() / 1024.0, s, s * 1e9 / pieces, priced / pieces, drawn ? "" : "  (not drawn)");
      std::fflush(stdout);
    }
  std::printf("%-18s %8s %8s %9s %12s %12s\n", "TIFF directory", "tags", "KB", "cpu s", "us", "priced us");
  benchtiff::Form f;
  f.w = f.h = 16, f.spp = 3, f.photometric = PHOTOMETRIC_RGB;
  const benchpic::Bytes small = benchtiff::Written(f);
  for (const uint32_t tags : {0u, 60u, 120u, 180u, 240u, 4000u}) {
    if (!Wanted("tiff-directory")) break;
    const benchpic::Bytes b = benchtiff::WithUnknownTags(small, tags);
    bool drawn = false;
    const double s = timed(b, drawn);
    const qm::TDecodeCost cost = qm::PictureDecodeCost(b);
    const double priced = (cost.readPx + cost.extraPx + 256) * 20 + double(b.size()) * 10;
    std::printf("%-18s %8u %8.0f %9.4f %12.0f %12.0f%s\n", "unknown tags", tags, b.size() / 1024.0, s, s * 1e6,
                priced / 1000, drawn ? "" : "  (not drawn)");
    std::fflush(stdout);
  }
}

// ---- charges ----

// The height of the k-th corner of the i-th crossed solid, as a share of
// the sheet's from -0.5 to 0.5: each solid's corners at heights of their
// own, as a drawing's crossed solids are.
double CrossedHeight(int k, int i) { return std::fmod((7919.0 * k + 13.0 * i) / 4, 1.0) - 0.5; }

// Each kind of canvas call at its worst, drawn through the meter onto the
// display's bitmap: processor time against what the meter charges for it
// (a unit is meant as a nanosecond), and the worst ratio of all.
double gWorstRatio = 0;
std::string gWorstKind;
void Charge(const char* name, QImage& img, qm::TQtCanvas& qc, const std::function<void(qm::TCanvas&)>& draw) {
  if (!Wanted(name)) return;
  qm::TCanvasWork w;
  const double s = Metered(qc, [](qm::TCanvas& c) { c.SetFillColor(0xFF336699u); }, draw, w);
  const double units = qm::WorkUnits(w, 0);
  const double ratio = units > 0 ? s * 1e9 / units : 0;
  if (ratio > gWorstRatio) gWorstRatio = ratio, gWorstKind = name;
  std::printf("%-40s %14.0f units %8.3f s  cost/charge %5.2f\n", name, units, s, ratio);
  std::fflush(stdout);
  (void)img;
}

// ---- fills ----

// Cells the antialiased rasteriser keeps on each row of the canvas for a
// ring of edges: each edge the pixels it passes across within the row, at
// least one, clipped to the canvas (what lies beyond a side is one cell).
// Their squares summed, the law the fills are charged by, drawn apart from
// the meter to check it.
double RowCellSquares(const std::vector<TPointF>& p) {
  std::vector<double> row(kH, 0);
  for (size_t i = 0; i < p.size(); ++i) {
    const TPointF a = p[i], b = p[(i + 1) % p.size()];
    const double y0 = std::min(a.Y, b.Y), y1 = std::max(a.Y, b.Y);
    if (y1 == y0) continue;
    for (int r = std::max(0, int(std::floor(y0))); r < std::min(kH, int(std::ceil(y1))); ++r) {
      const double t0 = (std::max(double(r), y0) - a.Y) / (b.Y - a.Y), t1 = (std::min(r + 1.0, y1) - a.Y) / (b.Y - a.Y);
      double xa = a.X + (b.X - a.X) * t0, xb = a.X + (b.X - a.X) * t1;
      xa = std::clamp(xa, -1.0, double(kW)), xb = std::clamp(xb, -1.0, double(kW));
      const double dy = std::min(r + 1.0, y1) - std::max(double(r), y0);
      row[size_t(r)] += std::min(std::fabs(xb - xa), 256 * dy) + 1;
    }
  }
  double s = 0;
  for (double c : row) s += c * c;
  return s;
}

// Fills of one form, count of them drawn through the meter onto the
// display's bitmap: processor time a fill, its charge, cost over charge,
// and the time over the law's cells squared.
void FillForm(const char* name, int count, const std::function<std::vector<TPointF>(int)>& form, bool aa = true) {
  if (!Wanted(name)) return;
  QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
  img.fill(0xFFFFFFFFu);
  qm::TQtCanvas qc(img);
  qc.SetAntialiasing(aa);
  std::vector<std::vector<TPointF>> polys;
  double law = 0;
  for (int i = 0; i < count; ++i) polys.push_back(form(i)), law += RowCellSquares(polys.back());
  qm::TCanvasWork w;
  const double s = Metered(
      qc, [](qm::TCanvas& c) { c.SetFillColor(0xFF336699u); },
      [&](qm::TCanvas& c) {
        for (const auto& q : polys) c.FillPolygon(q.data(), static_cast<int32_t>(q.size()));
      },
      w);
  const double units = qm::WorkUnits(w, 0), ns = s * 1e9 / count;
  std::printf("%-44s %10.0f ns %12.0f units %6.2f cost/charge %12.0f cells^2 %6.3f ns/cell^2\n", name, ns,
              units / count, units > 0 ? s * 1e9 / units : 0, law / count, law > 0 ? s * 1e9 / law : 0);
  std::fflush(stdout);
}

// Lines nearly level drawn in a wide solid pen: Qt strokes them into a
// fill of their outline.
void StrokeForm(const char* name, int count, double width, double x0, double x1, double rise, int pieces = 1) {
  if (!Wanted(name)) return;
  QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
  img.fill(0xFFFFFFFFu);
  qm::TQtCanvas qc(img);
  qm::TCanvasWork w;
  const double s = Metered(
      qc,
      [width](qm::TCanvas& c) {
        qm::TStrokeStyle st;
        st.thickness = static_cast<float>(width);
        c.SetStroke(st);
      },
      [&](qm::TCanvas& c) {
        std::vector<TPointF> p(static_cast<size_t>(pieces) + 1);
        for (int i = 0; i < count; ++i) {
          const double y = std::fmod(100 + i * 0.37, kH - 200.0);
          if (pieces == 1) {
            c.DrawLine(x0, y, x1, y + rise);
            continue;
          }
          // Back and forth across, each piece rising.
          for (int k = 0; k <= pieces; ++k) p[size_t(k)] = {float(k % 2 ? x1 : x0), float(y + rise * k)};
          c.DrawPolyline(p.data(), pieces + 1);
        }
      },
      w);
  const double units = qm::WorkUnits(w, 0);
  std::printf("%-44s %10.0f ns %12.0f units %6.2f cost/charge\n", name, s * 1e9 / count, units / count,
              units > 0 ? s * 1e9 / units : 0);
  std::fflush(stdout);
}

// A thin quadrilateral from x0 to x1, its top edge rising by rise over
// that width, thick pixels high; the i-th one lower by a row's share.
std::vector<TPointF> Sliver(int i, double x0, double x1, double rise, double thick, double step = 0.37) {
  const double y = std::fmod(100 + i * step, kH - 200.0);
  return {{float(x0), float(y)}, {float(x1), float(y + rise)}, {float(x1), float(y + rise + thick)}, {float(x0), float(y + thick)}};
}

// Straight on the left at x0, a saw of teeth on the right alternating
// between xa and xb down the rows from top to bottom.
std::vector<TPointF> Saw(int i, double x0, double xa, double xb, int teeth, double top, double bottom) {
  const double o = (i % 10) * 0.037;
  std::vector<TPointF> p{{float(x0), float(top + o)}};
  for (int k = 0; k <= 2 * teeth; ++k) p.push_back({float(k % 2 ? xb : xa), float(top + o + (bottom - top) * k / (2 * teeth))});
  p.push_back({float(x0), float(bottom + o)});
  return p;
}

void Fills() {
  std::printf("%-44s %13s %18s %18s %20s\n", "fill form", "cost a fill", "charge a fill", "", "law");
  for (double rise : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0, 1300.0}) {
    const std::string n = "sliver 2020 px, rise " + std::to_string(int(rise)) + ", 1 thick";
    FillForm(n.c_str(), rise < 50 ? 100 : 30, [rise](int i) { return Sliver(i, -10, kW + 10, rise, 1); });
  }
  for (double wide : {250.0, 500.0, 1000.0}) {
    const std::string n = "sliver " + std::to_string(int(wide)) + " px, rise 5, 1 thick";
    FillForm(n.c_str(), 200, [wide](int i) { return Sliver(i, 500, 500 + wide, 5, 1); });
  }
  for (double thick : {0.3, 3.0, 9.0, 30.0}) {
    const std::string n = "sliver 2020 px, rise 5, " + std::to_string(thick) + " thick";
    FillForm(n.c_str(), 100, [thick](int i) { return Sliver(i, -10, kW + 10, 5, thick); });
  }
  FillForm("sliver 20000 px, rise 5 within, 1 thick", 100, [](int i) { return Sliver(i, -9000, 11000, 50, 1); });
  FillForm("sliver 2020 px, rise 5, aliased", 100, [](int i) { return Sliver(i, -10, kW + 10, 5, 1); }, false);
  FillForm("sliver 20000 px left, rise 50 within, 1 thick", 100, [](int i) { return Sliver(i, -18000, 2010, 50, 1); });
  FillForm("sliver 20000 px right, rise 50 within, 1 thick", 100, [](int i) { return Sliver(i, -10, 20000, 50, 1); });
  FillForm("sliver 42000 px, rise 1300, 1 thick", 30, [](int i) { return Sliver(i, -20000, 22000, 1300, 1, 0.0); });
  FillForm("sliver 2020 px, rise 1300, 1 thick, once", 30, [](int i) { return Sliver(i, -10, 2010, 1300, 1, 0.0); });
  FillForm("quad 2020 px, rise 1300, 50 thick", 30, [](int i) { return Sliver(i, -10, 2010, 1300, 50, 0.0); });
  FillForm("quad 200 px, rise 1300, 1 thick", 30, [](int i) { return Sliver(i, 900, 1100, 1300, 1, 0.0); });
  FillForm("quad 20 px, rise 1300, 1 thick", 30, [](int i) { return Sliver(i, 990, 1010, 1300, 1, 0.0); });
  FillForm("quad 2020 px, rise 650, 1 thick", 30, [](int i) { return Sliver(i, -10, 2010, 650, 1, 0.0); });
  FillForm("quad 2020 px, rise 300, 1 thick", 30, [](int i) { return Sliver(i, -10, 2010, 300, 1, 0.0); });
  // One slanted edge a row, its cells never more than a band's pool holds.
  FillForm("triangle 2020 px, rise 650", 30, [](int i) {
    const float o = float(i % 10 + 1) * 0.037f;
    return std::vector<TPointF>{{-10 + o, 100}, {2010, 750}, {-10, 750}};
  });
  for (double h : {21.0, 42.0, 84.0, 168.0, 336.0, 672.0, 1300.0}) {
    const std::string n = "quad 20 px, rise " + std::to_string(int(h));
    FillForm(n.c_str(), 60, [h](int i) { return Sliver(i, 990, 1010, h, 1, 0.0); });
  }
  for (double beyond : {0.0, 2000.0, 20000.0, 200000.0, 2e6, 2.09e6, 2.11e6, 3e6}) {
    const std::string n = "tall quad, " + std::to_string(int(beyond)) + " px beyond top and bottom";
    FillForm(n.c_str(), beyond > 1e6 ? 1 : 30, [beyond](int i) {
      const float o = float(i % 10 + 1) * 0.37f, b = float(beyond);
      return std::vector<TPointF>{{990 + o, -b}, {1010, -b}, {1010 + o, kH + b}, {990, kH + b}};
    });
  }
  // Sheet-sized concave polygons, in millimetres of the A3 sheet over the canvas.
  auto mm = [](std::vector<TPointF> p, int i) {
    const float o = float(i % 10 + 1) * 0.037f;
    for (TPointF& q : p) q = {q.X * kW / 420 + o, (297 - q.Y) * kH / 297};
    return p;
  };
  FillForm("L polygon over the sheet", 100, [mm](int i) {
    return mm({{20, 20}, {150, 20}, {150, 190}, {400, 190}, {400, 280}, {20, 280}}, i);
  });
  FillForm("U polygon over the sheet", 100, [mm](int i) {
    return mm({{20, 20}, {400, 20}, {400, 280}, {300, 280}, {300, 100}, {120, 100}, {120, 280}, {20, 280}}, i);
  });
  FillForm("keyhole polygon over the sheet", 100, [mm](int i) {
    return mm({{20, 20}, {400, 20}, {400, 280}, {20, 280}, {20, 150}, {100, 150}, {100, 250}, {320, 250}, {320, 50}, {100, 50}, {100, 150}, {20, 150}}, i);
  });
  FillForm("box over the sheet", 100, [mm](int i) { return mm({{20, 20}, {400, 20}, {400, 280}, {20, 280}}, i); });
  FillForm("sliver 2020 px, rise 5, 1 thick, step 3", 100, [](int i) { return Sliver(i, -10, kW + 10, 5, 1, 3.0); });
  for (double width : {3.0, 10.0, 40.0}) {
    const std::string n = "wide pen " + std::to_string(int(width)) + " px, a line rising 5 over 2020";
    StrokeForm(n.c_str(), 200, width, -10, kW + 10, 5);
  }
  StrokeForm("wide pen 10 px, a line rising 5 over 20000", 100, 10, -9000, 11000, 50);
  StrokeForm("wide pen 10 px, a line rising 1300 over 20", 100, 10, 990, 1010, 1300);
  StrokeForm("wide pen 10 px, a polyline of 20 across, each rising 5", 20, 10, -10, kW + 10, 5, 20);
  StrokeForm("wide pen 40 px, a polyline of 20 across, each rising 5", 20, 40, -10, kW + 10, 5, 20);
  StrokeForm("wide pen 10 px, a polyline of 200 across, each rising 5", 4, 10, -10, kW + 10, 5, 200);
  for (int teeth : {40, 175, 350, 700}) {
    const std::string n = "saw of " + std::to_string(teeth) + " teeth over the rows";
    FillForm(n.c_str(), 4, [teeth](int i) { return Saw(i, -5, 50, 1950, teeth, 0, kH); });
  }
}

// What the renderer counts for a decode of a side x side picture, before it:
// its pixels at their share, and its memory when that would be fresh.
void Decoded(qm::TCanvas& c, int side, double share = 1) {
  const double px = double(side) * side;
  c.AddWork(qm::TCanvas::OffWork::DecodePx, px * share);
  if (qm::LargeIsFresh(static_cast<size_t>(px) * 4)) c.AddWork(qm::TCanvas::OffWork::FreshBytes, px * 4);
}

void Charges() {
  QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
  img.fill(0xFFFFFFFFu);
  qm::TQtCanvas qc(img);
  std::printf("%-40s %14s %14s  %s\n", "call kind", "charge", "cpu", "ratio");
  auto selfCrossing = [](int n, int times, int w = kW, int h = kH) {
    return [n, times, w, h](qm::TCanvas& c) {
      std::vector<TPointF> p(static_cast<size_t>(n));
      uint32_t r = 12345;
      auto next = [&r] { return (r = r * 1103515245u + 12345u) >> 8; };
      for (auto& q : p) q = {static_cast<float>(next() % w), static_cast<float>(next() % h)};
      for (int i = 0; i < times; ++i) c.FillPolygon(p.data(), n);
    };
  };
  Charge("self-crossing fill, 250 points", img, qc, selfCrossing(250, 5));
  Charge("self-crossing fill, 1,000 points", img, qc, selfCrossing(1000, 1));
  Charge("self-crossing fill, 2,000 points", img, qc, selfCrossing(2000, 1));
  Charge("self-crossing fill, 250 points, 1000 x 700", img, qc, selfCrossing(250, 10, 1000, 700));
  Charge("self-crossing fill, 250 points, 500 x 350", img, qc, selfCrossing(250, 20, 500, 350));
  Charge("self-crossing fill, 250 points, 2000 x 100", img, qc, selfCrossing(250, 10, 2000, 100));
  Charge("self-crossing fill, 250 points, 100 x 1400", img, qc, selfCrossing(250, 5, 100, 1400));
  Charge("self-crossing fill, 50 points", img, qc, selfCrossing(50, 10));
  Charge("self-crossing fill, 12 points", img, qc, selfCrossing(12, 50));
  auto covering = [](int times, const std::function<void(qm::TCanvas&)>& brush) {
    return [times, brush](qm::TCanvas& c) {
      brush(c);
      const TPointF p[4] = {{-10, -10}, {kW + 10, -10}, {kW + 10, kH + 10}, {-10, kH + 10}};
      for (int i = 0; i < times; ++i) c.FillPolygon(p, 4);
    };
  };
  auto plain = [](qm::TCanvas& c) { c.SetFillColor(0xFF336699u); };
  auto gradient = [](qm::TGradientStyle st) {
    return [st](qm::TCanvas& c) {
      TFillStyle f;
      f.kind = qm::TFillKind::Gradient;
      f.gradient.style = st;
      f.gradient.stops = {{0, 0xFF000000u}, {1, 0xFFFF8800u}};
      f.gradient.stopX = 1, f.gradient.stopY = 1;
      c.SetFill(f);
    };
  };
  auto tile = [](int side, bool dots) {
    return [side, dots](qm::TCanvas& c) {
      TFillStyle f;
      f.kind = qm::TFillKind::Bitmap;
      auto b = std::make_shared<TBitmap>(side, side, 0xFFFFFFFFu);
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
          if (!dots || (x == 0 && y == 0)) b->SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 7 << 8 | y * 5));
      f.bitmap = b;
      c.SetFill(f);
    };
  };
  // Quadrilaterals over the canvas with a corner off by a fraction of a
  // pixel, as a drawing's are: the rasteriser's general path, not a box.
  auto turned = [](int times, const std::function<void(qm::TCanvas&)>& brush) {
    return [times, brush](qm::TCanvas& c) {
      brush(c);
      for (int i = 0; i < times; ++i) {
        const float o = static_cast<float>(i % 10) * 0.37f;
        const TPointF p[4] = {{-10 + o, -10}, {kW + 10, -10 + o}, {kW + 10, kH + 10}, {-10, kH + 10 - o}};
        c.FillPolygon(p, 4);
      }
    };
  };
  auto slivers = [](int times, const std::function<void(qm::TCanvas&)>& brush) {
    return [times, brush](qm::TCanvas& c) {
      brush(c);
      for (int i = 0; i < times; ++i) {
        const float y = static_cast<float>(i % kH);
        const TPointF p[4] = {{-10, y}, {kW + 10, y + 0.6f}, {kW + 10, y + 1.9f}, {-10, y + 1.3f}};
        c.FillPolygon(p, 4);
      }
    };
  };
  Charge("canvas-covering fill, plain", img, qc, covering(400, plain));
  Charge("turned covering fill, plain", img, qc, turned(200, plain));
  Charge("turned covering fill, translucent", img, qc, turned(100, [](qm::TCanvas& c) { c.SetFillColor(0x80336699u); }));
  Charge("turned covering fill, linear gradient", img, qc, turned(100, gradient(qm::TGradientStyle::Linear)));
  Charge("turned covering fill, radial gradient", img, qc, turned(100, gradient(qm::TGradientStyle::Radial)));
  Charge("turned covering fill, 2 x 2 dot pattern", img, qc, turned(100, tile(2, true)));
  Charge("turned covering fill, 1 x 1 tile", img, qc, turned(100, tile(1, false)));
  Charge("turned covering fill, 9 x 9 bitmap tile", img, qc, turned(100, tile(9, false)));
  Charge("turned covering fill, 64 x 64 bitmap tile", img, qc, turned(100, tile(64, false)));
  Charge("thin slivers across, plain", img, qc, slivers(20000, plain));
  Charge("thin slivers across, radial gradient", img, qc, slivers(10000, gradient(qm::TGradientStyle::Radial)));
  Charge("thin slivers across, 1 x 1 tile", img, qc, slivers(10000, tile(1, false)));
  Charge("canvas-covering bow-tie (corners crossed)", img, qc, [](qm::TCanvas& c) {
    const TPointF p[4] = {{-10, -10}, {kW + 10, kH + 10}, {kW + 10, -10}, {-10, kH + 10}};
    for (int i = 0; i < 200; ++i) c.FillPolygon(p, 4);
  });
  // Corners alternating between the canvas's sides: every edge crosses it,
  // every row crosses four of them.
  auto zigzag = [](int times, float rise) {
    return [times, rise](qm::TCanvas& c) {
      for (int i = 0; i < times; ++i) {
        const float o = static_cast<float>(i % 10) * 0.37f;
        const TPointF p[4] = {{-10 + o, -10}, {kW + 10, kH + 10 - o}, {-10, rise}, {kW + 10, kH - rise}};
        c.FillPolygon(p, 4);
      }
    };
  };
  Charge("zig-zag quadrilateral over the canvas", img, qc, zigzag(100, 30));
  Charge("zig-zag quadrilateral, four crossings mid-rows", img, qc, zigzag(100, 500));
  Charge("zig-zag quadrilateral, middle crossing", img, qc, zigzag(100, kH / 2.0f));
  Charge("zig-zag quadrilateral, corners in order", img, qc, [](qm::TCanvas& c) {
    for (int i = 0; i < 100; ++i) {
      const float o = static_cast<float>(i % 10) * 0.37f;
      const TPointF p[4] = {{-10 + o, -10}, {kW + 10, 30}, {kW + 10, kH + 10 - o}, {-10, kH - 30}};
      c.FillPolygon(p, 4);
    }
  });
  // Four corners alternating between x0 and x1, each row crossed twice:
  // the k-th corner of solid i at a height of its own, as a drawing's
  // crossed solids are; and a Z over the canvas.
  auto crossed = [](int times, float x0, float x1, bool ordered) {
    return [=](qm::TCanvas& c) {
      for (int i = 0; i < times; ++i) {
        TPointF p[4];
        for (int k = 0; k < 4; ++k)
          p[k] = {k % 2 ? x1 : x0, static_cast<float>(kH / 2.0 + CrossedHeight(k, i) * kH * 1.045)};
        if (ordered) std::sort(p, p + 4, [](const TPointF& a, const TPointF& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); }),
                     std::swap(p[2], p[3]);
        c.FillPolygon(p, 4);
      }
    };
  };
  Charge("crossed solids, corners beyond the sides", img, qc, crossed(200, -34, kW + 34, false));
  Charge("crossed solids, corners on the sides", img, qc, crossed(200, 0, kW, false));
  Charge("crossed solids, corners 6 sides beyond", img, qc, crossed(200, kW / 2.0f - 6 * 1034, kW / 2.0f + 6 * 1034, false));
  Charge("crossed solids, corners in order", img, qc, crossed(200, -34, kW + 34, true));
  Charge("Z over the canvas", img, qc, [](qm::TCanvas& c) {
    for (int i = 0; i < 200; ++i) {
      const float o = static_cast<float>(i % 10) * 0.37f;
      const TPointF p[4] = {{0 + o, 0}, {kW, kH / 3.0f}, {0, kH * 2 / 3.0f - o}, {kW, kH}};
      c.FillPolygon(p, 4);
    }
  });
  Charge("zig-zag quadrilateral, a third of the canvas", img, qc, [](qm::TCanvas& c) {
    for (int i = 0; i < 300; ++i) {
      const float o = static_cast<float>(i % 10) * 0.37f;
      const TPointF p[4] = {{600 + o, 400}, {1400, 1000 - o}, {600, 420}, {1400, 980}};
      c.FillPolygon(p, 4);
    }
  });
  Charge("canvas-covering fill, linear gradient", img, qc, covering(100, gradient(qm::TGradientStyle::Linear)));
  Charge("canvas-covering fill, radial gradient", img, qc, covering(100, gradient(qm::TGradientStyle::Radial)));
  Charge("canvas-covering fill, 2 x 2 dot pattern", img, qc, covering(100, tile(2, true)));
  Charge("canvas-covering fill, 8 x 8 dot pattern", img, qc, covering(100, tile(8, true)));
  Charge("canvas-covering fill, 1 x 1 tile", img, qc, covering(100, tile(1, false)));
  Charge("canvas-covering fill, 9 x 9 bitmap tile", img, qc, covering(100, tile(9, false)));
  Charge("canvas-covering fill, 64 x 64 bitmap tile", img, qc, covering(100, tile(64, false)));
  Charge("canvas-covering fill, 600 x 600 bitmap tile", img, qc, covering(100, tile(600, false)));
  auto glyphs = [](double size, int n) {
    return [size, n](qm::TCanvas& c) {
      qm::TFontSpec f;
      f.family = u"ＭＳ ゴシック";
      f.size = size;
      c.SetFont(f);
      c.SetFillColor(0xFF000000u);
      const std::u16string s[3] = {u"漢", u"鬱", u"龍"};
      for (int i = 0; i < n; ++i) {
        const double x = (i * 37) % kW - size / 2, y = (i * 53) % kH - size / 2;
        c.FillGlyph(TRectF{x, y, x + size, y + size}, s[i % 3]);
      }
    };
  };
  Charge("kanji glyphs, 250 px", img, qc, glyphs(250, 3000));
  Charge("kanji glyphs, 1,400 px", img, qc, glyphs(1400, 150));
  {
    QImage q(4096, 4096, QImage::Format_ARGB32);
    for (int y = 0; y < q.height(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(q.scanLine(y));
      for (int x = 0; x < q.width(); ++x) row[x] = 0xFF000000u | static_cast<uint32_t>((x ^ y) * 2654435761u >> 8);
    }
    QByteArray a;
    QBuffer buf(&a);
    buf.open(QIODevice::WriteOnly);
    q.save(&buf, "PNG", 9);
    const std::vector<uint8_t> bytes(a.begin(), a.end());
    // Charged as a drawing's picture is: its file's bytes, read and walked
    // for its price (64 MB, as its pixels are noise), and its decoding.
    Charge("picture 4096^2 decoded, drawn on the sheet", img, qc, [&bytes](qm::TCanvas& c) {
      const qm::TDecodeCost cost = qm::PictureDecodeCost(bytes);
      c.AddWork(qm::TCanvas::OffWork::PictureFileBytes, static_cast<double>(bytes.size()));
      c.AddWork(qm::TCanvas::OffWork::DecodePx, cost.extraPx);
      Decoded(c, 4096);
      const std::shared_ptr<TBitmap> b = qm::GetImageCodec()->Decode(bytes);
      c.DrawBitmap(*b, TRectF{0, 0, 4096, 4096}, TRectF{0, 0, kW, kH}, 1.0);
    });
    const std::shared_ptr<TBitmap> b = qm::GetImageCodec()->Decode(bytes);
    Charge("picture 4096^2 drawn at 100 px, 2,000 times", img, qc, [&b](qm::TCanvas& c) {
      for (int i = 0; i < 2000; ++i)
        c.DrawBitmap(*b, TRectF{0, 0, 4096, 4096}, TRectF{i % 1900 + 0.0, 0, i % 1900 + 100.0, 100}, 1.0);
    });
  }
  {
    // 8192 x 8192 in colour, a few KB as a PNG, decoded and drawn four
    // times: into fresh memory, then into memory freed by the one before.
    QImage q(8192, 8192, QImage::Format_RGB32);
    for (int y = 0; y < q.height(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(q.scanLine(y));
      for (int x = 0; x < q.width(); ++x) row[x] = 0xFF000000u | ((x / 512) * 16u << 16) | ((y / 512) * 16u << 8);
    }
    QByteArray a;
    QBuffer buf(&a);
    buf.open(QIODevice::WriteOnly);
    q.save(&buf, "PNG");
    const std::vector<uint8_t> bytes(a.begin(), a.end());
    for (const bool reuse : {false, true})
      Charge(reuse ? "picture 8192^2 colour decoded twice, reused" : "picture 8192^2 colour decoded twice, fresh", img,
             qc, [&bytes, reuse](qm::TCanvas& c) {
               std::optional<qm::TLargeReuse> within;
               if (reuse) within.emplace();
               for (int k = 0; k < 2; ++k) {
                 Decoded(c, 8192);
                 const std::shared_ptr<TBitmap> b = qm::GetImageCodec()->Decode(bytes);
                 c.DrawBitmap(*b, TRectF{0, 0, 8192, 8192}, TRectF{0, 0, kW, kH}, 1.0);
               }
             });
  }
  {
    // A scanned sheet: one bit a pixel, decoded to 32 bits a pixel.
    QByteArray a;
    QBuffer buf(&a);
    buf.open(QIODevice::WriteOnly);
    BitPicture(0).save(&buf, "PNG");
    const std::vector<uint8_t> bytes(a.begin(), a.end());
    Charge("picture 8192^2 1-bit decoded, drawn on the sheet", img, qc, [&bytes](qm::TCanvas& c) {
      Decoded(c, 8192, qm::TQtImageCodec::kOneBitDecodeShare);
      const std::shared_ptr<TBitmap> b = qm::GetImageCodec()->Decode(bytes);
      c.DrawBitmap(*b, TRectF{0, 0, 8192, 8192}, TRectF{0, 0, kW, kH}, 1.0);
    });
  }
  std::printf("worst cost/charge: %.2f (%s)\n", gWorstRatio, gWorstKind.c_str());
}

// ---- drawings ----

std::string Gzip(const std::string& in) {
  std::string out(compressBound(in.size()) + 64, '\0');
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A 64 x 64 PNG bound into the drawing as pic.png, from the folder dir.
void BindImage(TJwwData& d, const fs::path& dir) {
  QImage q(64, 64, QImage::Format_ARGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) q.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 4 << 16 | y * 4 << 8 | 128));
  q.save(QString::fromStdString((dir / "pic.png").string()), "PNG");
  std::ifstream f(dir / "pic.png", std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const std::string gz = Gzip(png);
  std::ofstream(dir / "img" / "pic.png.gz", std::ios::binary) << gz;
  d.BindImageFolder = qm::FromNative((dir / "img").string() + "/");
  d.BindImageExp = true;
  d.BindImageExr = true;
  d.BindImage.push_back(TBindImageType{u"pic.png.gz", static_cast<int32_t>(gz.size()), false});
  d.BindImageN = 1;
}

struct Drawing {
  const char* name;
  benchdraw::SheetKind kind;
  int levels, fan;
};
using K = benchdraw::SheetKind;
// The table's rows, then a dashed circle, a filled arc solid and a
// dimension at every leaf; levels 0 and -1 are the two drawings below.
constexpr Drawing kDrawings[] = {
    {"line-across", K::Line, 3, 100},
    {"solid-over", K::Solid, 3, 100},
    {"image-over", K::Image, 3, 100},
    {"text-10000", K::Text, 2, 100},
    {"image-1000", K::Image, 3, 10},
    {"dashed-circles", K::DashedCircle, 3, 100},
    {"arc-solids", K::ArcSolid, 3, 100},
    {"dimensions", K::Dimension, 3, 100},
    // Drawings that must draw in full: a million points through ten
    // thousand inserts, and three million entities of every kind.
    {"million-points", K::Line, 0, 0},
    {"large-3M", K::Line, -1, 0},
};

struct Run {
  double wall, cpu, peakMb;
  std::string err;
};

Run RunRender(const std::string& in, const std::string& out, int w = kW, int h = kH) {
  const std::string errFile = out + ".err";
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    const std::string ws = std::to_string(w), hs = std::to_string(h);
    // Another build's jwwrender, for a table before and after a change.
    const char* exe = std::getenv("QM_BENCH_JWWRENDER");
    execl(exe != nullptr ? exe : QM_JWWRENDER_EXE, "jwwrender", in.c_str(), out.c_str(), ws.c_str(), hs.c_str(),
          nullptr);
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                     static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  // Qt's notes on its environment aside.
  std::ifstream f(errFile);
  std::string err, line;
  while (std::getline(f, line))
    if (line.rfind("QStandardPaths:", 0) != 0) err += (err.empty() ? "" : " / ") + line;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) err += " [exit " + std::to_string(status) + "]";
  return {wall, cpu, static_cast<double>(ru.ru_maxrss) / 1024, err};
}

// The window of a drawing drawn here as jwwrender draws it, to read what
// it was charged.
class TChargeView : public TFormView {
 public:
  void MemoClear() override {}
  void MemoAdd(const std::u16string&) override {}
  void ImageClear(uint32_t) override { canvas_.reset(); }
  qm::TCanvas* ImageCanvas(int32_t w, int32_t h) override { return qm::SizeImageCanvas(image_, canvas_, w, h); }

 private:
  QImage image_;
  std::unique_ptr<qm::TQtCanvas> canvas_;
};

// The work units the drawing (a JWW or Zelk drawing) is charged at w x h,
// pictures' included, and the processor time its drawing took here (its
// loading and the image's encoding left out); 0 when it cannot be read.
struct DrawnCharge {
  double units = 0, cpu = 0;
};
double ProcessCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
DrawnCharge ChargedUnits(const std::string& in, int w, int h) {
  TChargeView view;
  TForm1 form(view, {qm::FromNative(fs::read_symlink("/proc/self/exe").string())});
  form.FormCreate();
  const std::u16string path = qm::FromNative(in);
  const bool zelk = form.Zelk->FileCheck(path);
  DrawnCharge c;
  if (zelk ? form.proc1(path) : form.proc2(path)) {
    const double t0 = ProcessCpu();
    form.dispSub(zelk ? 1 : 2, w, h);
    c.cpu = ProcessCpu() - t0;
    c.units = static_cast<double>(form.DrawCut.work);
  }
  form.FormClose();
  return c;
}

void Show(const char* name, const std::string& in, const fs::path& sub, int w = kW, int h = kH) {
  const double kb = static_cast<double>(fs::file_size(in)) / 1024;
  const Run r = RunRender(in, (sub / "out.png").string(), w, h);
  std::printf("%-16s %8.1f %8.2f %8.2f %8.1f  %s\n", name, kb, r.wall, r.cpu, r.peakMb,
              r.err.empty() ? "(not cut)" : r.err.c_str());
  std::fflush(stdout);
}

// SXF line type 31 of a pattern of gaps only: one of 1.3 and seven of 1e-9.
constexpr int kGapType = 31;
void GapType(TJwwData& d) {
  TEntJwwLineTypeExNo& t = d.EntLtpS[kGapType - 30];  // the first SXF type
  t.anUDLTypeSegment = 8;
  t.aadUDLTypePitch[1] = -1.3;
  for (int k = 2; k <= 8; ++k) t.aadUDLTypePitch[k] = -1e-9;
}

// 100 x 100 x 100 inserts, all at the origin, of one entity in the gap
// line type: a line across the A1 sheet, a circle, or an arc of radius 600
// swept 12,888 degrees.
enum class GapKind { Line, Circle, Sweep };
void GapTree(TJwwData& d, GapKind kind) {
  d.DataDefaultSet();
  d.Enthd.jwVer = 700;
  GapType(d);
  d.AddEntPre();
  for (int l = 0; l <= 3; ++l) {
    std::u16string name = u"L";
    name += qm::IntStr(l);
    d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, name);
  }
  switch (kind) {
    case GapKind::Line: d.AddBlkLine(0, 0, 0, 0, 1, kGapType, 0, 0, -841.0 / 2, -594.0 / 2, 841.0 / 2, 594.0 / 2); break;
    case GapKind::Circle: d.AddBlkArc(0, 0, 0, 0, 1, kGapType, 0, 0, 0, 0, 280, 1, 0, 360, 0); break;
    case GapKind::Sweep: d.AddBlkArc(0, 0, 0, 0, 1, kGapType, 0, 0, 0, 0, 600, 1, 0, 12888, 0); break;
  }
  for (int l = 1; l <= 3; ++l)
    for (int k = 0; k < 100; ++k) d.AddBlkBlock(l, 0, 0, 0, 1, 1, 0, 0, l - 1, 0, 0, 1, 1, 0);
  for (int l = 0; l <= 3; ++l) d.AddBlkDefPost(l);
  d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 3, 0, 0, 1, 1, 0);
  d.AddEntPost();
}

// The rows of gap patterns and huge sweeps, and the dotted Zelk polyline.
void GapDrawings(const fs::path& dir) {
  struct Row {
    const char* name;
    int w, h;
    std::function<void(TJwwData&)> make;
  };
  const Row rows[] = {
      {"gap-lines", kW, kH, [](TJwwData& d) { GapTree(d, GapKind::Line); }},
      {"gap-circles", kW, kH, [](TJwwData& d) { GapTree(d, GapKind::Circle); }},
      {"gap-sweeps", kW, kH, [](TJwwData& d) { GapTree(d, GapKind::Sweep); }},
      {"gap-sweeps-own", kW, kH,
       [](TJwwData& d) {
         d.DataDefaultSet();
         d.Enthd.jwVer = 700;
         GapType(d);
         d.AddEntPre();
         for (int i = 0; i < 12700; ++i) d.AddEntArc(0, 0, 0, 1, kGapType, 0, 0, 0, 0, 600, 1, i * 0.01, 12888, 0);
         d.AddEntPost();
       }},
      {"gap-lines-8000", 8000, 5600, [](TJwwData& d) { GapTree(d, GapKind::Line); }},
  };
  for (const Row& r : rows) {
    const fs::path sub = dir / r.name;
    fs::create_directories(sub);
    const std::string in = (sub / (std::string(r.name) + ".jww")).string();
    TJwwData d;
    r.make(d);
    if (!d.FileOut(qm::FromNative(in), 700)) {
      std::printf("%-16s cannot be written\n", r.name);
      continue;
    }
    Show(r.name, in, sub, r.w, r.h);
  }
  // 27,800 segments from corner to corner of the A3 sheet, dotted (print
  // line kind 2: dots of 0.25 and gaps of 0.5).
  const fs::path sub = dir / "zelk-dotted";
  fs::create_directories(sub);
  const std::string in = (sub / "dotted.zlk").string();
  TZelkData z;
  z.prnstl.ltype[1].kind = 2;
  TZelkObjectBezier pl;
  pl.obj.attr = 1;  // layer 0, group 0, pen 0, line type 1
  for (int i = 0; i <= 27800; ++i) pl.pos.push_back({i % 2 ? 420.0 : 0.0, i % 2 ? 297.0 : 0.0});
  pl.cnt = static_cast<int16_t>(std::min<size_t>(pl.pos.size(), 32767));
  z.pl.push_back(pl);
  z.Ent.push_back({kZelkPolyline, 0, 0, 0, 0});
  z.plN = 1;
  z.EntN = 1;
  if (!z.FileOut(qm::FromNative(in)))
    std::printf("%-16s cannot be written\n", "zelk-dotted");
  else
    Show("zelk-dotted", in, sub);
}

bool gGapsOnly = false;

// ---- large pictures ----

// A picture bound into the drawing under `name`, from the folder dir.
void BindPicture(TJwwData& d, const fs::path& dir, const std::string& name, const QImage& q) {
  q.save(QString::fromStdString((dir / name).string()), "PNG");
  std::ifstream f(dir / name, std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const std::string gz = Gzip(png);
  std::ofstream(dir / "img" / (name + ".gz"), std::ios::binary) << gz;
  d.BindImageFolder = qm::FromNative((dir / "img").string() + "/");
  d.BindImageExp = true;
  d.BindImageExr = true;
  d.BindImage.push_back(TBindImageType{qm::FromNative(name + ".gz"), static_cast<int32_t>(gz.size()), false});
  d.BindImageN = static_cast<int32_t>(d.BindImage.size());
}

// 8192 x 8192 pixels of one bit, a few KB as a PNG; k tells them apart.
QImage BitPicture(int k) {
  QImage q(8192, 8192, QImage::Format_Mono);
  q.fill(0);
  for (int y = 0; y < q.height(); ++y)
    if ((y / (16 + k)) % 2 == 0) std::fill_n(q.scanLine(y), q.bytesPerLine() / 2, uchar(0xF0));
  return q;
}

// A 4000 x 4000 picture of coloured squares.
QImage SquaresPicture() {
  QImage q(4000, 4000, QImage::Format_RGB32);
  for (int y = 0; y < q.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(q.scanLine(y));
    for (int x = 0; x < q.width(); ++x) row[x] = 0xFF000000u | ((x / 500) * 30u << 16) | ((y / 500) * 30u << 8) | 0x80u;
  }
  return q;
}

// n pictures in the drawing's own list, side by side, each `wide` pixels
// wide at 2000 x 1400; the paper is A1.
void OwnPictures(TJwwData& d, const fs::path& dir, int n, double wide) {
  d.DataDefaultSet();
  d.Enthd.jwVer = 700;
  d.Enthd.nZumen = 1;
  double px = 0, py = 0;
  d.GetPaperSize(px, py);
  const double scale = std::min(kW / (px * 1.05), kH / (py * 1.05));
  const double w = wide / scale;
  d.AddEntPre();
  for (int k = 0; k < n; ++k) {
    const std::string name = "bits" + std::to_string(k) + ".png";
    BindPicture(d, dir, name, BitPicture(k));
    const double x = -px / 2 + (k % 4) * (px / 4), y = -py / 2 + (k / 4) * (py / 4);
    const std::u16string s = u"^@BM%temp%" + qm::FromNative(name) + u"," + qm::DblToStr(w) + u"," + qm::DblToStr(w);
    d.AddEntMoji(0, 0, 0, 1, 1, 1, 0, 0, x, y, x + w, y, 5, 5, 0, 0, u"", s);
  }
  d.AddEntPost();
}

struct PictureDrawing {
  const char* name;
  int pictures;  // 0: the 4000 x 4000 picture through inserts
  double wide;
};
constexpr PictureDrawing kPictureDrawings[] = {
    {"bits-4", 4, 400},
    {"bits-12-4px", 12, 4},
    {"squares-10^4", 0, 0},
};

// ---- the slow drawings' table ----

// Zelk polygons: one of n self-crossing points over the A3 sheet, or many
// over the whole sheet (reaching that far beyond it) in a dot pattern, a
// radial gradient or a tile.
enum class ZelkFill { Plain, Pattern, Radial, Tile };
// Four corners round the sheet, reaching beyond it; alternating between
// its sides, every edge across it; or alternating between its left and
// right edges at heights of their own, each row crossed twice.
enum class ZelkCorners { Box, ZigZag, Crossed };
bool ZelkPolygons(const std::string& out, int count, int points, ZelkFill fill, double reach = 10,
                  ZelkCorners corners = ZelkCorners::Box) {
  TZelkData z;
  uint32_t r = 777;
  auto next = [&r] { return (r = r * 1103515245u + 12345u) >> 8; };
  for (int k = 0; k < count; ++k) {
    TZelkObjectPolygon pg;
    pg.obj.attr = 1;
    pg.ptn = fill == ZelkFill::Pattern ? 1 : 0;
    if (points > 4) {
      for (int i = 0; i < points; ++i) pg.pos.push_back({(next() % 42000) / 100.0, (next() % 29700) / 100.0});
    } else {
      const double o = (k % 10) * 0.1;
      pg.pos = {{-reach + o, -reach}, {420 + reach, -reach + o}, {420 + reach, 297 + reach}, {-reach, 297 + reach - o}};
      if (corners == ZelkCorners::ZigZag)
        pg.pos = {{-reach + o, -reach}, {420 + reach, 297 + reach - o}, {-reach, 10}, {420 + reach, 287}};
      if (corners == ZelkCorners::Crossed)
        for (int c = 0; c < 4; ++c) pg.pos[size_t(c)] = {c % 2 ? 420.0 : 0.0, 148.5 + CrossedHeight(c, k) * 297};
    }
    pg.cnt = static_cast<int16_t>(pg.pos.size());
    if (fill == ZelkFill::Radial) {
      TZelkObjectPolygonGrad g;
      g.pg = pg;
      g.e.typ = 2;
      g.e.col = {0x000000FFu, 0x00FF0000u};
      g.e.pos = {qm::TDPoint{210, 148}, qm::TDPoint{420, 297}};
      z.pgg.push_back(g);
      z.Ent.push_back({kZelkPolygonGrad, 0, static_cast<int32_t>(z.pgg.size() - 1), 0, 0});
    } else if (fill == ZelkFill::Tile) {
      TZelkObjectPolygonMapping m;
      m.pg = pg;
      m.e.size = {1, 1};
      m.e.depth = 32;
      m.e.bmp = {0x20, 0x40, 0x80, 0x00};
      z.pgm.push_back(m);
      z.Ent.push_back({kZelkPolygonMapping, 0, static_cast<int32_t>(z.pgm.size() - 1), 0, 0});
    } else {
      z.pg.push_back(pg);
      z.Ent.push_back({kZelkPolygon, 0, static_cast<int32_t>(z.pg.size() - 1), 0, 0});
    }
  }
  z.pgN = static_cast<int32_t>(z.pg.size());
  z.pggN = static_cast<int32_t>(z.pgg.size());
  z.pgmN = static_cast<int32_t>(z.pgm.size());
  z.EntN = static_cast<int32_t>(z.Ent.size());
  return z.FileOut(qm::FromNative(out));
}

// Zelk solid polygons of the corners each form makes, in millimetres.
bool ZelkShapes(const std::string& out, int count, const std::function<std::vector<qm::TDPoint>(int)>& corners) {
  TZelkData z;
  for (int k = 0; k < count; ++k) {
    TZelkObjectPolygon pg;
    pg.obj.attr = 1;
    for (const qm::TDPoint& q : corners(k)) pg.pos.push_back({q.X, q.Y});
    pg.cnt = static_cast<int16_t>(pg.pos.size());
    z.pg.push_back(pg);
    z.Ent.push_back({kZelkPolygon, 0, static_cast<int32_t>(z.pg.size() - 1), 0, 0});
  }
  z.pgN = static_cast<int32_t>(z.pg.size());
  z.EntN = static_cast<int32_t>(z.Ent.size());
  return z.FileOut(qm::FromNative(out));
}

// Straight on the left at x = -1 mm, a saw on the right whose teeth
// alternate between x = 10 and 410 mm down the sheet's 297 mm: every row
// crossed twice, by an edge nearly level.
std::vector<qm::TDPoint> SawCorners(int k, int teeth) {
  const double o = (k % 10) * 0.01;
  std::vector<qm::TDPoint> p{{-1, o}};
  for (int t = 0; t <= 2 * teeth; ++t) p.push_back({t % 2 ? 410.0 : 10.0, o + 297.0 * t / (2 * teeth)});
  p.push_back({-1, 297 + o});
  return p;
}

// Pictures in the forms that cost their decoder most, each bound in the
// drawing and drawn over the sheet.
void BindBytes(TJwwData& d, const fs::path& dir, const std::string& name, const benchpic::Bytes& bytes) {
  const std::string gz = Gzip(std::string(bytes.begin(), bytes.end()));
  std::ofstream(dir / "img" / (name + ".gz"), std::ios::binary) << gz;
  d.BindImageFolder = qm::FromNative((dir / "img").string() + "/");
  d.BindImageExp = d.BindImageExr = true;
  d.BindImage.push_back(TBindImageType{qm::FromNative(name + ".gz"), static_cast<int32_t>(gz.size()), false});
  d.BindImageN = static_cast<int32_t>(d.BindImage.size());
}

void BoundPictures(TJwwData& d, const fs::path& dir, const std::vector<std::pair<std::string, benchpic::Bytes>>& pics) {
  d.DataDefaultSet();
  d.Enthd.jwVer = 700;
  for (const auto& [name, bytes] : pics) BindBytes(d, dir, name, bytes);
  const auto bound = d.BindImage;
  const auto folder = d.BindImageFolder;
  d.AddEntPre();
  for (const auto& p : pics)
    d.AddEntMoji(0, 0, 0, 1, 1, 0, 0, 0, -420, -290, 420, -290, 5, 5, 0, 0, u"",
                 u"^@BM%temp%" + qm::FromNative(p.first) + u",840,580");
  d.AddEntPost();
  d.BindImage = bound;
  d.BindImageN = static_cast<int32_t>(bound.size());
  d.BindImageFolder = folder;
  d.BindImageExp = d.BindImageExr = true;
}

// A row of zeros of w x spp samples as libtiff's LZMA codec reads it.
benchpic::Bytes LzmaRow(int w, int spp) {
  const std::vector<uint8_t> row(size_t(w) * spp, 0);
  benchpic::Bytes out(lzma_stream_buffer_bound(row.size()));
  size_t n = 0;
  if (lzma_easy_buffer_encode(6, LZMA_CHECK_NONE, nullptr, row.data(), row.size(), out.data(), &n, out.size()) !=
      LZMA_OK)
    return {};
  out.resize(n);
  return out;
}

benchpic::Bytes QtWritten(const QImage& q, const char* format, int compression = -1) {
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  QImageWriter w(&buf, format);
  if (compression >= 0) w.setCompression(compression);
  w.write(q);
  return benchpic::Bytes(out.begin(), out.end());
}

// JWW drawings whose entities are in one definition inserted once, or in
// the drawing's own list.
void OneInsert(TJwwData& d, bool inserted, const std::function<void(int def)>& add) {
  d.DataDefaultSet();
  d.Enthd.jwVer = 700;
  if (inserted) {
    d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"all");
    add(0);
    d.AddBlkDefPost(0);
  }
  d.AddEntPre();
  if (inserted)
    d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0);
  else
    add(-1);
  d.AddEntPost();
}

QImage Photo(int side, int k) {
  QImage q(side, side, QImage::Format_RGB32);
  for (int y = 0; y < side; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(q.scanLine(y));
    for (int x = 0; x < side; ++x)
      row[x] = 0xFF000000u | static_cast<uint32_t>(((x + k * 40) & 255) << 16 | ((y * 3) & 255) << 8 | ((x ^ y) & 255));
  }
  return q;
}

// The million points beside n texts placing bound 8192 x 8192 colour
// pictures (four of them, a few KB each) over the sheet.
QImage ColourPicture(int k) {
  QImage q(8192, 8192, QImage::Format_RGB32);
  for (int y = 0; y < q.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(q.scanLine(y));
    for (int x = 0; x < q.width(); ++x)
      row[x] = 0xFF000000u | ((x / 512 + k) * 16u % 256 << 16) | ((y / 512) * 16u << 8) | 0x40u;
  }
  return q;
}

void PointsAndPictures(TJwwData& d, const fs::path& sub, int n) {
  d.DataDefaultSet();
  for (int k = 0; k < 4; ++k) BindPicture(d, sub, "colour" + std::to_string(k) + ".png", ColourPicture(k));
  const auto bound = d.BindImage;
  const auto folder = d.BindImageFolder;
  benchdraw::Nested(d, 2, 100, 100);
  d.AddEntPre();
  for (int k = 0; k < n; ++k) {
    const double x = -400 + (k % 8) * 100.0, y = -280 + (k / 8 % 6) * 90.0;
    d.AddEntMoji(0, 0, 0, 1, 1, 0, 0, 0, x, y, x + 95, y, 5, 5, 0, 0, u"",
                 u"^@BM%temp%colour" + qm::IntStr(k % 4) + u".png,95,85");
  }
  d.AddEntPost();
  d.BindImage = bound;
  d.BindImageN = static_cast<int32_t>(bound.size());
  d.BindImageFolder = folder;
  d.BindImageExp = d.BindImageExr = true;
}

// Zelk drawings of other kinds: circles over the sheet, dotted (line kind
// 2, or a pattern of its own in hundredths of a unit, on and off), of a
// pen width in hundredths and radii from r0 over a span; wide dashed
// polylines across it.
struct CircleForm {
  std::vector<int32_t> dash;  // empty: line kind 2
  int32_t width = 1;
  double r0 = 20, span = 600;
};
bool ZelkCircles(const std::string& out, int count, const CircleForm& f = {}) {
  TZelkData z;
  z.prnstl.ltype[1].kind = f.dash.empty() ? 2 : 7;
  z.prnstl.ltype[1].cnt = static_cast<int32_t>(f.dash.size());
  std::copy(f.dash.begin(), f.dash.end(), z.prnstl.ltype[1].dash.begin());
  z.prnstl.width[0] = f.width;
  uint32_t r = 4242;
  auto next = [&r] { return (r = r * 1103515245u + 12345u) >> 8; };
  for (int k = 0; k < count; ++k) {
    TZelkObjectCircle c;
    c.obj.attr = 1;
    c.pos = {(next() % 42000) / 100.0, (next() % 29700) / 100.0};
    c.r = f.r0 + (next() % 60000) / 60000.0 * f.span;
    c.arc = {0, 0};
    z.cr.push_back(c);
    z.Ent.push_back({kZelkCircle, 0, k, 0, 0});
  }
  z.crN = count;
  z.EntN = count;
  return z.FileOut(qm::FromNative(out));
}

bool ZelkWideDashed(const std::string& out, int lines, int points) {
  TZelkData z;
  z.prnstl.ltype[1].kind = 2;
  z.prnstl.width[1] = 60;
  uint32_t r = 99;
  auto next = [&r] { return (r = r * 1103515245u + 12345u) >> 8; };
  for (int k = 0; k < lines; ++k) {
    TZelkObjectBezier pl;
    pl.obj.attr = 1 | 1 << 4;  // pen 1, line type 1
    for (int i = 0; i < points; ++i) pl.pos.push_back({(next() % 42000) / 100.0, (next() % 29700) / 100.0});
    pl.cnt = static_cast<int16_t>(pl.pos.size());
    z.pl.push_back(pl);
    z.Ent.push_back({kZelkPolyline, 0, k, 0, 0});
  }
  z.plN = lines;
  z.EntN = lines;
  return z.FileOut(qm::FromNative(out));
}

// The table's drawings, each run as a process in turn with the million
// points at 2000 x 1400: processor time (user + system) over that of the
// million-point run before and after it, so the ratio holds on any
// machine and through changes of its load.
struct TableRow {
  std::string label, in;
  fs::path sub;
  int w, h;
};

void TableRun(bool keep) {
  std::string tmpl = (fs::temp_directory_path() / "qm-worktable-XXXXXX").string();
  const fs::path dir = ::mkdtemp(tmpl.data());
  std::vector<TableRow> rows;
  auto Show = [&rows](const char* name, const std::string& in, const fs::path& sub, int w = kW, int h = kH) {
    rows.push_back({name, in, sub, w, h});
  };
  auto zelkFile = [&](const char* name, const std::function<bool(const std::string&)>& make) {
    const fs::path sub = dir / name;
    fs::create_directories(sub);
    const std::string in = (sub / (std::string(name) + ".zlk")).string();
    if (!make(in))
      std::printf("%-16s cannot be written\n", name);
    else
      Show(name, in, sub);
  };
  auto zelk = [&](const char* name, int count, int points, ZelkFill fill) {
    zelkFile(name, [=](const std::string& in) { return ZelkPolygons(in, count, points, fill); });
  };
  zelk("zelk-solid-2000", 2000, 4, ZelkFill::Plain);
  zelk("zelk-solid-4000", 4000, 4, ZelkFill::Plain);
  zelkFile("zelk-solid-huge-2000", [](const std::string& in) { return ZelkPolygons(in, 2000, 4, ZelkFill::Plain, 1e6); });
  zelkFile("zelk-zigzag-2000",
           [](const std::string& in) { return ZelkPolygons(in, 2000, 4, ZelkFill::Plain, 10, ZelkCorners::ZigZag); });
  zelkFile("zelk-crossed-2000",
           [](const std::string& in) { return ZelkPolygons(in, 2000, 4, ZelkFill::Plain, 0, ZelkCorners::Crossed); });
  auto shapes = [&](const char* name, int count, std::function<std::vector<qm::TDPoint>(int)> corners) {
    zelkFile(name, [=](const std::string& in) { return ZelkShapes(in, count, corners); });
  };
  shapes("zelk-saw-320x175", 320, [](int k) { return SawCorners(k, 175); });
  shapes("zelk-saw-160x350", 160, [](int k) { return SawCorners(k, 350); });
  shapes("zelk-saw-640x40", 640, [](int k) { return SawCorners(k, 40); });
  // Sheet-sized concave polygons: an L of 6 corners, a U of 8, a ring cut
  // open to its hole (a keyhole) of 10.
  shapes("zelk-l-2000", 2000, [](int k) {
    const double o = (k % 10) * 0.01;
    return std::vector<qm::TDPoint>{{20 + o, 20}, {150, 20}, {150, 190}, {400, 190}, {400, 280}, {20, 280 - o}};
  });
  shapes("zelk-u-2000", 2000, [](int k) {
    const double o = (k % 10) * 0.01;
    return std::vector<qm::TDPoint>{{20 + o, 20}, {400, 20}, {400, 280}, {300, 280}, {300, 100}, {120, 100}, {120, 280}, {20, 280 - o}};
  });
  shapes("zelk-keyhole-2000", 2000, [](int k) {
    const double o = (k % 10) * 0.01;
    return std::vector<qm::TDPoint>{{20 + o, 20}, {400, 20}, {400, 280}, {20, 280 - o}, {20, 150}, {100, 150},
                                    {100, 250}, {320, 250}, {320, 50}, {100, 50}, {100, 150}, {20, 150}};
  });
  zelk("zelk-cross-16000", 1, 16000, ZelkFill::Plain);
  zelk("zelk-cross-8000", 1, 8000, ZelkFill::Plain);
  zelk("zelk-cross-4000", 1, 4000, ZelkFill::Plain);
  zelk("zelk-cross-2000", 1, 2000, ZelkFill::Plain);
  zelk("zelk-pattern-4000", 4000, 4, ZelkFill::Pattern);
  zelk("zelk-radial-4000", 4000, 4, ZelkFill::Radial);
  zelk("zelk-pattern-2000", 2000, 4, ZelkFill::Pattern);
  zelk("zelk-radial-2000", 2000, 4, ZelkFill::Radial);
  zelk("zelk-tile-350", 350, 4, ZelkFill::Tile);
  zelkFile("zelk-circles-15000", [](const std::string& in) { return ZelkCircles(in, 15000); });
  auto circles = [&](const char* name, const CircleForm& f) {
    zelkFile(name, [f](const std::string& in) { return ZelkCircles(in, 15000, f); });
  };
  circles("zelk-circles-40-40", {{4000, 4000}});
  circles("zelk-circles-1-39", {{100, 3900}});
  circles("zelk-circles-1-1", {{100, 100}});
  circles("zelk-circles-wide-40", {{}, 4000});
  circles("zelk-circles-wide-1-39", {{100, 3900}, 4000});
  circles("zelk-circles-huge", {{}, 1, 1000, 5000});
  circles("zelk-circles-huge-1-39", {{100, 3900}, 1, 1000, 5000});
  circles("zelk-circles-million", {{}, 1, 1e6, 1e6});
  zelkFile("zelk-wide-dashed", [](const std::string& in) { return ZelkWideDashed(in, 28, 2000); });
  auto jww = [&](const char* name, const std::function<void(TJwwData&, const fs::path&)>& make,
                 std::initializer_list<std::pair<int, int>> sizes = {{kW, kH}}) {
    const fs::path sub = dir / name;
    fs::create_directories(sub / "img");
    const std::string in = (sub / (std::string(name) + ".jww")).string();
    TJwwData d;
    make(d, sub);
    if (!d.FileOut(qm::FromNative(in), 700)) {
      std::printf("%-16s cannot be written\n", name);
      return;
    }
    for (const auto& [w, h] : sizes) {
      const std::string label = std::string(name) + (sizes.size() > 1 ? " " + std::to_string(w) : "");
      Show(label.c_str(), in, sub, w, h);
    }
  };
  // Self-crossing four-point solids over the sheet.
  auto solids = [](bool inserted) {
    return [inserted](TJwwData& d, const fs::path&) {
      OneInsert(d, inserted, [&d](int def) {
        for (int k = 0; k < 12000; ++k) {
          const double o = (k % 10) * 0.5, x0 = -430 + o, y0 = -300, x1 = 430, y1 = 300 - o;
          if (def >= 0)
            d.AddBlkSolid(def, 0, 0, 0, 1, 1, 0, 0, 0, x0, y0, x1, y1, x1, y0, x0, y1);
          else
            d.AddEntSolid(0, 0, 0, 1, 1, 0, 0, 0, x0, y0, x1, y1, x1, y0, x0, y1);
        }
      });
    };
  };
  jww("lines-bomb", [](TJwwData& d, const fs::path& sub) {
    benchdraw::SheetTree(d, K::Line, 3, 100, u"%temp%pic.png");
    (void)sub;
  });
  jww("solids-bomb", [](TJwwData& d, const fs::path& sub) {
    benchdraw::SheetTree(d, K::Solid, 3, 100, u"%temp%pic.png");
    (void)sub;
  });
  // Dashed circles about the view's centre, most enclosing it.
  jww("dashed-enclosing", [](TJwwData& d, const fs::path&) {
    d.DataDefaultSet();
    d.Enthd.jwVer = 700;
    d.AddEntPre();
    for (int i = 0; i < 12000; ++i) d.AddEntArc(0, 0, 0, 1, 2, 0, 0, 0, 0, 300 + i * 0.15, 1, 0, 360, 0);
    d.AddEntPost();
  });
  jww("pictures-points-20", [](TJwwData& d, const fs::path& sub) { PointsAndPictures(d, sub, 20); });
  jww("pictures-points-80", [](TJwwData& d, const fs::path& sub) { PointsAndPictures(d, sub, 80); });
  // Four-point solids over the sheet, corners zig-zagging across the view
  // (each row crosses four edges), or in order.
  auto solidsOf = [](int n, bool zigzag) {
    return [n, zigzag](TJwwData& d, const fs::path&) {
      OneInsert(d, false, [&](int) {
        for (int k = 0; k < n; ++k) {
          const double o = (k % 10) * 0.5, x0 = -430 + o, y0 = -300, x1 = 430, y1 = 300 - o;
          if (zigzag)
            d.AddEntSolid(0, 0, 0, 1, 1, 0, 0, 0, x0, y1, x1, y0, x0, y1 - 13, x1, y0 + 13);
          else
            d.AddEntSolid(0, 0, 0, 1, 1, 0, 0, 0, x0, y0, x1, y0, x1, y1, x0, y1);
        }
      });
    };
  };
  // Solids whose corners alternate between x = -630 and 630, just beyond
  // the view's sides (or far beyond), each row crossed twice; in order,
  // their convex twins; and a Z over the sheet.
  auto crossedOf = [](int n, double x, int form) {
    return [n, x, form](TJwwData& d, const fs::path&) {
      OneInsert(d, false, [&](int) {
        for (int k = 0; k < n; ++k) {
          double y[4];
          for (int c = 0; c < 4; ++c) y[c] = CrossedHeight(c, k) * 891;
          if (form == 0)
            d.AddEntSolid(0, 0, 0, 1, 1, 0, 0, 0, -x, y[0], x, y[1], -x, y[2], x, y[3]);
          else if (form == 1)
            d.AddEntSolid(0, 0, 0, 1, 1, 0, 0, 0, -x, std::min(y[0], y[2]), x, std::min(y[1], y[3]), x,
                          std::max(y[1], y[3]), -x, std::max(y[0], y[2]));
          else
            d.AddEntSolid(0, 0, 0, 1, 1, 0, 0, 0, -609, 431, 609, 431 / 3.0, -609, -431 / 3.0, 609, -431);
        }
      });
    };
  };
  // Thin convex solids from x = -half to half, each rising 5 mm: over the
  // sheet's 420 mm, or just beyond the view's sides (a sliver of 2,000 px
  // rising 8, 1 px thick).
  auto thinOf = [](int n, double half, double thick) {
    return [n, half, thick](TJwwData& d, const fs::path&) {
      OneInsert(d, false, [&](int) {
        for (int k = 0; k < n; ++k) {
          const double y = -140 + 280.0 * k / n;
          d.AddEntSolid(0, 0, 0, 1, 1, 0, 0, 0, -half, y, half, y + 5, half, y + 5 + thick, -half, y + thick);
        }
      });
    };
  };
  jww("solids-thin-12000", thinOf(12000, 210, 0.63));
  jww("solids-thin-12000-1.9", thinOf(12000, 210, 1.9));
  jww("solids-thin-view-12000", thinOf(12000, 620, 0.63));
  jww("solids-thin-view-12000-1.9", thinOf(12000, 620, 1.9));
  jww("solids-crossed-8000", crossedOf(8000, 630, 0));
  jww("solids-crossed-2000", crossedOf(2000, 630, 0));
  jww("solids-crossed-far-2000", crossedOf(2000, 6 * 630, 0));
  jww("solids-crossed-ordered-2000", crossedOf(2000, 630, 1));
  jww("solids-z-2000", crossedOf(2000, 0, 2));
  jww("solids-z-8000", crossedOf(8000, 0, 2));
  jww("solids-zigzag-8000", solidsOf(8000, true));
  jww("solids-zigzag-2000", solidsOf(2000, true));
  jww("solids-ordered-2000", solidsOf(2000, false));
  jww("solids-insert", solids(true));
  jww("solids-own", solids(false));
  const std::u16string font = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
  jww("kanji-9000", [&font](TJwwData& d, const fs::path&) {
    OneInsert(d, true, [&](int def) {
      std::u16string s;
      for (int i = 0; i < 250; ++i) s += static_cast<char16_t>(0x4E00 + (i * 37) % 5000);
      for (int k = 0; k < 9000; ++k)
        d.AddBlkMoji(def, 0, 0, 0, 1, 1, 0, 0, 0, -420, 280 - (k % 50) * 11.0, 420, 280 - (k % 50) * 11.0, 40, 40, 0,
                     0, font, s);
    });
  });
  jww("png-8192-80", [](TJwwData& d, const fs::path& sub) {
    d.DataDefaultSet();
    for (int k = 0; k < 4; ++k) BindPicture(d, sub, "bits" + std::to_string(k) + ".png", BitPicture(k));
    TJwwData parts = d;
    OneInsert(d, true, [&d](int def) {
      for (int k = 0; k < 80; ++k) {
        const std::u16string s = u"^@BM%temp%bits" + qm::IntStr(k % 4) + u".png,800,560";
        d.AddBlkMoji(def, 0, 0, 0, 1, 1, 0, 0, 0, -400, -280, 400, -280, 5, 5, 0, 0, u"", s);
      }
    });
    d.BindImage = parts.BindImage;
    d.BindImageN = parts.BindImageN;
    d.BindImageFolder = parts.BindImageFolder;
    d.BindImageExp = d.BindImageExr = true;
  });
  // Both budgets spent at once: photographs, then solids over the sheet.
  jww("photos-solids", [](TJwwData& d, const fs::path& sub) {
    d.DataDefaultSet();
    d.Enthd.jwVer = 700;
    for (int k = 0; k < 10; ++k) BindPicture(d, sub, "photo" + std::to_string(k) + ".png", Photo(4096, k));
    const auto bound = d.BindImage;
    const auto folder = d.BindImageFolder;
    d.AddEntPre();
    for (int k = 0; k < 10; ++k)
      d.AddEntMoji(0, 0, 0, 1, 1, 0, 0, 0, -420, -290, 420, -290, 5, 5, 0, 0, u"",
                   u"^@BM%temp%photo" + qm::IntStr(k) + u".png,840,580");
    for (int k = 0; k < 12000; ++k) {
      const double o = (k % 10) * 0.5, x0 = -430 + o, y0 = -300, x1 = 430, y1 = 300 - o;
      d.AddEntSolid(0, 0, 0, 1, 1, 0, 0, 0, x0, y0, x1, y1, x1, y0, x0, y1);
    }
    d.AddEntPost();
    d.BindImage = bound;
    d.BindImageN = static_cast<int32_t>(bound.size());
    d.BindImageFolder = folder;
    d.BindImageExp = d.BindImageExr = true;
  });
  const std::initializer_list<std::pair<int, int>> three = {{100, 70}, {800, 560}, {kW, kH}};
  jww(
      "plan-photos",
      [&font](TJwwData& d, const fs::path& sub) {
        d.DataDefaultSet();
        d.Enthd.jwVer = 700;
        for (int k = 0; k < 5; ++k) BindPicture(d, sub, "photo" + std::to_string(k) + ".png", Photo(4096, k));
        const auto bound = d.BindImage;
        const auto folder = d.BindImageFolder;
        d.AddEntPre();
        for (int k = 0; k < 5; ++k) {
          const double x = -400 + k * 160;
          d.AddEntMoji(0, 0, 0, 1, 1, 0, 0, 0, x, 100, x + 150, 100, 5, 5, 0, 0, u"",
                       u"^@BM%temp%photo" + qm::IntStr(k) + u".png,150,150");
        }
        for (int k = 0; k < 42; ++k) d.AddEntLine(0, 0, 0, 1, 1, 0, 0, -400 + k * 19.0, -280, -400 + k * 19.0, 80);
        d.AddEntMoji(0, 0, 0, 1, 1, 0, 0, 0, -300, -290, 300, -290, 8, 8, 0, 0, font, u"平面図 PLAN");
        d.AddEntPost();
        d.BindImage = bound;
        d.BindImageN = static_cast<int32_t>(bound.size());
        d.BindImageFolder = folder;
        d.BindImageExp = d.BindImageExr = true;
      },
      three);
  // Pictures priced by their coding: JPEG scan scripts, TIFF samples, a
  // GIF's codes, icons under a PNG's name; and the ordinary forms.
  using benchpic::Jpeg, benchpic::LegalScript, benchpic::Refinements;
  auto pictures = [&](const char* name, std::function<std::vector<std::pair<std::string, benchpic::Bytes>>()> make) {
    jww(name, [make](TJwwData& d, const fs::path& sub) { BoundPictures(d, sub, make()); });
  };
  constexpr int kBig = 8192;
  pictures("jpeg-refined-12001", [] { return std::vector{std::pair{std::string("p.jpg"), Jpeg(kBig, kBig, Refinements(11999))}}; });
  pictures("jpeg-arith-3201", [] { return std::vector{std::pair{std::string("p.jpg"), Jpeg(kBig, kBig, Refinements(3199), true)}}; });
  pictures("jpeg-refined-1751", [] { return std::vector{std::pair{std::string("p.jpg"), Jpeg(kBig, kBig, Refinements(1749))}}; });
  pictures("jpeg-6x4096-1051", [] {
    std::vector<std::pair<std::string, benchpic::Bytes>> v;
    for (int k = 0; k < 6; ++k) v.push_back({"p" + std::to_string(k) + ".jpg", Jpeg(4096, 4096, Refinements(1049))});
    return v;
  });
  pictures("jpeg-arith-401", [] { return std::vector{std::pair{std::string("p.jpg"), Jpeg(kBig, kBig, Refinements(399), true)}}; });
  pictures("jpeg-4096-1051", [] { return std::vector{std::pair{std::string("p.jpg"), Jpeg(4096, 4096, Refinements(1049))}}; });
  pictures("jpeg-legal-694", [] { return std::vector{std::pair{std::string("p.jpg"), Jpeg(kBig, kBig, LegalScript(1))}}; });
  pictures("jpeg-colour-legal-2080", [] {
    return std::vector{std::pair{std::string("p.jpg"), Jpeg(kBig, kBig, LegalScript(3), false, 3)}};
  });
  pictures("jpeg-progressive-2", [] { return std::vector{std::pair{std::string("p.jpg"), Jpeg(kBig, kBig, Refinements(0))}}; });
  // Crafted to be read otherwise by a walker than by the decoder, each
  // about a megabyte at most: scans hidden behind FF 00 or a reserved
  // marker, a component id given twice, TIFF tags given twice, JPEG strips
  // nested at one offset, PNG texts inflating to 7 MB each.
  pictures("jpeg-ff00-1751", [] {
    return std::vector{std::pair{std::string("p.jpg"), benchpic::JpegHidingScans(Jpeg(kBig, kBig, Refinements(1749)), 0)}};
  });
  pictures("jpeg-reserved-restart-401", [] {
    return std::vector{
        std::pair{std::string("p.jpg"), benchpic::JpegHidingScans(Jpeg(kBig, kBig, Refinements(399)), 0x9D, true)}};
  });
  pictures("jpeg-id-twice-arith-401", [] {
    benchpic::Bytes j = Jpeg(4096, 4096, Refinements(399), true, 2);
    for (size_t at = 2; at + 1 < j.size(); ++at)
      if (j[at] == 0xFF && j[at + 1] == 0xCA) {
        j[at + 11] = 0x44, j[at + 13] = 1;  // id 1 at 4 x 4, then id 1 again at 1 x 1
        break;
      }
    return std::vector{std::pair{std::string("p.jpg"), j}};
  });
  pictures("jpeg-id-twice-4096-1051", [] {
    benchpic::Bytes j = Jpeg(4096, 4096, Refinements(1049), false, 2);
    for (size_t at = 2; at + 1 < j.size(); ++at)
      if (j[at] == 0xFF && j[at + 1] == 0xC2) {
        j[at + 13] = 1;  // the second component given the first's id
        break;
      }
    return std::vector{std::pair{std::string("p.jpg"), j}};
  });
  pictures("tiff-pixarlog-32-twice", [] {
    const benchpic::Bytes row(size_t(kBig) * 32, 0);
    return std::vector{
        std::pair{std::string("p.tif"), benchpic::Tiff(kBig, kBig, 32, true, 1, &row, {{259, 3, 1, 32909}})}};
  });
  auto tagsTwice = [](int side) {
    const benchpic::Bytes row(size_t(side) * 3, 0);
    return std::vector{std::pair{std::string("p.tif"), benchpic::Tiff(side, side, 3, true, 1, &row,
                                                                     {{258, 3, 1, 8}, {259, 3, 1, 34925}, {277, 3, 1, 1024}})}};
  };
  pictures("tiff-tags-twice-8192", [=] { return tagsTwice(kBig); });
  pictures("tiff-tags-twice-2048", [=] { return tagsTwice(2048); });
  pictures("tiff-jpeg-then-none", [] {
    const benchpic::Bytes row(size_t(kBig) * 3, 0);
    return std::vector{std::pair{std::string("p.tif"), benchpic::Tiff(kBig, kBig, 3, true, 1, &row, {{259, 3, 1, 7}})}};
  });
  pictures("tiff-jpeg-nested-strips", [] {
    const benchpic::Bytes strip = Jpeg(kBig, 8, Refinements(96));
    return std::vector{std::pair{std::string("p.tif"), benchpic::Tiff(kBig, kBig, 1, true, 7, &strip, {}, true)}};
  });
  pictures("png-ztxt-120", [] {
    return std::vector{std::pair{std::string("p.png"), benchpic::PngWithTexts(benchpic::Png(16, 16, false), 120, 7 << 20)}};
  });
  pictures("png-ztxt-60", [] {
    return std::vector{std::pair{std::string("p.png"), benchpic::PngWithTexts(benchpic::Png(16, 16, false), 60, 7 << 20)}};
  });
  pictures("tiff-1024-lzma-shared", [] {
    const benchpic::Bytes row = LzmaRow(kBig, 1024);
    return std::vector{std::pair{std::string("p.tif"), benchpic::Tiff(kBig, kBig, 1024, true, 34925, &row)}};
  });
  pictures("tiff-256-lzma", [] {
    const benchpic::Bytes row = LzmaRow(kBig, 256);
    return std::vector{std::pair{std::string("p.tif"), benchpic::Tiff(kBig, kBig, 256, true, 34925, &row)}};
  });
  pictures("tiff-256-deflate", [] { return std::vector{std::pair{std::string("p.tif"), benchpic::Tiff(kBig, kBig, 256, true)}}; });
  // Tiles far taller or wider than the picture, every one the same blob
  // of flat samples: libtiff decodes each whole, by its rows.
  auto flat = [](uint32_t, uint32_t, uint32_t) { return 128u; };
  auto tallTiles = [flat](uint32_t w, uint32_t h, uint32_t tw, uint32_t th, uint16_t compression) {
    benchtiff::Form f;
    f.w = w, f.h = h, f.tileW = tw, f.tileH = th, f.compression = compression;
    return std::vector{std::pair{std::string("p.tif"), benchtiff::SharedTiles(f, benchtiff::CodedTile(f, flat))}};
  };
  pictures("tiff-tiles-16x2097152-pixarlog", [=] { return tallTiles(kBig, 4096, 16, 2097152, COMPRESSION_PIXARLOG); });
  pictures("tiff-tiles-16x2097152-lzma", [=] { return tallTiles(kBig, 4096, 16, 2097152, COMPRESSION_LZMA); });
  pictures("tiff-32768x128-lzma", [=] { return tallTiles(32768, 128, 16, 262144, COMPRESSION_LZMA); });
  pictures("tiff-4096x2048-pixarlog", [=] { return tallTiles(4096, 2048, 16, 524288, COMPRESSION_PIXARLOG); });
  pictures("tiff-65536x16-jpeg", [=] { return tallTiles(65536, 16, 16, 65488, COMPRESSION_JPEG); });
  pictures("tiff-262144x1-lzma", [=] { return tallTiles(262144, 1, 16, 16384, COMPRESSION_LZMA); });
  // The codecs dearest by the byte, 8192 x 8192 RGB in tiles of 256.
  auto rgbTiles = [flat](uint16_t compression, uint16_t photometric, uint16_t bits, int n) {
    benchtiff::Form f;
    f.w = f.h = kBig, f.spp = 3, f.bits = bits, f.compression = compression, f.photometric = photometric;
    f.tileW = f.tileH = 256;
    const benchpic::Bytes b = benchtiff::Written(f, flat);
    std::vector<std::pair<std::string, benchpic::Bytes>> v;
    for (int k = 0; k < n; ++k) v.push_back({"p" + std::to_string(k) + ".tif", b});
    return v;
  };
  pictures("tiff-sgilog-8192", [=] { return rgbTiles(COMPRESSION_SGILOG, PHOTOMETRIC_LOGLUV, 32, 1); });
  pictures("tiff-sgilog-8192-6", [=] { return rgbTiles(COMPRESSION_SGILOG, PHOTOMETRIC_LOGLUV, 32, 6); });
  pictures("tiff-lerc-8192", [=] { return rgbTiles(COMPRESSION_LERC, PHOTOMETRIC_RGB, 8, 1); });
  pictures("tiff-lerc-8192-6", [=] { return rgbTiles(COMPRESSION_LERC, PHOTOMETRIC_RGB, 8, 6); });
  // A chunk declaring 2 GB, the file ending in it; a text before IHDR.
  for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT"})
    pictures(("png-cut-" + std::string(type)).c_str(), [type] {
      return std::vector{std::pair{std::string("p.png"), benchpic::PngCutInChunk(benchpic::Png(16, 16, false), type)}};
    });
  pictures("png-text-first-4096", [] {
    return std::vector{std::pair{std::string("p.png"), benchpic::PngTextFirst(benchpic::Png(4096, 4096, false))}};
  });
  pictures("tiff-rgba-8192", [] {
    QImage q(kBig, kBig, QImage::Format_ARGB32);
    q.fill(0x80336699u);
    return std::vector{std::pair{std::string("p.tif"), QtWritten(q, "tiff", 1)}};
  });
  pictures("gif-outrun-64", [] { return std::vector{std::pair{std::string("p.gif"), benchpic::Gif(64, 64, 4090 * 165, false)}}; });
  // Interlaced: every pass's rows land apart in the picture.
  pictures("png-adam7-8192", [] { return std::vector{std::pair{std::string("p.png"), benchpic::Png(kBig, kBig, true)}}; });
  pictures("gif-interlaced-8192", [] {
    // Strings of 1 to 4090 pixels, eight times over and 600 more: the whole frame.
    return std::vector{std::pair{std::string("p.gif"), benchpic::Gif(kBig, kBig, 4090 * 8 + 600, false, true)}};
  });
  pictures("ico-110-as-png", [] {
    QImage mono(kBig, kBig, QImage::Format_Mono);
    mono.fill(0);
    const benchpic::Bytes ico = benchpic::Ico(QtWritten(mono, "png"));
    std::vector<std::pair<std::string, benchpic::Bytes>> v;
    for (int k = 0; k < 110; ++k) v.push_back({"i" + std::to_string(k) + ".png", ico});
    return v;
  });
  // One picture file named n times over the sheet, each name a hard link
  // to it, so each is read and decoded as a picture of its own.
  auto named = [&](const char* name, int n, std::function<benchpic::Bytes()> make) {
    jww(name, [n, make](TJwwData& d, const fs::path& sub) {
      const benchpic::Bytes bytes = make();
      const fs::path first = sub / "img" / "p0.tif";
      std::ofstream(first, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      d.DataDefaultSet();
      d.Enthd.jwVer = 700;
      d.AddEntPre();
      for (int k = 0; k < n; ++k) {
        const fs::path pic = sub / "img" / ("p" + std::to_string(k) + ".tif");
        if (k > 0) fs::create_hard_link(first, pic);
        d.AddEntMoji(0, 0, 0, 1, 1, 0, 0, 0, -420, -290, 420, -290, 5, 5, 0, 0, u"",
                     u"^@BM" + qm::FromNative(pic.string()) + u",840,580");
      }
      d.AddEntPost();
    });
  };
  // One-row strips, a decoder set up for each; and first directories of
  // many unknown tags, which libtiff reads in time growing with the square
  // of their count.
  auto rowStrips = [](uint16_t compression) {
    return [compression] {
      benchtiff::Form f;
      f.w = 1, f.h = 65536, f.spp = 3, f.photometric = PHOTOMETRIC_RGB, f.rowsPerStrip = 1, f.compression = compression;
      return benchtiff::Written(f);
    };
  };
  named("tiff-webp-strips-120", 120, rowStrips(COMPRESSION_WEBP));
  named("tiff-webp-strips-400", 400, rowStrips(COMPRESSION_WEBP));
  named("tiff-lzma-strips-120", 120, rowStrips(COMPRESSION_LZMA));
  named("tiff-zstd-strips-120", 120, rowStrips(COMPRESSION_ZSTD));
  named("tiff-packbits-strips-120", 120, rowStrips(COMPRESSION_PACKBITS));
  auto tagged = [](uint32_t tags) {
    return [tags] {
      benchtiff::Form f;
      f.w = f.h = 16, f.spp = 3, f.photometric = PHOTOMETRIC_RGB;
      return benchtiff::WithUnknownTags(benchtiff::Written(f), tags);
    };
  };
  named("tiff-tags-4000-120", 120, tagged(4000));
  named("tiff-tags-240-120", 120, tagged(240));
  named("tiff-tags-240-1000", 1000, tagged(240));
  // A picture whose header's size wraps a 64-bit product, drawn first,
  // before the crossed solids the budget cuts.
  jww("png-wrap-solids-crossed-8000", [](TJwwData& d, const fs::path& sub) {
    d.DataDefaultSet();
    d.Enthd.jwVer = 700;
    BindBytes(d, sub, "w.png", benchpic::PngSaying(4294734058u, 3221400410u));
    const auto bound = d.BindImage;
    const auto folder = d.BindImageFolder;
    d.AddEntPre();
    d.AddEntMoji(0, 0, 0, 1, 1, 0, 0, 0, -420, -290, 420, -290, 5, 5, 0, 0, u"", u"^@BM%temp%w.png,840,580");
    for (int k = 0; k < 8000; ++k) {
      double y[4];
      for (int c = 0; c < 4; ++c) y[c] = CrossedHeight(c, k) * 891;
      d.AddEntSolid(0, 0, 0, 1, 1, 0, 0, 0, -630, y[0], 630, y[1], -630, y[2], 630, y[3]);
    }
    d.AddEntPost();
    d.BindImage = bound;
    d.BindImageN = static_cast<int32_t>(bound.size());
    d.BindImageFolder = folder;
    d.BindImageExp = d.BindImageExr = true;
  });
  jww("million-points", [](TJwwData& d, const fs::path&) { benchdraw::Nested(d, 2, 100, 100); }, three);
  const TableRow ref = rows.back();
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) > 0) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  // cost/charge: the processor time of the drawing alone, drawn in this
  // process, over the units it was charged, a unit meant as a nanosecond
  // (the ratio is of whole processes, which also load the drawing and
  // encode the picture).
  std::printf("%-22s %8s %8s %8s %8s %8s %8s %8s %11s  %s\n", "drawing", "KB", "wall s", "cpu s", "peak MB", "ref s",
              "ratio", "charged G", "cost/charge", "standard error");
  double before = RunRender(ref.in, (ref.sub / "ref.png").string(), ref.w, ref.h).cpu, worst = 0;
  for (const TableRow& r : rows) {
    if (&r != &ref && !Wanted(r.label)) continue;
    const double kb = static_cast<double>(fs::file_size(r.in)) / 1024;
    const Run run = RunRender(r.in, (r.sub / "out.png").string(), r.w, r.h);
    const double after = RunRender(ref.in, (ref.sub / "ref.png").string(), ref.w, ref.h).cpu;
    const double refCpu = (before + after) / 2, ratio = run.cpu / refCpu;
    const DrawnCharge charge = ChargedUnits(r.in, r.w, r.h);
    if (&r != &ref) worst = std::max(worst, ratio);
    std::string err = run.err.empty() ? "(not cut)" : run.err;
    // The file's name once is enough.
    for (size_t at; (at = err.find(r.in + ": ")) != std::string::npos;) err.erase(at, r.in.size() + 2);
    std::printf("%-22s %8.1f %8.2f %8.2f %8.0f %8.2f %8.2f %8.2f %11.2f  %s\n", r.label.c_str(), kb, run.wall, run.cpu,
                run.peakMb, refCpu, ratio, charge.units / 1e9,
                charge.units > 0 ? charge.cpu * 1e9 / charge.units : 0.0, err.c_str());
    std::fflush(stdout);
    before = after;
  }
  std::printf("worst ratio to the million points: %.2f\n", worst);
  if (getloadavg(load, 3) > 0) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  if (keep)
    std::printf("kept in %s\n", dir.c_str());
  else
    fs::remove_all(dir);
}

void DrawingsRun(bool keep) {
  std::string tmpl = (fs::temp_directory_path() / "qm-workbench-XXXXXX").string();
  const fs::path dir = ::mkdtemp(tmpl.data());
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) > 0) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  std::printf("%-16s %8s %8s %8s %8s  %s\n", "drawing", "KB", "wall s", "cpu s", "peak MB", "standard error");
  for (const Drawing& k : gGapsOnly ? std::span<const Drawing>() : std::span<const Drawing>(kDrawings)) {
    const fs::path sub = dir / k.name;
    fs::create_directories(sub / "img");
    const std::string in = (sub / (std::string(k.name) + ".jww")).string();
    {
      TJwwData d;
      if (k.levels == 0)
        benchdraw::Nested(d, 2, 100, 100);
      else if (k.levels < 0)
        benchdraw::Large(d, 3000000);
      else
        benchdraw::SheetTree(d, k.kind, k.levels, k.fan, u"%temp%pic.png");
      if (k.kind == K::Image) BindImage(d, sub);
      if (!d.FileOut(qm::FromNative(in), 700)) {
        std::printf("%-16s cannot be written\n", k.name);
        continue;
      }
    }
    Show(k.name, in, sub);
  }
  // Large pictures: decoded, scaled and kept within bounds.
  std::printf("%-16s %8s %8s %8s %8s  %s\n", "pictures", "KB", "wall s", "cpu s", "peak MB", "standard error");
  for (const PictureDrawing& k : gGapsOnly ? std::span<const PictureDrawing>() : std::span(kPictureDrawings)) {
    const fs::path sub = dir / k.name;
    fs::create_directories(sub / "img");
    const std::string in = (sub / (std::string(k.name) + ".jww")).string();
    {
      TJwwData d;
      if (k.pictures > 0) {
        OwnPictures(d, sub, k.pictures, k.wide);
      } else {
        benchdraw::SheetTree(d, K::Image, 4, 10, u"%temp%squares.png");
        BindPicture(d, sub, "squares.png", SquaresPicture());
      }
      if (!d.FileOut(qm::FromNative(in), 700)) {
        std::printf("%-16s cannot be written\n", k.name);
        continue;
      }
    }
    Show(k.name, in, sub);
  }
  GapDrawings(dir);
  if (keep)
    std::printf("kept in %s\n", dir.c_str());
  else
    fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  bool weights = false, drawings = false, keep = false, charges = false, table = false, tiffs = false, fills = false,
       tiffPieces = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    weights |= a == "weights" || a == "only", drawings |= a == "drawings" || a == "gaps", keep |= a == "keep";
    charges |= a == "charges", table |= a == "table", tiffs |= a == "tiffs", fills |= a == "fills";
    tiffPieces |= a == "tiff-pieces";
    gGapsOnly |= a == "gaps";
  }
  if (!weights && !drawings && !charges && !table && !tiffs && !fills && !tiffPieces)
    weights = drawings = charges = table = tiffs = fills = true;
  if (argc > 2 && std::string(argv[1]) == "only") gOnly = argv[2];
  int qargc = 1;
  QGuiApplication app(qargc, argv);
  qm::InstallImageCodec();
  // charge FILE [W H]: what one drawing is charged and what drawing it took.
  if (argc >= 3 && std::string(argv[1]) == "charge") {
    const int w = argc >= 5 ? std::atoi(argv[3]) : kW, h = argc >= 5 ? std::atoi(argv[4]) : kH;
    for (int k = 0; k < 2; ++k) {
      const DrawnCharge c = ChargedUnits(argv[2], w, h);
      std::printf("%.3f G units, %.3f s, cost/charge %.2f\n", c.units / 1e9, c.cpu,
                  c.units > 0 ? c.cpu * 1e9 / c.units : 0.0);
    }
    return 0;
  }
  if (weights) Weights();
  if (tiffs) TiffRates();
  if (tiffPieces) TiffPieceRates();
  if (charges) Charges();
  if (fills) Fills();
  if (drawings) DrawingsRun(keep);
  if (table) TableRun(keep);
  return 0;
}
