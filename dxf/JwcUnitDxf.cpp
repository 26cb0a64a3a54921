// DXF export of JWC drawings and JWK symbols. Both share one conversion;
// a JWK symbol has no layer groups of its own, no names and no virtual
// points, keeps its coordinates and is always exported in model space.
// Their FileOutDXF is declared with the models (formats/) and defined here,
// so only programs that export link the DXF writer.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "core/Func_2.h"
#include "core/JwwListView.h"
#include "core/UnitVal.h"
#include "dxf/JwDxfPlace.h"
#include "dxf/SaveUnit.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "render/JwImage.h"

namespace {

// Converts a JWC drawing or a JWK symbol to DXF through one template that asks a small source
// object for placement, extra entities and the use of paper space. RunExport fixes the order of
// work: settings, layers, styles, point block, entities, then saving and freeing the global model.
// Entities are placed by layer: At gives the space, scale and offset, and while paper space is in
// use the untransformed points also widen that group's viewport box. Layer numbers in the entities
// rely on the fixed layers having been added first, followed by 256 drawing layers in order.
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;
constexpr uint8_t kAuxLtype = 9;    // the auxiliary line type
constexpr int32_t kTextTypes = 10;  // text types 1 to 10 have their styles

using Place = TJwDxfPlace;

// One conversion over either model; the model's own parts come from Src.
template <class Src>
class Export {
 public:
  // Both arguments are kept as references, so the source and the model must outlive this object.
  Export(const Src& src, TDXFmodel& m) : s_(src), m_(m) {}

  void Entities(const std::u16string& fname) {
    // Images go first so that later entities are drawn over them. SetVPortArea comes last, after
    // each step has added its sample points.
    Images(fname);
    Lines();
    if (gDxfPolyJoin) PolyLines();
    Arcs();
    Texts();
    Points();
    s_.Extra(*this);
    if (s_.PaperSpace()) m_.SetVPortArea();
  }

  // Sample point of the viewport of a placement (drawing coordinates).
  void Sample(const Place& p, double x, double y) {
    // Points must be passed in before the placement's scale and offset are applied. With vport at
    // -1, as for JWK, nothing is recorded.
    if (p.vport >= 0) m_.SetVPortMinMax(p.vport, x, y);
  }
  TDXFmodel& Model() { return m_; }

 private:
  void Images(const std::u16string& fname) {
    const std::u16string dir = ExtractDir(fname);
    const auto& t = s_.d.EntMoji;
    for (size_t i = 0, n = UsedCount(t, s_.d.Enthd.mojiCount); i < n; ++i) {
      const TEntJwcMoji2& e = t[i];
      // Images are stored as texts with a special content; Texts skips the same entries, so none
      // is written twice.
      if (!IsImageMoji(e.s)) continue;
      std::u16string name;
      double d1, d2, d3, d4, d5, d6;
      int32_t i1, i2, i3;
      ParseImageMoji(e.s, name, d1, d2, d3, d4, d5, d6, i1, i2, i3);
      // The comparison covers exactly the first six characters and is case-sensitive. Such
      // entries, and those without a name, are left out.
      if (name.empty() || name.compare(0, 6, u"%temp%") == 0) continue;
      // One resolved file gives the size, the copy and the image definition;
      // only image files are copied.
      qm::TJwImageSource file;
      double ix, iy;
      if (!qm::JwImageTypeAccepted(name) || !qm::JwImageResolve(name, file) ||
          !qm::JwImageFileSize(file.path, ix, iy))
        continue;
      // The text gives the width, and the height follows from the file's proportions: width 100
      // with an 800 by 600 image gives 75.
      const double h = d1 * iy / ix;
      const Place p = s_.At(e.lay);
      const double a = d6 * kDeg;
      // The u vector runs along the image's lower edge and v stands at a right angle to it;
      // together they give the four corners of the turned image.
      const double ux = d1 * std::cos(a), uy = d1 * std::sin(a);
      const double vx = h * std::cos(a + kPi / 2), vy = h * std::sin(a + kPi / 2);
      Sample(p, e.x1, e.y1);
      Sample(p, e.x1 + ux, e.y1 + uy);
      Sample(p, e.x1 + vx, e.y1 + vy);
      Sample(p, e.x1 + ux + vx, e.y1 + uy + vy);
      // Sizes take both factors. A JWC placement has pre at 1 and a JWK placement has sc at 1, so
      // one of them is neutral in either case.
      const double k = p.pre * p.sc;
      m_.AddFList(file.path, dir, ix, iy, d1 * k, h * k, 0);
      m_.AddImage(p.sp, kDxfLayerFirst + e.lay, p.X(e.x1), p.Y(e.y1), ix, iy, d1 * k, h * k, d6, file.path);
    }
  }

