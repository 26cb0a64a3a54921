#include "render/QtCanvas.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QSemaphore>
#include <QString>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "render/Hairline.h"

namespace qm {

namespace {
QColor Rgba(uint32_t c) { return QColor::fromRgba(static_cast<QRgb>(c)); }

QRectF QRect2(const TRectF& r) { return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)); }

QString QStr(const std::u16string& s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

Qt::PenCapStyle QtCap(TCapStyle c) {
  switch (c) {
    case TCapStyle::Round: return Qt::RoundCap;
    case TCapStyle::Square: return Qt::SquareCap;
    case TCapStyle::Flat: break;
  }
  return Qt::FlatCap;
}

Qt::PenJoinStyle QtJoin(TJoinStyle j) {
  switch (j) {
    case TJoinStyle::Round: return Qt::RoundJoin;
    case TJoinStyle::Bevel: return Qt::BevelJoin;
    case TJoinStyle::Miter: break;
  }
  return Qt::MiterJoin;
}

QPainterPath QtPath(const TCanvasPath& path) {
  QPainterPath q;
  q.setFillRule(Qt::OddEvenFill);
  bool started = false;  // a path without a current point starts where its first element does
  for (const auto& e : path.Elems()) {
    switch (e.op) {
      case TCanvasPath::Op::MoveTo: q.moveTo(e.v[0], e.v[1]); break;
      case TCanvasPath::Op::LineTo:
        if (started) q.lineTo(e.v[0], e.v[1]);
        else q.moveTo(e.v[0], e.v[1]);
        break;
      case TCanvasPath::Op::ArcTo: {
        const QRectF box(e.v[0] - e.v[2], e.v[1] - e.v[3], 2 * e.v[2], 2 * e.v[3]);
        // Qt counts angles counter-clockwise on the screen.
        if (!started) q.arcMoveTo(box, -e.v[4]);
        q.arcTo(box, -e.v[4], -e.v[5]);
        break;
      }
      case TCanvasPath::Op::Close: q.closeSubpath(); break;
    }
    started = true;
  }
  return q;
}

QBrush QtBrush(const TFillStyle& f) {
  switch (f.kind) {
    case TFillKind::None: return Qt::NoBrush;
    case TFillKind::Solid: return QBrush(Rgba(f.color));
    case TFillKind::Gradient: {
      const TGradient& g = f.gradient;
      QGradientStops stops;
      for (const auto& s : g.stops) stops.push_back({s.offset, Rgba(s.color)});
      if (g.style == TGradientStyle::Radial) {
        QRadialGradient q(QPointF(g.centerX, g.centerY), 0.5);
        q.setCoordinateMode(QGradient::ObjectMode);
        q.setStops(stops);
        return QBrush(q);
      }
      QLinearGradient q(QPointF(g.startX, g.startY), QPointF(g.stopX, g.stopY));
      q.setCoordinateMode(QGradient::ObjectMode);
      q.setStops(stops);
      return QBrush(q);
    }
    case TFillKind::Bitmap:
      if (f.bitmap && !f.bitmap->Empty()) return QBrush(BitmapAsQImage(*f.bitmap).copy());
      return Qt::NoBrush;
  }
  return Qt::NoBrush;
}
}  // namespace

TQtCanvas::TQtCanvas(QImage& img) : img_(img) {}

TQtCanvas::~TQtCanvas() { EndScene(); }

void TQtCanvas::SetAntialiasing(bool on) {
  if (painter_.isActive()) {
    FlushLines();
    painter_.setRenderHint(QPainter::Antialiasing, on);
  }
  aa_ = on;
}

void TQtCanvas::FlushLines() {
  if (lines_.empty()) return;
  painter_.drawLines(lines_.data(), static_cast<int>(lines_.size()));
  lines_.clear();
}

bool TQtCanvas::P() {
  FlushLines();
  if (!painter_.isActive()) {
    // A null image cannot be painted: every call then draws nothing.
    if (img_.isNull() || !painter_.begin(&img_)) return false;
    painter_.setRenderHint(QPainter::Antialiasing, aa_);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    dirty_ = kDirtyAll;
    mode_ = Mode::None;
    // 32-bit formats take an opaque 0xFFRRGGBB as it is: opaque pixels and
    // aliased hairlines are written straight into them. The painter has
    // made the image's storage its own by now.
    const auto f = img_.format();
    const bool direct = f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_ARGB32 ||
                        f == QImage::Format_RGB32;
    bits_ = direct ? img_.bits() : nullptr;
    bpl_ = img_.bytesPerLine();
  }
  return true;
}

