// JWK entity builders and whole-symbol geometry. Stored coordinates are the
// world coordinates times the header's scale.
#include <cmath>

#include "core/Func_2.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "formats/JwcUnitIO.h"
#include "formats/JwkUnit.h"

using jwcio::ClampLayer;
using jwcio::WalkN;

bool TJwkData::AddEntPre() {
  return jwcio::ResizeTo(EntLine, static_cast<int64_t>(lineN) + 200) &&
         jwcio::ResizeTo(EntArc, static_cast<int64_t>(arcN) + 200) &&
         jwcio::ResizeTo(EntTen, static_cast<int64_t>(tenN) + 200) &&
         jwcio::ResizeTo(EntMoji, static_cast<int64_t>(mojiN) + 200);
}

bool TJwkData::AddEntPost() {
  const bool ok = jwcio::TrimTo(EntLine, lineN) && jwcio::TrimTo(EntArc, arcN) &&
                  jwcio::TrimTo(EntTen, tenN) && jwcio::TrimTo(EntMoji, mojiN);
  Enthd.lineCount = lineN;
  Enthd.arcCount = arcN;
  Enthd.tenCount = tenN;
  Enthd.mojiCount = mojiN;
  if (static_cast<int64_t>(lineN) + arcN + tenN + mojiN > 0) {
    GetMinMaxZahyo();
    const double w = std::fabs(qm::gExtMaxX - qm::gExtMinX);
    const double hgt = std::fabs(qm::gExtMaxY - qm::gExtMinY);
    const double m = (w >= hgt) ? w : hgt;
    if (std::fabs(m) > 1e-10) Enthd.dispScale = static_cast<float>(100.0 / m);
  }
  return ok;
}

bool TJwkData::AddEntLine(int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t fl, double px1,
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

bool TJwkData::AddEntArc(int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t fl, double px,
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

bool TJwkData::AddEntMoji(int32_t lg, int32_t ly, int32_t mn, int32_t fl, double px1, double py1,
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

bool TJwkData::AddEntTen(int32_t lg, int32_t ly, int32_t co, int32_t fl, double px, double py) {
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

void TJwkData::SetGAttLayer() {
  qm::TgraAttribute* att = qm::gJwAttr;
  if (!att) return;
  att->SetDefaultLayer();
  double sc = 1.0 / static_cast<double>(Enthd.scale);
  if (!(Enthd.scale > 0) || !std::isfinite(sc)) sc = 1.0;
  for (int i = 0; i < 256; ++i) att->SetAttrLayer(i, 1, sc);
}

void TJwkData::GetMinMaxZahyo() {
  const double s = Enthd.scale;
  jwcio::ExtentPoint(0, 0, s, true);
  for (int32_t i = 0, n = WalkN(Enthd.lineCount, EntLine); i < n; ++i) {
    jwcio::ExtentPoint(EntLine[i].x1, EntLine[i].y1, s, false);
    jwcio::ExtentPoint(EntLine[i].x2, EntLine[i].y2, s, false);
  }
  for (int32_t i = 0, n = WalkN(Enthd.arcCount, EntArc); i < n; ++i)
    jwcio::ArcExtent(EntArc[i], s, false);
  for (int32_t i = 0, n = WalkN(Enthd.mojiCount, EntMoji); i < n; ++i) {
    const TEntJwcMoji2& m = EntMoji[i];
    if (qm::SamePointE12(m.x1, m.y1, m.x2, m.y2)) continue;
    jwcio::ExtentPoint(m.x1, m.y1, s, false);
    jwcio::ExtentPoint(m.x2, m.y2, s, false);
  }
  for (int32_t i = 0, n = WalkN(Enthd.tenCount, EntTen); i < n; ++i)
    jwcio::ExtentPoint(EntTen[i].x, EntTen[i].y, s, false);
  jwcio::WidenWhenPoint();
}

namespace {

float Moved(float v, double d) { return static_cast<float>(static_cast<double>(v) + d); }
float Scaled(float v, double c, double sc) {
  return static_cast<float>(c + (static_cast<double>(v) - c) * sc);
}

}  // namespace

void TJwkData::MoveEntALL(double dx, double dy) {
  const double sx = dx * static_cast<double>(Enthd.scale);
  const double sy = dy * static_cast<double>(Enthd.scale);
  for (int32_t i = 0, n = WalkN(Enthd.lineCount, EntLine); i < n; ++i) {
    TEntJwcLine& e = EntLine[i];
    e.x1 = Moved(e.x1, sx);
    e.y1 = Moved(e.y1, sy);
    e.x2 = Moved(e.x2, sx);
    e.y2 = Moved(e.y2, sy);
  }
  for (int32_t i = 0, n = WalkN(Enthd.arcCount, EntArc); i < n; ++i) {
    EntArc[i].x = Moved(EntArc[i].x, sx);
    EntArc[i].y = Moved(EntArc[i].y, sy);
  }
  for (int32_t i = 0, n = WalkN(Enthd.mojiCount, EntMoji); i < n; ++i) {
    TEntJwcMoji2& e = EntMoji[i];
    e.x1 = Moved(e.x1, sx);
    e.y1 = Moved(e.y1, sy);
    e.x2 = Moved(e.x2, sx);
    e.y2 = Moved(e.y2, sy);
  }
  for (int32_t i = 0, n = WalkN(Enthd.tenCount, EntTen); i < n; ++i) {
    EntTen[i].x = Moved(EntTen[i].x, sx);
    EntTen[i].y = Moved(EntTen[i].y, sy);
  }
}

void TJwkData::ScaleEntALL(double cx, double cy, double sc) {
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
}
