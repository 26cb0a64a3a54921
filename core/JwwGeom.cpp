// Extents, paper sizes, font names, and moving or scaling a whole drawing.
#include <algorithm>
#include <cmath>

#include "core/Func_2.h"
#include "core/JwwUnit.h"
#include "core/UnitVal.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

size_t Used(size_t arraySize, int32_t count) {
  return count <= 0 ? 0 : std::min(arraySize, static_cast<size_t>(count));
}

// Read-only view of one entity list (the drawing's or a definition's).
struct ListView {
  const TEntJwwLine* line; size_t lineN;
  const TEntJwwEnko* enko; size_t enkoN;
  const TEntJwwTen* ten; size_t tenN;
  const TEntJwwMoji* moji; size_t mojiN;
  const TEntJwwSunpo* sunpo; size_t sunpoN;
  const TEntJwwSolid* solid; size_t solidN;
};

ListView ViewOf(const TEntJwwBlockDef& d) {
  return {d.mLine.data(), Used(d.mLine.size(), d.mLineN),   d.mEnko.data(),  Used(d.mEnko.size(), d.mEnkoN),
          d.mTen.data(),  Used(d.mTen.size(), d.mTenN),     d.mMoji.data(),  Used(d.mMoji.size(), d.mMojiN),
          d.mSunpo.data(), Used(d.mSunpo.size(), d.mSunpoN), d.mSolid.data(), Used(d.mSolid.size(), d.mSolidN)};
}

bool IsImageText(const std::u16string& s) { return s.size() >= 4 && s.compare(0, 4, u"^@BM") == 0; }

template <class Add>
void EllipsePt(Add& add, double cx, double cy, double r, double f, double w, double t) {
  const double u = r * std::cos(t), v = r * f * std::sin(t);
  add(cx + qm::RotPointX(u, v, 0, 0, w), cy + qm::RotPointY(u, v, 0, 0, w));
}

template <class Add>
void ArcPts(Add& add, double cx, double cy, double r, double f, double w, double a, double step) {
  for (int k = 0; k <= 72; ++k) EllipsePt(add, cx, cy, r, f, w, a + k * step);
}

// Every extent point of one list's lines, arcs, points, texts, dimensions and solids.
template <class Add>
void AddListPoints(const ListView& L, Add add) {
  for (size_t i = 0; i < L.lineN; ++i) {
    add(L.line[i].start_x, L.line[i].start_y);
    add(L.line[i].end_x, L.line[i].end_y);
  }
  for (size_t i = 0; i < L.enkoN; ++i) {
    const TEntJwwEnko& e = L.enko[i];
    if (e.bZenEnFlg != 0) {
      for (int q = 0; q < 4; ++q) EllipsePt(add, e.start_x, e.start_y, e.dHankei, e.dHenpeiRitsu, e.radKatamukiKaku, q * (kPi / 2));
    } else {
      ArcPts(add, e.start_x, e.start_y, e.dHankei, e.dHenpeiRitsu, e.radKatamukiKaku, e.radKaishiKaku,
             e.radEnkoKaku / 72);
    }
  }
  for (size_t i = 0; i < L.tenN; ++i) add(L.ten[i].start_x, L.ten[i].start_y);
  for (size_t i = 0; i < L.mojiN; ++i) {
    const TEntJwwMoji& m = L.moji[i];
    if (qm::SamePointE12(m.start_x, m.start_y, m.end_x, m.end_y)) continue;
    add(m.start_x, m.start_y);
    add(m.end_x, m.end_y);
    if (IsImageText(m.str)) {
      std::u16string name;
      double w = 0, h = 0, drx = 0, dry = 0, drr = 0, dan = 0;
      int32_t i1 = 0, i2 = 0, i3 = 0;
      qm::ParseImageMoji(m.str, name, w, h, drx, dry, drr, dan, i1, i2, i3);
      add(m.start_x + w, m.start_y + h);
    }
  }
  for (size_t i = 0; i < L.sunpoN; ++i) {
    const TEntJwwSunpo& s = L.sunpo[i];
    add(s.Sen.start_x, s.Sen.start_y);
    add(s.Sen.end_x, s.Sen.end_y);
    add(s.Moji.start_x, s.Moji.start_y);
    add(s.Moji.end_x, s.Moji.end_y);
    if (s.bSxfMode != 0) {
      add(s.Ho1.start_x, s.Ho1.start_y);
      add(s.Ho1.end_x, s.Ho1.end_y);
      add(s.Ho2.start_x, s.Ho2.start_y);
      add(s.Ho2.end_x, s.Ho2.end_y);
    }
  }
  for (size_t i = 0; i < L.solidN; ++i) {
    const TEntJwwSolid& s = L.solid[i];
    const int style = s.att.nPenStyle;
    if (style <= 100) {
      add(s.start_x, s.start_y);
      add(s.end_x, s.end_y);
      add(s.DPoint2_x, s.DPoint2_y);
      add(s.DPoint3_x, s.DPoint3_y);
      continue;
    }
    const double cx = s.start_x, cy = s.start_y, r = s.end_x, f = s.end_y, w = s.DPoint2_x;
    const double a = s.DPoint2_y, span = s.DPoint3_x, c = s.DPoint3_y;
    if (style == 101 && std::fabs(c) <= 1e-12) {
      add(cx, cy);
    } else if (style == 101 && std::fabs(c + 1) <= 1e-12) {
      double sx, sy, ex, ey, tx, ty;
      qm::EllipseArcPoints(cx, cy, r, f, a, span, w, sx, sy, ex, ey, tx, ty);
      add(tx, ty);
    }
    double step = span / 72;
    if ((style == 101 || style == 111) && std::fabs(c - 100) <= 1e-12) step = kPi / 36;
    ArcPts(add, cx, cy, r, f, w, a, step);
  }
}