  void Lines() {
    const auto& l = s_.d.EntLine;
    int32_t chain = 1;
    for (size_t i = 0, n = UsedCount(l, s_.d.Enthd.lineCount); i < n; ++i) {
      const TEntJwcLine& e = l[i];
      // Either of the bits 0xC0 in flg2 puts the line into a chain, and both together close it.
      // Values 0x40, 0x80, 0xC0, 0x40 therefore get chain numbers 1, 1, 1, 2. The coordinates are
      // stored untransformed, and PolyLines places them.
      if (gDxfPolyJoin && !(e.flg2 & 0x20) && !(e.flg3 & 0x20) && (e.flg2 & 0xC0)) {
        m_.Pw_AddEnt(chain, static_cast<int32_t>(i), 1, e.lay, e.col, e.typ, 0, e.x1, e.y1, e.x2, e.y2, 0);
        if ((e.flg2 & 0xC0) == 0xC0) ++chain;
        continue;
      }
      // Lines without length are dropped, but only after the chain test, so a chained one still
      // counts and can still close its chain.
      if (SamePointE12(e.x1, e.y1, e.x2, e.y2)) continue;
      const Place p = s_.At(e.lay);
      Sample(p, e.x1, e.y1);
      Sample(p, e.x2, e.y2);
      // Auxiliary lines go to one common layer whatever layer they were drawn on; their position
      // still follows their own layer's group.
      m_.AddLine(p.sp, e.typ == kAuxLtype ? kDxfLayerHojo : kDxfLayerFirst + e.lay, JwcColorToAci(e.col),
                 JwcLtypeToDxf(e.typ), 0, p.X(e.x1), p.Y(e.y1), p.X(e.x2), p.Y(e.y2));
    }
  }

  void PolyLines() {
    // Runs after Lines has handed over all its pieces, since sorting is what builds dpw2 from
    // them.
    m_.Pw_Sort();
    for (int32_t i = 0; i < m_.dpw2n; ++i) {
      TDXF_PolyWorkSub& w = m_.dpw2[i];
      const Place p = s_.At(w.lay);
      for (TDXF_PLinePoint& v : w.v) {
        // The sample is taken first because the next two lines overwrite the point with its placed
        // coordinates.
        Sample(p, v.x, v.y);
        v.x = p.X(v.x);
        v.y = p.Y(v.y);
      }
      m_.AddPLine(p.sp, w.ltp == kAuxLtype ? kDxfLayerHojo : kDxfLayerFirst + w.lay, JwcColorToAci(w.col),
                  JwcLtypeToDxf(w.ltp), 0, 0, 0, false, w.n, w.v);
    }
    m_.Pw_Init();
  }

  void Arcs() {
    const auto& a = s_.d.EntArc;
    for (size_t i = 0, n = UsedCount(a, s_.d.Enthd.arcCount); i < n; ++i) {
      const TEntJwcArc2& e = a[i];
      const double ps = NormDeg360Tol(e.st, 0.0001);
      // The end angle becomes a sweep from the normalised start: from 350 to 10 gives 10 - 350 =
      // -340, which is 20. A turn from 0 to 360 comes out as 0.
      const double pd = NormDeg360Tol(e.et - ps, 0.0001);
      const double pk = NormDeg360Tol(e.tt, 0.0001);
      // Flatness within 1e-6 of 1 becomes exactly 1, so rounding in the stored value does not turn
      // a circle into an ellipse.
      const double ph = std::fabs(e.h - 1.0) <= 1e-6 ? 1.0 : static_cast<double>(e.h);
      const Place p = s_.At(e.lay);
      if (p.vport >= 0) {
        // A sweep of about zero is sampled as a full circle in steps of 11.25 degrees. The loop
        // takes 33 points so that both ends are included.
        const double step = std::fabs(pd) <= 1e-6 ? 360.0 / 32 : pd / 32;
        for (int k = 0; k <= 32; ++k) {
          double x, y;
          EllipsePoint(e.x, e.y, e.r, ph, pk * kDeg, (ps + k * step) * kDeg, x, y);
          Sample(p, x, y);
        }
      }
      // The radius takes only sc and the angles stay as they are, since a placement scales both
      // axes equally and never turns.
      m_.AddArc(p.sp, e.typ == kAuxLtype ? kDxfLayerHojo : kDxfLayerFirst + e.lay, JwcColorToAci(e.col),
                JwcLtypeToDxf(e.typ), 0, p.X(e.x), p.Y(e.y), e.r * p.sc, ph, ps, pd, pk);
    }
  }

