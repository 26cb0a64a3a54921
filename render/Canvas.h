#pragma once
// The renderers' 2-D canvas, with no Qt in sight.
//
// How to use it:
// - Draw onto a TCanvas&: a TQtCanvas (render/QtCanvas.h, target
//   qm_render_qt) paints a QImage, a TRecordCanvas (render/RecordCanvas.h)
//   logs every call with its numbers for exact tests. Code that decides what
//   to draw includes only this header and links qm_render.
// - State (stroke, fill, font, matrix) lives in the canvas: set it with the
//   setters, then call the drawing operations, which use the state in force.
//   Setting a state equal to the current one costs one comparison and
//   changes nothing, so callers may set the pen before every entity.
// - Outlines (lines, rectangles, ellipses, arcs, polylines, polygons, paths)
//   use the stroke only; fills (FillPolygon, FillRect, FillEllipse,
//   FillPath) the fill only; FillText fills glyphs with the fill. DrawDot
//   fills one pixel in its own colour and touches no state.
// - Coordinates are canvas pixels (y grows downwards), mapped by the canvas
//   matrix before they reach the pixels. Angles of arcs are degrees,
//   clockwise on the screen (the point at angle t is
//   (cx + rx cos t, cy + ry sin t)). Colours are ARGB (0xAARRGGBB).
// - Put the drawing between BeginScene() and EndScene(); a back end opens
//   its scene itself when drawn on outside one, and EndScene (or the
//   canvas's destruction) finishes it. State survives EndScene.
// - Bitmaps are plain pixel arrays (TBitmap); decoding and encoding files
//   go through a TImageCodec, which the program installs once
//   (SetImageCodec; the Qt one is TQtImageCodec).
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/UnitVal.h"  // TPointF

namespace qm {

// True when every argument is a finite number.
inline bool AllFinite(double a) { return std::isfinite(a); }
template <class... T>
inline bool AllFinite(double a, T... rest) {
  return std::isfinite(a) && AllFinite(rest...);
}

struct TRectF {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  double Width() const { return Right - Left; }
  double Height() const { return Bottom - Top; }
  bool operator==(const TRectF&) const = default;
};

// Affine 2-D matrix acting on row vectors:
//   x' = x * m11 + y * m21 + dx,  y' = x * m12 + y * m22 + dy.
// a * b applies a first, then b.
struct TMatrix {
  double m11 = 1, m12 = 0;
  double m21 = 0, m22 = 1;
  double dx = 0, dy = 0;

  static TMatrix Identity() { return {}; }
  static TMatrix Translation(double tx, double ty);
  static TMatrix Scaling(double sx, double sy);
  // Turns (1, 0) towards (0, 1) for a positive angle (radians): clockwise on
  // a screen whose y axis points down.
  static TMatrix Rotation(double rad);

  void Map(double x, double y, double& ox, double& oy) const {
    ox = x * m11 + y * m21 + dx;
    oy = x * m12 + y * m22 + dy;
  }
  bool IsIdentity() const { return *this == TMatrix{}; }
  bool operator==(const TMatrix&) const = default;
};
TMatrix operator*(const TMatrix& a, const TMatrix& b);

// ---- Stroke ----
enum class TDashKind : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot };
enum class TCapStyle : uint8_t { Flat, Round, Square };
enum class TJoinStyle : uint8_t { Miter, Round, Bevel };

struct TStrokeStyle {
  uint32_t color = 0xFF000000u;
  float thickness = 1.0f;  // pixels
  TDashKind dash = TDashKind::Solid;
  TCapStyle cap = TCapStyle::Flat;
  TJoinStyle join = TJoinStyle::Miter;
  bool operator==(const TStrokeStyle&) const = default;
};

// On and off lengths in pixels, repeated along the stroke, whatever its
// thickness; empty for a solid stroke. Dashed strokes have flat caps.
std::span<const float> DashPattern(TDashKind k);

