// Fills and pictures composed by the canvas itself, on the painting thread
// alone: for a drawing that must be made on a thread outside Qt's pool
// when that pool has no thread, where Qt's own span fills would wait on
// pieces that never run. Qt fills only the shape's coverage, in a plain
// colour, which it never splits.
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "render/QtCanvas.h"

namespace qm {

namespace {
// Rounds to the nearest value: 0x80FF0000 has alpha 128, so its red becomes (255 * 128 + 127) /
// 255 = 128 and the result is 0x80800000.
uint32_t Premultiplied(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  auto ch = [a](uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | ch(argb >> 16 & 255) << 16 | ch(argb >> 8 & 255) << 8 | ch(argb & 255);
}

// src premultiplied, scaled by k of 255, over dst in the canvas's format.
void Over(uint32_t& dst, uint32_t src, uint32_t k, QImage::Format f) {
  auto scale = [](uint32_t c, uint32_t by) { return (c * by + 127) / 255; };
  // Alpha is scaled along with the colours, so src stays premultiplied: opaque white at k = 128
  // becomes 0x80808080, which over opaque black gives 0xFF808080.
  if (k != 255)
    src = scale(src >> 24, k) << 24 | scale(src >> 16 & 255, k) << 16 | scale(src >> 8 & 255, k) << 8 |
          scale(src & 255, k);
  // Taken after the scaling, so that partial coverage lets more of dst through.
  const uint32_t inv = 255 - (src >> 24);
  // The blend needs premultiplied values. ARGB32 pixels are straight, so they are converted here
  // and divided back below.
  uint32_t d = f == QImage::Format_ARGB32 ? Premultiplied(dst) : dst;
  // The top byte of an RGB32 pixel is not alpha and may hold anything, so it is made opaque before
  // it enters the sum.
  if (f == QImage::Format_RGB32) d |= 0xFF000000u;
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) out |= std::min<uint32_t>(255, (src >> sh & 255) + scale(d >> sh & 255, inv)) << sh;
  if (f == QImage::Format_ARGB32) {
    const uint32_t a = out >> 24;
    // A fully transparent result has no colour to recover, and the test avoids dividing by zero.
    auto un = [a](uint32_t c) { return a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    out = a << 24 | un(out >> 16 & 255) << 16 | un(out >> 8 & 255) << 8 | un(out & 255);
  }
  dst = out;
}

// The gradient's colours, premultiplied, at 256 steps of its parameter.
std::vector<uint32_t> GradientTable(const TGradient& g) {
  std::vector<uint32_t> t(256, 0);
  if (g.stops.empty()) return t;
  for (int i = 0; i < 256; ++i) {
    const double at = i / 255.0;
    // Ends at the last stop before at, or at the first stop, which needs the stops in ascending
    // order of offset.
    size_t k = 0;
    while (k + 1 < g.stops.size() && g.stops[k + 1].offset < at) ++k;
    const TGradientStop& a = g.stops[k];
    const TGradientStop& b = k + 1 < g.stops.size() ? g.stops[k + 1] : a;
    const double span = b.offset - a.offset;
    // With stops at 0 and 0.4, i = 51 gives at = 0.2 and u = 0.5. Past the last stop a and b are
    // the same, so its colour holds without a division by the zero span.
    const double u = at <= a.offset || !(span > 0) ? (at <= a.offset ? 0 : 1) : std::min(1.0, (at - a.offset) / span);
    uint32_t c = 0;
    for (int sh = 0; sh < 32; sh += 8) {
      const double v = (a.color >> sh & 255) * (1 - u) + (b.color >> sh & 255) * u;
      c |= static_cast<uint32_t>(std::lround(v)) << sh;
    }
    t[static_cast<size_t>(i)] = Premultiplied(c);
  }
  return t;
}
}  // namespace

// Works back from the pixels: source is asked for the colour at the logical point under each one,
// writes it premultiplied and returns true, or returns false to leave the pixel alone. The area
// must lie inside the image, as rows are indexed without a check, and a mask must have the
// canvas's size because it is read at the same x and y.
template <class Source>
void TQtCanvas::Compose(const QRect& area, const QTransform& toLogical, const QImage* mask, Source&& source) {
  const QImage::Format f = img_.format();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bits_ + static_cast<qsizetype>(y) * bpl_);
    const auto* cover = mask ? reinterpret_cast<const uint32_t*>(mask->constScanLine(y)) : nullptr;
    for (int x = area.left(); x <= area.right(); ++x) {
      // The mask holds premultiplied white, so its top byte is the coverage.
      const uint32_t k = cover ? cover[x] >> 24 : 255;
      if (k == 0) continue;
      uint32_t src = 0;
      if (!source(toLogical.map(QPointF(x + 0.5, y + 0.5)), src)) continue;
      Over(row[x], src, k, f);
    }
  }
}

