#include "render/TextDraw.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "core/ClipUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "render/Canvas.h"
#include "render/GraPrim.h"

namespace qm {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::atomic<uint64_t> gLayoutWork{0};

// Sizes beyond this many pixels are not drawn.
constexpr double kMaxTextPx = 3000;

// Vertical writing: full-width characters that keep the text direction,
// those that are also mirrored, and the small marks moved across the line.
constexpr std::u16string_view kVertKeep =
    u"【＜≪〈《（｛〔［「『｜―－‐＝＿￣』」］〕｝）》〉≫＞】";
constexpr std::u16string_view kVertMirror = u"。、ー～≠≒";
constexpr std::u16string_view kVertSmall = u"．，°′″’”´゛゜";
constexpr double kVertSmallAcross = 1.8;

bool InSet(std::u16string_view set, std::u16string_view c) {
  return c.size() == 1 && set.find(c[0]) != std::u16string_view::npos;
}

// Nothing but spaces, control characters and U+3000.
bool IsBlank(std::u16string_view s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c <= 0x20 || c == 0x3000; });
}

bool InsideView(double x, double y) {
  return ClipPoint(x, y, gViewMinX, gViewMinY, gViewMaxX, gViewMaxY) == 0;
}

// Blank, too small (2) or too large (1) for the view; -1 when drawable.
int SizeCheck(std::u16string_view s, double h, double w, double sp) {
  if (IsBlank(s)) return 2;
  const double vs = gViewScale;
  if (std::fabs(h) * vs <= 2) return 2;
  if (std::fabs(MojiWidthAnsi(std::u16string(s), w, sp)) * vs <= 2) return 2;
  if (std::fabs(h) * vs > kMaxTextPx || std::fabs(w) * vs > kMaxTextPx) return 1;
  return -1;
}

// As IsHankakuChar: the first unit decides.
bool JwHalfWidth(std::u16string_view c) { return !c.empty() && IsHankakuCode(c[0]); }

bool JwCodeColour(int digit, uint32_t& argb) {
  if (!gJwAttr) return false;
  argb = gJwAttr->GetAttrColcol(digit);
  return true;
}

// Placements of "^u", "^d" ... : where the character's start lies from the
// pen (back along the text in widths w, plus the previous character's offset
// when `fromPrevious`; up across it in heights |h|), its height and width
// factors, and whether the pen moves on by a half column.
struct Placement {
  char16_t code;
  bool fromPrevious;
  double backFull, backHalf;  // × w
  double up;                  // × |h|
  double height;              // × h
  double widthFull, widthHalf;  // × w
  bool advances;
};

constexpr Placement kPlacements[] = {
    {u'u', false, 0, 0, 0.5, 0.5, 0.5, 1, true},
    {u'd', false, 0, 0, 0, 0.5, 0.5, 1, true},
    {u'o', true, 0.25, 0.125, 0.25, 0.5, 0.5, 0.5, false},
    {u'n', true, 0.5, 0.25, 0, 1, 1, 1, false},
    {u'b', true, 0.25, 0.125, 0, 1, 1, 1, false},
    {u'B', true, 0.3, 0.15, 0, 1, 1, 1, false},
    {u'c', false, 0, 0, 0.25, 0.5, 0.5, 1, true},
    // "^w": one or two half-width characters, 1/8 w back for each; gap 0.
    {u'w', true, 0, 0.125, 0.25, 0.5, 0, 0.5, false},
};

const Placement* FindPlacement(char16_t code) {
  for (const Placement& p : kPlacements)
    if (p.code == code) return &p;
  return nullptr;
}

}  // namespace

uint64_t TextLayoutWork() { return gLayoutWork.load(std::memory_order_relaxed); }

const TextRules& JwTextRules() {
  static const TextRules rules = [] {
    TextRules r;
    r.isHalfWidth = JwHalfWidth;
    r.pairAsOneChar = true;
    r.swapVerticalSize = false;
    r.codes = kJwTextExprCodes;
    r.codeColour = JwCodeColour;
    return r;
  }();
  return rules;
}

const std::u16string& TextPainter::FamilyOf(std::u16string_view name) {
  if (name != lastFontName_) {
    lastFontName_ = name;
    lastFamily_ = TextFaceFamily(TextFaceOf(name));
  }
  return lastFamily_;
}

size_t TextPainter::CharLen(std::u16string_view s, size_t i) const {
  if (rules_.pairAsOneChar && i + 1 < s.size() && s[i] >= 0xD800 && s[i] <= 0xDBFF && s[i + 1] >= 0xDC00 &&
      s[i + 1] <= 0xDFFF)
    return 2;
  return 1;
}

