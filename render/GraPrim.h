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
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/BlockTrans.h"
#include "core/UnitVal.h"
#include "render/Canvas.h"
#include "render/JwImage.h"
#include "render/TextDraw.h"

namespace qm {

class TDrawBudget;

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

// ClipLine against the view window; 2 (outside) also when the cut ends
// come out as no finite numbers.
int32_t ClipToView(double& x1, double& y1, double& x2, double& y2);

// x rounded to the nearest integer, halves to the even one.
double RoundTiesEven(double x);

// Chords of a patterned curve px pixels long: 72 from 144 pixels on, else
// one per 2 pixels (halves to even), at least 2.
int32_t ChordCount(double px);

// A sweep of more than a full turn draws what one full turn draws.
inline double OneTurnAtMost(double da) {
  constexpr double kTurn = 6.283185307179586;
  return std::fabs(da) > kTurn ? std::copysign(kTurn, da) : da;
}

// A dash pattern whose runs of consecutive gaps (around its end too) are
// joined into one gap each, for walks whose gaps draw nothing: a run of
// tiny gaps costs one piece, not one each. n stays 0 when no two gaps
// follow each other; the pattern is then walked as it is.
struct TGapRuns {
  static constexpr int32_t kMax = 32;
  double pa[kMax];      // the joined elements
  int32_t n = 0;
  int32_t of[kMax];     // the joined element each element is part of
  double before[kMax];  // the length of its run before each element
  int32_t first[kMax];  // the first element of each joined one
  int32_t count[kMax];  // and how many it holds
  // e: n elements, at most kMax, finite.
  void Build(const double* e, int32_t n);
};

namespace walkdetail {
template <class Piece>
bool Walk(const double* pa, int32_t n, int32_t& k, double& used, double remaining, int32_t maxPieces,
          uint64_t& walked, Piece& piece) {
  for (int32_t pieces = 0; pieces < maxPieces; ++pieces) {
    const double len = std::clamp(std::fabs(pa[k]) - used, 0.0, remaining);
    ++walked;
    piece(pa[k], len, remaining - len <= 1e-14);
    remaining -= len;
    if (remaining <= 1e-14) {
      used += len;
      return true;
    }
    used = 0;
    k = k + 1 < n ? k + 1 : 0;
  }
  used = 0;
  return false;
}
}  // namespace walkdetail

// Walks the n elements of a dash pattern (dashes not negative, gaps
// negative) along `remaining` units, from element k with `used` of it gone,
// calling piece(element, length, last) for each piece in order, and adds
// the pieces walked to `walked`. With runs (built from the same elements)
// each run of gaps is one piece, its element the joined gap; a pattern of
// gaps only is one call for the whole way. Leaves k and
// used at the phase where the walk ended; false when it stopped after
// maxPieces (used is then 0), the rest of the way not walked.
template <class Piece>
bool WalkDashes(const double* pa, int32_t n, const TGapRuns* runs, int32_t& k, double& used, double remaining,
                int32_t maxPieces, uint64_t& walked, Piece&& piece) {
  if (!runs || runs->n == 0) return walkdetail::Walk(pa, n, k, used, remaining, maxPieces, walked, piece);
  int32_t j = runs->of[k];
  double u = runs->before[k] + used;
  bool whole = true;
  if (runs->n == 1) {
    // Gaps only: the way is stepped over at once, its pieces counted all
    // the same; one piece covers it.
    const double period = -runs->pa[0];
    const double first = std::clamp(period - u, 0.0, remaining);
    double rest = remaining - first, pieces = 1;
    if (rest <= 1e-14) {
      u += first;
    } else {
      const double q = std::max(1.0, std::ceil((rest - 1e-14) / period));
      pieces += q;
      u = rest - (q - 1) * period;
    }
    if (pieces > maxPieces) {
      walked += static_cast<uint64_t>(maxPieces);
      k = 0;
      used = 0;
      return false;
    }
    walked += static_cast<uint64_t>(pieces);
    piece(runs->pa[0], remaining, true);
  } else {
    whole = walkdetail::Walk(runs->pa, runs->n, j, u, remaining, maxPieces, walked, piece);
  }
  // Back to the element of the pattern the walk ended in.
  int32_t e = runs->first[j];
  for (int32_t c = 1; c < runs->count[j] && u > std::fabs(pa[e]); ++c) {
    u -= std::fabs(pa[e]);
    e = e + 1 < n ? e + 1 : 0;
  }
  k = e;
  used = u;
  return whole;
}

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
  // dot brush and empties both shared point buffers; texts follow rules.
  TGraphBase(TCanvas* Ca, const TextRules& rules);
  // Destroy: frees the dot brush and empties both shared point buffers.
  ~TGraphBase();
  TGraphBase(const TGraphBase&) = delete;
  TGraphBase& operator=(const TGraphBase&) = delete;

  TCanvas* C;  // never null
  // The drawing's work budget while one is in force, else null: long walks
  // within one entity stop at it.
  const TDrawBudget* Budget = nullptr;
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

