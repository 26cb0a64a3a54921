// The worker form's loaders of JWC drawings and JWK symbol files for the
// display, and the JWC colour and line-type resets they share.
#include <cmath>

#include "core/UnitVal.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "worker/Unit1.h"

using namespace qm;

bool TForm1::proc4(const std::u16string& fn) {
  if (!LoadForDisplay(fn, JWC->FileCheck(fn), [&] { return JWC->FileIn(fn); })) return false;
  RefFileOpen();
  JwcFileColorSet();
  JwcFileLtypeSet();
  JWC->SetGAttLayer();
  JWC->GetMinMaxZahyo();
  JWC->GetPaperSize(papx, papy);
  return true;
}

bool TForm1::proc5(const std::u16string& fn) {
  if (!LoadForDisplay(fn, JWK->FileCheck(fn), [&] { return JWK->FileIn(fn); })) return false;
  RefFileOpen();
  JwcFileColorSet();
  JwcFileLtypeSet();
  JWK->SetGAttLayer();
  JWK->GetMinMaxZahyo();
  papx = std::fabs(gExtMaxX - gExtMinX);
  papy = std::fabs(gExtMaxY - gExtMinY);
  return true;
}

void TForm1::JwcFileColorSet() { ResetAttrColors(gJwcColorReset); }

void TForm1::JwcFileLtypeSet() { ResetAttrLtypes(gJwcLtypeReset); }