void MovePt(double& x, double& y, double dx, double dy) {
  x += dx;
  y += dy;
}

void ScalePt(double& x, double& y, double cx, double cy, double sc) {
  x = (x - cx) * sc + cx;
  y = (y - cy) * sc + cy;
}

// Applies f to every point MoveEntALL and ScaleEntALL change.
template <class F>
void ForEachPoint(TJwwEntStore& m, F f) {
  for (size_t i = 0; i < Used(m.EntLine.size(), m.EntLineN); ++i) {
    auto& e = m.EntLine[i];
    f(e.start_x, e.start_y);
    f(e.end_x, e.end_y);
  }
  for (size_t i = 0; i < Used(m.EntEnko.size(), m.EntEnkoN); ++i) f(m.EntEnko[i].start_x, m.EntEnko[i].start_y);
  for (size_t i = 0; i < Used(m.EntTen.size(), m.EntTenN); ++i) f(m.EntTen[i].start_x, m.EntTen[i].start_y);
  for (size_t i = 0; i < Used(m.EntMoji.size(), m.EntMojiN); ++i) {
    auto& e = m.EntMoji[i];
    f(e.start_x, e.start_y);
    f(e.end_x, e.end_y);
  }
  for (size_t i = 0; i < Used(m.EntSunpo.size(), m.EntSunpoN); ++i) {
    auto& s = m.EntSunpo[i];
    f(s.Sen.start_x, s.Sen.start_y);
    f(s.Sen.end_x, s.Sen.end_y);
    f(s.Moji.start_x, s.Moji.start_y);
    f(s.Moji.end_x, s.Moji.end_y);
    if (s.bSxfMode != 0) {
      f(s.Ho1.start_x, s.Ho1.start_y);
      f(s.Ho1.end_x, s.Ho1.end_y);
      f(s.Ho2.start_x, s.Ho2.start_y);
      f(s.Ho2.end_x, s.Ho2.end_y);
      f(s.Te1.start_x, s.Te1.start_y);
      f(s.Te2.start_x, s.Te2.start_y);
      f(s.Kt1.start_x, s.Kt1.start_y);
      f(s.Kt2.start_x, s.Kt2.start_y);
    }
  }
  for (size_t i = 0; i < Used(m.EntSolid.size(), m.EntSolidN); ++i) {
    auto& s = m.EntSolid[i];
    f(s.start_x, s.start_y);
    if (s.att.nPenStyle <= 100) {
      f(s.end_x, s.end_y);
      f(s.DPoint2_x, s.DPoint2_y);
      f(s.DPoint3_x, s.DPoint3_y);
    }
  }
  for (size_t i = 0; i < Used(m.EntBlock.size(), m.EntBlockN); ++i) f(m.EntBlock[i].DPKijunTen_x, m.EntBlock[i].DPKijunTen_y);
}

