#pragma once
// The canvas over QPainter on a QImage (its codec: render/QtImageCodec.h).
// Only this back end includes Qt.
#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "render/Canvas.h"
#include "render/QtImageCodec.h"

namespace qm {

class TQtCanvas final : public TCanvas {
 public:
  // Draws on img, which must outlive the canvas; the painter is open only
  // between BeginScene and EndScene (opened on demand by a drawing call).
  // The image's pixels are complete once EndScene has returned.
  explicit TQtCanvas(QImage& img);
  ~TQtCanvas() override;
  TQtCanvas(const TQtCanvas&) = delete;
  TQtCanvas& operator=(const TQtCanvas&) = delete;

  // On by default; off draws aliased, pixel for pixel.
  void SetAntialiasing(bool on);
  bool Antialiasing() const { return aa_; }
  QImage& Image() { return img_; }
  bool InScene() const { return painter_.isActive(); }

  int32_t Width() const override { return img_.width(); }
  int32_t Height() const override { return img_.height(); }
  void BeginScene() override;
  // On a thread of Qt's global pool, where fills stay on the one thread;
  // on the caller's, composing what Qt would split, when the pool takes no
  // task now, a slot of it is lost, or its task has not started in time.
  void RunDrawing(const std::function<void()>& draw) override;
  void EndScene() override;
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
  void FillText(const TRectF& r, const std::u16string& s, bool wordWrap, double opacity,
                TTextAlign hAlign, TTextAlign vAlign) override;
  // Glyph runs and cached outlines instead of laid-out text (QtCanvasGlyph.cpp).
  void FillGlyph(const TRectF& r, const std::u16string& s) override;
  void DrawBitmap(const TBitmap& b, const TRectF& src, const TRectF& dst, double opacity) override;

  // Glyphs are drawn from a font of this pixel size, scaled by the matrix, so
  // fractional sizes keep their size.
  static constexpr int kRefFontPx = 64;

 private:
  enum class Mode : uint8_t { None, Stroke, Fill, Text };
  // The painter open (scene opened when needed, pending lines drawn);
  // false when the image cannot be painted.
  bool P();
  void FlushLines();
  bool ForStroke();     // pen = stroke, no brush
  bool ForFill();       // brush = fill, no pen
  void SyncMatrix();
  const QPointF* Points(const TPointF* p, int32_t n);
  const QFont& FontFor(const TFontSpec& f);
  bool HairlineDirect() const;
  void PutPixel(int x, int y, uint32_t argb);  // inside the image
  // Brushes Qt would split over its pool, composed here (QtCanvasOwn.cpp).
  bool ComposesFill() const;
  void FillShape(const QPainterPath& shape);
  void ComposeFill(const QPainterPath& shape);
  void ComposeBitmap(const TBitmap& b, const TRectF& src, const TRectF& dst, double opacity);
  template <class Source>
  void Compose(const QRect& area, const QTransform& toLogical, const QImage* mask, Source&& source);

  QImage& img_;
  QPainter painter_;
  bool aa_ = true;
  Mode mode_ = Mode::None;
  QPen pen_;      // the stroke as a pen, rebuilt when the stroke changes
  QBrush brush_;  // the fill as a brush, rebuilt when the fill changes
  // Brushes of the bitmaps tiled lately, by bitmap: a tile set again for
  // the next polygon is not converted again.
  struct TTileBrush {
    std::weak_ptr<const TBitmap> bmp;
    QBrush brush;
  };
  std::vector<TTileBrush> tiles_;
  QBrush BrushFor(const TFillStyle& f);
  // Set while a drawing runs on the caller's thread, the pool not used: no
  // call may then wait on the pool.
  bool ownThread_ = false;
  QImage mask_;  // the coverage of a fill composed here
  uchar* bits_ = nullptr;     // the image's pixels while painted, when written directly
  qsizetype bpl_ = 0;
  std::vector<QPointF> pts_;  // reused for every polyline and polygon
  std::vector<QLineF> lines_;  // lines of one pen waiting to be drawn together
  std::map<std::pair<std::u16string, uint32_t>, QFont> fonts_;
  std::shared_ptr<struct TGlyphCache> glyphs_;  // made by the first FillGlyph
};

// True while a task handed to Qt's pool has not started within a bound
// and has not started since: its thread may never have been made, and work
// Qt splits over the pool may then wait for ever.
bool QtPoolLacksThreads();
// Runs work on a thread of Qt's pool, where Qt splits nothing over the
// pool, and waits for it; false, work not run, where no task of the pool's
// starts within a bound (nor once a lost slot has had the bound to come
// back). For work Qt would otherwise split over a pool that may never run
// the pieces.
bool QtRunOnPool(const std::function<void()>& work);
// True on a thread while it hands a task to Qt's pool: what Qt says then
// is of its starting a thread.
bool QtHandingTaskToPool();

}  // namespace qm

using qm::TQtCanvas;
