#pragma once
// Test side of the text code: a target that records what it is asked to
// draw, and the glyphs read back as boxes in drawing units.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/UnitVal.h"
#include "render/TextDraw.h"

namespace qm::test {

// Every call, in order, in one list.
struct TextEvent {
  enum Kind { Font, Glyph, Dot, Colour } kind;
  std::u16string text;  // font family or glyph text
  int32_t style = 0;
  uint32_t argb = 0;
  GlyphFill fill;  // fill.text is not kept
  double x = 0, y = 0;  // dot
};

class RecordingTextTarget : public TextTarget {
 public:
  void SetTextFont(std::u16string_view family, int32_t styleBits) override {
    events.push_back({TextEvent::Font, std::u16string(family), styleBits, 0, {}, 0, 0});
  }
  void FillGlyph(const GlyphFill& g) override {
    TextEvent e{TextEvent::Glyph, std::u16string(g.text), 0, 0, g, 0, 0};
    e.fill.text = {};
    events.push_back(e);
  }
  void TextDot(double sx, double sy) override { events.push_back({TextEvent::Dot, u"", 0, 0, {}, sx, sy}); }
  void SetTextColour(uint32_t argb) override { events.push_back({TextEvent::Colour, u"", 0, argb, {}, 0, 0}); }
  std::vector<TextEvent> events;
};

// A glyph as a box in drawing units: its centre, its extent along and across
// the glyph's own axes, the world angle of its x axis and whether it is
// mirrored. `halfWidth` says how wide the glyph is at its font size.
struct GlyphBox {
  std::u16string text;
  double cx, cy, width, height, angle;
  bool mirrored;
};

inline void ScreenToWorld(double sx, double sy, double& x, double& y) {
  x = sx / gViewScale + gViewMinX;
  y = gViewMinY + (gViewHeight - sy) / gViewScale;
}

inline GlyphBox BoxOf(const TextEvent& e, bool halfWidth) {
  const GlyphFill& g = e.fill;
  const TextMatrix& m = g.matrix;
  const double preW = g.sizePx * (halfWidth ? 0.5 : 1.0);
  double sx, sy;
  m.Map(g.left + preW / 2, g.top + g.sizePx / 2, sx, sy);
  GlyphBox b;
  b.text = e.text;
  ScreenToWorld(sx, sy, b.cx, b.cy);
  b.width = std::hypot(m.m11, m.m12) * preW / gViewScale;
  b.height = std::hypot(m.m21, m.m22) * g.sizePx / gViewScale;
  b.angle = -std::atan2(m.m12, m.m11);
  b.mirrored = m.m11 * m.m22 - m.m12 * m.m21 < 0;
  return b;
}

// The glyphs of a recording, with the width class of the Jw_cad renderer.
inline std::vector<GlyphBox> Glyphs(const std::vector<TextEvent>& events) {
  std::vector<GlyphBox> out;
  for (const TextEvent& e : events)
    if (e.kind == TextEvent::Glyph) out.push_back(BoxOf(e, e.text.size() == 1 && IsHankakuCode(e.text[0])));
  return out;
}

// A 100 × 100 unit view at 10 pixels per unit.
inline void SetTestView() {
  ResetUnitVal();
  gViewMinX = 0;
  gViewMinY = 0;
  gViewMaxX = 100;
  gViewMaxY = 100;
  gViewScale = 10;
  gViewWidth = 1000;
  gViewHeight = 1000;
}

}  // namespace qm::test