int TextPainter::Text1(double x, double y, double h, double w, double a, int Fm, std::u16string_view s) {
  if (s.empty() || s == u" " || s == u"\u3000") return 2;
  double sign = 1, shift = 0;
  if (h < 0) {
    // Mirrored: the glyph flips inside the same box, so the top and bottom
    // rows of base points swap.
    sign = -1;
    shift = h * gViewScale;
    h = -h;
    if (Fm >= 0 && Fm <= 2) {
      Fm += 6;
    } else if (Fm >= 6 && Fm <= 8) {
      Fm -= 6;
    }
  }
  const double W = IsHalf(s) ? std::fabs(w) / 2 : std::fabs(w);
  const double H = h;
  // Offset of the box's top-left corner from the base point.
  double along = 0, across = H;
  switch (Fm) {
    case 1: along = -W / 2; break;
    case 2: along = -W; break;
    case 3: across = H / 2; break;
    case 4: along = -W / 2; across = H / 2; break;
    case 5: along = -W; across = H / 2; break;
    case 6: across = 0; break;
    case 7: along = -W / 2; across = 0; break;
    case 8: along = -W; across = 0; break;
    default: break;
  }
  const double tx = x + RotPointX(along, across, 0, 0, a);
  const double ty = y + RotPointY(along, across, 0, 0, a);
  const double ax = W * std::cos(a), ay = W * std::sin(a);
  const double dx = H * std::cos(a - kPi / 2), dy = H * std::sin(a - kPi / 2);
  // A corner that is not a number would pass for inside.
  if (!std::isfinite(tx + ax + dx) || !std::isfinite(ty + ay + dy) || !std::isfinite(tx) || !std::isfinite(ty))
    return 1;
  if (!InsideView(tx, ty) && !InsideView(tx + ax, ty + ay) && !InsideView(tx + dx, ty + dy) &&
      !InsideView(tx + ax + dx, ty + ay + dy))
    return 1;
  double sx, sy;
  gr_.GLTransPt(tx, ty, sx, sy);
  const double wpx = W * gViewScale, hpx = H * gViewScale;
  if (wpx <= 2 || hpx <= 2) {
    gr_.GTen(sx, sy);
    return 2;
  }
  TCanvas& c = *gr_.C;
  c.SetFontSize(static_cast<float>(hpx));
  // Stretch the glyph to the box, flip it in place when mirrored, turn it
  // about its top-left corner (counter-clockwise on the y-down screen).
  TMatrix m = TMatrix::Translation(-sx, -sy) * TMatrix::Scaling(std::fabs(w / h), sign);
  if (sign < 0) m = m * TMatrix::Translation(0, -shift);
  m = m * TMatrix::Rotation(-a) * TMatrix::Translation(sx, sy);
  const TMatrix saved = c.Matrix();
  c.MultiplyMatrix(m);
  // Twice the box, so the glyph is never clipped or wrapped.
  glyph_.assign(s);
  c.FillGlyph(TRectF{sx, sy, sx + 2 * wpx, sy + 2 * hpx}, glyph_);
  c.SetMatrix(saved);
  return 0;
}

int TextPainter::Text2(double xx, double yy, double ang, double h, double w, double sp, int32_t Ftyp,
                       std::u16string_view f, std::u16string_view s) {
  const int rejected = SizeCheck(s, h, w, sp);
  if (rejected >= 0) return rejected;
  // Each leading "@" (at most four) turns full-width characters a quarter.
  bool vertical = false;
  double turned = ang;
  size_t at = 0;
  while (at < 4 && at < f.size() && f[at] == u'@') {
    ++at;
    turned += kPi / 2;
    if (turned >= 2 * kPi) turned -= 2 * kPi;
    vertical = true;
  }
  TFontSpec font;
  font.family = FamilyOf(f.substr(at));
  font.size = std::fabs(h) * gViewScale;
  font.style = static_cast<uint32_t>(Ftyp) & (kFontBold | kFontItalic | kFontUnderline | kFontStrikeOut);
  gr_.C->SetFont(font);
  const double ca = std::cos(ang), sa = std::sin(ang);
  double px = xx, py = yy;
  int drawn = 0;
  gLayoutWork.fetch_add(s.size(), std::memory_order_relaxed);
  for (size_t i = 0; i < s.size();) {
    const size_t len = CharLen(s, i);
    const std::u16string_view c = s.substr(i, len);
    i += len;
    const bool half = IsHalf(c);
    double along = std::fabs(w) / 4, across = std::fabs(h) / 2, height = h, angle = ang;
    if (!half) {
      along = std::fabs(w) / 2;
      if (vertical) {
        angle = turned;
        if (InSet(kVertKeep, c)) {
          angle = ang;
        } else if (InSet(kVertMirror, c)) {
          height = -h;
          angle = ang;
        } else if (InSet(kVertSmall, c)) {
          across *= kVertSmallAcross;
        }
      }
    }
    double cx, cy;
    RotPoint(along, across, 0, 0, ang, cx, cy);
    double gh = height, gw = w;
    if (vertical && rules_.swapVerticalSize) std::swap(gh, gw);
    if (Text1(px + cx, py + cy, gh, gw, angle, 4, c) == 0) ++drawn;
    const double advance = half ? (w + sp) / 2 : w + sp;
    px += advance * ca;
    py += advance * sa;
  }
  return drawn == 0 ? 1 : 0;
}