  void Texts() {
    const auto& t = s_.d.EntMoji;
    const auto& types = s_.d.EntMjtp;
    // With an empty table the last index would be -1, so texts are left out altogether.
    if (types.empty()) return;
    for (size_t i = 0, n = UsedCount(t, s_.d.Enthd.mojiCount); i < n; ++i) {
      const TEntJwcMoji2& e = t[i];
      if (IsImageMoji(e.s) || SamePointE12(e.x1, e.y1, e.x2, e.y2)) continue;
      // A type beyond the text-type table takes its last entry.
      const int32_t ty = std::min<int32_t>(e.no, static_cast<int32_t>(types.size()) - 1);
      const TEntJwcMojiType& mt = types[static_cast<size_t>(ty)];
      const Place p = s_.At(e.lay);
      // The table holds tenths: a height of 35 is 3.5. These are paper sizes, so pre brings a JWK
      // text to the symbol's scale.
      double W = mt.width * 0.1 * p.pre, H = mt.height * 0.1 * p.pre;
      const double D = mt.dist * 0.1 * p.pre;
      const double ang = GetAngle(e.x2 - e.x1, e.y2 - e.y1);
      // The stored ends give only the middle and the direction. The length is worked out again
      // from the text and its type, spread evenly about the middle.
      const double mx = (static_cast<double>(e.x1) + e.x2) / 2, my = (static_cast<double>(e.y1) + e.y2) / 2;
      const double cx = std::cos(ang), cy = std::sin(ang);
      const double nx = std::cos(ang + kPi / 2), ny = std::sin(ang + kPi / 2);
      const bool tate = (e.flg1 & 0x20) != 0;
      if (p.vport >= 0) {
        const double half = MojiWidth(e.s, W, D) / 2;
        const double x1 = mx - half * cx, y1 = my - half * cy, x2 = mx + half * cx, y2 = my + half * cy;
        Sample(p, x1, y1);
        Sample(p, x2, y2);
        Sample(p, x1 + H / 2 * nx, y1 + H / 2 * ny);
        Sample(p, x2 + H / 2 * nx, y2 + H / 2 * ny);
      }
      // Even numbers are the horizontal styles and odd ones their vertical twins: type 3 gives 6,
      // or 7 when vertical. This relies on the styles being added in pairs.
      const int32_t style = 2 * ty + (tate ? 1 : 0);
      double half;
      if (tate) {
        // For vertical text the sizes change places before the length is measured, because the
        // characters now advance by their height. H below is therefore the old width.
        ExchangeDouble(W, H);
        half = MojiWidthFixed(e.s, W, D) / 2;
      } else {
        half = MojiWidth(e.s, W, D) / 2;
      }
      double x1 = mx + half * std::cos(ang + kPi), y1 = my + half * std::sin(ang + kPi);
      double x2 = mx + half * cx, y2 = my + half * cy;
      // With the SHX styles, vertical text moves sideways by half the swapped height; the TrueType
      // style takes the line unmoved.
      if (tate && gDxfMojiStyle < 2) {
        x1 += H / 2 * nx, y1 += H / 2 * ny;
        x2 += H / 2 * nx, y2 += H / 2 * ny;
      }
      // W, H and D already include pre, so only sc is left to apply here.
      const double k = p.sc;
      m_.AddMoji(p.sp, kDxfLayerFirst + e.lay, JwcColorToAci(mt.penNo), style, 2, tate ? 1 : 0, p.X(x1), p.Y(y1),
                 p.X(x2), p.Y(y2), W * k, H * k, D * k, ang / kDeg, u"ＭＳ ゴシック", e.s);
    }
  }

  void Points() {
    const auto& t = s_.d.EntTen;
    for (size_t i = 0, n = UsedCount(t, s_.d.Enthd.tenCount); i < n; ++i) {
      const TEntJwcTen& e = t[i];
      const Place p = s_.At(e.lay);
      Sample(p, e.x, e.y);
      // A point has no size of its own, so the combined scale is passed along for its symbol.
      m_.AddTen(p.sp, kDxfLayerFirst + e.lay, JwcColorToAci(e.col), 0, 0, p.X(e.x), p.Y(e.y), 0, p.pre * p.sc);
    }
  }

