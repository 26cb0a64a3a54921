// The JWW and JWS export: its driver, and the line types, layers and text
// styles it adds.
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "dxf/DxfFrameSetup.h"
#include "dxf/JwDxfExport.h"

namespace {

// Fills the global DXF model from a JWW or JWS drawing, writes it out and frees it again.
// FileOutDXF runs BeginExport, DxfAddEntities and the writer in that order, and an exception
// anywhere in between ends in false. The constructor sets one of two source pointers; a null jww_
// later selects the fixed line patterns, text heights and print values. The layer step also counts
// colours and line types, and leaves the busiest group in gDxfMaxGroup for the entity step. The
// two empty records here answer lookups outside the drawing's tables.
const TEntJwwLayerGroup kNoGroup{};
const TEntJwwLayer kNoLayer{};

}  // namespace

// Both counts pass through UsedCount together with their container, and the definition count is
// first cut to the smaller of the header's n2 and EntBlockDefN. Later loops index EntBlockDef up
// to n2_ without another check.
TJwDxfExport::TJwDxfExport(TJwwData& m)
    : store_(m), jww_(&m), n1_(static_cast<int32_t>(UsedCount(m.EntNo, m.Enthd.n1))),
      n2_(static_cast<int32_t>(UsedCount(m.EntBlockDef, std::min(m.Enthd.n2, m.EntBlockDefN)))),
      lgrp_(m.EntLgrp) {}

TJwDxfExport::TJwDxfExport(TJwsData& m)
    : store_(m), jws_(&m), n1_(static_cast<int32_t>(UsedCount(m.EntNo, m.Enthd.n1))),
      n2_(static_cast<int32_t>(UsedCount(m.EntBlockDef, std::min(m.Enthd.n2, m.EntBlockDefN)))),
      lgrp_(m.EntLgrp) {}

// Returns a reference, so an index outside the table needs a record that outlives the call; the
// file-level empty one serves.
const TEntJwwLayerGroup& TJwDxfExport::Lgrp(int32_t g) const {
  return g >= 0 && static_cast<size_t>(g) < lgrp_.size() ? lgrp_[static_cast<size_t>(g)] : kNoGroup;
}

// An unknown group gives 1.0, which leaves its coordinates and lengths as they are.
double TJwDxfExport::GroupScale(int32_t g) const {
  if (g < 0 || static_cast<size_t>(g) >= lgrp_.size()) return 1.0;
  return lgrp_[static_cast<size_t>(g)].adScale;
}

// Group and layer numbers above 15 fold to 0, each on its own: group 20, layer 3 becomes group 0,
// layer 3. PenLayer in the entity walk folds the same way, and the two must agree or chained lines
// land on another layer.
int32_t TJwDxfExport::GroupOf(const TEntJwwAttr& a) { return a.nGLayer > 15 ? 0 : a.nGLayer; }
int32_t TJwDxfExport::LayerOf(const TEntJwwAttr& a) { return a.nLayer > 15 ? 0 : a.nLayer; }

int32_t TJwDxfExport::Aci(int32_t penColor) const { return RgbToAci(attr_->GetAttrColcol(penColor)); }

void TJwDxfExport::SplitMemo(const std::u16string& memo, std::u16string& l1, std::u16string& l2) {
  // The two-character break is looked for first; a search for the lone return would leave the line
  // feed at the head of l2. Only the first break splits, so "A", "B" and "C" on three lines give
  // l1 = "A" and l2 = "B", break, "C".
  int p = PosZero(u"\r\n", memo);
  if (p >= 0) {
    l1 = MidStr0(memo, 0, p);
    l2 = MidFrom(memo, p + 2);
    return;
  }
  p = PosZero(u"\r", memo);
  if (p < 0) p = PosZero(u"\n", memo);
  if (p >= 0) {
    l1 = MidStr0(memo, 0, p);
    l2 = MidFrom(memo, p + 1);
    return;
  }
  // Without a break the whole memo is the first line, and l2 is cleared because the caller's
  // string may hold old text.
  l1 = memo;
  l2.clear();
}

// ---- Line types ----------------------------------------------------------