void TQtCanvas::PutPixel(int x, int y, uint32_t argb) {
  reinterpret_cast<uint32_t*>(bits_ + static_cast<qsizetype>(y) * bpl_)[x] = argb;
}

bool TQtCanvas::HairlineDirect() const {
  const TStrokeStyle& s = Stroke();
  return bits_ && !aa_ && s.dash == TDashKind::Solid && s.thickness > 0 && s.thickness <= 1 &&
         (s.color >> 24) == 0xFF && Matrix().IsIdentity();
}

void TQtCanvas::BeginScene() { P(); }

namespace {
// Qt 6.4's pool does not learn that a thread it starts could not be made:
// QThread::start only warns, the task given to that thread never runs, and
// the pool counts that thread busy for good, never making another in its
// place. So a task says when it starts, and one that has not within a
// bound is taken back by its caller and counted as a slot lost; while a
// slot is lost nothing is handed to the pool, as work Qt splits over it
// may wait for ever. A lost task that does start later finds its job taken
// and gives its slot back: that thread was only slow. No thread of our
// own asks, as it could take the pool's last one.
constexpr int kStartBoundMs = 2000;
std::mutex gSlotsMu;
std::condition_variable gSlotBack;
int gSlotsLost = 0;

// A task handed to the pool, run once: by the pool, or by the caller that
// took it back. Shared, so that one that starts late touches only its job.
struct PoolJob {
  // 0 waiting, 1 taken by the pool, 2 taken back by the caller, 3 taken
  // back but still wanted if it starts late; under gSlotsMu
  int state = 0;
  QSemaphore started, done;
  std::exception_ptr failed;
};

thread_local bool tHanding = false;

// Hands task to the pool, at once or, with queue, behind its other tasks;
// false when it takes none now.
bool Hand(QThreadPool* pool, std::function<void()> task, bool queue) {
  tHanding = true;
  struct Reset {
    ~Reset() { tHanding = false; }
  } reset;
  if (!queue) return pool->tryStart(std::move(task));
  pool->start(std::move(task));
  return true;
}

bool SlotsLost() {
  const std::lock_guard<std::mutex> lock(gSlotsMu);
  return gSlotsLost > 0;
}

// Whether every lost slot is back, or comes back within ms.
bool SlotsBackWithin(int ms) {
  std::unique_lock<std::mutex> lock(gSlotsMu);
  return gSlotBack.wait_for(lock, std::chrono::milliseconds(ms), [] { return gSlotsLost == 0; });
}

// The task that runs job's work, once, unless its caller took it back.
std::function<void()> JobTask(const std::shared_ptr<PoolJob>& job, const std::function<void()>* work) {
  return [job, work] {
    {
      const std::lock_guard<std::mutex> lock(gSlotsMu);
      if (job->state >= 2 && --gSlotsLost == 0) gSlotBack.notify_all();
      if (job->state == 2) return;
      job->state = 1;
    }
    job->started.release();
    try {
      (*work)();
    } catch (...) {
      job->failed = std::current_exception();
    }
    job->done.release();
  };
}

// Whether job, handed to the pool, was taken by it within the start bound.
// When not, it is taken back (state 2, or 3 where it may still run if it
// starts late), and its slot counts as lost.
bool PoolTookItWithinBound(PoolJob& job, int takenBack = 2) {
  if (job.started.tryAcquire(1, kStartBoundMs)) return true;
  const std::lock_guard<std::mutex> lock(gSlotsMu);
  if (job.state != 0) return true;  // it started just then
  job.state = takenBack;
  ++gSlotsLost;
  return false;
}

// The rest of a job the pool took: its end, and what it threw.
void Finish(PoolJob& job) {
  job.done.acquire();
  if (job.failed) std::rethrow_exception(job.failed);
}
}  // namespace

bool QtPoolLacksThreads() { return SlotsLost(); }

bool QtHandingTaskToPool() { return tHanding; }

