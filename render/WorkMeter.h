#pragma once
// A canvas that passes every call on to another one and meters the work
// each asks of it: what a back end's rasteriser pays, measured on the
// canvas (pixels clipped to it) from the call's own numbers, never timed.
// Put it in place of a renderer's canvas while the work is to be metered;
// it takes the other canvas's state on creation and gives it every change
// before each call, so what reaches the pixels is the same.
#include <cstdint>
#include <functional>

#include "render/Canvas.h"

namespace qm {

// What the metered calls asked for, by kind.
struct TCanvasWork {
  double calls = 0;     // drawing calls, dots among them
  double segments = 0;  // straight pieces of outlines and fills: lines, polyline and polygon edges
  double curves = 0;    // ellipses, arcs and rounded corners, outlined or filled
  double edgePx = 0;    // the pixels of the curved edges of fills
  double strokePx = 0;  // solid strokes up to 1.5 pixels wide: their length in pixels
  double wideLen = 0;   // wider solid strokes: their length in pixels ...
  double widePx = 0;    // ... and length times width
  double dashPx = 0;    // dashed strokes: length times width (at least 1)
  double fillPx = 0;    // fills: the pixels their bounding boxes cover
  double imagePx = 0;   // pictures: the pixels they are stretched over
  double glyphs = 0;    // characters
  double glyphPx = 0;   // the pixels their boxes cover
  double dashPieces = 0;  // pieces of dash patterns walked, gaps among them
  double chords = 0;      // chords curves were walked along
  double patternedCurves = 0;  // curves walked along their chords, each set up once
  double decodePx = 0;    // pixels of pictures decoded, as 32-bit pixels (a one-bit one at its share)
  double pictureSrcPx = 0;  // source pixels pictures read while scaled or drawn
  double freshBytes = 0;    // fresh memory pictures were decoded into (its pages faulted in and cleared)
  double pictureFileBytes = 0;  // bytes of picture files read and priced, decoded or not
  // Fills some row crosses more than twice: the crossings of every pixel
  // row, times the edges' mean length in pixels ...
  double crossingPx = 0;
  // ... and the pixels of the boxes of fills in a gradient or a bitmap tile
  // (counted in fillPx too), and those of a tile over its width: a tile is
  // blended a run of at most its width at a time.
  double gradientPx = 0;
  double tilePx = 0;
  double tileRunPx = 0;
  // The straight edges of polygon fills, in pixels across and down
  // (|dx| + |dy|; an upright edge a tenth of its rows) past the first 9 of
  // each, which its segment pays for, once for every band of rows the
  // rasteriser takes that the edge reaches into: it walks each edge whole
  // in each such band, however far beyond the canvas it runs.
  double fillEdgePx = 0;
  // The cells of partial cover each row of a fill keeps, squared and
  // summed over the canvas's rows: the rasteriser walks a row's list of
  // them to place every new one.
  double rowCellsSquared = 0;
  // Calls not made as asked because they cost more than the share one call
  // may have or than the budget had left: fills drawn as their outlines
  // and texts as their boxes, pictures as their frames, or left out.
  double outlined = 0;
  double framed = 0;
  double leftOut = 0;
};

// The work metered, in units of about a nanosecond; layout counts the steps
// of text layout.
double WorkUnits(const TCanvasWork& w, uint64_t layout);
// The part of it pictures spent: decoding, sources read, pixels covered.
double PictureUnits(const TCanvasWork& w);

class TWorkMeterCanvas final : public TCanvas {
 public:
  explicit TWorkMeterCanvas(TCanvas& inner);
  // A meter over another one is made from it as a canvas, never copied.
  TWorkMeterCanvas(const TWorkMeterCanvas&) = delete;
  TWorkMeterCanvas& operator=(const TWorkMeterCanvas&) = delete;
  // Gives the inner canvas the state in force (also done before each call).
  void Sync();

  const TCanvasWork& Work() const { return work_; }
  TCanvas& Inner() const { return inner_; }
  // From now on every call is priced before it is made: one dearer than
  // most, or than left() returns, is not made as asked (see TCanvasWork).
  // Once a call found too little left, Spent() is true.
  // Pictures (decoding, sources read, pixels covered) are priced against
  // their own pictureLeft() and pictureMost, apart from the rest.
  void Limit(std::function<double()> left, double most, std::function<double()> pictureLeft, double pictureMost);
  bool Spent() const { return spent_; }
  // Calls refused for want of room with nothing drawn in their place: the
  // entity they belong to is then not drawn in full, and is counted as
  // such by the drawer, not as a call here.
  uint64_t CutShort() const { return cutShort_; }