  const Src& s_;
  TDXFmodel& m_;
};

// ---- The two models' own parts ----

struct JwcSrc {
  const TJwcData& d;
  TDXFmodel& m;
  int32_t base;  // the scale group
  bool PaperSpace() const { return gDxfSpaceMode == 1; }
  Place At(int32_t lay) const {
    // Sixteen layers make a group: layer 35 is in group 2, and numbers outside 0 to 255 go to the
    // nearest end. The group entries must already hold their scales and offsets, so SetLgp has to
    // run before any placement.
    const int32_t g = std::clamp(lay, 0, 255) / 16;
    const TDXF_LGroup& lg = m.deLgp[static_cast<size_t>(g)];
    Place p;
    p.sc = lg.sc;
    p.dx = lg.dx;
    p.dy = lg.dy;
    if (PaperSpace()) {
      p.vport = lg.n;
      // The scale group is drawn directly in paper space, while the other groups stay in space 0.
      // Each still reports its viewport number, so their points are sampled too.
      if (g == base) p.sp = 1;
    }
    return p;
  }
  void Extra(Export<JwcSrc>& x) const {
    // Entries 1 to vtenCount; entry 0 is not used.
    const int32_t n = std::clamp<int64_t>(d.Enthd.vtenCount, 0, std::max<int64_t>(0, int64_t(d.EntVten.size()) - 1));
    for (int32_t i = 1; i <= n; ++i) {
      const TEntJwcVten& v = d.EntVten[static_cast<size_t>(i)];
      const Place p = At(v.lay);
      x.Sample(p, v.x, v.y);
      // Virtual points become small circles on the auxiliary layer. The sample covers the centre
      // alone, not the radius.
      x.Model().AddArc(p.sp, kDxfLayerHojo, 0, 0, 0, p.X(v.x), p.Y(v.y), gDxfTenRadius * p.sc, 1.0, 0, 0, 0);
    }
  }
};

struct JwkSrc {
  const TJwkData& d;
  double scale;  // the symbol's scale, rounded
  static bool PaperSpace() { return false; }
  // The layer does not matter for a symbol. With sc at 1 and no offset the coordinates stay as
  // stored, and just the paper sizes grow: a 3.5 high text at scale 50 becomes 175.
  Place At(int32_t) const {
    Place p;
    p.pre = scale;
    return p;
  }
  void Extra(Export<JwkSrc>&) const {}
};

// Both exporters test this before a model is created, so a refused version leaves nothing to free.
bool ValidVersion(int32_t v) { return v == kDxfVerAC1009 || v == kDxfVerAC1015 || v == kDxfVerAC1021; }

double Round6(double v) { return RoundKeta(6, 2, v); }

// The tables and settings both exporters share, before the layers.
void StartModel(int32_t ver, int32_t space, double scale, const std::u16string& memo1,
                const std::u16string& memo2, int32_t drawtime, const std::array<double, 16>& groupScales) {
  // The model has to exist before the reference below is taken.
  CreateDxfModel();
  TDXFmodel& m = *DxfModel;
  m.SetDXFVer(ver, space);
  m.SetAppName(gDxfAppName);
  // The extents go in without the half-paper shift of the JWW export, and the entities here are
  // not shifted by it either.
  m.SetPap(gExtMinX, gExtMinY, gExtMaxX, gExtMaxY, gDxfPapX, gDxfPapY);
  m.SetScale(Round6(scale));
  std::array<int32_t, 9> cols{};
  for (int i = 0; i < 9; ++i) cols[i] = JwcColorToAci(i + 1);
  m.SetMojiExpInfo(gDxfMojiExp1, gDxfMojiExp2, gZumenPath, memo1, memo2, FileWriteDate(gZumenPath),
                   NowDateTime(), drawtime, 1.0, groupScales, cols);
  m.SetLayerNameType(gDxfLayerNameType);
  m.SetTenTransType(gDxfTenType, gDxfTenRadius);
  m.SetMojiStyle(gDxfMojiStyle);
  AddStdLtypes();
}

// Colour and line-type counts per layer, and the busiest group.
template <class Model>
void CountLayers(const Model& d, TJwLayerCount& c) {
  c.JWC_Init();
  for (size_t i = 0, n = UsedCount(d.EntLine, d.Enthd.lineCount); i < n; ++i) {
    const TEntJwcLine& e = d.EntLine[i];
    // Auxiliary lines and arcs end up on their own fixed layer, so they must not influence the
    // drawing layer's colour or line type.
    if (e.typ != kAuxLtype) c.JWC_CountUp(e.lay, e.col, e.typ);
  }
  for (size_t i = 0, n = UsedCount(d.EntArc, d.Enthd.arcCount); i < n; ++i) {
    const TEntJwcArc2& e = d.EntArc[i];
    if (e.typ != kAuxLtype) c.JWC_CountUp(e.lay, e.col, e.typ);
  }
  for (size_t i = 0, n = UsedCount(d.EntMoji, d.Enthd.mojiCount); i < n; ++i) {
    const TEntJwcMoji2& e = d.EntMoji[i];
    // Texts count with their type's pen colour, and only for types 1 to 10 that the table really
    // holds. Unlike in Texts, a type beyond the table is not mapped to the last entry.
    if (e.no >= 1 && e.no <= kTextTypes && static_cast<size_t>(e.no) < d.EntMjtp.size())
      c.JWC_CountUp(e.lay, d.EntMjtp[e.no].penNo, -1);
  }
  for (size_t i = 0, n = UsedCount(d.EntTen, d.Enthd.tenCount); i < n; ++i)
    c.JWC_CountUp(d.EntTen[i].lay, d.EntTen[i].col, -1);
  // The scale group is set before CaluMax, and gDxfMaxGroup carries the result to
  // TJwcData::DxfAddEntities.
  c.gnmaxr = gDxfScaleGroup;
  c.CaluMax();
  gDxfMaxGroup = c.gnmax;
}

// The four fixed layers, then drawing layer n (4 + n) with its most used
// colour and line type, named and shown as named(n, name, shown) says.
template <class Model, class Named>
void AddDrawingLayers(const Model& d, Named named) {
  TJwLayerCount c;
  CountLayers(d, c);
  AddDefaultLayers();
  TDXFmodel& m = *DxfModel;
  // All 256 layers are added, used or not, because entities address them as kDxfLayerFirst plus
  // their layer number.
  for (int32_t n = 0; n < 256; ++n) {
    const TJwLayerCount_Work& w = c.cn[static_cast<size_t>(n)];
    std::u16string name;
    bool shown = true;
    named(n, name, shown);
    // A negative winner gives colour 7 and line type 1; otherwise the value moves up by one, so
    // colman 0 is colour 1.
    m.AddLayer(name, w.colman < 0 ? 7 : w.colman + 1, w.ltpman < 0 ? 1 : w.ltpman + 1, 0, shown, true);
  }
}

void AddTextStyles(const std::vector<TEntJwcMojiType>& types) {
  TDXFmodel& m = *DxfModel;
  switch (gDxfMojiStyle) {
    case 1:
      m.AddStyle(u"MOJI1", u"exthalf2.shx", u"extfont2.shx", 0, 1.0, 0, 2.0, false);
      m.AddStyle(u"MOJI1T", u"exthalf2.shx", u"@extfont2.shx", 0, 1.0, 0, 2.0, true);
      return;
    case 2:
      m.AddStyle(u"MOJI1", u"ＭＳ ゴシック.ttf", u"", 0, 1.0, 0, 2.0, false);
      // The @ font name makes this style vertical, so the flag stays false here and is true for
      // the SHX twins.
      m.AddStyle(u"MOJI1T", u"@ＭＳ ゴシック.ttf", u"", 0, 1.0, 0, 2.0, false);
      return;
    default:
      // Starts at 1 because entry 0 has no style in this loop. Types missing from the table still
      // get a pair from a default record, so later styles keep their numbers.
      for (int32_t t = 1; t <= kTextTypes; ++t) {
        const TEntJwcMojiType mt = static_cast<size_t>(t) < types.size() ? types[t] : TEntJwcMojiType{};
        // Width 15 and height 30 in tenths give a height of 3.0 and a factor of 0.5.
        const double hl = mt.height * 0.1;
        // A type of height 0 has no width factor; it keeps the plain one.
        const double w = hl > 0 ? mt.width * 0.1 / hl : 1.0;
        const std::u16string name = u"MOJI" + IntStr(t);
        m.AddStyle(name, u"exthalf2.shx", u"extfont2.shx", 0, w, 0, hl, false);
        m.AddStyle(name + u"T", u"exthalf2.shx", u"@extfont2.shx", 0, w, 0, hl, true);
      }
  }
}

// Fills the model in the order both exporters share (the settings, the
// layers, the styles, the point block when there are points, the entities),
// writes it and frees it, also when a table could not grow.
template <class Start, class Layers, class Styles, class Entities>
bool RunExport(const std::u16string& fname, bool points, Start start, Layers layers, Styles styles,
               Entities entities) {
  bool ok = false;
  try {
    start();
    layers();
    // The default styles go in before the drawing's own, so their place in the style table is
    // settled first.
    AddDefaultStyles();
    styles();
    if (points) AddTenBlock();
    entities();
    ok = DxfModel->SaveDXF(gZumenPath, fname);
  } catch (const std::exception&) {
    ok = false;
  }
  // Reached after success and after a caught standard exception alike, so the global model is gone
  // before the result is returned.
  FreeDxfModel();
  return ok;
}

}  // namespace

