#pragma once
// The screen and world primitives that both canvas renderers share (TGraph
// for Zelk drawings, TGraph2 for the Jw_cad formats): the binding to a
// canvas, the world-to-screen transform of the view (gViewMinX, gViewMinY,
// gViewScale, gViewHeight of UnitVal), clipping against the view window,
// and the shared point buffers gScreenPnt and gWorldPnt.
//
// Screen calls (G...) take canvas pixels and return nothing. World calls
// (GL...) take drawing units and radians and return a result code:
//   0 drawn, 1 wholly outside the view window (also for a coordinate, radius
//   or view scale that is not a finite number), 2 too small on screen (one
//   dot, or nothing when the dot would lie outside), 3 nothing to draw.
#include <cmath>
#include <cstdint>

#include "core/UnitVal.h"
#include "render/Canvas.h"

namespace qm {

// The renderers' own dot brush: one pixel, in the pen's colour.
struct TStrokeBrush {
  uint32_t color = 0xFF000000u;
  double thickness = 1.0;
};

// Result codes of the world calls.
inline constexpr int32_t kGLDrawn = 0;
inline constexpr int32_t kGLOutside = 1;
inline constexpr int32_t kGLDot = 2;
inline constexpr int32_t kGLNothing = 3;

// The step of whole ellipses: 5 degrees in radians.
inline constexpr double kStep5Deg = 0.0872664625997165;

// True when every argument is a finite number.
inline bool AllFinite(double a) { return std::isfinite(a); }
template <class... T>
inline bool AllFinite(double a, T... rest) {
  return std::isfinite(a) && AllFinite(rest...);
}

// x rounded to the nearest integer, halves to the even one.
double RoundTiesEven(double x);

// Empty the shared point buffers, keeping their capacity (between calls).
void ClearWorldPnt();
void ClearScreenPnt();
// Sets gWorldPnt's length and gWorldPntN to n together.
void SetWorldPntN(int32_t n);
// Empty both buffers and release their storage (renderer creation and end).
void ReleaseSharedPointBuffers();

class TGraphBase {
 public:
  // Create: binds the canvas (not owned; null draws nothing), creates the
  // dot brush and empties both shared point buffers.
  explicit TGraphBase(TCanvas* Ca);
  // Destroy: frees the dot brush and empties both shared point buffers.
  ~TGraphBase();
  TGraphBase(const TGraphBase&) = delete;
  TGraphBase& operator=(const TGraphBase&) = delete;

  TCanvas* C;  // never null
  TStrokeBrush* br0;

  // ---- Pen ----
  void GCls(uint32_t col);
  // Stroke col, wid pixels, round caps, miter joins, dash by typ (1 dash,
  // 2 dot, 3 dash-dot, 4 dash-dot-dot, else solid); fill and dot brush col.
  void GPenSet(uint32_t col, uint32_t typ, uint32_t wid);

  // ---- Transform ----
  void GLTransPt(double x1, double y1, double& x2, double& y2) const {
    x2 = (x1 - gViewMinX) * gViewScale;
    y2 = gViewHeight - (y1 - gViewMinY) * gViewScale;
  }

  // ---- Screen primitives ----
  void GTen(double x, double y);
  void GLine(double x1, double y1, double x2, double y2);
  void GBox(double x1, double y1, double x2, double y2);
  void GRBox(double x1, double y1, double x2, double y2, double rx, double ry);
  void GCircle(double x, double y, double r);
  void GEllipse(double x1, double y1, double x2, double y2);
  // Degrees, counter-clockwise on the screen.
  void GArc(double x, double y, double r, double sa, double da);
  void GEllipseArc(double x, double y, double rx, double ry, double sa, double da);
  void GPolyline();
  void GPolygon();
  void GSolid();

  // ---- World primitives ----
  int32_t GLLine(double x1, double y1, double x2, double y2);
  int32_t GLBox(double x1, double y1, double x2, double y2);
  int32_t GLBoxA(double x1, double y1, double x2, double y2, double a);
  int32_t GLEllipse(double cx, double cy, double r, double h, double a);
  int32_t GLEllipseArc(double cx, double cy, double r, double h, double a, double sa, double da);
  int32_t GLPolyline();
  int32_t GLSolid();
  int32_t GLSolidCircle(double cx, double cy, double r);
  int32_t GLSolidArc(int32_t sty, double cx, double cy, double r, double h, double a, double sa,
                     double da, double zf);

 protected:
  // The view is usable: a finite scale above 0 and a finite window.
  static bool ViewOk();
  // Dot at the transformed world point when it lies inside the window.
  void DotIfInside(double x, double y);
  // The 73 points of an elliptic arc (t from sa by da / 72) appended to
  // gWorldPnt, each through the block transform when bl is given.
  struct TBlockTrans {
    double bx, by, b1, b2, b3, b4, sc;
    void Map(double x, double y, double& ox, double& oy) const {
      ox = (bx + b1 * x + b2 * y) / sc;
      oy = (by + b3 * x + b4 * y) / sc;
    }
  };
  // Points of an elliptic arc one after another: t from sa, step added
  // after each point; the angle's sine and cosine carried by rotation.
  class TEllipseWalk {
   public:
    TEllipseWalk(double cx, double cy, double r, double h, double a, double sa, double step,
                 const TBlockTrans* bl);
    void Next(double& x, double& y);

   private:
    double cx_, cy_, r_, rh_, ca_, sa_, c_, s_, cs_, ss_;
    const TBlockTrans* bl_;
  };
  static void AppendEllipse(double cx, double cy, double r, double h, double a, double sa, double step,
                            int32_t n, const TBlockTrans* bl);
  // The 73-point outline through GLPolyline, the world buffer emptied after.
  int32_t EllipseOutline(double cx, double cy, double r, double h, double a, double sa, double step,
                         const TBlockTrans* bl);
  // The world buffer's filled shape or outline of a solid arc; 3 for an
  // unknown style. band146: the band without its closing point.
  int32_t SolidArcShape(int32_t sty, double cx, double cy, double r, double h, double a, double sa,
                        double da, double zf, const TBlockTrans* bl);
  // What GLPolyline and GLSolid do with the first n points of gWorldPnt:
  // 1 when a point is not finite, all lie beyond one edge or every segment
  // is outside; 2 when the clipped segments measure at most 2 pixels (the
  // dot drawn); 0 when they are to be drawn.
  int32_t JudgeWorld(int32_t n);
};

}  // namespace qm

using qm::TGraphBase;
using qm::TStrokeBrush;