bool QtRunOnPool(const std::function<void()>& work) {
  QThreadPool* pool = QThreadPool::globalInstance();
  if (pool == nullptr) return false;
  if (pool->contains(QThread::currentThread())) {
    work();
    return true;
  }
  // A slot lost to a thread only slow is given the bound to come back,
  // and so is the task handed here: one that starts late still runs.
  if (!SlotsBackWithin(kStartBoundMs)) return false;
  const auto job = std::make_shared<PoolJob>();
  Hand(pool, JobTask(job, &work), true);
  if (!PoolTookItWithinBound(*job, 3) && !job->started.tryAcquire(1, kStartBoundMs)) {
    const std::lock_guard<std::mutex> lock(gSlotsMu);
    if (job->state == 3) {
      job->state = 2;  // given up: a late start now only gives its slot back
      return false;
    }
  }
  Finish(*job);
  return true;
}

// Qt's raster engine hands a long batch of spans in a gradient or a tile
// to pieces run on its global thread pool, unless the painting thread is
// one of that pool's own. The pieces cost more processor time than one
// thread does (43 % more in a gradient), and that is what a drawing's
// budget bounds; so the whole drawing is run on a pool thread while the
// caller waits. Where the pool takes no task now, a slot is lost, or the
// pool's task has not started within the bound, the caller draws,
// composing the brushes Qt would split: nothing waits on the pool.
void TQtCanvas::RunDrawing(const std::function<void()>& draw) {
  QThreadPool* pool = QThreadPool::globalInstance();
  if (pool == nullptr || pool->contains(QThread::currentThread())) return draw();
  auto own = [&] {
    ownThread_ = true;
    struct Reset {
      bool& on;
      ~Reset() { on = false; }
    } reset{ownThread_};
    draw();
  };
  if (SlotsLost()) return own();
  const auto job = std::make_shared<PoolJob>();
  if (!Hand(pool, JobTask(job, &draw), false)) return own();
  if (!PoolTookItWithinBound(*job)) return own();
  Finish(*job);
}

void TQtCanvas::EndScene() {
  FlushLines();
  if (painter_.isActive()) painter_.end();
  bits_ = nullptr;
  mode_ = Mode::None;
}

void TQtCanvas::SyncMatrix() {
  if (!(dirty_ & kDirtyMatrix)) return;
  const TMatrix& m = Matrix();
  painter_.setTransform(QTransform(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy));
  dirty_ &= ~kDirtyMatrix;
}

bool TQtCanvas::ForStroke() {
  if (!P()) return false;
  SyncMatrix();
  if (mode_ == Mode::Stroke && !(dirty_ & kDirtyStroke)) return true;
  if (dirty_ & kDirtyStroke) {
    const TStrokeStyle& s = Stroke();
    pen_ = QPen(Rgba(s.color));
    pen_.setWidthF(s.thickness);
    pen_.setJoinStyle(QtJoin(s.join));
    const auto dash = DashPattern(s.dash);
    if (dash.empty() || !(s.thickness > 0)) {
      pen_.setCapStyle(QtCap(s.cap));
    } else {
      // Qt counts dash lengths in pen widths; ours are pixels.
      QList<qreal> pat;
      for (float d : dash) pat.push_back(d / s.thickness);
      pen_.setDashPattern(pat);
      pen_.setCapStyle(Qt::FlatCap);
    }
    dirty_ &= ~kDirtyStroke;
  }
  painter_.setPen(pen_);
  painter_.setBrush(Qt::NoBrush);
  mode_ = Mode::Stroke;
  return true;
}

QBrush TQtCanvas::BrushFor(const TFillStyle& f) {
  // Large bitmaps are not kept: the brush holds a copy of the pixels.
  constexpr int64_t kMaxTilePixels = int64_t(1) << 18;
  if (f.kind != TFillKind::Bitmap || !f.bitmap || int64_t(f.bitmap->Width()) * f.bitmap->Height() > kMaxTilePixels)
    return QtBrush(f);
  for (const TTileBrush& t : tiles_)
    if (!t.bmp.owner_before(f.bitmap) && !f.bitmap.owner_before(t.bmp) && !t.bmp.expired()) return t.brush;
  constexpr size_t kMaxTiles = 16;
  if (tiles_.size() >= kMaxTiles) tiles_.erase(tiles_.begin());
  tiles_.push_back({f.bitmap, QtBrush(f)});
  return tiles_.back().brush;
}

