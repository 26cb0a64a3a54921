// Paper-space viewport boxes widened by everything the block tree places:
// each kind of entity in several layer groups, nested and turned, and a
// definition too large to keep its sample points, box by box against every
// sample point placed node by node, the points worked out here from the
// entities' fields, and pinned.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <numbers>

#include "tests/dxf/JwDxfTestUtil.h"
#include "tests/pins/PinTable.h"

namespace {

using jwdxftest::JwDxfTest;

class JwDxfTreeBoxes : public JwDxfTest {};

const pins::Table kBoxPins = {
#include "tests/pins/treebox_pins.inc"
};

uint64_t BoxDigest(const TDXFmodel& m) {
  uint64_t h = 14695981039346656037ull;
  auto add = [&](const auto& v) {
    unsigned char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    for (unsigned char c : b) h = (h ^ c) * 1099511628211ull;
  };
  add(m.deVportN);
  for (int32_t i = 0; i < m.deVportN; ++i) {
    const TDXF_ViewPort& v = m.deVport[static_cast<size_t>(i)];
    add(v.mf);
    for (double d : {v.x1, v.y1, v.x2, v.y2}) add(d);
  }
  return h;
}

// Definition 0: one of every kind, in groups 1 to 3; definition 1 places
// definition 0 turned and scaled, in two groups; definition 2: 40,000
// points.
void Build(TJwwData& d) {
  d.AddEntPre();
  d.AddBlkDef(0, 1, 0, 1, 1, 0, 0, 1, u"mix");
  d.AddBlkDef(0, 2, 0, 1, 1, 0, 0, 1, u"outer");
  d.AddBlkDef(0, 3, 0, 1, 1, 0, 0, 1, u"many");
  d.AddBlkLine(0, 0, 1, 0, 2, 1, 1, 0, -3, -2, 7, 4.5);
  d.AddBlkArc(0, 0, 2, 0, 2, 1, 1, 0, 1, 1, 2.5, 0.4, 30, 250, 15);
  d.AddBlkArc(0, 0, 1, 0, 2, 1, 1, 0, -1, 2, 1.5, 1, 0, 360, 0);
  d.AddBlkTen(0, 0, 3, 0, 2, 1, 1, 0, 9, -4, 0, 1);
  d.AddBlkMoji(0, 0, 2, 0, 2, 1, 1, 0, 1, 0, 5, 6, 6, 2.5, 2.5, 0, 0, u"ＭＳ ゴシック", u"text");
  d.AddBlkSolid(0, 0, 3, 0, 2, 1, 1, 0, 0, 0, 0, 2, 0, 2, 2, 0, 2);
  d.AddBlkSolid(0, 0, 1, 0, 2, 1, 1, 0, 0, 5, 5, 6, 5, 5.5, 7);
  d.AddBlkSolidA(0, 0, 2, 0, 2, 1, 0, 0, -5, -5, 2, 0.5, 20, 10, 200);
  d.AddBlkSolidC(0, 0, 3, 0, 2, 1, 1, 0, 0, 4, -6, 1.5, 1, 0, 45, 120);
  d.AddBlkSolidD(0, 0, 1, 0, 2, 1, 1, 0, 0, -4, 6, 2, 1, 1, 0, 0, 270);
  for (int k = 0; k < 12; ++k)
    d.AddBlkBlock(1, 0, k % 2 ? 2 : 3, 0, 1, 1, 0, 0, 0, k * 11.5, (k % 3) * 9.0, 1 + k * 0.1, 1 - k * 0.05, k * 0.4);
  for (int p = 0; p < 40000; ++p) d.AddBlkTen(2, 0, 1 + p % 3, 0, 2, 1, 1, 0, (p % 200) * 0.5, (p / 200) * 0.25, 0, 1);
  for (int l = 0; l < 3; ++l) d.AddBlkDefPost(l);
  d.AddEntBlock(0, 1, 0, 1, 1, 0, 0, 1, 100, 50, 1, 1, 0.3);
  d.AddEntBlock(0, 2, 0, 1, 1, 0, 0, 1, -200, 80, 2, 2, 2.0);
  d.AddEntBlock(0, 3, 0, 1, 1, 0, 0, 0, 10, 10, 1, 1, 0);
  for (int k = 0; k < 3; ++k) d.AddEntBlock(0, 1 + k, 0, 1, 1, 0, 0, 2, k * 300.0, -100, 1, 1, k * 1.1);
  d.AddEntLine(0, 1, 0, 2, 1, 1, 0, 0, 0, 10, 10);
  d.AddEntPost();
}

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  void Add(double x, double y) {
    if (!any) {
      x0 = x1 = x;
      y0 = y1 = y;
      any = true;
      return;
    }
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
};

// ---- The sample points of each entity, worked out from its fields ----

constexpr double kPi = std::numbers::pi;

double Deg(double rad) { return rad * 180 / kPi; }
double Rad(double deg) { return deg * kPi / 180; }

// Degrees brought into [0, 360); 0 within 1e-10 of either end.
double Norm360(double d) {
  while (d < 0) d += 360;
  while (d >= 360) d -= 360;
  return d <= 1e-10 || 360 - d <= 1e-10 ? 0 : d;
}

bool Same(double ax, double ay, double bx, double by) { return std::fabs(ax - bx) <= 1e-12 && std::fabs(ay - by) <= 1e-12; }

struct Pt {
  double x, y;
};

// The point at parameter angle a (radians) of the ellipse about c, turned by t.
Pt OnEllipse(Pt c, double r, double f, double t, double a) {
  const double u = r * std::cos(a), v = r * f * std::sin(a);
  return {c.x + u * std::cos(t) - v * std::sin(t), c.y + u * std::sin(t) + v * std::cos(t)};
}

// An arc as degrees: start, sweep and tilt; a negative sweep runs the other way.
struct Arc {
  Pt c;
  double r, f, start, sweep, tilt;
};

Arc ArcFrom(Pt c, double r, double f, double radStart, double radSweep, double radTilt) {
  Arc a{c, r, std::fabs(f - 1) <= 1e-12 ? 1.0 : f, Norm360(Deg(radStart)), Norm360(Deg(radSweep)), Norm360(Deg(radTilt))};
  if (radSweep < 0) {
    a.start = Norm360(Deg(radStart + radSweep));
    a.sweep = Norm360(Deg(-radSweep));
  }
  return a;
}

// 33 points from the start, a 32nd of the sweep apart; a whole turn when
// there is no sweep.
template <class F>
void ArcPoints(const Arc& a, F&& put) {
  const double step = std::fabs(a.sweep) <= 1e-10 ? 360.0 / 32 : a.sweep / 32;
  for (int i = 0; i <= 32; ++i) {
    const Pt p = OnEllipse(a.c, a.r, a.f, Rad(a.tilt), Rad(a.start + i * step));
    put(p.x, p.y);
  }
}

// Where the lines through a1-a2 and b1-b2 cross; false when parallel.
bool Cross(Pt a1, Pt a2, Pt b1, Pt b2, Pt& out) {
  const bool av = std::fabs(a1.x - a2.x) <= 1e-10, bv = std::fabs(b1.x - b2.x) <= 1e-10;
  if (av && bv) return false;
  if (av) {
    out = {a1.x, b1.y + (a1.x - b1.x) * (b2.y - b1.y) / (b2.x - b1.x)};
    return true;
  }
  const double ma = (a2.y - a1.y) / (a2.x - a1.x);
  if (bv) {
    out = {b1.x, a1.y + (b1.x - a1.x) * ma};
    return true;
  }
  const double mb = (b2.y - b1.y) / (b2.x - b1.x);
  if (std::fabs(ma - mb) <= 1e-10) return false;
  const double ia = a1.y - ma * a1.x, ib = b1.y - mb * b1.x;
  const double x = (ib - ia) / (ma - mb);
  out = {x, ma * x + ia};
  return true;
}

// Where the tangents at the arc's two ends meet; the centre when they do not.
Pt TangentsMeet(const Arc& a) {
  const double s = Rad(a.start), e = Rad(a.start + a.sweep), r = a.r, f = a.f;
  const Pt S{r * std::cos(s), r * f * std::sin(s)}, E{r * std::cos(e), r * f * std::sin(e)};
  const Pt S2{S.x + r * std::cos(s + kPi / 2), S.y + r * f * std::sin(s + kPi / 2)};
  const Pt E2{E.x + r * std::cos(e - kPi / 2), E.y + r * f * std::sin(e - kPi / 2)};
  Pt t{0, 0};
  if (!Cross(S, S2, E, E2, t)) t = {0, 0};
  const double c = std::cos(Rad(a.tilt)), n = std::sin(Rad(a.tilt));
  return {a.c.x + t.x * c - t.y * n, a.c.y + t.x * n + t.y * c};
}

bool IsImageText(const std::u16string& s) { return s.rfind(u"^@BM", 0) == 0 && s.find(u',') != std::u16string::npos; }

// A text's start, end and the two corners its height above them.
template <class F>
void TextCorners(const TEntJwwMoji& t, F&& put) {
  if (IsImageText(t.str)) return;
  const double dx = t.end_x - t.start_x, dy = t.end_y - t.start_y;
  double a = std::fabs(dx) < 1e-14 && std::fabs(dy) < 1e-14 ? 0 : std::atan2(dy, dx);
  if (a < 0) a += 2 * kPi;
  const double ux = t.dSizeY * std::cos(a + kPi / 2), uy = t.dSizeY * std::sin(a + kPi / 2);
  put(t.start_x, t.start_y);
  put(t.end_x, t.end_y);
  put(t.end_x + ux, t.end_y + uy);
  put(t.start_x + ux, t.start_y + uy);
}

template <class F>
void SolidPoints(const TEntJwwSolid& s, F&& put) {
  const Pt p1{s.start_x, s.start_y}, p2{s.end_x, s.end_y}, p3{s.DPoint2_x, s.DPoint2_y}, p4{s.DPoint3_x, s.DPoint3_y};
  const int32_t style = s.att.nPenStyle;
  if (style < 101) {
    auto same = [](Pt a, Pt b) { return Same(a.x, a.y, b.x, b.y); };
    put(p1.x, p1.y);
    put(p2.x, p2.y);
    if ((same(p3, p1) || same(p3, p2)) && (same(p4, p1) || same(p4, p2))) return;
    put(p3.x, p3.y);
    if (same(p4, p1) || same(p4, p2) || same(p4, p3)) return;
    put(p4.x, p4.y);
    return;
  }
  Arc a = ArcFrom(p1, s.end_x, s.end_y, s.DPoint2_y, s.DPoint3_x, s.DPoint2_x);
  const double kind = s.DPoint3_y;
  const bool whole = std::fabs(kind - 100) <= 1e-10;
  if ((style == 101 || style == 111) && whole) a.sweep = 0;
  if (style == 101 && (std::fabs(kind) <= 1e-10 || whole)) put(p1.x, p1.y);
  else if (style == 101 && std::fabs(kind - 5) > 1e-10) {
    const Pt t = TangentsMeet(a);
    put(t.x, t.y);
  }
  ArcPoints(a, put);
}

// Every sample point of the entity in slot s of definition d, in the
// definition's coordinates, with the attribute that picks its viewport.
template <class F>
void EntityPoints(const TEntJwwBlockDef& d, const TEntJwwNo& s, F&& add) {
  const auto at = [&](const auto& v, int32_t n) { return s.EntNo >= 0 && s.EntNo < n ? &v[s.EntNo] : nullptr; };
  switch (s.EntType) {
    case kJwwEntLine:
      if (auto* r = at(d.mLine, d.mLineN)) {
        add(r->att, r->start_x, r->start_y);
        add(r->att, r->end_x, r->end_y);
      }
      break;
    case kJwwEntEnko:
      if (auto* r = at(d.mEnko, d.mEnkoN))
        ArcPoints(ArcFrom({r->start_x, r->start_y}, r->dHankei, r->dHenpeiRitsu, r->radKaishiKaku, r->radEnkoKaku,
                          r->radKatamukiKaku),
                  [&](double x, double y) { add(r->att, x, y); });
      break;
    case kJwwEntTen:
      if (auto* r = at(d.mTen, d.mTenN)) add(r->att, r->start_x, r->start_y);
      break;
    case kJwwEntMoji:
      if (auto* r = at(d.mMoji, d.mMojiN)) TextCorners(*r, [&](double x, double y) { add(r->att, x, y); });
      break;
    case kJwwEntSunpo:
      if (auto* r = at(d.mSunpo, d.mSunpoN)) {
        auto line = [&](const TEntJwwLine& l) {
          add(l.att, l.start_x, l.start_y);
          add(l.att, l.end_x, l.end_y);
        };
        line(r->Sen);
        if (r->bSxfMode) {
          line(r->Ho1);
          line(r->Ho2);
        }
        TextCorners(r->Moji, [&](double x, double y) { add(r->Moji.att, x, y); });
      }
      break;
    case kJwwEntSolid:
      if (auto* r = at(d.mSolid, d.mSolidN)) SolidPoints(*r, [&](double x, double y) { add(r->att, x, y); });
      break;
    default:
      break;
  }
}

// The boxes by brute force: the own list's lines at the paper offset, then
// at every node each sample point of its definition through the node's
// matrix; a box per viewport, before the margin.
std::map<int32_t, Box> BruteBoxes(const TJwwData& d, const TDXFmodel& m) {
  std::map<int32_t, Box> boxes;
  const double ox = gDxfPapX / 2, oy = gDxfPapY / 2;
  auto vp = [&](const TEntJwwAttr& at) { return m.deLgp[at.nGLayer > 15 ? 0 : at.nGLayer].n; };
  for (int32_t i = 0; i < d.EntLineN; ++i) {
    const TEntJwwLine& l = d.EntLine[i];
    boxes[vp(l.att)].Add(l.start_x + ox, l.start_y + oy);
    boxes[vp(l.att)].Add(l.end_x + ox, l.end_y + oy);
  }
  for (int32_t k = 0; k < d.EntBlockTreeN; ++k) {
    const TEntJwwBlockTree& t = d.EntBlockTree[k];
    if (t.defno < 0) continue;
    const TEntJwwBlockDef& def = d.EntBlockDef[static_cast<size_t>(t.defno)];
    for (int32_t j = 0; j < def.N; ++j)
      EntityPoints(def, def.mNo[j], [&](const TEntJwwAttr& at, double x, double y) {
        boxes[vp(at)].Add(t.r1 * x + t.r2 * y + t.x + ox, t.r3 * x + t.r4 * y + t.y + oy);
      });
  }
  return boxes;
}

// The written box of viewport i against the box worked out here: a margin of
// 5 all round, to within rounding.
void ExpectBox(const TDXF_ViewPort& v, const Box& want, int32_t i) {
  auto near = [&](double got, double w, const char* edge) {
    EXPECT_NEAR(got, w, 1e-9 * (1 + std::fabs(w))) << "viewport " << i << " " << edge;
  };
  near(v.x1, want.x0 - 5, "x1");
  near(v.y1, want.y0 - 5, "y1");
  near(v.x2, want.x1 + 5, "x2");
  near(v.y2, want.y1 + 5, "y2");
}

TEST_F(JwDxfTreeBoxes, EveryPlacedSamplePointWidensItsBox) {
  pins::Checker pins(kBoxPins, "treebox_pins.inc");
  Build(jww);
  for (int g = 1; g <= 3; ++g) jww.EntLgrp[g].adScale = g;
  gDxfPapX = 841;
  gDxfPapY = 594;
  gDxfSpaceMode = 1;
  Export();
  ASSERT_EQ(jww.EntBlockTreeN, 6 + 2 * 12);
  for (int g = 1; g <= 3; ++g) EXPECT_TRUE(m->deVport[static_cast<size_t>(m->deLgp[g].n)].mf) << g;
  const std::map<int32_t, Box> want = BruteBoxes(jww, *m);
  ASSERT_EQ(want.size(), 3u);  // the three groups' viewports, none on the paper
  for (int32_t i = 1; i < m->deVportN; ++i) {
    const TDXF_ViewPort& v = m->deVport[static_cast<size_t>(i)];
    const auto w = want.find(i);
    ASSERT_EQ(v.mf, w != want.end()) << i;
    if (w == want.end()) continue;
    ExpectBox(v, w->second, i);
  }
  pins.Check("viewport boxes", BoxDigest(*m));
}

// ---- Each kind alone: its own points decide its box ----

template <class T>
void Put(TEntJwwBlockDef& d, std::vector<T>& v, int32_t& n, int32_t kind, T e) {
  e.att.nGLayer = 1;
  e.att.nPenColor = e.att.nPenColor ? e.att.nPenColor : 1;
  v.resize(static_cast<size_t>(n));
  v.push_back(e);
  d.mNo.resize(static_cast<size_t>(d.N));
  d.mNo.push_back(TEntJwwNo{kind, n});
  ++n;
  ++d.N;
}

TEntJwwLine Seg(double x1, double y1, double x2, double y2) {
  TEntJwwLine l;
  l.att.nGLayer = 1;
  l.start_x = x1;
  l.start_y = y1;
  l.end_x = x2;
  l.end_y = y2;
  return l;
}

TEntJwwMoji Text(double x1, double y1, double x2, double y2, double h, std::u16string str) {
  TEntJwwMoji t;
  t.att.nGLayer = 1;
  t.start_x = x1;
  t.start_y = y1;
  t.end_x = x2;
  t.end_y = y2;
  t.dSizeX = h;
  t.dSizeY = h;
  t.str = std::move(str);
  return t;
}

void PutLine(TEntJwwBlockDef& d, const TEntJwwLine& l) { Put(d, d.mLine, d.mLineN, kJwwEntLine, l); }

void PutArc(TEntJwwBlockDef& d, double x, double y, double r, double f, double tilt, double start, double sweep) {
  TEntJwwEnko a;
  a.start_x = x;
  a.start_y = y;
  a.dHankei = r;
  a.dHenpeiRitsu = f;
  a.radKatamukiKaku = tilt;
  a.radKaishiKaku = start;
  a.radEnkoKaku = sweep;
  a.bZenEnFlg = std::fabs(sweep) >= 2 * std::numbers::pi ? 1 : 0;
  Put(d, d.mEnko, d.mEnkoN, kJwwEntEnko, a);
}

void PutSolid(TEntJwwBlockDef& d, int style, std::array<double, 8> v) {
  TEntJwwSolid s;
  s.att.nPenStyle = static_cast<uint8_t>(style);
  s.start_x = v[0];
  s.start_y = v[1];
  s.end_x = v[2];
  s.end_y = v[3];
  s.DPoint2_x = v[4];
  s.DPoint2_y = v[5];
  s.DPoint3_x = v[6];
  s.DPoint3_y = v[7];
  Put(d, d.mSolid, d.mSolidN, kJwwEntSolid, s);
}

// Arc solids: centre, radius, flatness, tilt, start, sweep, kind.
void PutArcSolid(TEntJwwBlockDef& d, int style, double sweep, double kind) {
  PutSolid(d, style, {1, -2, 3, 0.6, 0.4, 0.2, sweep, kind});
}

void PutDim(TEntJwwBlockDef& d, bool sxf) {
  TEntJwwSunpo s;
  s.Sen = Seg(0, 0, 12, 3);
  s.Moji = Text(4, 2, 8, 3, 1.5, u"12.4");
  s.bSxfMode = sxf ? 1 : 0;
  if (sxf) {
    s.Ho1 = Seg(-2, -6, 0, 0);
    s.Ho2 = Seg(14, -5, 12, 3);
  }
  Put(d, d.mSunpo, d.mSunpoN, kJwwEntSunpo, s);
}

struct KindCase {
  const char* name;
  std::function<void(TEntJwwBlockDef&)> put;
  bool points = true;  // false: the kind gives the box no point
};

const std::vector<KindCase>& KindCases() {
  const double pi = std::numbers::pi;
  static const std::vector<KindCase> cases = {
      {"line", [](TEntJwwBlockDef& d) { PutLine(d, Seg(-3, -2, 7, 4.5)); }},
      {"arc, flattened, tilted and cut", [](TEntJwwBlockDef& d) { PutArc(d, 1, 1, 3, 0.4, 0.5, 0.3, 2.0); }},
      {"arc running backwards", [](TEntJwwBlockDef& d) { PutArc(d, 1, 1, 2.5, 1.7, -0.8, 4.0, -2.5); }},
      {"whole ellipse", [pi](TEntJwwBlockDef& d) { PutArc(d, 0, 0, 2, 0.3, 1.1, 0.7, 2 * pi); }},
      {"point",
       [](TEntJwwBlockDef& d) {
         TEntJwwTen p;
         p.start_x = 9;
         p.start_y = -4;
         Put(d, d.mTen, d.mTenN, kJwwEntTen, p);
       }},
      {"text, turned", [](TEntJwwBlockDef& d) { Put(d, d.mMoji, d.mMojiN, kJwwEntMoji, Text(1, 1, 5, 3, 2, u"abc")); }},
      {"text, upside down",
       [](TEntJwwBlockDef& d) { Put(d, d.mMoji, d.mMojiN, kJwwEntMoji, Text(5, 3, -1, 2, 2.5, u"abc")); }},
      {"image text",
       [](TEntJwwBlockDef& d) { Put(d, d.mMoji, d.mMojiN, kJwwEntMoji, Text(1, 1, 5, 3, 2, u"^@BMpic.png,40,30")); },
       false},
      {"dimension", [](TEntJwwBlockDef& d) { PutDim(d, false); }},
      {"dimension with its extension lines", [](TEntJwwBlockDef& d) { PutDim(d, true); }},
      {"solid: four corners", [](TEntJwwBlockDef& d) { PutSolid(d, 1, {0, 0, 4, 0.5, 3.5, 3, -1.5, 2.5}); }},
      {"solid: a triangle", [](TEntJwwBlockDef& d) { PutSolid(d, 1, {0, 0, 4, 0.5, 3.5, 3, 3.5, 3}); }},
      {"solid: a line", [](TEntJwwBlockDef& d) { PutSolid(d, 1, {0, 0, 4, 0.5, 4, 0.5, 0, 0}); }},
      {"filled sector", [](TEntJwwBlockDef& d) { PutArcSolid(d, 101, 1.6, 0); }},
      {"filled whole ellipse", [](TEntJwwBlockDef& d) { PutArcSolid(d, 101, 1.0, 100); }},
      {"filled segment", [](TEntJwwBlockDef& d) { PutArcSolid(d, 101, 1.6, 5); }},
      {"filled to the tangents", [](TEntJwwBlockDef& d) { PutArcSolid(d, 101, 1.3, -1); }},
      {"filled to the tangents, backwards", [](TEntJwwBlockDef& d) { PutArcSolid(d, 101, -1.3, -1); }},
      {"outline", [](TEntJwwBlockDef& d) { PutArcSolid(d, 111, 2.2, 0); }},
      {"whole outline", [](TEntJwwBlockDef& d) { PutArcSolid(d, 111, 1.0, 100); }},
      {"ring", [](TEntJwwBlockDef& d) { PutArcSolid(d, 105, 2.2, 1.5); }},
      {"ring of its own flatness", [](TEntJwwBlockDef& d) { PutArcSolid(d, 106, -2.2, 1.5); }},
  };
  return cases;
}

// One entity in a definition placed twice, turned, mirrored and scaled
// unevenly, by a definition the drawing places turned once more: the box of
// its group's viewport is that of its own sample points.
TEST_F(JwDxfTreeBoxes, EachKindWidensItsBoxByItsOwnPoints) {
  for (const KindCase& c : KindCases()) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    jww.AddEntPre();
    jww.AddBlkDef(0, 1, 0, 1, 1, 0, 0, 1, u"part");
    jww.AddBlkDef(0, 1, 0, 1, 1, 0, 0, 1, u"outer");
    c.put(jww.EntBlockDef[0]);
    jww.AddBlkBlock(1, 0, 1, 0, 1, 1, 0, 0, 0, 4, -3, 1.5, -0.8, 35);
    jww.AddBlkBlock(1, 0, 1, 0, 1, 1, 0, 0, 0, -6, 2, 0.5, 2, -120);
    jww.AddBlkDefPost(0);
    jww.AddBlkDefPost(1);
    jww.AddEntBlock(0, 1, 0, 1, 1, 0, 0, 1, 30, 20, 2, 1.25, 40);
    jww.AddEntPost();
    jww.EntLgrp[1].adScale = 2;
    gDxfPapX = 420;
    gDxfPapY = 297;
    gDxfSpaceMode = 1;
    Export();
    ASSERT_EQ(jww.EntBlockTreeN, 3);
    const int32_t n = m->deLgp[1].n;
    ASSERT_GT(n, 0);
    ASSERT_LT(n, m->deVportN);
    const std::map<int32_t, Box> want = BruteBoxes(jww, *m);
    const auto w = want.find(n);
    ASSERT_EQ(w != want.end(), c.points);
    const TDXF_ViewPort& v = m->deVport[static_cast<size_t>(n)];
    EXPECT_EQ(v.mf, c.points);
    if (c.points) ExpectBox(v, w->second, n);
  }
}

}  // namespace