void TJwDxfExport::DxfAddLtypes() {
  TDXFmodel& m = *DxfModel;
  for (int32_t n = 17; n <= 32; ++n) {
    const std::u16string ex = IntStr(n) + u" SXF-Extended";
    // A JWS drawing supplies no patterns here, so its 16 types get a plain dash and gap of one
    // unit each.
    if (!jww_) {
      const std::array<double, 2> pat{1.0, -1.0};
      m.AddLtype(u"SXF_EX_LType_" + IntStr(n), ex, 2, pat);
      continue;
    }
    const TEntJwwLineTypeExNo* e =
        static_cast<size_t>(n) < jww_->EntLtpS.size() ? &jww_->EntLtpS[static_cast<size_t>(n)] : nullptr;
    std::u16string name = e ? DeleteCtrlCodes(e->astrUDLTypeName) : std::u16string();
    // A name made up of spaces or control codes counts as blank and gets its number instead.
    // Spaces inside a usable name stay, since DeleteSpaces is applied just for this test.
    if (DeleteSpaces(name).empty()) name = u"LType_" + IntStr(n);
    int32_t seg = e ? e->anUDLTypeSegment : 0;
    // Dashes and gaps alternate, so the count must be even for the pattern to repeat properly, and
    // it may not exceed the eight places of pat. Any other count falls back to one dash and one
    // gap.
    if (seg != 2 && seg != 4 && seg != 6 && seg != 8) seg = 2;
    std::array<double, 8> pat{};
    for (int32_t i = 1; i <= seg; ++i) {
      double v = e ? std::fabs(e->aadUDLTypePitch[i]) : 0.0;  // the model keeps element i - 1 at [i]
      // Written as a negated comparison so that a NaN pitch is caught along with zero and tiny
      // ones. Four segments with pitches 3, 1, 0, 1 become 3, -1, 0.01, -1.
      if (!(v > 0.01)) v = 0.01;
      pat[static_cast<size_t>(i - 1)] = (i % 2 == 1) ? v : -v;
    }
    m.AddLtype(u"SXF_" + name, ex, seg, std::span<const double>(pat.data(), static_cast<size_t>(seg)));
  }
}

// ---- Layers --------------------------------------------------------------

void TJwDxfExport::CountLayers(TJwLayerCount& lc) const {
  // Counts the drawing's own list alone; entities inside block definitions have no say in a
  // layer's colour or line type.
  const TJwDxfList L = List(-1);
  auto countPart = [&](const TEntJwwAttr& a, uint32_t col, int32_t lt) {
    lc.JWW_CountUp(GroupOf(a), LayerOf(a), col, lt);
  };
  auto lineLike = [&](const TEntJwwAttr& a) {
    // Pen colour 9 or pen style 9 keeps a line out of the count, so such lines cannot decide the
    // layer's defaults.
    if (a.nPenColor == 9 || a.nPenStyle == 9) return;
    countPart(a, attr_->GetAttrColcol(a.nPenColor), a.nPenStyle);
  };
  auto pointLike = [&](const TEntJwwAttr& a) {
    if (a.nPenColor == 9) return;
    // Points, texts and solids have no line type to count, so -1 goes in its place.
    countPart(a, attr_->GetAttrColcol(a.nPenColor), -1);
  };
  for (const TEntJwwNo& s : L.no) {
    switch (s.EntType) {
      case kJwwEntLine:
        if (auto* r = TJwDxfList::At(L.line, s.EntNo)) lineLike(r->att);
        break;
      case kJwwEntEnko:
        if (auto* r = TJwDxfList::At(L.enko, s.EntNo)) lineLike(r->att);
        break;
      case kJwwEntTen:
        if (auto* r = TJwDxfList::At(L.ten, s.EntNo)) pointLike(r->att);
        break;
      case kJwwEntMoji:
        if (auto* r = TJwDxfList::At(L.moji, s.EntNo)) pointLike(r->att);
        break;
      case kJwwEntSunpo:
        // A dimension counts twice, once for its line and once for its text, because the two parts
        // can lie on different layers.
        if (auto* r = TJwDxfList::At(L.sunpo, s.EntNo)) {
          lineLike(r->Sen.att);
          pointLike(r->Moji.att);
        }
        break;
      case kJwwEntSolid:
        if (auto* r = TJwDxfList::At(L.solid, s.EntNo)) {
          if (r->att.nPenColor == 9) break;
          // Pen colour 10 means the solid carries its own colour in the record; other numbers are
          // looked up in the pen attributes.
          const uint32_t c = r->att.nPenColor == 10 ? ColorToAlpha(r->Color) : attr_->GetAttrColcol(r->att.nPenColor);
          countPart(r->att, c, -1);
        }
        break;
      default:
        break;
    }
  }
}