// ---- JWC ----

bool TJwcData::FileOutDXF(const std::u16string& FName, int32_t Ver) {
  // The layer and entity steps index 16 groups and 256 layers without checking, so shorter tables
  // are refused here.
  if (!ValidVersion(Ver) || EntLgrp.size() < 16 || EntLay.size() < 256) return false;
  return RunExport(
      FName, Enthd.tenCount > 0,
      [&] {
        std::array<double, 16> gs{};
        for (int g = 0; g < 16; ++g) gs[g] = EntLgrp[g].scale;
        // The clamp keeps a group setting outside 0 to 15 from reading past the table.
        StartModel(Ver, gDxfSpaceMode, EntLgrp[static_cast<size_t>(std::clamp(gDxfScaleGroup, 0, 15))].scale,
                   Enthd.comment1, Enthd.comment2, Enthd.drawtime, gs);
      },
      [&] { DxfAddLayers(); }, [&] { DxfAddStyles(); }, [&] { DxfAddEntities(FName); });
}

void TJwcData::DxfAddLayers() {
  const TDXFmodel& m = *DxfModel;
  AddDrawingLayers(*this, [&](int32_t n, std::u16string& name, bool& shown) {
    const TEntJwcLayerGroup& g = EntLgrp[static_cast<size_t>(n / 16)];
    const TEntJwcLayer& l = EntLay[static_cast<size_t>(n)];
    name = m.AdjustLayerName(n / 16, n % 16, m.DefautLayerName(n, g.name, l.name));
    // Only the lowest bit of each flag counts, and it must be set in both the group and the layer.
    shown = (g.dispF & 1) && (l.dispF & 1);
  });
}

