#include "render/WorkMeter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace qm {

namespace {

// Numbers that are no finite values measure nothing: the back ends draw
// nothing of them either.
double Finite(double v) { return std::isfinite(v) ? v : 0; }

// The work of each kind, in units of about a nanosecond of drawing onto
// the antialiased Qt canvas, whatever the kind. Measured by
// draw_work_bench on a 2000 x 1400 bitmap (processor time over what the
// meter counts); each weight is near the dearer cases of its kind:
//   a drawing call                    50  (a dot: 47 ns)
//   a straight piece of a shape      300  (a 3-pixel line 300 ns; a
//                                          73-point circle 26 us)
//   a curve (ellipse, arc, corner)  3500  (a filled disc of radius 3: 3.7 us)
//   a pixel of a thin stroke          60  (34-60 ns)
//   a wide stroke, per pixel of its
//   length and of its area     2000, 300  (costs grow with length and
//                                          overlap: 0.5-6.8 us a pixel of
//                                          length at 3 px wide, 12 at 30)
//   a pixel of a dashed stroke        50  (47 ns; 41 a pixel of area at 3 px)
//   a pixel a fill covers              1  (0.6-0.8 ns)
//   a pixel of a curved fill's edge   80  (a disc of radius 25: 17 us)
//   a pixel a picture covers           8  (3.9 ns, 8.6 turned)
//   a source pixel a picture reads     5  (up to four a pixel covered:
//                                          1.0-1.8 ns beyond the pixels
//                                          covered, 4000 x 4000 drawn over
//                                          the sheet down to 40 px; more
//                                          drawn at 100 px)
//   a pixel decoded (32 bits)         20  (4.9-8.2 ns 1-bit, 12.6-17 colour
//                                          PNG, 4096 x 4096 and larger)
//   a byte of fresh memory decoded      1  (0.15 ns in huge pages, 1 ns in
//   into                                   small ones: faults and clearing)
//   a fill's crossing by its length   17  (random self-crossing polygons
//                                          of 12 to 2,000 points, in boxes
//                                          of every shape; up to four
//                                          crossings a row, 40 pixels' worth
//                                          each: a bow-tie over the canvas)
//   more a pixel for a gradient        3  (radial: 3.2 ns in all, linear 2)
//   more a pixel for a bitmap tile,    2, (1 x 1 tile 35 ns, 2 x 2 18,
//   and a pixel over the tile's width 36   9 x 9 6.9, 64 x 64 1.5: a run
//                                          of the tile's width at a time)
//   a pixel of a fill's straight edge 33  (a row down 1.4 pixels, a pixel
//   walked in a band, past its first 9     across 0.4, an upright edge's row
//                                          0.1: slivers, saws, tall and
//                                          far-reaching quadrilaterals; the
//                                          first are in the segment's 300)
//   a row's cells squared            1.2  (slivers rising 1 to 20 px over
//                                          the canvas, saws of 40 to 700
//                                          teeth: 1.1-1.9 ns with their walk)
//   a character, a pixel of it  12000, 7  (2.3 us Latin, 8.4 with kanji,
//                                          15 at 20 px; 4.7-8.7 ns a pixel)
//   a step of text layout            300  (294 ns with its dot)
//   a piece of a dash pattern walked   5  (4.7 ns a gap; what a dash draws
//                                          counts at the canvas)
//   a chord of a patterned curve      40  (40 ns with its one piece)
//   a byte of a picture file read     10  (read, unpacked and its markers
//   and priced                             walked: 5.7-9 ns, a GIF's codes
//                                          the dearest)
//   a patterned curve, beyond its   4000  (dotted circles: 2.5-3.3 us over
//   chords                                 the sheet's edges, radii in the
//                                          thousands or millions; 2-9 us
//                                          among 15,000 over the sheet)
struct Weights {
  double call, segment, curve, stroke, wideLen, widePx, dash, fill, edge, image, glyph, glyphPx, layout, dashPiece,
      chord, patternedCurve, decode, pictureSrc, crossing, gradient, tile, tileRun, fillEdge, fresh, pictureFile, rowCell;
};
constexpr Weights kWeights{50, 300, 3500, 60, 2000, 300, 50, 1, 80, 8, 12000, 7, 300, 5, 40, 4000, 20, 5, 17, 3, 2, 36, 33, 1, 10, 1.2};

void Add(TCanvasWork& a, const TCanvasWork& b) {
  a.calls += b.calls, a.segments += b.segments, a.curves += b.curves, a.edgePx += b.edgePx;
  a.strokePx += b.strokePx, a.wideLen += b.wideLen, a.widePx += b.widePx, a.dashPx += b.dashPx;
  a.fillPx += b.fillPx, a.imagePx += b.imagePx, a.glyphs += b.glyphs, a.glyphPx += b.glyphPx;
  a.dashPieces += b.dashPieces, a.chords += b.chords, a.patternedCurves += b.patternedCurves, a.decodePx += b.decodePx, a.pictureSrcPx += b.pictureSrcPx;
  a.freshBytes += b.freshBytes, a.pictureFileBytes += b.pictureFileBytes;
  a.crossingPx += b.crossingPx, a.gradientPx += b.gradientPx, a.tilePx += b.tilePx;
  a.tileRunPx += b.tileRunPx, a.fillEdgePx += b.fillEdgePx, a.rowCellsSquared += b.rowCellsSquared;
  a.outlined += b.outlined, a.framed += b.framed, a.leftOut += b.leftOut;
}

}  // namespace

