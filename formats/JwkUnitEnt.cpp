// JWK entity builders and whole-symbol geometry. Stored coordinates are the
// world coordinates times the header's scale.
#include <cmath>

#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "formats/JwcUnitIO.h"
#include "formats/JwkUnit.h"

bool TJwkData::AddEntPre() { return jwcio::ReserveEntities(*this); }

// Closes a run of AddEnt calls. The result is that of FinishEntities alone; the extent and display
// scale are still updated when it is false.
bool TJwkData::AddEntPost() {
  const bool ok = jwcio::FinishEntities(*this);
  // Widened to 64 bits so that the sum of four counts cannot overflow.
  if (static_cast<int64_t>(lineN) + arcN + tenN + mojiN > 0) {
    GetMinMaxZahyo();
    const double w = std::fabs(qm::gExtMaxX - qm::gExtMinX);
    const double hgt = std::fabs(qm::gExtMaxY - qm::gExtMinY);
    const double m = (w >= hgt) ? w : hgt;
    // Fits the longer side to 100 units: an extent of 50 by 20 gives 2. An extent of almost zero
    // keeps the previous dispScale instead of dividing by it.
    if (std::fabs(m) > 1e-10) Enthd.dispScale = static_cast<float>(100.0 / m);
  }
  return ok;
}

bool TJwkData::AddEntLine(int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t fl, double px1,
                          double py1, double px2, double py2) {
  // Enthd.scale is not applied here. lineN travels with the array because it, not the vector's
  // size, says how many entries FileOut writes.
  return jwcio::AddLine(EntLine, lineN, lg, ly, co, tp, fl, px1, py1, px2, py2);
}

bool TJwkData::AddEntArc(int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t fl, double px,
                         double py, double pr, double ph, double psa, double pea, double pka) {
  return jwcio::AddArc(EntArc, arcN, lg, ly, co, tp, fl, px, py, pr, ph, psa, pea, pka);
}

bool TJwkData::AddEntMoji(int32_t lg, int32_t ly, int32_t mn, int32_t fl, double px1, double py1,
                          double px2, double py2, const std::u16string& ps) {
  return jwcio::AddMoji(EntMoji, mojiN, lg, ly, mn, fl, px1, py1, px2, py2, ps);
}

bool TJwkData::AddEntTen(int32_t lg, int32_t ly, int32_t co, int32_t fl, double px, double py) {
  return jwcio::AddTen(EntTen, tenN, lg, ly, co, fl, px, py);
}

void TJwkData::SetGAttLayer() {
  qm::TgraAttribute* att = qm::gJwAttr;
  if (!att) return;
  att->SetDefaultLayer();
  double sc = 1.0 / static_cast<double>(Enthd.scale);
  // The negated test also catches NaN, which would pass a plain "<= 0" check.
  if (!(Enthd.scale > 0) || !std::isfinite(sc)) sc = 1.0;
  for (int i = 0; i < 256; ++i) att->SetAttrLayer(i, 1, sc);
}

void TJwkData::GetMinMaxZahyo() {
  const double s = Enthd.scale;
  // The origin goes in ahead of the entities. AddEntPost reads the outcome from the qm::gExt
  // globals.
  jwcio::ExtentPoint(0, 0, s, true);
  jwcio::AddEntityExtents(*this, s);
  jwcio::WidenWhenPoint();
}

void TJwkData::MoveEntALL(double dx, double dy) {
  // The offset is in world units, so at scale 0.5 a move of 10 shifts stored values by 5.
  jwcio::MoveEntities(*this, dx * static_cast<double>(Enthd.scale),
                      dy * static_cast<double>(Enthd.scale));
}

void TJwkData::ScaleEntALL(double cx, double cy, double sc) { jwcio::ScaleEntities(*this, cx, cy, sc); }
