// JWC entity builders and whole-drawing geometry.
#include <algorithm>
#include <cmath>

#include "core/Func_2.h"
#include "core/JwwUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "formats/JwcUnit.h"
#include "formats/JwcUnitIO.h"

using jwcio::ClampLayer;
using jwcio::WalkN;

bool TJwcData::AddEntPre() {
  return jwcio::ResizeTo(EntLine, static_cast<int64_t>(lineN) + 200) &&
         jwcio::ResizeTo(EntArc, static_cast<int64_t>(arcN) + 200) &&
         jwcio::ResizeTo(EntTen, static_cast<int64_t>(tenN) + 200) &&
         jwcio::ResizeTo(EntMoji, static_cast<int64_t>(mojiN) + 200);
}

bool TJwcData::AddEntPost() {
  const bool ok = jwcio::TrimTo(EntLine, lineN) && jwcio::TrimTo(EntArc, arcN) &&
                  jwcio::TrimTo(EntTen, tenN) && jwcio::TrimTo(EntMoji, mojiN);
  Enthd.lineCount = lineN;
  Enthd.arcCount = arcN;
  Enthd.tenCount = tenN;
  Enthd.mojiCount = mojiN;
  return ok;
}

bool TJwcData::AddEntLine(int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t fl, double px1,
                          double py1, double px2, double py2) {
  lg = ClampLayer(lg);
  ly = ClampLayer(ly);
  if (!jwcio::GrowFor(EntLine, lineN)) return false;
  TEntJwcLine& e = EntLine[lineN - 1];
  e = TEntJwcLine{};
  e.lay = static_cast<uint8_t>(lg * 16 + ly);
  e.col = static_cast<uint8_t>(co & 0xFF);
  e.typ = static_cast<uint8_t>(tp & 0xFF);
  CheckJwcColTyp(e.col, e.typ);
  e.x1 = static_cast<float>(px1);
  e.y1 = static_cast<float>(py1);
  e.x2 = static_cast<float>(px2);
  e.y2 = static_cast<float>(py2);
  jwcio::LineFlags(e, fl);
  return true;
}

bool TJwcData::AddEntArc(int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t fl, double px,
                         double py, double pr, double ph, double psa, double pea, double pka) {
  lg = ClampLayer(lg);
  ly = ClampLayer(ly);
  if (!jwcio::GrowFor(EntArc, arcN)) return false;
  TEntJwcArc2& e = EntArc[arcN - 1];
  e = TEntJwcArc2{};
  e.lay = static_cast<uint8_t>(lg * 16 + ly);
  e.col = static_cast<uint8_t>(co & 0xFF);
  e.typ = static_cast<uint8_t>(tp & 0xFF);
  CheckJwcColTyp(e.col, e.typ);
  e.x = static_cast<float>(px);
  e.y = static_cast<float>(py);
  e.r = static_cast<float>(pr);
  e.h = static_cast<float>(ph);
  e.st = static_cast<float>(psa);
  e.et = static_cast<float>(pea);
  e.tt = static_cast<float>(pka);
  jwcio::ArcFlags(e, fl);
  return true;
}

bool TJwcData::AddEntMoji(int32_t lg, int32_t ly, int32_t mn, int32_t fl, double px1, double py1,
                          double px2, double py2, const std::u16string& ps) {
  lg = ClampLayer(lg);
  ly = ClampLayer(ly);
  if (!jwcio::GrowFor(EntMoji, mojiN)) return false;
  TEntJwcMoji2& e = EntMoji[mojiN - 1];
  e = TEntJwcMoji2{};
  e.lay = static_cast<uint8_t>(lg * 16 + ly);
  e.no = static_cast<uint8_t>((mn < 1 || mn > 10) ? 10 : mn);
  e.x1 = static_cast<float>(px1);
  e.y1 = static_cast<float>(py1);
  e.x2 = static_cast<float>(px2);
  e.y2 = static_cast<float>(py2);
  e.p = 0;
  try {
    e.s = ps;
  } catch (const std::bad_alloc&) {
    --mojiN;
    return false;
  }
  jwcio::MojiFlags(e, fl);
  return true;
}