double PictureUnits(const TCanvasWork& w) {
  const Weights& k = kWeights;
  return w.imagePx * k.image + w.decodePx * k.decode + w.pictureSrcPx * k.pictureSrc + w.freshBytes * k.fresh;
}

double WorkUnits(const TCanvasWork& w, uint64_t layout) {
  const Weights& k = kWeights;
  return w.calls * k.call + w.segments * k.segment + w.curves * k.curve + w.strokePx * k.stroke +
         w.wideLen * k.wideLen + w.widePx * k.widePx + w.dashPx * k.dash + w.fillPx * k.fill + w.edgePx * k.edge +
         w.imagePx * k.image + w.glyphs * k.glyph + w.glyphPx * k.glyphPx + static_cast<double>(layout) * k.layout +
         w.dashPieces * k.dashPiece + w.chords * k.chord + w.patternedCurves * k.patternedCurve + w.decodePx * k.decode + w.pictureSrcPx * k.pictureSrc +
         w.crossingPx * k.crossing + w.gradientPx * k.gradient + w.tilePx * k.tile + w.tileRunPx * k.tileRun +
         w.fillEdgePx * k.fillEdge + w.rowCellsSquared * k.rowCell + w.freshBytes * k.fresh +
         w.pictureFileBytes * k.pictureFile;
}

TWorkMeterCanvas::TWorkMeterCanvas(TCanvas& inner) : inner_(inner) {
  SetStroke(inner.Stroke());
  SetFill(inner.Fill());
  SetFont(inner.Font());
  SetMatrix(inner.Matrix());
}

void TWorkMeterCanvas::Sync() {
  inner_.SetStroke(TCanvas::Stroke());
  inner_.SetFill(Fill());
  inner_.SetFont(Font());
  inner_.SetMatrix(Matrix());
}

double TWorkMeterCanvas::LinearScale() const {
  const TMatrix& m = Matrix();
  return Finite(std::sqrt(std::fabs(m.m11 * m.m22 - m.m12 * m.m21)));
}

namespace {
// The length of the segment within the box from (lo, lo) to (w, h), both
// widened by pad.
double ClippedLength(double ax, double ay, double bx, double by, double pad, double w, double h) {
  if (!AllFinite(ax, ay, bx, by)) return 0;
  const double lo[2] = {-pad, -pad}, hi[2] = {w + pad, h + pad};
  const double p[2] = {ax, ay}, d[2] = {bx - ax, by - ay};
  double u0 = 0, u1 = 1;
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0) {
      if (p[k] < lo[k] || p[k] > hi[k]) return 0;
      continue;
    }
    double a = (lo[k] - p[k]) / d[k], b = (hi[k] - p[k]) / d[k];
    if (a > b) std::swap(a, b);
    u0 = std::max(u0, a), u1 = std::min(u1, b);
    if (u0 > u1) return 0;
  }
  return Finite(std::hypot(d[0], d[1]) * (u1 - u0));
}
}  // namespace

// Clipped to the canvas widened by the stroke's reach, as a rasteriser
// clips before it walks the pixels.
double TWorkMeterCanvas::SegmentPx(double x1, double y1, double x2, double y2) const {
  const TMatrix& m = Matrix();
  double ax, ay, bx, by;
  m.Map(x1, y1, ax, ay);
  m.Map(x2, y2, bx, by);
  return ClippedLength(ax, ay, bx, by, TCanvas::Stroke().thickness / 2.0 + 1, Width(), Height());
}

double TWorkMeterCanvas::RectPx(const TRectF& r) const {
  return SegmentPx(r.Left, r.Top, r.Right, r.Top) + SegmentPx(r.Right, r.Top, r.Right, r.Bottom) +
         SegmentPx(r.Right, r.Bottom, r.Left, r.Bottom) + SegmentPx(r.Left, r.Bottom, r.Left, r.Top);
}

double TWorkMeterCanvas::PolyPx(const TPointF* p, int32_t n, bool closed) const {
  double len = 0;
  for (int32_t i = 1; i < n; ++i) len += SegmentPx(p[i - 1].X, p[i - 1].Y, p[i].X, p[i].Y);
  if (closed && n > 2) len += SegmentPx(p[n - 1].X, p[n - 1].Y, p[0].X, p[0].Y);
  return len;
}

double TWorkMeterCanvas::ArcPx(double cx, double cy, double rx, double ry, double sweepDeg) const {
  Bounds b;
  AddRect(b, TRectF{cx - rx, cy - ry, cx + rx, cy + ry});
  const double t = TCanvas::Stroke().thickness / 2.0 + 1;
  if (!(b.x0 <= Width() + t && b.x1 >= -t && b.y0 <= Height() + t && b.y1 >= -t)) return 0;
  const double sweep = std::min(std::fabs(Finite(sweepDeg)), 360.0) / 360;
  const double whole = std::numbers::pi * (std::fabs(rx) + std::fabs(ry)) * LinearScale();
  // However large, an outline crosses the canvas over a bounded length.
  return Finite(std::min(whole * sweep, 4.0 * (Width() + Height() + 2)));
}

