// Single glyphs on the QPainter canvas. Laying each character out as text
// costs more than drawing it, and Qt keeps glyph images for only a few
// transforms per font, so turned glyphs are filled from outlines kept here.
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <cmath>
#include <unordered_map>

#include "render/QtCanvas.h"

namespace qm {

// Per font family (plain style) at the reference size: the raw font, its
// ascent (where FillText puts the base line below the rectangle's top), the
// glyph of each character and the outlines drawn so far.
struct TGlyphCache {
  struct Face {
    QRawFont raw;
    qreal ascent = 0;
    std::unordered_map<char32_t, quint32> glyphOf;
    std::unordered_map<quint32, QPainterPath> outline;
    QGlyphRun run;
  };
  std::map<std::u16string, Face> faces;
  const std::u16string* lastFamily = nullptr;
  Face* last = nullptr;
};

namespace {

// The one code point of s (a character or a surrogate pair); false otherwise.
bool OneCodePoint(const std::u16string& s, char32_t& cp) {
  if (s.size() == 1 && (s[0] < 0xD800 || s[0] > 0xDFFF)) {
    cp = s[0];
    return true;
  }
  if (s.size() == 2 && s[0] >= 0xD800 && s[0] <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
    cp = 0x10000 + ((static_cast<char32_t>(s[0]) - 0xD800) << 10) + (s[1] - 0xDC00);
    return true;
  }
  return false;
}

}  // namespace

void TQtCanvas::FillGlyph(const TRectF& r, const std::u16string& s) {
  const TFontSpec& f = Font();
  char32_t cp = 0;
  // Styled text (Qt's synthetic bold and slant, lines) and anything that is
  // not one code point take the text path.
  if (f.style != 0 || !OneCodePoint(s, cp) || !(f.size > 0) || !std::isfinite(f.size)) {
    FillText(r, s, false, 1.0, TTextAlign::Leading, TTextAlign::Leading);
    return;
  }
  if (!glyphs_) glyphs_ = std::make_shared<TGlyphCache>();
  TGlyphCache& cache = *glyphs_;
  if (!cache.last || *cache.lastFamily != f.family) {
    auto it = cache.faces.find(f.family);
    if (it == cache.faces.end()) {
      const QFont& font = FontFor(f);
      it = cache.faces.emplace(f.family, TGlyphCache::Face{}).first;
      it->second.raw = QRawFont::fromFont(font);
      it->second.ascent = QFontMetricsF(font).ascent();
      it->second.run.setRawFont(it->second.raw);
    }
    cache.lastFamily = &it->first;
    cache.last = &it->second;
  }
  TGlyphCache::Face& face = *cache.last;
  auto g = face.glyphOf.find(cp);
  if (g == face.glyphOf.end()) {
    const QList<quint32> idx = face.raw.glyphIndexesForString(QString::fromUcs4(&cp, 1));
    g = face.glyphOf.emplace(cp, idx.size() == 1 ? idx[0] : 0).first;
  }
  // A character the face lacks: Qt's text path finds another font for it.
  if (g->second == 0) {
    FillText(r, s, false, 1.0, TTextAlign::Leading, TTextAlign::Leading);
    return;
  }
  P();
  const double k = f.size / kRefFontPx;
  const TMatrix& m = Matrix();
  const QTransform t = QTransform::fromScale(k, k) * QTransform::fromTranslate(r.Left, r.Top) *
                       QTransform(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
  painter_.setTransform(t);
  dirty_ |= kDirtyMatrix;
  const QColor colour = QColor::fromRgba(Fill().kind == TFillKind::Solid ? Fill().color : Stroke().color);
  if (t.m12() == 0 && t.m21() == 0) {
    // Axis-parallel: Qt's glyph images, a few sizes of them.
    face.run.setGlyphIndexes({g->second});
    face.run.setPositions({QPointF(0, face.ascent)});
    if (mode_ != Mode::Text || painter_.pen().color() != colour) painter_.setPen(colour);
    mode_ = Mode::Text;
    painter_.drawGlyphRun(QPointF(0, 0), face.run);
  } else {
    auto o = face.outline.find(g->second);
    if (o == face.outline.end())
      o = face.outline.emplace(g->second, face.raw.pathForGlyph(g->second).translated(0, face.ascent)).first;
    painter_.fillPath(o->second, colour);
  }
}

}  // namespace qm