std::u16string StripAt(const std::u16string& s) {
  size_t k = 0;
  while (k < 3 && k < s.size() && s[k] == u'@') ++k;
  return s.substr(k);
}

}  // namespace

void TJwwEntStore::ExtentsAddAll() const {
  double& x0 = qm::gExtMinX;
  double& y0 = qm::gExtMinY;
  double& x1 = qm::gExtMaxX;
  double& y1 = qm::gExtMaxY;
  const ListView own{EntLine.data(),  Used(EntLine.size(), EntLineN),   EntEnko.data(),  Used(EntEnko.size(), EntEnkoN),
                     EntTen.data(),   Used(EntTen.size(), EntTenN),     EntMoji.data(),  Used(EntMoji.size(), EntMojiN),
                     EntSunpo.data(), Used(EntSunpo.size(), EntSunpoN), EntSolid.data(), Used(EntSolid.size(), EntSolidN)};
  AddListPoints(own, [&](double x, double y) { qm::ExtentAdd(x0, y0, x1, y1, x, y, 1); });

  const size_t defN = Used(EntBlockDef.size(), EntBlockDefN);
  const size_t treeN = Used(EntBlockTree.size(), EntBlockTreeN);
  for (size_t k = 0; k < treeN; ++k) {
    const TEntJwwBlockTree& t = EntBlockTree[k];
    if (t.defno < 0 || static_cast<size_t>(t.defno) >= defN) continue;
    AddListPoints(ViewOf(EntBlockDef[static_cast<size_t>(t.defno)]), [&](double x, double y) {
      qm::ExtentAddTrans(x0, y0, x1, y1, x, y, t.x, t.y, t.r1, t.r2, t.r3, t.r4, 1);
    });
  }

  if (qm::SamePointE12(x0, y0, x1, y1)) {
    x0 -= 10;
    y0 -= 10;
    x1 += 10;
    y1 += 10;
  }
}

void TJwwData::GetMinMaxZahyo() {
  double& x0 = qm::gExtMinX;
  double& y0 = qm::gExtMinY;
  double& x1 = qm::gExtMaxX;
  double& y1 = qm::gExtMaxY;
  auto start = [&](double x, double y) { qm::ExtentInit(x0, y0, x1, y1, x, y, 1); };
  const TEntJwwMoji* m0 = Used(EntMoji.size(), EntMojiN) > 0 ? &EntMoji[0] : nullptr;
  if (Used(EntLine.size(), EntLineN) > 0) start(EntLine[0].start_x, EntLine[0].start_y);
  else if (Used(EntEnko.size(), EntEnkoN) > 0) start(EntEnko[0].start_x, EntEnko[0].start_y);
  else if (Used(EntTen.size(), EntTenN) > 0) start(EntTen[0].start_x, EntTen[0].start_y);
  else if (m0 && !qm::SamePointE12(m0->start_x, m0->start_y, m0->end_x, m0->end_y)) start(m0->start_x, m0->start_y);
  else if (Used(EntSunpo.size(), EntSunpoN) > 0) start(EntSunpo[0].Sen.start_x, EntSunpo[0].Sen.start_y);
  else if (Used(EntSolid.size(), EntSolidN) > 0) start(EntSolid[0].start_x, EntSolid[0].start_y);
  else if (Used(EntBlock.size(), EntBlockN) > 0) start(EntBlock[0].DPKijunTen_x, EntBlock[0].DPKijunTen_y);
  ExtentsAddAll();
}