double TWorkMeterCanvas::PathPx(const TCanvasPath& path) const {
  double len = 0, x = 0, y = 0, sx = 0, sy = 0;
  for (const TCanvasPath::Elem& e : path.Elems()) {
    switch (e.op) {
      case TCanvasPath::Op::MoveTo:
        x = sx = e.v[0], y = sy = e.v[1];
        break;
      case TCanvasPath::Op::LineTo:
        len += SegmentPx(x, y, e.v[0], e.v[1]);
        x = e.v[0], y = e.v[1];
        break;
      case TCanvasPath::Op::ArcTo: {
        len += ArcPx(e.v[0], e.v[1], e.v[2], e.v[3], e.v[5]);
        const double end = (e.v[4] + e.v[5]) * std::numbers::pi / 180;
        x = e.v[0] + e.v[2] * std::cos(end), y = e.v[1] + e.v[3] * std::sin(end);
        break;
      }
      case TCanvasPath::Op::Close:
        len += SegmentPx(x, y, sx, sy);
        x = sx, y = sy;
        break;
    }
  }
  return len;
}

void TWorkMeterCanvas::AddPoint(Bounds& b, double x, double y) const {
  double ox, oy;
  Matrix().Map(x, y, ox, oy);
  if (!AllFinite(ox, oy)) return;
  b.x0 = std::min(b.x0, ox), b.y0 = std::min(b.y0, oy);
  b.x1 = std::max(b.x1, ox), b.y1 = std::max(b.y1, oy);
}

void TWorkMeterCanvas::AddRect(Bounds& b, const TRectF& r) const {
  AddPoint(b, r.Left, r.Top);
  AddPoint(b, r.Right, r.Top);
  AddPoint(b, r.Left, r.Bottom);
  AddPoint(b, r.Right, r.Bottom);
}

void TWorkMeterCanvas::AddPath(Bounds& b, const TCanvasPath& path) const {
  for (const TCanvasPath::Elem& e : path.Elems()) {
    if (e.op == TCanvasPath::Op::ArcTo)
      AddRect(b, TRectF{e.v[0] - e.v[2], e.v[1] - e.v[3], e.v[0] + e.v[2], e.v[1] + e.v[3]});
    else if (e.op != TCanvasPath::Op::Close)
      AddPoint(b, e.v[0], e.v[1]);
  }
}

double TWorkMeterCanvas::Area(const Bounds& b) const {
  const double w = std::min(b.x1, static_cast<double>(Width())) - std::max(b.x0, 0.0);
  const double h = std::min(b.y1, static_cast<double>(Height())) - std::max(b.y0, 0.0);
  return w > 0 && h > 0 ? w * h : 0;
}

void TWorkMeterCanvas::AddStroke(TCanvasWork& w, double len) const {
  const TStrokeStyle& s = TCanvas::Stroke();
  const double t = Finite(s.thickness);
  if (s.dash != TDashKind::Solid)
    w.dashPx += len * std::max(1.0, t);
  else if (t > 1.5)
    w.wideLen += len, w.widePx += len * t;
  else
    w.strokePx += len;
}

void TWorkMeterCanvas::Pieces(TCanvasWork& w, const TCanvasPath& path) const {
  for (const TCanvasPath::Elem& e : path.Elems()) {
    if (e.op == TCanvasPath::Op::ArcTo)
      w.curves += 1;
    else if (e.op != TCanvasPath::Op::MoveTo)
      w.segments += 1;
  }
}

// A tile is blended a run of at most its width at a time: narrow tiles
// cost most.
void TWorkMeterCanvas::AddFill(TCanvasWork& w, double px) const {
  w.fillPx += px;
  const TFillStyle& f = Fill();
  if (f.kind == TFillKind::Gradient) {
    w.gradientPx += px;
  } else if (f.kind == TFillKind::Bitmap && f.bitmap && !f.bitmap->Empty()) {
    w.tilePx += px;
    w.tileRunPx += px / std::max(1, f.bitmap->Width());
  }
}