namespace {

// The fitting codes at the end of a text: "･" spreads by half a column, "・"s
// by a column each, "^" and a digit narrows. Changes the text, w and sp.
void ApplyFitting(std::u16string& s, double& w, double& sp, bool (*isHalf)(std::u16string_view)) {
  const size_t n = s.size();
  auto halfAt = [&](const std::u16string& t, size_t i) { return isHalf(std::u16string_view(t).substr(i, 1)); };
  double gap = 0;
  for (size_t i = 0; i + 1 < n; ++i) gap += halfAt(s, i) ? sp / 2 : sp;
  bool halfDot = false, caret = false;
  int dots = 0, narrow = 0;
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if (c == u'･' && i + 1 == n) {
      halfDot = true;
      caret = false;
    } else if (c == u'・') {
      ++dots;
      caret = false;
    } else if (c == u'^') {
      narrow = 0;
      caret = true;
    } else if (caret && c >= u'1' && c <= u'9') {
      narrow = c - u'0';
      caret = false;
    } else {
      dots = 0;
      narrow = 0;
      caret = false;
    }
  }
  // Columns of every character but the last: the gaps the spread goes into.
  auto gapColumns = [&](const std::u16string& t) {
    int cols = 0;
    for (size_t i = 0; i + 1 < t.size(); ++i) cols += halfAt(t, i) ? 1 : 2;
    return cols;
  };
  if (halfDot) {
    s.pop_back();
    const int cols = gapColumns(s);
    if (cols > 0) {
      sp = (w / 2 + gap) / cols * 2;
      gap += w / 2;
    }
  }
  if (dots > 0) {
    s.erase(s.size() - std::min(s.size(), static_cast<size_t>(dots)));
    const int cols = gapColumns(s);
    if (cols > 0) sp = (dots * w + gap) / cols * 2;
  }
  if (narrow > 0) {
    s.erase(s.size() - std::min<size_t>(s.size(), 2));
    const int b = AnsiByteLength(s);
    if (b - narrow >= 2) {
      const double r = static_cast<double>(b - narrow) / b;
      w *= r;
      sp *= r;
    }
  }
}

}  // namespace

