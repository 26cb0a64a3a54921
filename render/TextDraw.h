#pragma once
// Drawn texts of the canvas renderers, decided without any graphics library:
// fitting codes, text expressions, control codes, the layout of a string
// character by character (vertical writing included) and the box, transform
// and rectangle of every glyph. The glyphs, dots and colour changes go to a
// TextTarget, which the renderer binds to its canvas.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Func_2.h"
#include "render/TextExpr.h"

namespace qm {

// A 2-D affine matrix applied to row vectors: (x, y) -> (x m11 + y m21 + dx,
// x m12 + y m22 + dy). A * B applies A first, then B.
struct TextMatrix {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  static TextMatrix Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static TextMatrix Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static TextMatrix Rotate(double a);  // clockwise on a y-down screen for a > 0
  TextMatrix operator*(const TextMatrix& b) const;
  void Map(double x, double y, double& ox, double& oy) const {
    ox = x * m11 + y * m21 + dx;
    oy = x * m12 + y * m22 + dy;
  }
};

// Font style bits of a text.
enum TextStyleBit : int32_t { kTextBold = 1, kTextItalic = 2, kTextUnderline = 4, kTextStrikeOut = 8 };

// One glyph to fill: `text` (one character) at font size `sizePx`, laid into
// `rect` (left, top, right, bottom, canvas pixels, glyph at the top-left
// corner, no wrapping) under `matrix`, which the canvas applies before its own.
struct GlyphFill {
  std::u16string_view text;
  double sizePx = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
  TextMatrix matrix;
};

// What the text code asks of a canvas.
class TextTarget {
 public:
  virtual ~TextTarget() = default;
  // Font of the following glyphs: family (without "@") and style bits.
  virtual void SetTextFont(std::u16string_view family, int32_t styleBits) = 0;
  virtual void FillGlyph(const GlyphFill& g) = 0;
  // One dot at a canvas pixel (a glyph box too small to draw).
  virtual void TextDot(double sx, double sy) = 0;
  // Stroke and fill colour (ARGB) for the rest of the text.
  virtual void SetTextColour(uint32_t argb) = 0;
};

// The rules in which the two renderers differ.
struct TextRules {
  // Width class: true when a character is half-width, else full-width.
  bool (*isHalfWidth)(std::u16string_view c) = nullptr;
  bool pairAsOneChar = true;        // a surrogate pair is one character
  bool swapVerticalSize = false;    // vertical writing: the glyph gets the width as its height
  TextExprCodes codes{};
  // ARGB colour of "^$1" .. "^$9"; false leaves the colour as it is.
  bool (*codeColour)(int digit, uint32_t& argb) = nullptr;
};

// The Jw_cad renderer's rules: half-width are U+0020..U+007E and
// U+FF61..U+FF9F, pairs are one character, colours from the display table.
const TextRules& JwTextRules();

// The three text operations over one target. Positions and sizes in drawing
// units, angles in radians counter-clockwise; the view transform is read from
// the shared variables at each call. Results: 0 drawn, 1 too large, outside
// or nothing drawn, 2 blank or too small.
class TextPainter {
 public:
  TextPainter(TextTarget& target, const TextRules& rules, TDateTime now)
      : target_(target), rules_(rules), now_(now) {}

  // One character as a glyph box of base-point code `Fm` (0..8) at (x, y).
  int Text1(double x, double y, double h, double w, double a, int Fm, std::u16string_view s);
  // A string from its bottom-left corner along `ang`, without codes.
  int Text2(double xx, double yy, double ang, double h, double w, double sp, int32_t Ftyp,
            std::u16string_view f, std::u16string_view s);
  // A text entity between two points: fitting, expressions, control codes.
  int Text3(double x1, double y1, double x2, double y2, double h, double w, double sp, int32_t Ftyp,
            std::u16string_view f, std::u16string s);

  TDateTime Now() const { return now_; }

 private:
  bool IsHalf(std::u16string_view c) const { return rules_.isHalfWidth(c); }
  // Length of the character at i (1, or 2 for a pair when pairs are one).
  size_t CharLen(std::u16string_view s, size_t i) const;

  TextTarget& target_;
  const TextRules& rules_;
  TDateTime now_;
  std::u16string scratch_;  // reused across calls
};

}  // namespace qm