// A fill no row crosses more than four times costs no more for its
// crossings than for its edges and cells (an L, a U, a ring cut open:
// 0.2-0.4 ms over the sheet, as its box). In one some row crosses more
// than four times, each crossing of a row costs about as much as the
// edges' mean length in pixels and half the fill's width together
// (measured by draw_work_bench, random polygons in boxes of every shape):
// counted in one pass over the edges' vertical spans, the crossings into
// the rows they cross, and the edges' lengths clipped to the canvas's rows.
//
// Each row keeps its cells, sorted by x, in a list the rasteriser walks to
// place every new one: a row's cost grows with the square of its cells.
// An edge leaves a cell in a row at each pixel it passes across there, but
// only where its height changes by a step of the 256 a row is cut into:
// at most 256 a row an edge (a sliver across the canvas rising 1 px costs
// a fifth of one rising 5). Only the cells within the canvas's columns
// count: beyond them the rasteriser keeps one.
namespace {
constexpr double kRowSteps = 256;
struct RowCount {
  std::vector<int64_t> d;
  // The cells each row gains, from that row on.
  std::vector<double> cells;
  int64_t lo = INT64_MAX, hi = -1, cellsLo = INT64_MAX, cellsHi = -1;
  // The last ring's cells squared, summed over its rows, and its cells in
  // each row from keptLo to keptHi.
  double cellsSquared = 0;
  std::vector<double> kept;
  int64_t keptLo = 0, keptHi = -1;
  double len = 0, edges = 0, left = 1e300, right = -1e300, cols = 0;
  // The rows whose centres the span from y0 to y1 covers, into v.
  bool Rows(std::vector<int64_t>& v, double y0, double y1, int32_t rows, int64_t& r0, int64_t& r1) {
    const double a = std::max(0.0, std::ceil(y0 - 0.5)), b = std::min(double(rows), std::ceil(y1 - 0.5));
    if (!(a < b)) return false;
    r0 = static_cast<int64_t>(a), r1 = static_cast<int64_t>(b);
    if (d.size() < static_cast<size_t>(rows) + 1) d.resize(static_cast<size_t>(rows) + 1);
    v[static_cast<size_t>(r0)] += 1, v[static_cast<size_t>(r1)] -= 1;
    return true;
  }
  // The cells of the part of an edge within the canvas's columns, y0 <
  // y1, spread evenly over the rows it touches.
  void Cells(double x0, double y0, double x1, double y1, int32_t rows) {
    const double a = std::max(y0, 0.0), b = std::min(y1, double(rows));
    if (!(a < b)) return;
    const double r0 = std::floor(a), r1 = std::min(std::ceil(b), double(rows));
    const double k = std::max(r1 - r0, 1.0);
    const double across = std::fabs(x1 - x0) * (b - a) / (y1 - y0);
    const double each = (std::min(across, kRowSteps * (b - a)) + k) / k;
    if (cells.size() < static_cast<size_t>(rows) + 1) cells.resize(static_cast<size_t>(rows) + 1);
    const auto i0 = static_cast<int64_t>(r0), i1 = static_cast<int64_t>(r0 + k);
    cells[static_cast<size_t>(i0)] += each, cells[static_cast<size_t>(i1)] -= each;
    cellsLo = std::min(cellsLo, i0), cellsHi = std::max(cellsHi, i1);
  }
  void Edge(double x0, double y0, double x1, double y1, int32_t rows) {
    if (!AllFinite(x0, y0, x1, y1)) return;
    edges += 1;
    left = std::min({left, x0, x1}), right = std::max({right, x0, x1});
    if (y0 > y1) std::swap(y0, y1), std::swap(x0, x1);
    // The part within the canvas's columns.
    double t0 = 0, t1 = 1;
    if (x1 != x0) {
      const double ta = (0 - x0) / (x1 - x0), tb = (cols - x0) / (x1 - x0);
      t0 = std::max(t0, std::min(ta, tb)), t1 = std::min(t1, std::max(ta, tb));
    } else if (x0 < 0 || x0 > cols) {
      t1 = -1;
    }
    if (t0 < t1 && y1 > y0)
      Cells(x0 + (x1 - x0) * t0, y0 + (y1 - y0) * t0, x0 + (x1 - x0) * t1, y0 + (y1 - y0) * t1, rows);
    int64_t r0 = 0, r1 = 0;
    if (!Rows(d, y0, y1, rows, r0, r1)) return;
    const double dy = y1 - y0;
    len += std::hypot(x1 - x0, dy) * std::min(1.0, double(r1 - r0) / std::max(dy, 1.0));
    lo = std::min(lo, r0), hi = std::max(hi, r1);
  }
  double Sum(double width) {
    double crossings = 0, row = 0;
    int64_t c = 0, most = 0;
    for (int64_t r = lo; r <= hi && r >= 0; ++r) {
      c += d[static_cast<size_t>(r)];
      d[static_cast<size_t>(r)] = 0;
      crossings += static_cast<double>(c);
      most = std::max(most, c);
    }
    cellsSquared = 0;
    if (kept.size() < cells.size()) kept.resize(cells.size());
    keptLo = cellsLo, keptHi = cellsHi;
    for (int64_t r = cellsLo; r <= cellsHi && r >= 0; ++r) {
      row += cells[static_cast<size_t>(r)];
      cells[static_cast<size_t>(r)] = 0;
      // What the sums leave of a row no edge reaches.
      kept[static_cast<size_t>(r)] = row > 0.5 ? row : 0;
      if (row > 0.5) cellsSquared += row * row;
    }
    const double wide = std::max(0.0, std::min(right, width) - std::max(left, 0.0));
    const double mean = edges > 0 ? len / edges + wide / 2 : 0;
    lo = INT64_MAX, hi = -1, cellsLo = INT64_MAX, cellsHi = -1, len = 0, edges = 0, left = 1e300, right = -1e300;
    if (most <= 4) return 0;
    // Past that the crossings' own price holds the rows' cells and the
    // bands' halving, as measured with them.
    cellsSquared = 0, keptHi = -1;
    return crossings * mean;
  }
};
thread_local RowCount tRows;

}  // namespace

