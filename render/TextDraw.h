#pragma once
// Drawn texts of the canvas renderers, decided without any graphics library:
// fitting codes, text expressions, control codes, the layout of a string
// character by character (vertical writing included) and the box, transform
// and rectangle of every glyph, drawn through the renderer's canvas.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Func_2.h"
#include "render/TextExpr.h"
#include "render/TextFonts.h"

namespace qm {

// The rules in which the two renderers differ.
struct TextRules {
  // Width class: true when a character is half-width, else full-width.
  bool (*isHalfWidth)(std::u16string_view c) = nullptr;
  bool pairAsOneChar = true;        // a surrogate pair is one character
  bool swapVerticalSize = false;    // vertical writing: the glyph gets the width as its height
  TextExprCodes codes{};
  // ARGB colour of "^$1" .. "^$9"; false leaves the colour as it is.
  bool (*codeColour)(int digit, uint32_t& argb) = nullptr;
  // A text entity too small or too large to draw is shown as the line
  // between its two points instead.
  bool lineWhenUnfit = false;
};

// The Jw_cad renderer's rules: half-width are U+0020..U+007E and
// U+FF61..U+FF9F, pairs are one character, colours from the display table.
const TextRules& JwTextRules();

class TGraphBase;

// Work meter of the text layout: characters laid out, measured and read by
// the control-code interpreter since the program started, so that tests
// can bound the work by the text's length.
uint64_t TextLayoutWork();

// The three text operations of a renderer. Positions and sizes in drawing
// units, angles in radians counter-clockwise; the view transform is read from
// the shared variables at each call. Results: 0 drawn, 1 too large, outside
// or nothing drawn, 2 blank or too small.
class TextPainter {
 public:
  // Draws through gr's canvas, its view transform and its dot.
  TextPainter(TGraphBase& gr, const TextRules& rules, TDateTime now) : gr_(gr), rules_(rules), now_(now) {}
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  // One character as a glyph box of base-point code `Fm` (0..8) at (x, y).
  int Text1(double x, double y, double h, double w, double a, int Fm, std::u16string_view s);
  // A string from its bottom-left corner along `ang`, without codes.
  int Text2(double xx, double yy, double ang, double h, double w, double sp, int32_t Ftyp,
            std::u16string_view f, std::u16string_view s);
  // A text entity between two points: fitting, expressions, control codes.
  int Text3(double x1, double y1, double x2, double y2, double h, double w, double sp, int32_t Ftyp,
            std::u16string_view f, std::u16string s);

  // "now" of the text expressions, taken once per display.
  TDateTime Now() const { return now_; }
  void SetNow(TDateTime now) { now_ = now; }

 private:
  bool IsHalf(std::u16string_view c) const { return rules_.isHalfWidth(c); }
  // Length of the character at i (1, or 2 for a pair when pairs are one).
  size_t CharLen(std::u16string_view s, size_t i) const;

  // The canvas family for a drawing font name (the last one remembered).
  const std::u16string& FamilyOf(std::u16string_view name);

  TGraphBase& gr_;
  const TextRules& rules_;
  TDateTime now_;
  std::u16string run_;    // the control-code interpreter's run
  std::u16string glyph_;  // the character being filled
  std::u16string lastFontName_, lastFamily_{TextFaceFamily(TextFace::Gothic)};
};

}  // namespace qm