  int32_t Width() const override { return inner_.Width(); }
  int32_t Height() const override { return inner_.Height(); }
  void BeginScene() override { inner_.BeginScene(); }
  void EndScene() override { inner_.EndScene(); }
  void Clear(uint32_t argb) override;
  void DrawLine(double x1, double y1, double x2, double y2) override;
  void DrawDot(double x, double y, uint32_t argb) override;
  void DrawRect(const TRectF& r) override;
  void DrawRoundRect(const TRectF& r, double rx, double ry) override;
  void DrawEllipse(const TRectF& r) override;
  void DrawArc(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) override;
  void DrawPolyline(const TPointF* p, int32_t n) override;
  void DrawPolygon(const TPointF* p, int32_t n) override;
  void DrawPath(const TCanvasPath& path) override;
  void FillRect(const TRectF& r) override;
  void FillEllipse(const TRectF& r) override;
  void FillPolygon(const TPointF* p, int32_t n) override;
  void FillPath(const TCanvasPath& path) override;
  void FillText(const TRectF& r, const std::u16string& s, bool wordWrap, double opacity, TTextAlign hAlign,
                TTextAlign vAlign) override;
  void FillGlyph(const TRectF& r, const std::u16string& s) override;
  void DrawBitmap(const TBitmap& b, const TRectF& src, const TRectF& dst, double opacity) override;
  void AddWork(OffWork kind, double n) override;
  bool MayDecode(double px, double freshBytes) override;
  void RunDrawing(const std::function<void()>& draw) override { inner_.RunDrawing(draw); }

 private:
  // A stroke of len pixels in the stroke in force.
  void AddStroke(TCanvasWork& w, double len) const;
  // Outlines made in place of fills, pictures and texts: false when not made.
  bool Outline(const TRectF& r);
  bool PolygonOutline(const TPointF* p, int32_t n);
  bool PathOutline(const TCanvasPath& path);
  // The length on the canvas of the segment between two points drawn in.
  double SegmentPx(double x1, double y1, double x2, double y2) const;
  double PolyPx(const TPointF* p, int32_t n, bool closed) const;
  // fillEdgePx of a polygon fill's ring.
  double PolyCellsPx(const TPointF* p, int32_t n) const;
  double RectPx(const TRectF& r) const;
  // An elliptic outline's length, or 0 when its box misses the canvas.
  double ArcPx(double cx, double cy, double rx, double ry, double sweepDeg) const;
  double PathPx(const TCanvasPath& path) const;
  // The segments and curves of a path.
  void Pieces(TCanvasWork& w, const TCanvasPath& path) const;
  // The pixels of the canvas a box of points drawn in covers.
  struct Bounds {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  };
  void AddPoint(Bounds& b, double x, double y) const;
  void AddRect(Bounds& b, const TRectF& r) const;
  void AddPath(Bounds& b, const TCanvasPath& path) const;
  double Area(const Bounds& b) const;
  // How much the matrix stretches lengths and areas.
  double LinearScale() const;

  // Whether a call of that work may be made: if so it is counted. When it
  // may not, Refused() tells why.
  enum class Refusal { None, TooDear, NoRoom };
  bool Take(const TCanvasWork& w);
  // After a call was refused: one in its place (or none) is made, then a
  // refusal for want of room spends the budget.
  void Refused(bool replaced);
  // crossingPx of the ring from point to point (closed), the points as
  // drawn in, and of a path; rowCellsSquared into cellsSquared.
  double Crossings(const TPointF* p, int32_t n, double& cellsSquared) const;
  double PathCrossings(const TCanvasPath& path, double& cellsSquared) const;
  // The fill's box pixels, counted by the brush in force.
  void AddFill(TCanvasWork& w, double px) const;

  TCanvas& inner_;
  TCanvasWork work_;
  std::function<double()> left_, pictureLeft_;
  double most_ = 0, pictureMost_ = 0;
  Refusal refusal_ = Refusal::None;
  bool spent_ = false;
  uint64_t cutShort_ = 0;
};

}  // namespace qm