namespace {
struct Mapped {
  double X, Y;
};
thread_local std::vector<Mapped> tMapped;
thread_local std::vector<double> tSums;
thread_local std::vector<int64_t> tCuts;
thread_local std::vector<std::pair<int64_t, int64_t>> tTodo;
constexpr double kEdgePaid = 9;
// Qt's antialiased rasteriser takes a fill's rows within the canvas in
// bands of 42 rows (its first cell pool, 8 KB), at most 16 of them, and
// walks every edge that reaches into a band in full, each pixel across
// and down, once for each such band: a tall slanted sliver 2 px wide costs
// about 30 ns a pixel of its edges a band. An upright edge takes a quick
// path, about a tenth of that a row; a level one is a single step. A band
// whose rows hold more cells than the pool's 327 is halved until they
// fit, each half walking those edges again (saws and slivers rising 50 to
// 200 px over the canvas), down to a row.
constexpr double kBandRows = 42, kMostBands = 16, kPoolCells = 327;
// A band's walk of an edge, as pixels of the weight: a row down about 40
// ns (1.4), a cell across about 13 (0.4), a row of an upright edge 3 (0.1).
constexpr double kRowShare = 1.4, kAcrossShare = 0.4, kUprightShare = 0.1;
// Past these coordinates Qt clips the fill to the canvas before it walks it.
constexpr double kCoordLimit = 8388607;
}  // namespace

double TWorkMeterCanvas::PolyCellsPx(const TPointF* p, int32_t n) const {
  if (n < 2) return 0;
  const TMatrix& m = Matrix();
  const double rows = std::max(Height(), 0);
  std::vector<Mapped>& q = tMapped;
  q.resize(static_cast<size_t>(n));
  double y0 = 1e300, y1 = -1e300, x0 = 1e300, x1 = -1e300;
  for (int32_t i = 0; i < n; ++i) {
    double x, y;
    m.Map(p[i].X, p[i].Y, x, y);
    q[static_cast<size_t>(i)] = {x, y};
    // A point that is no number leaves out its two edges alone.
    if (AllFinite(x, y)) y0 = std::min(y0, y), y1 = std::max(y1, y), x0 = std::min(x0, x), x1 = std::max(x1, x);
  }
  // Qt skips a fill whose box misses the canvas.
  const double top = std::max(y0, 0.0), bottom = std::min(y1, rows);
  if (!(top < bottom) || x1 < 0 || x0 > Width()) return 0;
  const bool clipped = std::max({-x0, x1, -y0, y1, x1 - x0, y1 - y0}) > kCoordLimit;
  // The cells of the rows from the fill's first, summed.
  const auto r0 = static_cast<int64_t>(std::floor(top)), r1 = static_cast<int64_t>(std::ceil(bottom));
  std::vector<double>& sum = tSums;
  sum.assign(static_cast<size_t>(r1 - r0) + 1, 0);
  double peak = 0;
  for (int64_t r = r0; r < r1; ++r) {
    const double c = r >= tRows.keptLo && r <= tRows.keptHi ? tRows.kept[static_cast<size_t>(r)] : 0;
    peak = std::max(peak, c);
    sum[static_cast<size_t>(r - r0) + 1] = sum[static_cast<size_t>(r - r0)] + c;
  }
  // A row of more cells than the pool holds makes Qt double the pool, and
  // its bands with it, and start again.
  double pool = kPoolCells, bandRows = kBandRows;
  while (peak > pool && pool < 1e9) pool *= 2, bandRows *= 2;  // peak is at most 257 an edge a row
  const int64_t rows0 = r1 - r0;
  const auto bands = static_cast<int64_t>(std::clamp(std::floor(double(rows0) / bandRows), 1.0, kMostBands));
  // The rows where the parts of the bands start, each band halved until
  // its cells fit the pool or it is one row.
  std::vector<int64_t>& cuts = tCuts;
  std::vector<std::pair<int64_t, int64_t>>& todo = tTodo;
  cuts.clear();
  for (int64_t k = 0; k < bands; ++k) {
    todo.assign(1, {rows0 * k / bands, rows0 * (k + 1) / bands});
    while (!todo.empty()) {
      const auto [from, to] = todo.back();
      todo.pop_back();
      if (to - from <= 1 || sum[static_cast<size_t>(to)] - sum[static_cast<size_t>(from)] <= pool) {
        cuts.push_back(from);
        continue;
      }
      const int64_t middle = from + (to - from) / 2;
      todo.push_back({middle, to}), todo.push_back({from, middle});
    }
  }
  double cells = 0;
  for (int32_t i = 0; i < n; ++i) {
    const Mapped& a = q[static_cast<size_t>(i)];
    const Mapped& b = q[static_cast<size_t>(i + 1 < n ? i + 1 : 0)];
    const double lo = std::min(a.Y, b.Y), hi = std::max(a.Y, b.Y);
    if (!AllFinite(a.X, a.Y, b.X, b.Y) || lo == hi || hi <= top || lo >= bottom) continue;
    // Walked whole once for each part of a band it reaches into.
    const auto in = [&](double y) {
      const double row = std::clamp(std::floor(y) - double(r0), 0.0, double(rows0 - 1));
      return std::upper_bound(cuts.begin(), cuts.end(), static_cast<int64_t>(row)) - cuts.begin();
    };
    const auto crossed = static_cast<double>(in(std::min(hi, bottom) - 1e-9) - in(std::max(lo, top)) + 1);
    double dx = std::fabs(b.X - a.X), dy = hi - lo;
    if (clipped) {
      const double len = ClippedLength(a.X, a.Y, b.X, b.Y, 0, Width(), Height()), whole = std::hypot(dx, dy);
      dx *= len / whole, dy *= len / whole;
    }
    const double walk = dx > 0 ? dx * kAcrossShare + dy * kRowShare : dy * kUprightShare;
    // The first pixels of each are paid for by its segment's weight.
    cells += std::max(0.0, crossed * walk - kEdgePaid);
  }
  return Finite(cells);
}

