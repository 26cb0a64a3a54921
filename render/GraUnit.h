#pragma once
// Unit GraUnit: TGraph, the canvas renderer of Zelk drawings. It has the
// screen and world primitives and the images of TGraphBase; the Zelk drawing
// sets its colour and width in pixels and a dash pattern of up to 12
// elements in drawing units, which the patterned calls walk along lines,
// arcs and polylines with a phase carried from one segment to the next.
// Besides: Bezier curves, scaled point arrays, dot-pattern, gradient and
// bitmap fills, line-end symbols; its texts (GLAText1..3) follow the Zelk
// rules.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Func_2.h"
#include "render/GraPrim.h"

namespace qm {

// The Zelk renderer's text rules: full-width is what takes two Shift-JIS
// bytes, every UTF-16 unit is a character, vertical glyphs exchange height
// and width, fewer expression codes, a fixed "^$" colour table, and unfit
// texts shown as their line.
const TextRules& ZelkTextRules();

class TGraph : public TGraphBase {
 public:
  // Create: as TGraphBase; the pattern starts empty (solid).
  explicit TGraph(TCanvas* Ca);
  ~TGraph();

  static constexpr int32_t kPatMax = 12;

  // ---- Dash pattern: dashes at even indexes (positive), gaps at odd ones
  // (negative), drawing units ----
  double LtypPat[kPatMax] = {};
  int32_t LtypPatN = 0;   // elements in use, 0..12; 0 is solid
  double LtypPatP = 0;    // period: the sum of the lengths
  int32_t LastSeg = 0;    // phase: element the next stroke starts in
  double LastLen = 0;     // phase: length of it already used

  // ---- Pens ----
  // Stroke, solid fill and dot colour (ARGB).
  void GPenSetColor(uint32_t col);
  // Stroke thickness in pixels.
  void GPenSetWidth(uint32_t wid);
  // The first sg elements of pa (sg clamped to 0..12 and to pa's length);
  // the phase stays as it is.
  void GLPenSetLtypePat(int32_t sg, std::span<const double> pa);
  void GLSetDT();
  // Moves the phase on by l without drawing.
  void GLPassLtypPat(double l);

  // ---- Patterned drawing ----
  // The first and the last 0.5 units solid, the middle patterned.
  int32_t GLLine2(double x1, double y1, double x2, double y2);
  // Patterned when the pattern shows at this scale, else plain.
  int32_t GLLine3(double x1, double y1, double x2, double y2);
  // One patterned line, phase carried.
  int32_t GLLine4(double x1, double y1, double x2, double y2);
  int32_t GLEllipse2(double cx, double cy, double r, double h, double a);
  int32_t GLEllipseArc2(double cx, double cy, double r, double h, double a, double sa, double da);
  // gWorldPnt as a patterned polyline; 3 for fewer than two points.
  int32_t GLPolyline2();
  // Whether a polyline stopped at the work budget since last asked.
  bool TakeStopped() {
    const bool s = stopped_;
    stopped_ = false;
    return s;
  }

  // ---- Curves and point arrays ----
  static void TransBezierSub(double& xp, double& yp, double t, double x1, double x2, double x3, double x4,
                             double y1, double y2, double y3, double y4);
  // gWorldPnt := the cubic segments of the first num points of v, sp steps
  // each, no point repeated.
  void TransBezierToLines(int32_t sp, int32_t num, std::span<const TDPoint> v);
  // The first n points of p times sc: a Bezier curve, a polyline (both
  // patterned) or a polygon filled in the current fill.
  int32_t GLBezier(int32_t n, std::span<const TDPoint> p, double sc);
  int32_t GLPolylin(int32_t n, std::span<const TDPoint> p, double sc);
  int32_t GLPolygon(int32_t n, std::span<const TDPoint> p, double sc);

  // ---- Fills for the next polygon (GraFill.cpp); the caller sets a solid
  // fill again after it ----
  // A tiled dot pattern 1..5 in col (ARGB) on white; other values change nothing.
  void GPolygonPattern(int32_t ptn, uint32_t col);
  // typ 0 linear col1 to col2, 1 linear col2-col1-col2, 2 and 3 radial; the
  // colours as drawings store them (0x00BBGGRR); p1, p2 placed in the box
  // (x1, y1)-(x2, y2); ang unused.
  void GPolygonGrad(int32_t typ, uint32_t col1, uint32_t col2, TDPoint p1, TDPoint p2, double x1, double y1,
                    double x2, double y2, double ang);
  // A tiled bitmap of x by y pixels, d bits per pixel (16, 24 or 32), rows
  // bottom first and padded to 4 bytes; anything else leaves the fill.
  void GPolygonBmp(int32_t x, int32_t y, int32_t d, std::span<const uint8_t> bmp);
  // A line-end symbol at (sx, sy) pointing along an, with an optional
  // extension of the line (ext 2 straight, 4 circular, 6 elliptic; dir 1
  // backwards from a start, 2 from an end, 0 none).
  int32_t GLSymbol(double sx, double sy, double le, double ox, double oy, double r1, double r2, double ea,
                   double an, double pa1, double pa2, uint8_t sty, uint8_t ext, uint8_t exa, uint8_t dir);


 private:
  bool stopped_ = false;
  // The pattern has a length to walk (any scale).
  bool PatternWalkable() const;
  // It shows on screen at the current scale.
  bool PatternUsable() const;
  // The first n points of p times sc into gWorldPnt.
  static void ScaledToWorld(int32_t n, std::span<const TDPoint> p, double sc);
  // The fill a bitmap tile gives, tiled from the canvas origin.
  void SetTileFill(const std::shared_ptr<const TBitmap>& tile);
  // Filled in opaque white, then the fill back in the stroke colour.
  int32_t WhiteSolid();

  struct TPatternTile {
    int32_t ptn;
    uint32_t col;
    std::shared_ptr<const TBitmap> tile;
  };
  struct TBmpTile {
    int32_t x, y, d;
    std::vector<uint8_t> bytes;
    std::shared_ptr<const TBitmap> tile;
  };
  std::vector<TPatternTile> patternTiles_;
  std::vector<TBmpTile> bmpTiles_;
  std::vector<TDPoint> bezierPts_;
  // The fill's gradient as last built: a solid fill between polygons does
  // not make it forget it.
  TGradient grad_;
};

}  // namespace qm

using qm::TGraph;