// Qt draws the shape's coverage into mask_, then Compose colours the covered pixels. The painter's
// transform must already be the wanted one, since both steps take it from there.
void TQtCanvas::ComposeFill(const QPainterPath& shape) {
  const QTransform t = painter_.transform();
  bool invertible = false;
  const QTransform back = t.inverted(&invertible);
  // Rounded outwards, so pixels the shape covers in part are included.
  const QRect area = t.map(shape).boundingRect().toAlignedRect().intersected(img_.rect());
  const TFillStyle& fill = Fill();
  if (area.isEmpty() || !invertible || bits_ == nullptr) {
    // Without pixels of its own to write, a plain colour in its place.
    uint32_t c = fill.kind == TFillKind::Gradient && !fill.gradient.stops.empty() ? fill.gradient.stops[0].color
                 : fill.kind == TFillKind::Bitmap && fill.bitmap && !fill.bitmap->Empty() ? fill.bitmap->Bits()[0]
                                                                                           : 0;
    if (!area.isEmpty() && (c >> 24) != 0) painter_.fillPath(shape, QColor::fromRgba(c));
    return;
  }
  // The mask is kept between calls and replaced when the image's size changes. Just the area is
  // cleared below, so pixels outside it may hold an earlier shape's coverage and must not be read.
  if (mask_.size() != img_.size()) mask_ = QImage(img_.size(), QImage::Format_ARGB32_Premultiplied);
  if (mask_.isNull()) return;
  for (int y = area.top(); y <= area.bottom(); ++y)
    std::fill_n(reinterpret_cast<uint32_t*>(mask_.scanLine(y)) + area.left(), area.width(), 0u);
  {
    // The same transform and antialiasing as the canvas, so edges fall on the same pixels. This
    // painter ends with the block, before the mask is read.
    QPainter m(&mask_);
    m.setRenderHint(QPainter::Antialiasing, aa_);
    m.setTransform(t);
    m.fillPath(shape, Qt::white);
  }
  if (fill.kind == TFillKind::Gradient) {
    const TGradient& g = fill.gradient;
    const std::vector<uint32_t> table = GradientTable(g);
    // Gradient points are fractions of the shape's untransformed box, so the gradient turns and
    // scales with the shape. A flat box counts as 1 wide or high to avoid dividing by zero.
    const QRectF box = shape.boundingRect();
    const double w = box.width() > 0 ? box.width() : 1, h = box.height() > 0 ? box.height() : 1;
    // The linear parameter is the point's projection on the line from start to stop: from (0, 0)
    // to (1, 0), a point a quarter of the way across gets 0.25, table entry 64.
    const double dx = g.stopX - g.startX, dy = g.stopY - g.startY, len2 = dx * dx + dy * dy;
    Compose(area, back, &mask_, [&](QPointF p, uint32_t& src) {
      const double u = (p.x() - box.left()) / w, v = (p.y() - box.top()) / h;
      double at = 0;
      // The last colour is reached half a box away from the centre, so a box that is not square
      // gives an ellipse.
      if (g.style == TGradientStyle::Radial)
        at = std::hypot(u - g.centerX, v - g.centerY) / 0.5;
      else if (len2 > 0)
        at = ((u - g.startX) * dx + (v - g.startY) * dy) / len2;
      src = table[static_cast<size_t>(std::lround(std::clamp(at, 0.0, 1.0) * 255))];
      return true;
    });
  } else if (fill.kind == TFillKind::Bitmap && fill.bitmap && !fill.bitmap->Empty()) {
    const TBitmap& b = *fill.bitmap;
    Compose(area, back, &mask_, [&](QPointF p, uint32_t& src) {
      // Tiles repeat from the logical origin, not the shape's corner. The remainder of a negative
      // number is negative, hence the added n: v = -0.5 with n = 4 floors to -1 and wraps to 3.
      auto wrap = [](double v, int32_t n) {
        const auto i = static_cast<int64_t>(std::floor(v)) % n;
        return static_cast<int32_t>(i < 0 ? i + n : i);
      };
      src = Premultiplied(b.Bits()[static_cast<size_t>(wrap(p.y(), b.Height())) * b.Width() + wrap(p.x(), b.Width())]);
      return true;
    });
  }
}

// Takes the nearest source pixel for each canvas pixel, without smoothing or edge coverage. A dst
// with its sides swapped mirrors the picture, as the signed width and height carry into kx and ky.
void TQtCanvas::ComposeBitmap(const TBitmap& b, const TRectF& src, const TRectF& dst, double opacity) {
  const QTransform t = painter_.transform();
  bool invertible = false;
  const QTransform back = t.inverted(&invertible);
  const QRectF to(QPointF(dst.Left, dst.Top), QPointF(dst.Right, dst.Bottom));
  const QRect area = t.mapRect(to.normalized()).toAlignedRect().intersected(img_.rect());
  if (area.isEmpty() || !invertible || bits_ == nullptr || !(to.width() != 0) || !(to.height() != 0)) return;
  const double kx = (src.Right - src.Left) / to.width(), ky = (src.Bottom - src.Top) / to.height();
  const auto alpha = static_cast<uint32_t>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
  // The part of src that lies on the bitmap, with its sides put in order. Staying at or above x0
  // and y0 and below x1 and y1 keeps the truncated indices in range, and drops pixels of the
  // rounded area whose centres miss dst.
  const double x0 = std::max(0.0, std::min(src.Left, src.Right)), x1 = std::min<double>(b.Width(), std::max(src.Left, src.Right));
  const double y0 = std::max(0.0, std::min(src.Top, src.Bottom)), y1 = std::min<double>(b.Height(), std::max(src.Top, src.Bottom));
  Compose(area, back, nullptr, [&](QPointF p, uint32_t& px) {
    // With src 0 to 10 across and dst 100 to 120, kx is 0.5, so x = 110.5 reads column 5.
    const double sx = src.Left + (p.x() - to.left()) * kx, sy = src.Top + (p.y() - to.top()) * ky;
    if (!(sx >= x0 && sx < x1 && sy >= y0 && sy < y1)) return false;
    px = Premultiplied(b.Bits()[static_cast<size_t>(sy) * b.Width() + static_cast<size_t>(sx)]);
    if (alpha != 255) {
      uint32_t s = 0;
      for (int sh = 0; sh < 32; sh += 8) s |= ((px >> sh & 255) * alpha + 127) / 255 << sh;
      px = s;
    }
    return true;
  });
}

}  // namespace qm