double TWorkMeterCanvas::Crossings(const TPointF* p, int32_t n, double& cellsSquared) const {
  cellsSquared = 0;
  if (n < 2) return 0;
  const TMatrix& m = Matrix();
  const int32_t rows = std::max(Height(), 0);
  tRows.cols = std::max(Width(), 0);
  double fx, fy, px, py;
  m.Map(p[0].X, p[0].Y, fx, fy);
  px = fx, py = fy;
  for (int32_t i = 1; i <= n; ++i) {
    double x, y;
    if (i == n)
      x = fx, y = fy;
    else
      m.Map(p[i].X, p[i].Y, x, y);
    tRows.Edge(px, py, x, y, rows);
    px = x, py = y;
  }
  const double crossing = tRows.Sum(std::max(Width(), 0));
  cellsSquared = Finite(tRows.cellsSquared);
  return crossing;
}

double TWorkMeterCanvas::PathCrossings(const TCanvasPath& path, double& cellsSquared) const {
  const TMatrix& m = Matrix();
  const int32_t rows = std::max(Height(), 0);
  tRows.cols = std::max(Width(), 0);
  double x = 0, y = 0, sx = 0, sy = 0;
  bool open = false;
  for (const TCanvasPath::Elem& e : path.Elems()) {
    switch (e.op) {
      case TCanvasPath::Op::MoveTo:
        // The subpath before closes where it began.
        if (open) tRows.Edge(x, y, sx, sy, rows);
        m.Map(e.v[0], e.v[1], x, y);
        sx = x, sy = y, open = true;
        break;
      case TCanvasPath::Op::LineTo: {
        double ox, oy;
        m.Map(e.v[0], e.v[1], ox, oy);
        tRows.Edge(x, y, ox, oy, rows);
        x = ox, y = oy;
        break;
      }
      case TCanvasPath::Op::ArcTo: {
        // Its box's two sides, as an ellipse crosses its rows.
        Bounds b;
        AddRect(b, TRectF{e.v[0] - e.v[2], e.v[1] - e.v[3], e.v[0] + e.v[2], e.v[1] + e.v[3]});
        tRows.Edge(b.x0, b.y0, b.x0, b.y1, rows);
        tRows.Edge(b.x1, b.y0, b.x1, b.y1, rows);
        const double end = (e.v[4] + e.v[5]) * std::numbers::pi / 180;
        m.Map(e.v[0] + e.v[2] * std::cos(end), e.v[1] + e.v[3] * std::sin(end), x, y);
        break;
      }
      case TCanvasPath::Op::Close:
        tRows.Edge(x, y, sx, sy, rows);
        x = sx, y = sy, open = false;
        break;
    }
  }
  if (open) tRows.Edge(x, y, sx, sy, rows);
  const double crossing = tRows.Sum(std::max(Width(), 0));
  cellsSquared = Finite(tRows.cellsSquared);
  return crossing;
}

void TWorkMeterCanvas::Limit(std::function<double()> left, double most, std::function<double()> pictureLeft,
                             double pictureMost) {
  left_ = std::move(left);
  most_ = most;
  pictureLeft_ = std::move(pictureLeft);
  pictureMost_ = pictureMost;
}

bool TWorkMeterCanvas::MayDecode(double px, double freshBytes) {
  if (!pictureLeft_) return inner_.MayDecode(px, freshBytes);
  const double price = px * kWeights.decode + freshBytes * kWeights.fresh;
  // What cannot be priced is past any budget.
  if (!(price >= 0 && std::isfinite(price)) || price > pictureMost_ || price > pictureLeft_()) {
    work_.framed += 1;
    return false;
  }
  return inner_.MayDecode(px, freshBytes);
}

bool TWorkMeterCanvas::Take(const TCanvasWork& w) {
  refusal_ = Refusal::None;
  if (left_) {
    if (spent_) {
      refusal_ = Refusal::NoRoom;
      return false;
    }
    // A picture's call against what pictures may spend: past it, its
    // frame is drawn and the rest is not spent.
    const double picture = PictureUnits(w);
    if (picture > 0 && pictureLeft_) {
      if (picture > pictureMost_ || picture > pictureLeft_()) {
        refusal_ = Refusal::TooDear;
        return false;
      }
    }
    // A picture's part is not held to one call's share: it has its own.
    const double price = WorkUnits(w, 0);
    if (price - picture > most_) {
      refusal_ = Refusal::TooDear;
      return false;
    }
    if (price > left_()) {
      refusal_ = Refusal::NoRoom;
      return false;
    }
  }
  Add(work_, w);
  return true;
}

void TWorkMeterCanvas::Refused(bool replaced) {
  const Refusal why = refusal_;
  if (replaced)
    work_.outlined += 1;
  else if (why == Refusal::NoRoom)
    cutShort_ += 1;
  else
    work_.leftOut += 1;
  if (why == Refusal::NoRoom) spent_ = true;
}

void TWorkMeterCanvas::Clear(uint32_t argb) {
  work_.calls += 1;
  work_.fillPx += static_cast<double>(Width()) * Height();
  Sync();
  inner_.Clear(argb);
}