// ---- Fill ----
enum class TFillKind : uint8_t { None, Solid, Gradient, Bitmap };
enum class TGradientStyle : uint8_t { Linear, Radial };

struct TGradientStop {
  double offset = 0;  // 0..1
  uint32_t color = 0;
  bool operator==(const TGradientStop&) const = default;
};

// Positions are relative to the bounding box of the shape being filled:
// (0, 0) its top-left corner, (1, 1) its bottom-right one.
struct TGradient {
  TGradientStyle style = TGradientStyle::Linear;
  std::vector<TGradientStop> stops;
  double startX = 0, startY = 0;  // linear: from here ...
  double stopX = 1, stopY = 0;    // ... to here
  double centerX = 0.5, centerY = 0.5;  // radial: centre; radius reaches the box's edges
  bool operator==(const TGradient&) const = default;
};

class TBitmap;

struct TFillStyle {
  TFillKind kind = TFillKind::Solid;
  uint32_t color = 0xFF000000u;            // kind Solid
  TGradient gradient;                      // kind Gradient
  std::shared_ptr<const TBitmap> bitmap;   // kind Bitmap: tiled from the canvas origin
  bool operator==(const TFillStyle&) const = default;  // bitmaps compare by identity
};

// ---- Font ----
enum : uint32_t {
  kFontBold = 1,
  kFontItalic = 2,
  kFontUnderline = 4,
  kFontStrikeOut = 8,
};

struct TFontSpec {
  std::u16string family;  // as given; an unknown family falls back to the back end's default
  double size = 12;       // pixels (em height), fractional sizes kept
  uint32_t style = 0;     // kFontBold | kFontItalic | ...
  bool operator==(const TFontSpec&) const = default;
};

enum class TTextAlign : uint8_t { Leading, Center, Trailing };