void TJwDxfExport::DxfAddLayers() {
  TDXFmodel& m = *DxfModel;
  TJwLayerCount lc;
  lc.JWW_Init();
  CountLayers(lc);
  // The chosen scale group has to be set before CaluMax works out the result. gDxfMaxGroup is read
  // again by DxfAddEntities, so the layers must be added before the entities.
  lc.gnmaxr = gDxfScaleGroup;
  lc.CaluMax();
  gDxfMaxGroup = lc.gnmax;
  AddDefaultLayers();
  // Unused layers are added too, so a layer's place in the table follows from its group and number
  // alone: n = 35 is group 2, layer 3.
  for (int32_t n = 0; n < 256; ++n) {
    const int32_t g = n / 16, l = n % 16;
    std::u16string name;
    bool shown = true;
    if (jww_) {
      const TEntJwwLayerGroup& G = Lgrp(g);
      const TEntJwwLayer& Y =
          static_cast<size_t>(n) < jww_->EntLay.size() ? jww_->EntLay[static_cast<size_t>(n)] : kNoLayer;
      name = m.AdjustLayerName(g, l, m.DefautLayerName(n, G.aStrGLayName, Y.aStrLayName));
      // A layer shows only if its group is shown as well.
      shown = G.anGLay != 0 && Y.aanLay != 0;
    } else {
      name = m.AdjustLayerName(g, l, u"");
    }
    const TJwLayerCount_Work& w = lc.cn[static_cast<size_t>(n)];
    // The winners are shifted up by one, so colman 2 gives colour 3. A negative winner gives
    // colour 7 and line type 1.
    const int32_t col = w.colman >= 0 ? w.colman + 1 : 7;
    const int32_t ltp = w.ltpman >= 0 ? w.ltpman + 1 : 1;
    m.AddLayer(name, col, ltp, 0, shown, true);
  }
}

// ---- Text styles ---------------------------------------------------------

void TJwDxfExport::DxfAddStyles() {
  TDXFmodel& m = *DxfModel;
  const std::u16string half = u"exthalf2.shx", big = u"extfont2.shx", bigT = u"@extfont2.shx";
  // Each style is followed at once by its vertical twin, named with a final T and using the @ form
  // of the big font. Keep the pairs together and in this order.
  auto pair = [&](const std::u16string& name, double w, double h) {
    m.AddStyle(name, half, big, 0.0, w, 0.0, h, false);
    m.AddStyle(name + u"T", half, bigT, 0.0, w, 0.0, h, true);
  };
  if (gDxfMojiStyle == 1) {
    pair(u"MOJI1", 1.0, 2.0);
    return;
  }
  if (gDxfMojiStyle == 2) {
    // The font names have to be collected before FontNames and FontNameN are read.
    store_.GetFontNames();
    const size_t n = UsedCount(store_.FontNames, store_.FontNameN);
    for (size_t i = 0; i < n; ++i) {
      const std::u16string k = u"MOJI" + IntStr(static_cast<int64_t>(i) + 1);
      const std::u16string& f = store_.FontNames[i];
      m.AddStyle(k, f + u".ttf", u"", 0.0, 1.0, 0.0, 2.0, false);
      // For TrueType fonts the @ prefix alone makes the twin vertical, so the last flag stays
      // false, unlike in pair.
      m.AddStyle(k + u"T", u"@" + f + u".ttf", u"", 0.0, 1.0, 0.0, 2.0, false);
    }
    return;
  }
  pair(u"MOJI0", 1.0, 2.0);
  static constexpr double kJwsHeights[10] = {2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0};
  for (int32_t t = 1; t <= 10; ++t) {
    double w = 1.0, h = kJwsHeights[t - 1];
    if (jww_) {
      TEntJwwMojiType mt{};
      if (static_cast<size_t>(t - 1) < jww_->EntMoj.size()) mt = jww_->EntMoj[static_cast<size_t>(t - 1)];
      // A text type without a height would give no finite width factor.
      w = mt.adMojiY != 0 ? mt.adMojiX / mt.adMojiY : 1.0;
      if (!std::isfinite(w)) w = 1.0;
      h = mt.adMojiY;
    }
    pair(u"MOJI" + IntStr(t), w, h);
  }
}

// ---- Points --------------------------------------------------------------

bool TJwDxfExport::HasTenEntity() const {
  // Looks at the main list and at definitions with ref_flag set. The walk skips other definitions,
  // so a point found only there must not bring in the point blocks.
  for (const TEntJwwNo& s : List(-1).no)
    if (s.EntType == kJwwEntTen) return true;
  for (int32_t d = 0; d < n2_; ++d) {
    if (!store_.EntBlockDef[static_cast<size_t>(d)].ref_flag) continue;
    for (const TEntJwwNo& s : List(d).no)
      if (s.EntType == kJwwEntTen) return true;
  }
  return false;
}

// ---- Driver --------------------------------------------------------------