bool TJwcData::AddEntTen(int32_t lg, int32_t ly, int32_t co, int32_t fl, double px, double py) {
  lg = ClampLayer(lg);
  ly = ClampLayer(ly);
  if (!jwcio::GrowFor(EntTen, tenN)) return false;
  TEntJwcTen& e = EntTen[tenN - 1];
  e = TEntJwcTen{};
  e.lay = static_cast<uint8_t>(lg * 16 + ly);
  e.col = static_cast<uint8_t>(co & 0xFF);
  CheckJwcCol(e.col);
  e.x = static_cast<float>(px);
  e.y = static_cast<float>(py);
  jwcio::TenFlags(e, fl);
  return true;
}

bool TJwcData::AddEntVten(int32_t lg, int32_t ly, double px, double py) {
  lg = ClampLayer(lg);
  ly = ClampLayer(ly);
  if (Enthd.vtenCount >= 100) return false;
  const int32_t slot = Enthd.vtenCount + 1;
  if (slot < 1 || static_cast<size_t>(slot) >= EntVten.size()) return false;
  Enthd.vtenCount = slot;
  TEntJwcVten& v = EntVten[slot];
  v.x = static_cast<float>(px);
  v.y = static_cast<float>(py);
  v.lay = static_cast<uint8_t>(lg * 16 + ly);
  return true;
}

void TJwcData::SetGAttLayer() {
  qm::TgraAttribute* att = qm::gJwAttr;
  if (!att) return;
  att->SetDefaultLayer();
  if (EntLgrp.size() < 16 || EntLay.size() < 256) return;
  for (int i = 0; i < 256; ++i) {
    const TEntJwcLayerGroup& g = EntLgrp[i / 16];
    const TEntJwcLayer& l = EntLay[i];
    // A group scale of 0 (or worse) has no reciprocal; such a group shows at scale 1.
    double sc = 1.0 / static_cast<double>(g.scale);
    if (!(g.scale > 0) || !std::isfinite(sc)) sc = 1.0;
    int32_t st;
    if (!(g.dispF & 1)) {
      st = 3;
    } else if (!(g.srchF & 1)) {
      st = (l.dispF & 1) ? 2 : 3;
    } else {
      st = 1;
      if (!(l.srchF & 1)) st = 2;
      if (!(l.dispF & 1)) st = 3;
    }
    att->SetAttrLayer(i, st, sc, g.name, l.name);
  }
}

void TJwcData::GetMinMaxZahyo() {
  const int32_t nl = WalkN(Enthd.lineCount, EntLine);
  const int32_t na = WalkN(Enthd.arcCount, EntArc);
  const int32_t nm = WalkN(Enthd.mojiCount, EntMoji);
  const int32_t nt = WalkN(Enthd.tenCount, EntTen);
  const int32_t nv = std::min<int32_t>(std::max(Enthd.vtenCount, 0),
                                       EntVten.empty() ? 0 : static_cast<int32_t>(EntVten.size()) - 1);
  auto zeroLen = [](const TEntJwcMoji2& m) { return qm::SamePointE12(m.x1, m.y1, m.x2, m.y2); };

  bool seeded = true;
  if (nl > 0) {
    jwcio::ExtentPoint(EntLine[0].x1, EntLine[0].y1, 1, true);
  } else if (na > 0) {
    jwcio::ExtentPoint(EntArc[0].x, EntArc[0].y, 1, true);
  } else {
    seeded = false;
    for (int32_t i = 0; i < nm && !seeded; ++i) {
      if (!zeroLen(EntMoji[i])) {
        jwcio::ExtentPoint(EntMoji[i].x1, EntMoji[i].y1, 1, true);
        seeded = true;
      }
    }
    if (!seeded && nt > 0) {
      jwcio::ExtentPoint(EntTen[0].x, EntTen[0].y, 1, true);
      seeded = true;
    }
    if (!seeded && nv > 0) {
      jwcio::ExtentPoint(EntVten[1].x, EntVten[1].y, 1, true);
      seeded = true;
    }
  }
  for (int32_t i = 0; i < nl; ++i) {
    jwcio::ExtentPoint(EntLine[i].x1, EntLine[i].y1, 1, false);
    jwcio::ExtentPoint(EntLine[i].x2, EntLine[i].y2, 1, false);
  }
  for (int32_t i = 0; i < na; ++i) jwcio::ArcExtent(EntArc[i], 1, false);
  for (int32_t i = 0; i < nm; ++i) {
    if (zeroLen(EntMoji[i])) continue;
    jwcio::ExtentPoint(EntMoji[i].x1, EntMoji[i].y1, 1, false);
    jwcio::ExtentPoint(EntMoji[i].x2, EntMoji[i].y2, 1, false);
  }
  for (int32_t i = 0; i < nt; ++i) jwcio::ExtentPoint(EntTen[i].x, EntTen[i].y, 1, false);
  for (int32_t i = 1; i <= nv; ++i) jwcio::ExtentPoint(EntVten[i].x, EntVten[i].y, 1, false);
  jwcio::WidenWhenPoint();
}

