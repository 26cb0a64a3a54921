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

bool TJwcData::AddEntPre() { return jwcio::ReserveEntities(*this); }

bool TJwcData::AddEntPost() { return jwcio::FinishEntities(*this); }

// The array and its running count go to the helper together, so the two must always belong to the
// same kind; the arc, text and point builders below follow the same pattern.
bool TJwcData::AddEntLine(int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t fl, double px1,
                          double py1, double px2, double py2) {
  return jwcio::AddLine(EntLine, lineN, lg, ly, co, tp, fl, px1, py1, px2, py2);
}

bool TJwcData::AddEntArc(int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t fl, double px,
                         double py, double pr, double ph, double psa, double pea, double pka) {
  return jwcio::AddArc(EntArc, arcN, lg, ly, co, tp, fl, px, py, pr, ph, psa, pea, pka);
}

bool TJwcData::AddEntMoji(int32_t lg, int32_t ly, int32_t mn, int32_t fl, double px1, double py1,
                          double px2, double py2, const std::u16string& ps) {
  return jwcio::AddMoji(EntMoji, mojiN, lg, ly, mn, fl, px1, py1, px2, py2, ps);
}

bool TJwcData::AddEntTen(int32_t lg, int32_t ly, int32_t co, int32_t fl, double px, double py) {
  return jwcio::AddTen(EntTen, tenN, lg, ly, co, fl, px, py);
}

// Virtual points go straight into a fixed table instead of a growing array. Group and layer are
// clamped first and then packed into one byte, so group 2, layer 5 is stored as 37. When the table
// is full the call returns false and changes nothing.
bool TJwcData::AddEntVten(int32_t lg, int32_t ly, double px, double py) {
  lg = ClampLayer(lg);
  ly = ClampLayer(ly);
  if (Enthd.vtenCount >= 100) return false;
  const int32_t slot = Enthd.vtenCount + 1;
  // Refuses a negative count, and a table that has not been sized yet, before anything is written.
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
  // Defaults go in first, so a drawing with short tables still leaves every layer in a known
  // state.
  att->SetDefaultLayer();
  if (EntLgrp.size() < 16 || EntLay.size() < 256) return;
  for (int i = 0; i < 256; ++i) {
    const TEntJwcLayerGroup& g = EntLgrp[i / 16];
    const TEntJwcLayer& l = EntLay[i];
    // A group scale of 0 (or worse) has no reciprocal; such a group shows at scale 1.
    double sc = 1.0 / static_cast<double>(g.scale);
    // A scale of 50 gives 0.02. The test is written as a negated comparison so that a NaN scale
    // also falls back to 1.
    if (!(g.scale > 0) || !std::isfinite(sc)) sc = 1.0;
    int32_t st;
    // The group outranks the layer: a hidden group gives 3 whatever its layers say, and a group
    // without srchF can give at best 2. Only the lowest bit of each flag counts.
    if (!(g.dispF & 1)) {
      st = 3;
    } else if (!(g.srchF & 1)) {
      st = (l.dispF & 1) ? 2 : 3;
    } else {
      st = 1;
      if (!(l.srchF & 1)) st = 2;
      // Tested last so that it wins: a layer with both flags off ends as 3, not 2.
      if (!(l.dispF & 1)) st = 3;
    }
    att->SetAttrLayer(i, st, sc, g.name, l.name);
  }
}

// Starts the box at one point of the drawing and then widens it over all entities and virtual
// points. The starting point comes from the first kind present, in the order line, arc, text,
// point, virtual point.
void TJwcData::GetMinMaxZahyo() {
  const int32_t nl = WalkN(Enthd.lineCount, EntLine);
  const int32_t na = WalkN(Enthd.arcCount, EntArc);
  const int32_t nm = WalkN(Enthd.mojiCount, EntMoji);
  const int32_t nt = WalkN(Enthd.tenCount, EntTen);
  // The upper limit is size - 1 because slot 0 is unused: 101 slots allow 100 points, and an empty
  // table allows none.
  const int32_t nv = std::clamp<int32_t>(Enthd.vtenCount, 0, EntVten.empty() ? 0 : static_cast<int32_t>(EntVten.size()) - 1);
  auto zeroLen = [](const TEntJwcMoji2& m) { return qm::SamePointE12(m.x1, m.y1, m.x2, m.y2); };

  bool seeded = true;
  if (nl > 0) {
    jwcio::ExtentPoint(EntLine[0].x1, EntLine[0].y1, 1, true);
  } else if (na > 0) {
    jwcio::ExtentPoint(EntArc[0].x, EntArc[0].y, 1, true);
  } else {
    seeded = false;
    for (int32_t i = 0; i < nm && !seeded; ++i) {
      // A text whose two ends coincide is passed over as a starting point, and the search goes on
      // to the next text.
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
  jwcio::AddEntityExtents(*this, 1);
  for (int32_t i = 1; i <= nv; ++i) jwcio::ExtentPoint(EntVten[i].x, EntVten[i].y, 1, false);
  // Comes last because it needs the finished box, for a drawing whose extent is a single point.
  jwcio::WidenWhenPoint();
}

void TJwcData::GetPaperSize(double& px, double& py) {
  const int32_t n = Enthd.psize;
  // Codes 0 and 5 to 7 are among those that take the fixed size below.
  if ((n >= 1 && n <= 4) || (n >= 8 && n <= 14)) {
    JwwPaperSize(n, px, py);
  } else {
    px = 1189;
    py = 841;
  }
}

void TJwcData::MoveEntALL(double dx, double dy) {
  jwcio::MoveEntities(*this, dx, dy);
  // Virtual points are moved here, apart from the other entities. The size test stops the loop if
  // the count exceeds the table.
  for (int32_t i = 1; i <= Enthd.vtenCount && static_cast<size_t>(i) < EntVten.size(); ++i) {
    EntVten[i].x = jwcio::Moved(EntVten[i].x, dx);
    EntVten[i].y = jwcio::Moved(EntVten[i].y, dy);
  }
}

void TJwcData::ScaleEntALL(double cx, double cy, double sc) {
  jwcio::ScaleEntities(*this, cx, cy, sc);
  for (int32_t i = 1; i <= Enthd.vtenCount && static_cast<size_t>(i) < EntVten.size(); ++i) {
    // Each coordinate is scaled about its own centre value, x about cx and y about cy, with the
    // same factor.
    EntVten[i].x = jwcio::Scaled(EntVten[i].x, cx, sc);
    EntVten[i].y = jwcio::Scaled(EntVten[i].y, cy, sc);
  }
}