void TJwDxfExport::BeginExport(int32_t Ver) {
  CreateDxfModel();
  attr_ = gJwAttr;
  // Without shared pen attributes the exporter makes a default set once and keeps it in ownAttr_,
  // so attr_ stays valid as long as the exporter does.
  if (!attr_) {
    if (!ownAttr_) ownAttr_ = std::make_shared<const qm::TgraAttribute>();
    attr_ = ownAttr_.get();
  }
  // Marks left from an earlier run of the same exporter would make the walk skip entities.
  consumed_.clear();
  TDXFmodel& m = *DxfModel;
  m.SetDXFVer(Ver, gDxfSpaceMode);
  m.SetAppName(gDxfAppName);
  // Half the paper size moves the origin from the middle of the sheet to its corner: on a 420 wide
  // sheet, -210 to 210 becomes 0 to 420. DxfAddEntities shifts the main list by the same amount,
  // so change both together.
  m.SetPap(gExtMinX + gDxfPapX / 2, gExtMinY + gDxfPapY / 2, gExtMaxX + gDxfPapX / 2, gExtMaxY + gDxfPapY / 2,
           gDxfPapX, gDxfPapY);
  m.SetScale(GroupScale(gDxfScaleGroup));

  std::u16string mem1, mem2;
  // A JWS export keeps these values: empty memo lines, no drawing time and a print scale of 1.
  int32_t dtime = 0;
  double pscl = 1.0;
  if (jww_) {
    SplitMemo(jww_->Enthd.strMemo, mem1, mem2);
    dtime = jww_->Enthd.lnDrawTime;
    pscl = jww_->Enthd.dPrtBairitsu;
  }
  std::array<double, 16> scales{};
  for (int32_t g = 0; g < 16; ++g) scales[static_cast<size_t>(g)] = GroupScale(g);
  std::array<int32_t, 9> cols{};
  for (int32_t c = 1; c <= 9; ++c) cols[static_cast<size_t>(c - 1)] = Aci(c);
  // A time set in now replaces the clock, which makes the output repeatable.
  m.SetMojiExpInfo(gDxfMojiExp1, gDxfMojiExp2, gZumenPath, mem1, mem2, FileWriteDate(gZumenPath),
                   now ? *now : NowDateTime(), dtime, pscl, scales, cols);
  m.SetLayerNameType(gDxfLayerNameType);
  m.SetTenTransType(gDxfTenType, gDxfTenRadius);
  m.SetMojiStyle(gDxfMojiStyle);
  if (m.deLgp.size() < 16) m.deLgp.resize(16);  // every converter reads its group's entry

  AddStdLtypes();
  AddSxfLtypes();
  DxfAddLtypes();
  DxfAddLayers();
  AddDefaultStyles();
  DxfAddStyles();
  if (HasTenEntity()) {
    AddTenBlock();
    AddMarkerBlocks();
  }

  // Frames: lines and texts of shown layers (a part shows every layer); the
  // print position of the drawing's print settings.
  const std::span<const TEntJwwLine> lines = UsedPart(store_.EntLine, store_.EntLineN);
  const std::span<const TEntJwwMoji> texts = UsedPart(store_.EntMoji, store_.EntMojiN);
  if (jww_) {
    const TJwwData& d = *jww_;
    // From file version 300 on, the print position is the tens digit of nPrtSet: 153 gives 15,
    // then 5. Older files use 4.
    const int32_t p = d.Enthd.jwVer >= 300 ? (d.Enthd.nPrtSet / 10) % 10 : 4;
    DxfZwSetupJw(lines, texts, [this, &d](int32_t g, int32_t l) {
      const size_t n = static_cast<size_t>(g * 16 + l);
      // The layer index is checked against the table before it is used; the group is covered by
      // Lgrp.
      return Lgrp(g).anGLay != 0 && n < d.EntLay.size() && d.EntLay[n].aanLay != 0;
    }, p);
  } else {
    DxfZwSetupJw(lines, texts, [](int32_t, int32_t) { return true; }, 4);
  }
}

bool TJwDxfExport::FileOutDXF(const std::u16string& FName, int32_t Ver) {
  try {
    // The model is global, so both ways out of this function must free it, or it would outlive the
    // export.
    BeginExport(Ver);
    DxfAddEntities(FName);
    const bool ok = qm::dxf::SaveDxfFile(*DxfModel, gZumenPath, FName, saveOptions);
    FreeDxfModel();
    return ok;
  } catch (...) {
    FreeDxfModel();
    return false;
  }
}

bool TJwwData::FileOutDXF(const std::u16string& FName, int32_t Ver) { return TJwDxfExport(*this).FileOutDXF(FName, Ver); }

bool TJwsData::FileOutDXF(const std::u16string& FName, int32_t Ver) { return TJwDxfExport(*this).FileOutDXF(FName, Ver); }