void TWorkMeterCanvas::DrawLine(double x1, double y1, double x2, double y2) {
  TCanvasWork w;
  w.calls = 1, w.segments = 1;
  AddStroke(w, SegmentPx(x1, y1, x2, y2));
  if (!Take(w)) return Refused(false);
  Sync();
  inner_.DrawLine(x1, y1, x2, y2);
}

// A dot costs what checking its price would.
void TWorkMeterCanvas::DrawDot(double x, double y, uint32_t argb) {
  work_.calls += 1;
  Sync();
  inner_.DrawDot(x, y, argb);
}

bool TWorkMeterCanvas::Outline(const TRectF& r) {
  TCanvasWork w;
  w.calls = 1, w.segments = 4;
  AddStroke(w, RectPx(r));
  if (!Take(w)) return false;
  Sync();
  inner_.DrawRect(r);
  return true;
}

void TWorkMeterCanvas::DrawRect(const TRectF& r) {
  if (!Outline(r)) Refused(false);
}

void TWorkMeterCanvas::DrawRoundRect(const TRectF& r, double rx, double ry) {
  TCanvasWork w;
  w.calls = 1, w.segments = 4, w.curves = 1;
  AddStroke(w, RectPx(r));
  if (!Take(w)) return Refused(false);
  Sync();
  inner_.DrawRoundRect(r, rx, ry);
}