void TJwcData::DxfAddStyles() { AddTextStyles(EntMjtp); }

void TJwcData::DxfAddEntities(const std::u16string& FName) {
  TDXFmodel& m = *DxfModel;
  // Scales are rounded as in StartModel, so the groups and the model's own scale agree. They must
  // be stored before SetLgp and before the first call of At.
  for (int g = 0; g < 16; ++g) m.deLgp[g].sc = Round6(EntLgrp[g].scale);
  const int32_t base = std::clamp(gDxfScaleGroup, 0, 15);
  m.SetLgp(base, std::clamp(gDxfMaxGroup, 0, 15));
  JwcSrc src{*this, m, base};
  Export<JwcSrc>(src, m).Entities(FName);
}

// ---- JWK ----

bool TJwkData::FileOutDXF(const std::u16string& FName, int32_t Ver) {
  if (!ValidVersion(Ver)) return false;
  return RunExport(
      FName, Enthd.tenCount > 0,
      [&] {
        std::array<double, 16> gs;
        // A symbol has one scale, so all 16 places get it. The space argument below is 0 whatever
        // gDxfSpaceMode says.
        gs.fill(Enthd.scale);
        StartModel(Ver, 0, Enthd.scale, Enthd.comment1, Enthd.comment2, 0, gs);
      },
      [&] { DxfAddLayers(); }, [&] { DxfAddStyles(); }, [&] { DxfAddEntities(FName); });
}

void TJwkData::DxfAddLayers() {
  const TDXFmodel& m = *DxfModel;
  // Every layer shown, named by its group and layer in hexadecimal.
  AddDrawingLayers(*this, [&](int32_t n, std::u16string& name, bool&) { name = m.AdjustLayerName(n / 16, n % 16, u""); });
}

void TJwkData::DxfAddStyles() { AddTextStyles(EntMjtp); }

void TJwkData::DxfAddEntities(const std::u16string& FName) {
  TDXFmodel& m = *DxfModel;
  // No group entries are filled and SetLgp is not called, because a symbol's placement depends on
  // this one rounded scale.
  JwkSrc src{*this, Round6(Enthd.scale)};
  Export<JwkSrc>(src, m).Entities(FName);
}
