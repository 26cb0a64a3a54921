// The Zelk renderer's fills (dot patterns, gradients, bitmaps) and its
// line-end symbols with their extensions.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/ClipUnit.h"
#include "render/GraUnit.h"

namespace qm {

namespace {
// Sets the canvas fill for polygons drawn later and draws symbols at line ends. The fill methods
// draw nothing: they change C's fill style and return, and input they refuse leaves the earlier
// fill in place. Pattern and bitmap fills look in a small tile cache first and end in SetTileFill,
// while gradients are built in grad_, which lasts from call to call. Symbols are drawn at once:
// the extension first, then the shape, with polygon shapes passed through the shared gWorldPnt
// buffer and the parts' results merged into one code.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr double kPi = std::numbers::pi;

// Tiles kept per kind before the cache starts over.
constexpr size_t kMaxCachedTiles = 32;
// Largest fill bitmap kept for the next polygons, in pixels: the cache stays
// small whatever a drawing holds.
constexpr int64_t kMaxCachedTilePixels = int64_t(1) << 18;
// Largest fill bitmap taken, in pixels.
constexpr int64_t kMaxFillBmpPixels = int64_t(1) << 24;
constexpr uint32_t kBmpHeaderSize = 54;

struct TDotTile {
  int32_t w, h, x2, y2;  // size, and the second dot (the first is at 0, 0)
};
// Indexed by ptn - 1. The second dot sits half a tile across and down, so repeated tiles give
// staggered dots. Two dots a tile make each pattern half as dense as the one before: 2 of 4
// pixels, 2 of 8, and so on to 2 of 64.
constexpr TDotTile kDotTiles[5] = {{2, 2, 1, 1}, {4, 2, 2, 1}, {4, 4, 2, 2}, {8, 4, 4, 2}, {8, 8, 4, 4}};

// Low byte first, whatever the machine's own order; bits above the 16th are dropped.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// 0..1 of the box; a value that is not a number goes to 0.
double Rel(double v, double lo, double size) {
  const double r = (v - lo) / size;
  if (!(r >= 0)) return 0;
  return r > 1 ? 1 : r;
}

// Merges a part's result into the symbol's: 0 wins over 2, 2 over the rest.
void Merge(int32_t& acc, int32_t r) {
  // Other results leave acc alone, so a symbol with nothing drawn or dotted returns the kGLOutside
  // it began with.
  if (r == kGLDrawn || acc == kGLDrawn) acc = kGLDrawn;
  else if (r == kGLDot || acc == kGLDot) acc = kGLDot;
}
}  // namespace

// ---------------------------------------------------------------- fills

void TGraph::SetTileFill(const std::shared_ptr<const TBitmap>& tile) {
  // Starts from the present fill, so that fields other than the kind and bitmap carry over.
  TFillStyle f = C->Fill();
  f.kind = TFillKind::Bitmap;
  f.bitmap = tile;
  C->SetFill(f);
}

void TGraph::GPolygonPattern(int32_t ptn, uint32_t col) {
  if (ptn < 1 || ptn > 5) return;
  for (const TPatternTile& t : patternTiles_)
    if (t.ptn == ptn && t.col == col) return SetTileFill(t.tile);
  const TDotTile& d = kDotTiles[ptn - 1];
  auto tile = std::make_shared<TBitmap>(d.w, d.h, kWhite);
  tile->SetPixel(0, 0, col);
  tile->SetPixel(d.x2, d.y2, col);
  // The 33rd distinct pattern and colour empties the whole cache and is then its one entry.
  if (patternTiles_.size() >= kMaxCachedTiles) patternTiles_.clear();
  patternTiles_.push_back({ptn, col, tile});
  SetTileFill(tile);
}

void TGraph::GPolygonGrad(int32_t typ, uint32_t col1, uint32_t col2, TDPoint p1, TDPoint p2, double x1,
                          double y1, double x2, double y2, double /*ang*/) {
  double w = x2 - x1, h = y2 - y1;
  // Written negated so that a NaN, zero or reversed size also becomes 1e-10; Rel divides by it.
  if (!(w >= 1e-10)) w = 1e-10;
  if (!(h >= 1e-10)) h = 1e-10;
  // The canvas's y axis points down.
  const double su = Rel(p1.X, x1, w), sv = 1 - Rel(p1.Y, y1, h);
  // With a box from 0 to 10, a Y of 2 becomes 0.8 of the way down.
  const double eu = Rel(p2.X, x1, w), ev = 1 - Rel(p2.Y, y1, h);
  const uint32_t c1 = ColorToAlpha(col1), c2 = ColorToAlpha(col2);
  TFillStyle f = C->Fill();
  f.kind = TFillKind::Gradient;
  // A reference to the member, not a copy: an unknown typ applies the last gradient again.
  TGradient& g = grad_;
  switch (typ) {
    case 0:
    case 1:
      g.style = TGradientStyle::Linear;
      g.stops = typ == 0 ? std::vector<TGradientStop>{{0, c1}, {1, c2}}
                         : std::vector<TGradientStop>{{0, c2}, {0.5, c1}, {1, c2}};
      g.startX = su, g.startY = sv, g.stopX = eu, g.stopY = ev;
      break;
    case 2:
    case 3:
      g.style = TGradientStyle::Radial;
      // The radial kinds take their centre from p1 and do not use p2.
      g.stops = {{0, c2}, {1, c1}};
      g.centerX = su, g.centerY = sv;
      break;
    default: break;  // the gradient stays as it was
  }
  f.gradient = g;
  C->SetFill(f);
}

void TGraph::GPolygonBmp(int32_t x, int32_t y, int32_t d, std::span<const uint8_t> bmp) {
  // Only depths that need no colour table, sizes within the cap, and the
  // bytes every row needs.
  if (x <= 0 || y <= 0 || (d != 16 && d != 24 && d != 32)) return;
  if (int64_t(x) * y > kMaxFillBmpPixels) return;
  // Rows are padded to whole 4-byte units: 3 pixels at 24 bits are 72 bits, which round up to 12
  // bytes.
  const int64_t rowBytes = (int64_t(x) * d + 31) / 32 * 4;
  if (static_cast<int64_t>(bmp.size()) < rowBytes * y) return;
  // The header stores the file's size in 32 bits, so the data and the 54 bytes before it must fit
  // together.
  if (bmp.size() > UINT32_MAX - kBmpHeaderSize) return;
  // The bytes themselves are compared, so a changed bitmap of the same size is not mistaken for a
  // kept one. A hit needs no codec.
  for (const TBmpTile& t : bmpTiles_)
    if (t.x == x && t.y == y && t.d == d && t.bytes.size() == bmp.size() &&
        std::memcmp(t.bytes.data(), bmp.data(), bmp.size()) == 0)
      return SetTileFill(t.tile);
  TImageCodec* codec = GetImageCodec();
  if (codec == nullptr) return;
  const auto n = static_cast<uint32_t>(bmp.size());
  std::vector<uint8_t> file;
  file.reserve(kBmpHeaderSize + n);
  file.push_back('B');
  file.push_back('M');
  Put32(file, kBmpHeaderSize + n);
  Put32(file, 0);
  Put32(file, kBmpHeaderSize);
  Put32(file, 40);
  Put32(file, static_cast<uint32_t>(x));
  // A positive height tells the decoder that the bottom row comes first.
  Put32(file, static_cast<uint32_t>(y));
  Put16(file, 1);
  Put16(file, static_cast<uint32_t>(d));
  Put32(file, 0);
  Put32(file, n);
  // These 16 bytes complete the 54 that the pixel offset above promises.
  for (int i = 0; i < 4; ++i) Put32(file, 0);
  file.insert(file.end(), bmp.begin(), bmp.end());
  std::shared_ptr<const TBitmap> tile = codec->Decode(file);
  if (!tile || tile->Empty()) return;
  // 512 x 512 is exactly at the limit and is kept; a larger bitmap is decoded again at every call.
  if (int64_t(x) * y <= kMaxCachedTilePixels) {
    if (bmpTiles_.size() >= kMaxCachedTiles) bmpTiles_.clear();
    bmpTiles_.push_back({x, y, d, std::vector<uint8_t>(bmp.begin(), bmp.end()), tile});
  }
  SetTileFill(tile);
}

// ---------------------------------------------------------------- symbols

int32_t TGraph::WhiteSolid() {
  C->SetFillColor(kWhite);
  const int32_t r = GLSolid();
  // The fill colour becomes the stroke's, not what it was before the call.
  C->SetFillColor(C->Stroke().color);
  return r;
}

int32_t TGraph::GLSymbol(double sx, double sy, double le, double ox, double oy, double r1, double r2, double ea,
                         double an, double pa1, double pa2, uint8_t sty, uint8_t ext, uint8_t /*exa*/,
                         uint8_t dir) {
  int32_t res = kGLOutside;
  if (dir != 0 && le > 1e-6) {
    GLSetDT();
    if (ext == 2) {
      Merge(res, GLLine2(sx, sy, sx + le * std::cos(an), sy + le * std::sin(an)));
    } else if ((ext == 4 || ext == 6) && r1 != 0 && std::isfinite(r1)) {
      // A radius of 0 has no arc to run along; the extension is left out.
      const double sweep = le / r1;
      const double flat = ext == 4 ? 1.0 : r2 / r1;
      const double tilt = ext == 4 ? 0.0 : ea;
      double start = ext == 4 ? GetAngle(sx - ox, sy - oy) : EllipseParamAngle(sx, sy, ox, oy, r1, flat, tilt);
      // With dir 1 the arc ends at the symbol's point instead of starting there: a start of 1.0
      // and a sweep of 0.5 run from 0.5 to 1.0.
      if (dir == 1) start -= sweep;
      if (AllFinite(sweep, flat, start)) Merge(res, GLEllipseArc2(ox, oy, r1, flat, tilt, start, sweep));
    }
  }
  GLSetDT();
  // The point at distance pa1 from (sx, sy), turned by t from the direction an.
  auto P = [&](double t, double& x, double& y) {
    x = sx + pa1 * std::cos(an + t);
    y = sy + pa1 * std::sin(an + t);
  };
  auto world = [](std::initializer_list<TDPoint> pts) {
    gWorldPnt.assign(pts);
    gWorldPntN = static_cast<int32_t>(gWorldPnt.size());
  };
  // The outline in gWorldPnt, patterned, the buffer emptied after.
  auto outline = [&] {
    const int32_t r = GLPolyline2();
    ClearWorldPnt();
    return r;
  };
  // For circles pa1 is the diameter and for squares the side; arrows use it whole, as the length
  // of a leg.
  const double rad = pa1 / 2;
  switch (sty) {
    case 1:
      Merge(res, GLSolidCircle(sx, sy, rad));
      Merge(res, GLEllipse(sx, sy, rad, 1, 0));
      break;
    case 2: Merge(res, GLEllipse2(sx, sy, rad, 1, 0)); break;
    case 3:
      Merge(res, GLEllipse2(sx, sy, rad, 1, 0));
      Merge(res, GLEllipse2(sx, sy, pa1 / 4, 1, 0));
      break;
    case 4: Merge(res, GLSolidCircle(sx, sy, rad)); break;
    case 5:
      C->SetFillColor(kWhite);
      Merge(res, GLSolidCircle(sx, sy, rad));
      C->SetFillColor(C->Stroke().color);
      Merge(res, GLEllipse2(sx, sy, rad, 1, 0));
      break;
    case 11:
    case 12:
    // Arrowheads with their tip at (sx, sy) and legs pa2 to either side of an, so the full opening
    // is twice pa2. 11 is open, 12 three separate lines, 13 filled and 14 white inside.
    case 13:
    case 14: {
      double ax, ay, bx, by;
      P(pa2, ax, ay);
      P(-pa2, bx, by);
      if (sty == 11) {
        Merge(res, GLLine2(sx, sy, ax, ay));
        GLSetDT();
        Merge(res, GLLine2(sx, sy, bx, by));
      } else if (sty == 12) {
        Merge(res, GLLine2(sx, sy, ax, ay));
        GLSetDT();
        Merge(res, GLLine2(ax, ay, bx, by));
        GLSetDT();
        Merge(res, GLLine2(bx, by, sx, sy));
      } else {
        world({{sx, sy}, {ax, ay}, {bx, by}, {sx, sy}});
        Merge(res, sty == 13 ? GLSolid() : WhiteSolid());
        // Loaded again, so that the outline does not depend on what the fill left in the buffer.
        world({{sx, sy}, {ax, ay}, {bx, by}, {sx, sy}});
        Merge(res, outline());
      }
      break;
    }
    case 15: {
      double ax, ay, bx, by;
      P(pa2, ax, ay);
      P(pa2 + kPi, bx, by);
      Merge(res, GLLine2(ax, ay, bx, by));
      break;
    }
    case 16: {
      // An S of two quarter circles meeting at (sx, sy). A quarter circle's chord is r times the
      // square root of 2, so this r puts the outer ends pa1 away, at pa2 and its opposite.
      const double r = pa1 / std::numbers::sqrt2;
      const double th = pa2 - kPi / 4;
      Merge(res, GLEllipseArc(sx + r * std::cos(an + th), sy + r * std::sin(an + th), r, 1, an, th + kPi / 2,
                              kPi / 2));
      Merge(res, GLEllipseArc(sx + r * std::cos(an + th + kPi), sy + r * std::sin(an + th + kPi), r, 1, an,
                              th + 3 * kPi / 2, kPi / 2));
      break;
    }
    case 17: {
      double a = std::fmod(an, 2 * kPi);
      // fmod keeps the sign, so a negative angle is brought into 0 to 2 pi before the test for
      // left.
      if (a < 0) a += 2 * kPi;
      // Pointing left, the side flips, so that on the page it stays put.
      const double o = (a > kPi / 2 && a <= 3 * kPi / 2) ? -pa2 : pa2;
      double ax, ay, bx, by;
      // A line of length pa1 parallel to an, o to its side. With an = pi, pa1 = 3 and pa2 = 1, o
      // is -1 and the ends turn to (0, 1) and (-3, 1), still above the point.
      RotPoint(0, o, 0, 0, an, ax, ay);
      RotPoint(pa1, o, 0, 0, an, bx, by);
      Merge(res, GLLine2(sx + ax, sy + ay, sx + bx, sy + by));
      break;
    }
    case 18:
    case 19:
    case 20: {
      TDPoint q[5];
      const double c[4][2] = {{-rad, -rad}, {rad, -rad}, {rad, rad}, {-rad, rad}};
      for (int i = 0; i < 4; ++i) {
        RotPoint(c[i][0], c[i][1], 0, 0, an, q[i].X, q[i].Y);
        q[i].X += sx;
        q[i].Y += sy;
      }
      // The first corner is repeated to close the outline.
      q[4] = q[0];
      if (sty != 18) {
        world({q[0], q[1], q[2], q[3], q[4]});
        Merge(res, sty == 19 ? GLSolid() : WhiteSolid());
      }
      world({q[0], q[1], q[2], q[3], q[4]});
      Merge(res, outline());
      break;
    }
    default: break;
  }
  return res;
}

}  // namespace qm