  // ---- Images (GraImage.cpp), the same in both renderers ----
  // Placement by fit mode Fm (1 width kept, 2 height kept, 3 inside and
  // centred, else stretched), and trimmed, zoomed and turned images.
  int32_t GLImage(double x1, double y1, double x2, double y2, int32_t Fm, const std::u16string& fn);
  int32_t GLImage2(double x1, double y1, double x2, double y2, double drx, double dry, double drr, double dan,
                   const std::u16string& fn);
  // The same for a source already resolved (bound images).
  int32_t GLImage(double x1, double y1, double x2, double y2, int32_t Fm, const TJwImageSource& src);
  int32_t GLImage2(double x1, double y1, double x2, double y2, double drx, double dry, double drr, double dan,
                   const TJwImageSource& src);
  // While on, each image file is decoded once, and kept while the images
  // kept stay within the limit; off frees the images.
  void SetImageCaching(bool on);
  // The bytes of decoded images kept while caching is on; never above the
  // limit (kImageCacheBytes unless set).
  uint64_t ImageCacheBytes() const { return imgCacheBytes_; }
  static constexpr uint64_t kImageCacheBytes = uint64_t(256) << 20;
  void SetImageCacheLimit(uint64_t bytes) { imgCacheLimit_ = bytes; }

  // ---- Texts (GraText2.cpp), by the renderer's rules ----
  // One character as a glyph box of base-point code Fm (0..8) at (x, y).
  int32_t GLAText1(double x, double y, double h, double w, double a, int32_t Fm, const std::u16string& s);
  // A string from its bottom-left corner (xx, yy) along ang; f "@..." writes vertically.
  int32_t GLAText2(double xx, double yy, double ang, double h, double w, double sp, int32_t Ftyp,
                   const std::u16string& f, const std::u16string& s);
  // A text entity between two points: fitting codes, text expressions, control codes.
  int32_t GLAText3(double x1, double y1, double x2, double y2, double h, double w, double sp, int32_t Ftyp,
                   const std::u16string& f, const std::u16string& s);
  // Does the work; its "now" of the text expressions is taken when the renderer is created.
  TextPainter Texts;

 protected:
  // The view is usable: a finite scale above 0 and a finite window.
  static bool ViewOk();
  // The two world points on the screen: draw between them when they are
  // more than 2 pixels apart (|dx| + |dy|), else a dot at the first; 0 or 2.
  int32_t ShapeOrDot(double x1, double y1, double x2, double y2,
                     void (TGraphBase::*draw)(double, double, double, double));
  // Dot at the transformed world point when it lies inside the window.
  void DotIfInside(double x, double y);
  // The 73 points of an elliptic arc (t from sa by da / 72) appended to
  // gWorldPnt, each through the block transform when bl is given.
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
  // The n chords of an elliptic arc (t from sa by da / n, each point
  // through bl when given), each drawn by line(x1, y1, x2, y2): 1 when every
  // chord was outside, else 0.
  template <class Line>
  static int32_t AlongChords(double cx, double cy, double r, double h, double a, double sa, double da, int32_t n,
                             const TBlockTrans* bl, Line&& line) {
    TEllipseWalk walk(cx, cy, r, h, a, sa, da / n, bl);
    double x0 = 0, y0 = 0;
    int32_t outside = 0;
    for (int32_t i = 0; i <= n; ++i) {
      double x, y;
      walk.Next(x, y);
      if (i > 0 && line(x0, y0, x, y) == kGLOutside) ++outside;
      x0 = x;
      y0 = y;
    }
    return outside == n ? kGLOutside : kGLDrawn;
  }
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
  // is outside (unless filled and the ring holds the whole view); 2 when
  // the clipped segments measure at most 2 pixels (the dot drawn); 0 when
  // they are to be drawn.
  int32_t JudgeWorld(int32_t n, bool filled = false);


 private:
  // An image file as far as drawing it needs: whether it decodes, its
  // size, and its pixels when they are to be shown.
  struct TImageLoad {
    std::shared_ptr<const TBitmap> bmp;
    int32_t w = 0, h = 0;
    bool ok = false;
    bool framed = false;  // not decoded, past what pictures may spend: its frame is drawn
  };
  // wantPixels tells from the image's size whether its pixels will show;
  // when not, it is decoded only as far as to know that it decodes.
  TImageLoad LoadImage(const TJwImageSource& src, const std::function<bool(int32_t w, int32_t h)>& wantPixels);
  struct TImageCacheEntry {
    TJwImageSource src;
    TImageLoad img;  // bmp null when it was not kept
  };
  std::vector<TImageCacheEntry> imgCache_;
  uint64_t imgCacheBytes_ = 0;
  uint64_t imgCacheLimit_ = kImageCacheBytes;
  bool imgCacheOn_ = false;
  std::unique_ptr<TLargeReuse> reuse_;
};

}  // namespace qm

using qm::TGraphBase;
using qm::TStrokeBrush;
