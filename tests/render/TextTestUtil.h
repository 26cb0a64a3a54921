#pragma once
// Test side of the text code: the glyphs of a recording read back as boxes
// in drawing units; the tests draw on RenderTest's renderer at 10 pixels per
// unit (a 100 x 100 unit view, screen y = 1000 - 10 y).
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "RenderTestUtil.h"
#include "core/UnitVal.h"
#include "render/GraUnit2.h"
#include "render/RecordCanvas.h"

namespace qm::test {

// A glyph as a box in drawing units: its centre, its extent along and across
// the glyph's own axes, the world angle of its x axis, whether it is
// mirrored, and the font and colour it was filled in.
struct GlyphBox {
  std::u16string text;
  double cx, cy, width, height, angle;
  bool mirrored;
  TFontSpec font;
  uint32_t colour;
};

inline void ScreenToWorld(double sx, double sy, double& x, double& y) {
  x = sx / gViewScale + gViewMinX;
  y = gViewMinY + (gViewHeight - sy) / gViewScale;
}

// `halfWidth` says how wide the glyph is at its font size: half the size or
// the whole size.
inline GlyphBox BoxOf(const TCanvasCall& c, bool halfWidth) {
  const TMatrix& m = c.matrix;
  const double size = c.font.size;
  const double preW = size * (halfWidth ? 0.5 : 1.0);
  double sx, sy;
  m.Map(c.v[0] + preW / 2, c.v[1] + size / 2, sx, sy);
  GlyphBox b;
  b.text = c.text;
  ScreenToWorld(sx, sy, b.cx, b.cy);
  b.width = std::hypot(m.m11, m.m12) * preW / gViewScale;
  b.height = std::hypot(m.m21, m.m22) * size / gViewScale;
  b.angle = -std::atan2(m.m12, m.m11);
  b.mirrored = m.m11 * m.m22 - m.m12 * m.m21 < 0;
  b.font = c.font;
  b.colour = c.fill.color;
  return b;
}

// The glyphs of a recording, with the width class of the Jw_cad renderer.
inline std::vector<GlyphBox> Glyphs(const TRecordCanvas& rec) {
  std::vector<GlyphBox> out;
  for (const TCanvasCall& c : rec.calls)
    if (c.op == "text") out.push_back(BoxOf(c, c.text.size() == 1 && IsHankakuCode(c.text[0])));
  return out;
}

}  // namespace qm::test