void TWorkMeterCanvas::DrawEllipse(const TRectF& r) {
  TCanvasWork w;
  w.calls = 1, w.curves = 1;
  AddStroke(w, ArcPx((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, r.Width() / 2, r.Height() / 2, 360));
  if (!Take(w)) return Refused(false);
  Sync();
  inner_.DrawEllipse(r);
}

void TWorkMeterCanvas::DrawArc(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) {
  TCanvasWork w;
  w.calls = 1, w.curves = 1;
  AddStroke(w, ArcPx(cx, cy, rx, ry, sweepDeg));
  if (!Take(w)) return Refused(false);
  Sync();
  inner_.DrawArc(cx, cy, rx, ry, startDeg, sweepDeg);
}

void TWorkMeterCanvas::DrawPolyline(const TPointF* p, int32_t n) {
  TCanvasWork w;
  w.calls = 1, w.segments = std::max(n - 1, 0);
  AddStroke(w, PolyPx(p, n, false));
  if (!Take(w)) return Refused(false);
  Sync();
  inner_.DrawPolyline(p, n);
}

bool TWorkMeterCanvas::PolygonOutline(const TPointF* p, int32_t n) {
  TCanvasWork w;
  w.calls = 1, w.segments = std::max(n, 0);
  AddStroke(w, PolyPx(p, n, true));
  if (Take(w)) {
    Sync();
    inner_.DrawPolygon(p, n);
    return true;
  }
  if (refusal_ != Refusal::TooDear || n < 2) return false;
  // Too long for one call: drawn as polylines that each are not, while
  // the budget has room for them.
  const Refusal why = refusal_;
  std::vector<TPointF> ring(p, p + n);
  ring.push_back(p[0]);
  bool drew = false;
  size_t from = 0;
  while (from + 1 < ring.size()) {
    TCanvasWork piece;
    piece.calls = 1;
    size_t to = from;
    double len = 0;
    for (size_t k = from + 1; k < ring.size(); ++k) {
      TCanvasWork more = piece;
      const double seg = SegmentPx(ring[k - 1].X, ring[k - 1].Y, ring[k].X, ring[k].Y);
      more.segments = static_cast<double>(k - from);
      AddStroke(more, len + seg);
      if (to > from && WorkUnits(more, 0) > most_) break;
      to = k, len += seg;
    }
    piece.segments = static_cast<double>(to - from);
    AddStroke(piece, len);
    if (!Take(piece)) {
      if (refusal_ == Refusal::NoRoom) spent_ = true;
      break;
    }
    Sync();
    inner_.DrawPolyline(ring.data() + from, static_cast<int32_t>(to - from + 1));
    drew = true;
    from = to;
  }
  refusal_ = why;
  return drew;
}

void TWorkMeterCanvas::DrawPolygon(const TPointF* p, int32_t n) {
  if (!PolygonOutline(p, n)) Refused(false);
}

bool TWorkMeterCanvas::PathOutline(const TCanvasPath& path) {
  TCanvasWork w;
  w.calls = 1;
  Pieces(w, path);
  AddStroke(w, PathPx(path));
  if (!Take(w)) return false;
  Sync();
  inner_.DrawPath(path);
  return true;
}

void TWorkMeterCanvas::DrawPath(const TCanvasPath& path) {
  if (!PathOutline(path)) Refused(false);
}

void TWorkMeterCanvas::FillRect(const TRectF& r) {
  TCanvasWork w;
  w.calls = 1, w.segments = 4;
  Bounds b;
  AddRect(b, r);
  AddFill(w, Area(b));
  if (!Take(w)) {
    const Refusal why = refusal_;
    const bool outlined = Outline(r);
    refusal_ = why;
    return Refused(outlined);
  }
  Sync();
  inner_.FillRect(r);
}

void TWorkMeterCanvas::FillEllipse(const TRectF& r) {
  TCanvasWork w;
  w.calls = 1, w.curves = 1;
  Bounds b;
  AddRect(b, r);
  AddFill(w, Area(b));
  w.edgePx = ArcPx((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, r.Width() / 2, r.Height() / 2, 360);
  if (!Take(w)) return Refused(false);
  Sync();
  inner_.FillEllipse(r);
}

void TWorkMeterCanvas::FillPolygon(const TPointF* p, int32_t n) {
  TCanvasWork w;
  w.calls = 1, w.segments = std::max(n, 0);
  Bounds b;
  for (int32_t i = 0; i < n; ++i) AddPoint(b, p[i].X, p[i].Y);
  AddFill(w, Area(b));
  // The rows' cells first: the bands' walks follow from them.
  w.crossingPx = Crossings(p, n, w.rowCellsSquared);
  w.fillEdgePx = PolyCellsPx(p, n);
  if (!Take(w)) {
    const Refusal why = refusal_;
    const bool outlined = PolygonOutline(p, n);
    refusal_ = why;
    return Refused(outlined);
  }
  Sync();
  inner_.FillPolygon(p, n);
}

void TWorkMeterCanvas::FillPath(const TCanvasPath& path) {
  TCanvasWork w;
  w.calls = 1;
  Bounds b;
  AddPath(b, path);
  AddFill(w, Area(b));
  Pieces(w, path);
  w.edgePx = PathPx(path);
  w.crossingPx = PathCrossings(path, w.rowCellsSquared);
  if (!Take(w)) {
    const Refusal why = refusal_;
    const bool outlined = PathOutline(path);
    refusal_ = why;
    return Refused(outlined);
  }
  Sync();
  inner_.FillPath(path);
}

// A glyph fills about its em square, however large the box it is given.
void TWorkMeterCanvas::FillText(const TRectF& r, const std::u16string& s, bool wordWrap, double opacity,
                                TTextAlign hAlign, TTextAlign vAlign) {
  TCanvasWork w;
  w.calls = 1;
  const double n = static_cast<double>(s.size());
  Bounds b;
  AddRect(b, r);
  const double em = Finite(Font().size) * LinearScale();
  w.glyphs = n;
  w.glyphPx = std::min(Area(b), Finite(n * em * em));
  if (!Take(w)) {
    const Refusal why = refusal_;
    const bool boxed = Outline(r);
    refusal_ = why;
    return Refused(boxed);
  }
  Sync();
  inner_.FillText(r, s, wordWrap, opacity, hAlign, vAlign);
}

void TWorkMeterCanvas::FillGlyph(const TRectF& r, const std::u16string& s) {
  TCanvasWork w;
  w.calls = 1;
  Bounds b;
  AddRect(b, r);
  const TMatrix& m = Matrix();
  // The em square through the matrix: glyphs are stretched to their boxes.
  const double em = Finite(Font().size);
  const double area = em * em * Finite(std::fabs(m.m11 * m.m22 - m.m12 * m.m21));
  w.glyphs = 1;
  w.glyphPx = std::min(Area(b), Finite(area));
  if (!Take(w)) {
    const Refusal why = refusal_;
    const bool boxed = Outline(r);
    refusal_ = why;
    return Refused(boxed);
  }
  Sync();
  inner_.FillGlyph(r, s);
}

void TWorkMeterCanvas::DrawBitmap(const TBitmap& bmp, const TRectF& src, const TRectF& dst, double opacity) {
  TCanvasWork w;
  w.calls = 1;
  Bounds b;
  AddRect(b, dst);
  const double shown = Area(b);
  w.imagePx = shown;
  // The source is read over the part of it that lands on the canvas, and
  // at most the four pixels each pixel drawn is filtered from.
  const double sw = std::min(Finite(std::max(src.Left, src.Right)), double(bmp.Width())) -
                    std::max(Finite(std::min(src.Left, src.Right)), 0.0);
  const double sh = std::min(Finite(std::max(src.Top, src.Bottom)), double(bmp.Height())) -
                    std::max(Finite(std::min(src.Top, src.Bottom)), 0.0);
  const double whole = (b.x1 - b.x0) * (b.y1 - b.y0);
  if (sw > 0 && sh > 0 && shown > 0 && whole > 0)
    w.pictureSrcPx = std::min(sw * sh * std::min(1.0, shown / whole), 4 * shown);
  if (!Take(w)) {
    const Refusal why = refusal_;
    const bool framed = Outline(dst);
    refusal_ = why;
    Refused(framed);
    if (framed) work_.outlined -= 1, work_.framed += 1;
    return;
  }
  Sync();
  inner_.DrawBitmap(bmp, src, dst, opacity);
}

void TWorkMeterCanvas::AddWork(OffWork kind, double n) {
  // Work that cannot be priced spends the budget whole: nothing is taken
  // from it, so what is spent never falls.
  if (!(n >= 0 && std::isfinite(n))) {
    spent_ = true;
    inner_.AddWork(kind, n);
    return;
  }
  switch (kind) {
    case OffWork::DashPiece: work_.dashPieces += n; break;
    case OffWork::Chord: work_.chords += n; break;
    case OffWork::PatternedCurve: work_.patternedCurves += n; break;
    case OffWork::DecodePx: work_.decodePx += n; break;
    case OffWork::PictureSrcPx: work_.pictureSrcPx += n; break;
    case OffWork::FreshBytes: work_.freshBytes += n; break;
    case OffWork::PictureFileBytes: work_.pictureFileBytes += n; break;
  }
  // A meter over another one counts it there too.
  inner_.AddWork(kind, n);
}

}  // namespace qm