void JwwPaperSize(int32_t nZumen, double& px, double& py) {
  static constexpr double kSize[15][2] = {
      {1189, 841},   {841, 594},    {594, 420},     {420, 297},     {297, 210},
      {1189, 841},   {1189, 841},   {1189, 841},    {1682, 1189},   {2378, 1682},
      {3364, 2378},  {4756, 3364},  {10000, 7073},  {50000, 35366}, {100000, 70732}};
  if (nZumen < 0 || nZumen > 14) nZumen = 0;
  px = kSize[nZumen][0];
  py = kSize[nZumen][1];
}

void TJwwData::GetPaperSize(double& px, double& py) const { JwwPaperSize(Enthd.nZumen, px, py); }

int32_t TJwwEntStore::GetFontNamesIndex(const std::u16string& s) const {
  const std::u16string key = StripAt(s);
  const size_t n = Used(FontNames.size(), FontNameN);
  for (size_t i = 0; i < n; ++i) {
    if (FontNames[i] == key) return static_cast<int32_t>(i);
  }
  return -1;
}

void TJwwEntStore::GetFontNames() {
  FontNameN = 0;
  FontNames.assign(100, std::u16string());
  auto visit = [&](const std::u16string& name) {
    if (GetFontNamesIndex(name) != -1) return;
    ++FontNameN;
    if (FontNameN % 100 == 0) FontNames.resize(static_cast<size_t>(FontNameN) + 100);
    FontNames[static_cast<size_t>(FontNameN) - 1] = StripAt(name);
  };
  for (size_t i = 0; i < Used(EntMoji.size(), EntMojiN); ++i) visit(EntMoji[i].strFontName);
  for (size_t i = 0; i < Used(EntSunpo.size(), EntSunpoN); ++i) visit(EntSunpo[i].Moji.strFontName);
  for (size_t d = 0; d < Used(EntBlockDef.size(), EntBlockDefN); ++d) {
    const TEntJwwBlockDef& D = EntBlockDef[d];
    for (size_t i = 0; i < Used(D.mMoji.size(), D.mMojiN); ++i) visit(D.mMoji[i].strFontName);
    for (size_t i = 0; i < Used(D.mSunpo.size(), D.mSunpoN); ++i) visit(D.mSunpo[i].Moji.strFontName);
  }
  FontNames.resize(static_cast<size_t>(FontNameN));
}

void TJwwEntStore::MoveEntALL(double dx, double dy) {
  ForEachPoint(*this, [&](double& x, double& y) { MovePt(x, y, dx, dy); });
}

void TJwwEntStore::ScaleEntALL(double cx, double cy, double sc) {
  ForEachPoint(*this, [&](double& x, double& y) { ScalePt(x, y, cx, cy, sc); });
  for (size_t i = 0; i < Used(EntEnko.size(), EntEnkoN); ++i) EntEnko[i].dHankei *= sc;
  for (size_t i = 0; i < Used(EntTen.size(), EntTenN); ++i) EntTen[i].dBairitsu *= sc;
  for (size_t i = 0; i < Used(EntSunpo.size(), EntSunpoN); ++i) {
    auto& s = EntSunpo[i];
    if (s.bSxfMode == 0) continue;
    s.Te1.dBairitsu *= sc;
    s.Te2.dBairitsu *= sc;
    s.Kt1.dBairitsu *= sc;
    s.Kt2.dBairitsu *= sc;
  }
  for (size_t i = 0; i < Used(EntSolid.size(), EntSolidN); ++i) {
    if (EntSolid[i].att.nPenStyle >= 101) EntSolid[i].end_x *= sc;
  }
  for (size_t i = 0; i < Used(EntBlock.size(), EntBlockN); ++i) {
    EntBlock[i].dBairitsuX *= sc;
    EntBlock[i].dBairitsuY *= sc;
  }
}