bool TQtCanvas::ForFill() {
  if (!P()) return false;
  SyncMatrix();
  if (mode_ == Mode::Fill && !(dirty_ & kDirtyFill)) return true;
  if (dirty_ & kDirtyFill) {
    brush_ = BrushFor(Fill());
    dirty_ &= ~kDirtyFill;
  }
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(brush_);
  mode_ = Mode::Fill;
  return true;
}

const QPointF* TQtCanvas::Points(const TPointF* p, int32_t n) {
  pts_.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) pts_[static_cast<size_t>(i)] = QPointF(p[i].X, p[i].Y);
  return pts_.data();
}

void TQtCanvas::Clear(uint32_t argb) {
  if (!P()) return;
  QPainter& p = painter_;
  p.save();
  p.resetTransform();
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(QRect(0, 0, img_.width(), img_.height()), Rgba(argb));
  p.restore();
}

void TQtCanvas::DrawLine(double x1, double y1, double x2, double y2) {
  if (bits_ && painter_.isActive() && HairlineDirect()) {
    FlushLines();
    DrawHairline(bits_, bpl_, img_.width(), img_.height(), x1, y1, x2, y2, Stroke().color);
    return;
  }
  // Lines in a row with one pen are drawn in one call; anything else
  // (another call, a changed stroke or matrix) draws them first.
  if (lines_.empty() || mode_ != Mode::Stroke || (dirty_ & (kDirtyStroke | kDirtyMatrix)) ||
      lines_.size() >= 4096) {
    if (!ForStroke()) return;
  }
  lines_.emplace_back(x1, y1, x2, y2);
}

void TQtCanvas::DrawDot(double x, double y, uint32_t argb) {
  if (!P()) return;
  double mx = x, my = y;
  Matrix().Map(x, y, mx, my);
  if (!std::isfinite(mx) || !std::isfinite(my)) return;
  const double fx = std::floor(mx + 0.5);
  const double fy = std::floor(my);
  if (fx < 0 || fy < 0 || fx >= img_.width() || fy >= img_.height()) return;
  const int ix = static_cast<int>(fx);
  const int iy = static_cast<int>(fy);
  if (bits_ && (argb >> 24) == 0xFF) {
    PutPixel(ix, iy, argb);
  } else if (Matrix().IsIdentity()) {
    SyncMatrix();
    painter_.fillRect(QRect(ix, iy, 1, 1), Rgba(argb));
  } else {
    painter_.save();
    painter_.resetTransform();
    painter_.fillRect(QRect(ix, iy, 1, 1), Rgba(argb));
    painter_.restore();
  }
}

void TQtCanvas::DrawRect(const TRectF& r) {
  if (!ForStroke()) return;
  painter_.drawRect(QRect2(r).normalized());
}

void TQtCanvas::DrawRoundRect(const TRectF& r, double rx, double ry) {
  if (!ForStroke()) return;
  painter_.drawRoundedRect(QRect2(r).normalized(), rx, ry);
}

void TQtCanvas::DrawEllipse(const TRectF& r) {
  if (!ForStroke()) return;
  painter_.drawEllipse(QRect2(r).normalized());
}

void TQtCanvas::DrawArc(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) {
  if (!ForStroke()) return;
  TCanvasPath path;
  path.ArcTo(cx, cy, rx, ry, startDeg, sweepDeg);
  painter_.drawPath(QtPath(path));
}

void TQtCanvas::DrawPolyline(const TPointF* p, int32_t n) {
  if (n < 2) return;
  if (!ForStroke()) return;
  painter_.drawPolyline(Points(p, n), n);
}

void TQtCanvas::DrawPolygon(const TPointF* p, int32_t n) {
  if (n < 2) return;
  if (!ForStroke()) return;
  painter_.drawPolygon(Points(p, n), n, Qt::OddEvenFill);
}

void TQtCanvas::DrawPath(const TCanvasPath& path) {
  if (!ForStroke()) return;
  painter_.drawPath(QtPath(path));
}

