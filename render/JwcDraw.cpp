#include "render/JwcDraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "core/JwwListView.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "render/DrawBudget.h"
#include "render/GraUnit2.h"

namespace qm {

namespace {

constexpr double kDeg = std::numbers::pi / 180;
constexpr int kAuxLineType = 9;
constexpr uint8_t kVerticalText = 0x20;
constexpr int32_t kVtenColor = 2;
constexpr int32_t kVtenMax = 100;
constexpr uint32_t kReferenceRed = 0xFFFF0000u;
const std::u16string kFont = u"ＭＳ ゴシック";
const std::u16string kVerticalFont = u"@ＭＳ ゴシック";
// Fixed units of each entity walked, as for the JWW drawing.
constexpr double kEntityWork = 150;

// Sweep of an arc from its stored angles, in degrees within 0..360. The
// remainder keeps a huge angle as cheap as a small one.
double SweepDeg(float st, float et) {
  double d = std::fmod(static_cast<double>(et) - static_cast<double>(st), 360.0);
  if (d < 0) d += 360.0;
  return d;
}

class Drawer {
 public:
  // Stored positions and radii are divided by div; texts take their
  // group's scale from lgrp (none: 1).
  Drawer(TGraph2& g, double div, const std::vector<TEntJwcMojiType>& mjtp,
         const std::vector<TEntJwcLayerGroup>* lgrp)
      : g_(g), at_(*gJwAttr), div_(div), mjtp_(mjtp), lgrp_(lgrp) {
    disp_ = at_.GetDisplayMode();
    aux_ = at_.GetDispHojo() != 0;
  }

  // Lines, arcs, texts and points of either model, in that order, within
  // one budget of work: past it the rest are left out.
  template <class Model>
  TJwwDrawCut DrawEntities(const Model& m) {
    if (disp_) g_.GLSetDT();
    const auto& h = m.Enthd;
    // The header's count, never past the records the reader filled (a
    // failed read draws what it read).
    const auto lines = UsedPart(m.EntLine, std::min(h.lineCount, m.lineN));
    const auto arcs = UsedPart(m.EntArc, std::min(h.arcCount, m.arcN));
    const auto mojis = UsedPart(m.EntMoji, std::min(h.mojiCount, m.mojiN));
    const auto tens = UsedPart(m.EntTen, std::min(h.tenCount, m.tenN));
    TJwwDrawCut cut;
    cut.ownAll = lines.size() + arcs.size() + mojis.size() + tens.size();
    TDrawBudget budget(g_, cut.ownAll);
    cut.budget = budget.Budget();
    auto each = [&](const auto& list, auto&& fn) {
      for (const auto& e : list) {
        if (budget.Over()) {
          ++cut.ownLeft;
          continue;
        }
        budget.Walk(kEntityWork);
        fn(e);
        // The entity the budget ran out in was drawn only in part.
        if (budget.TakeCutShort()) ++cut.ownLeft;
      }
    };
    each(lines, [&](const TEntJwcLine& e) {
      if (!Hidden(e.lay) && !AuxOff(e.typ)) Line(e, 0);
    });
    each(arcs, [&](const TEntJwcArc2& e) {
      if (!Hidden(e.lay) && !AuxOff(e.typ)) Arc(e, 0);
    });
    each(mojis, [&](const TEntJwcMoji2& e) {
      if (!Hidden(e.lay)) Moji(e, 0);
    });
    each(tens, [&](const TEntJwcTen& e) {
      if (!Hidden(e.lay)) Ten(e, 0);
    });
    cut.work = budget.Work();
    budget.Report(cut);
    return cut;
  }
  // Virtual points 1..count; entry 0 of the table holds none.
  void DrawVten(const std::vector<TEntJwcVten>& v, int32_t count) {
    const int32_t table = v.empty() ? 0 : static_cast<int32_t>(std::min<size_t>(v.size() - 1, kVtenMax));
    const int32_t n = std::min(count, table);
    for (int32_t i = 1; i <= n; ++i)
      if (!Hidden(v[static_cast<size_t>(i)].lay)) Vten(v[static_cast<size_t>(i)], 0);
  }

  void Line(const TEntJwcLine& e, uint32_t dcol);
  void Arc(const TEntJwcArc2& e, uint32_t dcol);
  void Moji(const TEntJwcMoji2& e, uint32_t dcol);
  void Ten(const TEntJwcTen& e, uint32_t dcol);
  void Vten(const TEntJwcVten& e, uint32_t dcol);