// ---- Bitmap ----
// Memory for large pixel arrays: mapped in huge pages where the system
// gives them, as each small page of a large picture costs a fault when
// first written. Throws std::bad_alloc when none is left.
void* LargeAllocate(size_t bytes);
void LargeFree(void* p, size_t bytes);
// While a TLargeReuse lives, the largest block freed is kept, and given
// (cleared) to the next request it holds instead of fresh memory, whose
// pages the kernel must fault in and clear: one picture decoded after
// another reuses the same pixels. The last one to go frees the block.
class TLargeReuse {
 public:
  TLargeReuse();
  ~TLargeReuse();
  TLargeReuse(const TLargeReuse&) = delete;
  TLargeReuse& operator=(const TLargeReuse&) = delete;
};
// Whether a request of that many bytes would get fresh memory.
bool LargeIsFresh(size_t bytes);
template <class T>
struct TLargeAllocator {
  using value_type = T;
  TLargeAllocator() = default;
  template <class U>
  TLargeAllocator(const TLargeAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(LargeAllocate(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { LargeFree(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const TLargeAllocator<U>&) const { return true; }
};

// Width x Height pixels, rows from the top, each pixel 0xAARRGGBB (not
// premultiplied). Always a whole, consistent array: a size that is not
// positive (or too large to hold) gives an empty bitmap.
class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int32_t width, int32_t height, uint32_t fill = 0);

  int32_t Width() const { return w_; }
  int32_t Height() const { return h_; }
  bool Empty() const { return w_ <= 0 || h_ <= 0; }
  uint32_t* Bits() { return px_.data(); }
  const uint32_t* Bits() const { return px_.data(); }
  uint32_t Pixel(int32_t x, int32_t y) const;           // 0 outside
  void SetPixel(int32_t x, int32_t y, uint32_t argb);   // nothing outside

 private:
  int32_t w_ = 0;
  int32_t h_ = 0;
  std::vector<uint32_t, TLargeAllocator<uint32_t>> px_;
};

// Decoding and encoding image files in memory.
class TImageCodec {
 public:
  virtual ~TImageCodec() = default;
  // Width and height from the data's header alone; false when the data is
  // not an image this codec reads.
  virtual bool ReadSize(std::span<const uint8_t> data, int32_t& width, int32_t& height) = 0;
  // The whole image; null when it cannot be decoded.
  virtual std::shared_ptr<TBitmap> Decode(std::span<const uint8_t> data) = 0;
  // Whether Decode would give an image, and its size, keeping no pixels
  // (for an image that is only outlined); a codec may do it for less.
  // bytes: what the pixels it decoded held.
  virtual bool DecodedSize(std::span<const uint8_t> data, int32_t& width, int32_t& height, int64_t& bytes) {
    const std::shared_ptr<TBitmap> b = Decode(data);
    if (!b) return false;
    width = b->Width(), height = b->Height();
    bytes = int64_t{width} * height * 4;
    return true;
  }
  // What decoding one of its pixels costs, against one of a colour
  // picture: a scan of one bit a pixel is read and widened for much less.
  virtual double DecodeShare(std::span<const uint8_t> /*data*/) { return 1; }
  // Encodes by the extension (".png", ".bmp", ".jpg", ...; any case); false
  // when the extension names no encoder or encoding fails.
  virtual bool Encode(const TBitmap& bmp, const std::u16string& ext, std::vector<uint8_t>& out) = 0;
};
// The codec the program installed (not owned); null until then.
TImageCodec* GetImageCodec();
void SetImageCodec(TImageCodec* codec);

// ---- Path ----
class TCanvasPath {
 public:
  enum class Op : uint8_t { MoveTo, LineTo, ArcTo, Close };
  struct Elem {
    Op op;
    double v[6];  // MoveTo/LineTo: x, y; ArcTo: cx, cy, rx, ry, startDeg, sweepDeg
  };
  void MoveTo(double x, double y) { e_.push_back({Op::MoveTo, {x, y, 0, 0, 0, 0}}); }
  void LineTo(double x, double y) { e_.push_back({Op::LineTo, {x, y, 0, 0, 0, 0}}); }
  // An elliptic arc; a line joins the current point to the arc's start.
  void ArcTo(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) {
    e_.push_back({Op::ArcTo, {cx, cy, rx, ry, startDeg, sweepDeg}});
  }
  void Close() { e_.push_back({Op::Close, {0, 0, 0, 0, 0, 0}}); }
  void Clear() { e_.clear(); }  // keeps the capacity
  const std::vector<Elem>& Elems() const { return e_; }

 private:
  std::vector<Elem> e_;
};

// ---- Canvas ----
class TCanvas {
 public:
  virtual ~TCanvas() = default;

  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;

  virtual void BeginScene() {}
  virtual void EndScene() {}

  // State.
  const TStrokeStyle& Stroke() const { return stroke_; }
  void SetStroke(const TStrokeStyle& s) {
    if (!(s == stroke_)) { stroke_ = s; dirty_ |= kDirtyStroke; }
  }
  void SetStrokeColor(uint32_t c) {
    if (c != stroke_.color) { stroke_.color = c; dirty_ |= kDirtyStroke; }
  }
  const TFillStyle& Fill() const { return fill_; }
  void SetFill(const TFillStyle& f) {
    if (!(f == fill_)) { fill_ = f; dirty_ |= kDirtyFill; }
  }
  // A solid fill of this colour (gradient and bitmap dropped).
  void SetFillColor(uint32_t c);
  const TFontSpec& Font() const { return font_; }
  void SetFont(const TFontSpec& f) {
    if (!(f == font_)) { font_ = f; dirty_ |= kDirtyFont; }
  }
  void SetFontSize(double px) {
    if (px != font_.size) { font_.size = px; dirty_ |= kDirtyFont; }
  }
  const TMatrix& Matrix() const { return matrix_; }
  void SetMatrix(const TMatrix& m) {
    if (!(m == matrix_)) { matrix_ = m; dirty_ |= kDirtyMatrix; }
  }
  // Matrix := m * Matrix (m acts first, in the coordinates drawn in).
  void MultiplyMatrix(const TMatrix& m) { SetMatrix(m * matrix_); }

  // Drawing.
  virtual void Clear(uint32_t argb) = 0;  // the whole canvas, matrix ignored
  virtual void DrawLine(double x1, double y1, double x2, double y2) = 0;
  // One pixel in colour argb: the pixel whose top-left corner is
  // (round(x), floor(y)) after the matrix, i.e. a 1-pixel line from (x, y)
  // to (x + 1, y).
  virtual void DrawDot(double x, double y, uint32_t argb) = 0;
  virtual void DrawRect(const TRectF& r) = 0;
  virtual void DrawRoundRect(const TRectF& r, double rx, double ry) = 0;
  virtual void DrawEllipse(const TRectF& r) = 0;
  virtual void DrawArc(double cx, double cy, double rx, double ry, double startDeg,
                       double sweepDeg) = 0;
  virtual void DrawPolyline(const TPointF* p, int32_t n) = 0;  // open; nothing for n < 2
  virtual void DrawPolygon(const TPointF* p, int32_t n) = 0;   // closed outline; n >= 2
  virtual void DrawPath(const TCanvasPath& path) = 0;
  virtual void FillRect(const TRectF& r) = 0;
  virtual void FillEllipse(const TRectF& r) = 0;
  // Even-odd rule: where edges cross, each enclosed part is filled once.
  virtual void FillPolygon(const TPointF* p, int32_t n) = 0;   // nothing for n < 3
  virtual void FillPath(const TCanvasPath& path) = 0;          // even-odd, subpaths closed
  // The text in the current font, filled with the current fill, inside r
  // (clipped to it), placed by the two alignments.
  virtual void FillText(const TRectF& r, const std::u16string& s, bool wordWrap, double opacity,
                        TTextAlign hAlign, TTextAlign vAlign) = 0;
  // One character (one glyph): the same as FillText(r, s, no wrap, opaque,
  // leading, leading) with a rectangle it never reaches beyond; a back end
  // may draw it by a faster way.
  virtual void FillGlyph(const TRectF& r, const std::u16string& s) {
    FillText(r, s, false, 1.0, TTextAlign::Leading, TTextAlign::Leading);
  }
  // The part src (bitmap pixels) of b stretched into dst.
  virtual void DrawBitmap(const TBitmap& b, const TRectF& src, const TRectF& dst,
                          double opacity) = 0;

  // Work done for this canvas that no drawing call shows (gaps of a dash
  // walk, chords, decoding). Only a meter counts it.
  enum class OffWork : uint8_t { DashPiece, Chord, PatternedCurve, DecodePx, PictureSrcPx, FreshBytes, PictureFileBytes };
  virtual void AddWork(OffWork /*kind*/, double /*n*/) {}
  // Whether a picture of that many pixels may be decoded now, into that
  // many bytes of fresh memory: false when its work is past what pictures
  // may spend (it is then drawn as its frame).
  virtual bool MayDecode(double /*px*/, double /*freshBytes*/) { return true; }
  // Runs a whole drawing onto this canvas: on the thread the back end
  // draws best on; here, on the caller's. Returns once draw has.
  virtual void RunDrawing(const std::function<void()>& draw) { draw(); }

 protected:
  enum : uint32_t {
    kDirtyStroke = 1,
    kDirtyFill = 2,
    kDirtyFont = 4,
    kDirtyMatrix = 8,
    kDirtyAll = 15,
  };
  // Bits of the state changed since the back end last cleared them.
  uint32_t dirty_ = kDirtyAll;

 private:
  TStrokeStyle stroke_;
  TFillStyle fill_;
  TFontSpec font_;
  TMatrix matrix_;
};

// A canvas that draws nothing (0 x 0); what a renderer given no canvas uses.
TCanvas& NullCanvas();

}  // namespace qm

using qm::TBitmap;
using qm::TCanvas;
using qm::TCanvasPath;
using qm::TFillStyle;
using qm::TFontSpec;
using qm::TImageCodec;
using qm::TMatrix;
using qm::TRectF;
using qm::TStrokeStyle;