bool TQtCanvas::ComposesFill() const { return ownThread_ && Fill().kind != TFillKind::Solid && Fill().kind != TFillKind::None; }

void TQtCanvas::FillShape(const QPainterPath& shape) {
  if (!ForFill()) return;
  if (ComposesFill()) return ComposeFill(shape);
  painter_.drawPath(shape);
}

void TQtCanvas::FillRect(const TRectF& r) {
  if (ComposesFill()) {
    QPainterPath q;
    q.addRect(QRect2(r).normalized());
    return FillShape(q);
  }
  if (!ForFill()) return;
  painter_.drawRect(QRect2(r).normalized());
}

void TQtCanvas::FillEllipse(const TRectF& r) {
  if (ComposesFill()) {
    QPainterPath q;
    q.addEllipse(QRect2(r).normalized());
    return FillShape(q);
  }
  if (!ForFill()) return;
  painter_.drawEllipse(QRect2(r).normalized());
}

void TQtCanvas::FillPolygon(const TPointF* p, int32_t n) {
  if (n < 3) return;
  if (ComposesFill()) {
    const QPointF* pts = Points(p, n);
    QPainterPath q;
    q.setFillRule(Qt::OddEvenFill);
    q.addPolygon(QPolygonF(QList<QPointF>(pts, pts + n)));
    q.closeSubpath();
    return FillShape(q);
  }
  if (!ForFill()) return;
  painter_.drawPolygon(Points(p, n), n, Qt::OddEvenFill);
}

void TQtCanvas::FillPath(const TCanvasPath& path) {
  QPainterPath q = QtPath(path);
  q.closeSubpath();
  FillShape(q);
}

const QFont& TQtCanvas::FontFor(const TFontSpec& f) {
  auto key = std::make_pair(f.family, f.style & 15u);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  QFont q(QStr(f.family));
  q.setPixelSize(kRefFontPx);
  q.setHintingPreference(QFont::PreferNoHinting);
  q.setBold((f.style & kFontBold) != 0);
  q.setItalic((f.style & kFontItalic) != 0);
  q.setUnderline((f.style & kFontUnderline) != 0);
  q.setStrikeOut((f.style & kFontStrikeOut) != 0);
  return fonts_.emplace(key, q).first->second;
}

void TQtCanvas::FillText(const TRectF& r, const std::u16string& s, bool wordWrap, double opacity,
                         TTextAlign hAlign, TTextAlign vAlign) {
  const TFontSpec& f = Font();
  if (s.empty() || !(f.size > 0) || !std::isfinite(f.size)) return;
  if (!P()) return;
  SyncMatrix();
  const double k = f.size / kRefFontPx;
  painter_.save();
  const TMatrix& m = Matrix();
  const QTransform canvas(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
  painter_.setTransform(QTransform::fromScale(k, k) * QTransform::fromTranslate(r.Left, r.Top) * canvas);
  painter_.setFont(FontFor(f));
  painter_.setPen(QPen(Rgba(Fill().kind == TFillKind::Solid ? Fill().color : Stroke().color)));
  painter_.setOpacity(opacity);
  int flags = wordWrap ? Qt::TextWordWrap : 0;
  flags |= hAlign == TTextAlign::Center ? Qt::AlignHCenter
           : hAlign == TTextAlign::Trailing ? Qt::AlignRight : Qt::AlignLeft;
  flags |= vAlign == TTextAlign::Center ? Qt::AlignVCenter
           : vAlign == TTextAlign::Trailing ? Qt::AlignBottom : Qt::AlignTop;
  painter_.setClipRect(QRectF(0, 0, r.Width() / k, r.Height() / k));
  painter_.drawText(QRectF(0, 0, r.Width() / k, r.Height() / k), flags, QStr(s));
  painter_.restore();
}

void TQtCanvas::DrawBitmap(const TBitmap& b, const TRectF& src, const TRectF& dst, double opacity) {
  if (b.Empty()) return;
  if (!P()) return;
  SyncMatrix();
  if (ownThread_) return ComposeBitmap(b, src, dst, opacity);
  painter_.setOpacity(opacity);
  painter_.drawImage(QRect2(dst), BitmapAsQImage(b), QRect2(src));
  painter_.setOpacity(1.0);
}

}  // namespace qm