 private:
  bool Hidden(int32_t lay) const { return at_.GetAttrLayerState(lay) == 3; }
  bool AuxOff(int32_t typ) const { return !aux_ && typ == kAuxLineType; }
  double At(float v) const { return static_cast<double>(v) / div_; }
  void LinePen(int32_t lay, int32_t col, int32_t typ, uint32_t dcol) {
    // Every line and arc starts its dash pattern afresh.
    if (disp_) g_.GLSetDT();
    g_.GLPenSet(lay, col, typ, at_.GetAttrColwid(col), dcol);
  }
  double GroupScale(int32_t lay) const {
    const size_t grp = static_cast<size_t>(lay / 16);
    if (!lgrp_ || grp >= lgrp_->size()) return 1.0;
    return (*lgrp_)[grp].scale;
  }

  TGraph2& g_;
  const TgraAttribute& at_;
  const double div_;
  const std::vector<TEntJwcMojiType>& mjtp_;
  const std::vector<TEntJwcLayerGroup>* lgrp_;
  bool disp_ = false;
  bool aux_ = false;
};

void Drawer::Line(const TEntJwcLine& e, uint32_t dcol) {
  LinePen(e.lay, e.col, e.typ, dcol);
  const double x1 = At(e.x1), y1 = At(e.y1), x2 = At(e.x2), y2 = At(e.y2);
  if (disp_)
    g_.GLLineDT(e.lay, e.typ, x1, y1, x2, y2);
  else
    g_.GLLine(x1, y1, x2, y2);
}

void Drawer::Arc(const TEntJwcArc2& e, uint32_t dcol) {
  const double d = SweepDeg(e.st, e.et);
  // Angles that are not numbers give no arc to draw.
  if (!std::isfinite(d)) return;
  LinePen(e.lay, e.col, e.typ, dcol);
  const bool whole = std::fabs(d) < 1e-14 || std::fabs(d - 360) < 1e-14;
  const double cx = At(e.x), cy = At(e.y), r = At(e.r), h = e.h, tilt = e.tt * kDeg;
  const double sa = e.st * kDeg, da = d * kDeg;
  if (disp_)
    g_.GLEllipseArcDT(e.lay, e.typ, cx, cy, r, h, tilt, whole ? 0 : sa, whole ? 2 * std::numbers::pi : da);
  else if (whole)
    g_.GLEllipse(cx, cy, r, h, tilt);
  else
    g_.GLEllipseArc(cx, cy, r, h, tilt, sa, da);
}

void Drawer::Moji(const TEntJwcMoji2& e, uint32_t dcol) {
  // A text type beyond the table has no sizes or pen: the text is left out.
  if (e.no >= mjtp_.size()) return;
  gCurGroupScale = GroupScale(e.lay);
  const TEntJwcMojiType& t = mjtp_[e.no];
  g_.GLPenSet(e.lay, t.penNo, 1, 0.0, dcol);
  double h = t.height * 0.1, w = t.width * 0.1;
  const bool vertical = e.flg1 & kVerticalText;
  if (vertical) std::swap(h, w);
  const double sp = t.dist * 0.1;
  g_.GLAText3(At(e.x1), At(e.y1), At(e.x2), At(e.y2), h, w, sp, 0, vertical ? kVerticalFont : kFont, e.s);
}

void Drawer::Ten(const TEntJwcTen& e, uint32_t dcol) {
  g_.GLTenMarker(At(e.x), At(e.y), 0, 0, 0, 1.0, e.lay, e.col, 0, dcol);
}

void Drawer::Vten(const TEntJwcVten& e, uint32_t dcol) {
  // Layer -1 lies outside the layer table: drawn in the normal state.
  g_.GLTenMarker(At(e.x), At(e.y), 1, 0, 0, 1.0, -1, kVtenColor, 0, dcol);
}

}  // namespace

TJwwDrawCut GLDrawALL(TGraph2& g, const TJwcData& m) {
  if (!gJwAttr) return {};
  TJwwDrawCut cut;
  g.C->RunDrawing([&] {
    Drawer d(g, 1.0, m.EntMjtp, &m.EntLgrp);
    cut = d.DrawEntities(m);
    // At most a hundred points, after the entities.
    d.DrawVten(m.EntVten, m.Enthd.vtenCount);
  });
  return cut;
}

TJwwDrawCut GLDrawALL(TGraph2& g, const TJwkData& m) {
  if (!gJwAttr) return {};
  // The reader keeps the scale positive; a model filled otherwise gets the
  // reader's rule.
  const double scale = m.Enthd.scale > 1e-14 ? static_cast<double>(m.Enthd.scale) : 1.0;
  TJwwDrawCut cut;
  g.C->RunDrawing([&] {
    cut = Drawer(g, scale, m.EntMjtp, nullptr).DrawEntities(m);
    if (gJwAttr->GetDispKijun() == 1) {
      g.GPenSet(kReferenceRed, 0, 2);
      g.GLEllipse(0, 0, 5 / gViewScale, 1.0, 0);
    }
  });
  return cut;
}

}  // namespace qm