void TJwcData::GetPaperSize(double& px, double& py) {
  const int32_t n = Enthd.psize;
  if ((n >= 1 && n <= 4) || (n >= 8 && n <= 14)) {
    JwwPaperSize(n, px, py);
  } else {
    px = 1189;
    py = 841;
  }
}

namespace {

float Moved(float v, double d) { return static_cast<float>(static_cast<double>(v) + d); }
float Scaled(float v, double c, double sc) {
  return static_cast<float>(c + (static_cast<double>(v) - c) * sc);
}

}  // namespace

void TJwcData::MoveEntALL(double dx, double dy) {
  for (int32_t i = 0, n = WalkN(Enthd.lineCount, EntLine); i < n; ++i) {
    TEntJwcLine& e = EntLine[i];
    e.x1 = Moved(e.x1, dx);
    e.y1 = Moved(e.y1, dy);
    e.x2 = Moved(e.x2, dx);
    e.y2 = Moved(e.y2, dy);
  }
  for (int32_t i = 0, n = WalkN(Enthd.arcCount, EntArc); i < n; ++i) {
    EntArc[i].x = Moved(EntArc[i].x, dx);
    EntArc[i].y = Moved(EntArc[i].y, dy);
  }
  for (int32_t i = 0, n = WalkN(Enthd.mojiCount, EntMoji); i < n; ++i) {
    TEntJwcMoji2& e = EntMoji[i];
    e.x1 = Moved(e.x1, dx);
    e.y1 = Moved(e.y1, dy);
    e.x2 = Moved(e.x2, dx);
    e.y2 = Moved(e.y2, dy);
  }
  for (int32_t i = 0, n = WalkN(Enthd.tenCount, EntTen); i < n; ++i) {
    EntTen[i].x = Moved(EntTen[i].x, dx);
    EntTen[i].y = Moved(EntTen[i].y, dy);
  }
  for (int32_t i = 1; i <= Enthd.vtenCount && static_cast<size_t>(i) < EntVten.size(); ++i) {
    EntVten[i].x = Moved(EntVten[i].x, dx);
    EntVten[i].y = Moved(EntVten[i].y, dy);
  }
}

void TJwcData::ScaleEntALL(double cx, double cy, double sc) {
  for (int32_t i = 0, n = WalkN(Enthd.lineCount, EntLine); i < n; ++i) {
    TEntJwcLine& e = EntLine[i];
    e.x1 = Scaled(e.x1, cx, sc);
    e.y1 = Scaled(e.y1, cy, sc);
    e.x2 = Scaled(e.x2, cx, sc);
    e.y2 = Scaled(e.y2, cy, sc);
  }
  for (int32_t i = 0, n = WalkN(Enthd.arcCount, EntArc); i < n; ++i) {
    EntArc[i].x = Scaled(EntArc[i].x, cx, sc);
    EntArc[i].y = Scaled(EntArc[i].y, cy, sc);
    EntArc[i].r = static_cast<float>(static_cast<double>(EntArc[i].r) * sc);
  }
  for (int32_t i = 0, n = WalkN(Enthd.mojiCount, EntMoji); i < n; ++i) {
    TEntJwcMoji2& e = EntMoji[i];
    e.x1 = Scaled(e.x1, cx, sc);
    e.y1 = Scaled(e.y1, cy, sc);
    e.x2 = Scaled(e.x2, cx, sc);
    e.y2 = Scaled(e.y2, cy, sc);
  }
  for (int32_t i = 0, n = WalkN(Enthd.tenCount, EntTen); i < n; ++i) {
    EntTen[i].x = Scaled(EntTen[i].x, cx, sc);
    EntTen[i].y = Scaled(EntTen[i].y, cy, sc);
  }
  for (int32_t i = 1; i <= Enthd.vtenCount && static_cast<size_t>(i) < EntVten.size(); ++i) {
    EntVten[i].x = Scaled(EntVten[i].x, cx, sc);
    EntVten[i].y = Scaled(EntVten[i].y, cy, sc);
  }
}