int TextPainter::Text3(double x1, double y1, double x2, double y2, double h, double w, double sp, int32_t Ftyp,
                       std::u16string_view f, std::u16string s) {
  const int rejected = SizeCheck(s, h, w, sp);
  if (rejected >= 0) {
    if (rules_.lineWhenUnfit && !IsBlank(s)) gr_.GLLine(x1, y1, x2, y2);
    return rejected;
  }
  double ang = GetAngle(x2 - x1, y2 - y1);
  if (w < 0) {
    // Drawn from the end point back towards the start point.
    w = -w;
    sp = -sp;
    ang += kPi;
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  ApplyFitting(s, w, sp, rules_.isHalfWidth);
  bool expr = false;
  if (!s.empty() && CanStartTextExpr(s[0])) expr = ExpandTextExpr(s, TextExprContextOfGlobals(), now_, rules_.codes);
  if (expr || s.find(u'^') == std::u16string::npos) return Text2(x1, y1, ang, h, w, sp, Ftyp, f, s);

  // Control codes: runs of plain text drawn in pieces, with style and colour
  // changes between them and placed single characters.
  const double dirX = std::cos(ang), dirY = std::sin(ang);
  const double upX = std::cos(ang + kPi / 2), upY = std::sin(ang + kPi / 2);
  int32_t style = Ftyp, runStyle = Ftyp;
  int colour = 0;                       // pending "^$" digit
  const Placement* place = nullptr;     // pending placement
  int k = 0;                            // columns of the previous character
  bool codesOn = true;
  double px = x1, py = y1;
  std::u16string& run = run_;
  run.clear();
  int drawn = 0;

  auto draw = [&](double qx, double qy, double hh, double ww, double gg, std::u16string_view c) {
    if (Text2(qx, qy, ang, hh, ww, gg, runStyle, f, c) == 0) ++drawn;
  };
  auto flush = [&] {
    draw(px, py, h, w, sp, run);
    gLayoutWork.fetch_add(run.size(), std::memory_order_relaxed);
    const double advance = AnsiByteLength(run) * (w + sp) / 2;
    px += advance * dirX;
    py += advance * dirY;
    run.clear();
    runStyle = style;
    if (colour) {
      uint32_t argb = 0;
      if (rules_.codeColour && rules_.codeColour(colour, argb)) {
        gr_.C->SetStrokeColor(argb);
        gr_.C->SetFillColor(argb);
      }
      colour = 0;
    }
  };
  auto placed = [&](const Placement& p, bool half, std::u16string_view c, int m) {
    double back = (half ? p.backHalf : p.backFull) * w * m;
    if (p.fromPrevious) back += k * sp / 2 + k * w / 4;
    const double up = p.up * std::fabs(h);
    const double gap = p.code == u'w' ? 0 : sp;
    draw(px - back * dirX + up * upX, py - back * dirY + up * upY, h * p.height,
         w * (half ? p.widthHalf : p.widthFull), gap, c);
    if (p.advances) {
      px += (w + sp) / 2 * dirX;
      py += (w + sp) / 2 * dirY;
    }
  };

  const std::u16string_view t = s;
  const size_t n = t.size();
  size_t i = 0;
  while (i < n) {
    gLayoutWork.fetch_add(1, std::memory_order_relaxed);
    const size_t len = CharLen(t, i);
    const std::u16string_view c = t.substr(i, len);
    if (!IsHalf(c)) {
      if (!place) {
        run += c;
      } else if (place->code == u'w') {
        run += u"^w";
        run += c;
      } else {
        placed(*place, false, c, 1);
      }
      place = nullptr;
      k = 2;
      i += len;
      continue;
    }
    if (c[0] != u'^') {
      if (!place) {
        run += c;
        i += len;
      } else {
        size_t take = len;
        int m = 1;
        if (place->code == u'w' && i + take < n) {
          const size_t next = CharLen(t, i + take);
          if (IsHalf(t.substr(i + take, next))) {
            take += next;
            m = 2;
          }
        }
        placed(*place, true, t.substr(i, take), m);
        i += take;
      }
      place = nullptr;
      k = 1;
      continue;
    }
    // "^" and its code character.
    ++i;
    if (i >= n) {
      run += u'^';
      break;
    }
    const size_t codeLen = CharLen(t, i);
    const std::u16string_view code = t.substr(i, codeLen);
    i += codeLen;
    auto asText = [&](std::u16string_view more = {}) {
      run += u'^';
      run += code;
      run += more;
      k = 1;
    };
    if (!codesOn) {
      if (code == u"^") {
        flush();
        codesOn = true;
      } else {
        asText();
      }
      continue;
    }
    const char16_t cc = codeLen == 1 ? code[0] : 0;
    bool flushNow = true;
    bool stop = false;
    switch (cc) {
      case u'!': style |= kFontBold; break;
      case u'/': style |= kFontItalic; break;
      case u'_': style |= kFontUnderline; break;
      case u'-': style |= kFontStrikeOut; break;
      case u'#': style = Ftyp; break;
      case u'*': codesOn = false; break;
      case u'$': {
        if (i >= n) {
          run += u"^$";
          stop = true;
          break;
        }
        const size_t dl = CharLen(t, i);
        const std::u16string_view d = t.substr(i, dl);
        i += dl;
        if (dl == 1 && d[0] >= u'1' && d[0] <= u'9') {
          colour = d[0] - u'0';
        } else {
          asText(d);
          flushNow = false;
        }
        break;
      }
      default:
        if (const Placement* p = FindPlacement(cc)) {
          if (i >= n || t[i] == u'^') {
            asText();
            flushNow = false;
          } else {
            place = p;
          }
        } else {
          asText();
          flushNow = false;
        }
        break;
    }
    if (stop) break;
    if (flushNow) flush();
  }
  if (!run.empty()) draw(px, py, h, w, sp, run);
  return drawn == 0 ? 1 : 0;
}

}  // namespace qm
