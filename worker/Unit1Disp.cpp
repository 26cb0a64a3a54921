// The worker form's display: the loaders' shared steps, the JWS loader,
// and the fitting and drawing of the loaded drawing onto Image1's bitmap.
#include <cmath>
#include <functional>

#include "core/JwsUnit.h"
#include "core/JwwUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/ZelkUnit.h"
#include "render/GraUnit2.h"
#include "render/JwcDraw.h"
#include "render/JwwDraw.h"
#include "worker/Unit1.h"

using namespace qm;

namespace {
constexpr uint32_t kPaperBlue = 0xFF0000FFu;

// False for NaN and infinity as well as for zero and negative values.
bool PositiveFinite(double v) { return std::isfinite(v) && v > 0; }
}  // namespace

// The caller's file check has already run when its result arrives as checked, so a refused file
// leaves the current models untouched. A read that fails later leaves them emptied, with the
// former path and date still set.
bool TForm1::LoadForDisplay(const std::u16string& fn, bool checked, const std::function<bool()>& read) {
  if (!checked) return false;
  EmptyModels();
  if (!read()) return false;
  gZumenPath = fn;
  TDateTime d;
  if (WorkerFileDate(fn, d)) gZumenFileDate = d;
  return true;
}

bool TForm1::proc3(const std::u16string& fn) {
  if (!LoadForDisplay(fn, JWS->FileCheck(fn), [&] { return JWS->FileIn(fn); })) return false;
  RefFileOpen();
  JwsFileColorSet();
  JwsFileLtypeSet();
  JWS->SetGAttLayer();
  JWS->GetMinMaxZahyo();
  // The paper size is taken from the extents, so GetMinMaxZahyo must come first; x from -50 to 150
  // gives a width of 200.
  papx = std::fabs(gExtMaxX - gExtMinX);
  papy = std::fabs(gExtMaxY - gExtMinY);
  return true;
}

void TForm1::ResetAttrColors(int32_t sw) {
  if (sw == 0 || gJwAttr == nullptr) return;
  gJwAttr->SetBackColor(gJwAttr->GetBackColorNo());
  gJwAttr->SetDefaultColor();
  gJwAttr->SetDefaultWidth();
  gJwAttr->SetDefaultTenR();
}

void TForm1::ResetAttrLtypes(int32_t sw) {
  if (sw == 0 || gJwAttr == nullptr) return;
  gJwAttr->SetDefaultLtype();
}

void TForm1::JwsFileColorSet() { ResetAttrColors(gJwsColorReset); }

void TForm1::JwsFileLtypeSet() { ResetAttrLtypes(gJwsLtypeReset); }

void TForm1::ClearImageOnly(uint32_t argb) {
  // The renderer would keep pointing at the bitmap being replaced.
  delete gGraph2;
  gGraph2 = nullptr;
  FreeZelkGraph();
  view_.ImageClear(argb);
}

void TForm1::dispSub(int32_t t, double x, double y) {
  DrawCut = {};
  const uint32_t back = gJwAttr ? gJwAttr->GetBackColor() : 0xFFFFFFFFu;
  // A canvas without area shows nothing, and no zero or undefined scale
  // may reach the drawing.
  if (!PositiveFinite(x) || !PositiveFinite(y)) {
    ClearImageOnly(back);
    return;
  }
  double minX, minY, maxX, maxY;
  // Types 1 and 4 have the paper's corner at the origin, type 2 its centre; the others are fitted
  // to their extents.
  if (t == 1 || t == 4) {
    minX = 0, minY = 0, maxX = papx, maxY = papy;
  } else if (t == 2) {
    minX = -papx / 2, minY = -papy / 2, maxX = papx / 2, maxY = papy / 2;
  } else {
    minX = gExtMinX, minY = gExtMinY, maxX = gExtMaxX, maxY = gExtMaxY;
  }
  // The factor leaves a small margin around the drawing. The floor of 0.001 keeps a drawing
  // without width or height from causing a division by zero.
  double dx = std::fabs(maxX - minX) * 1.05, dy = std::fabs(maxY - minY) * 1.05;
  if (dx <= 0.001) dx = 0.001;
  if (dy <= 0.001) dy = 0.001;
  // The smaller ratio makes both directions fit. For a type 4 paper of 420 x 297 on 800 x 600
  // pixels, 800 / 441 = 1.814 and 600 / 311.85 = 1.924, so 1.814 is used.
  const double scale = std::min(x / dx, y / dy);
  const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
  // Extents that overflow to infinity give a scale of 0, which is caught here before the view
  // globals change.
  if (!PositiveFinite(scale) || !std::isfinite(cx) || !std::isfinite(cy)) {
    ClearImageOnly(back);
    return;
  }
  gViewWidth = x;
  gViewHeight = y;
  gViewScale = scale;
  const double hw = 0.5 * x / scale, hh = 0.5 * y / scale;
  gViewMinX = cx - hw;
  gViewMaxX = cx + hw;
  gViewMinY = cy - hh;
  gViewMaxY = cy + hh;
  dispDraw(t);
}

void TForm1::dispDraw(int32_t JWtype) {
  DrawCut = {};
  // The renderer draws on the bitmap about to be replaced: it goes first.
  delete gGraph2;
  gGraph2 = nullptr;
  FreeZelkGraph();
  // The size comes from the view globals, so dispSub must have set them before this runs.
  TCanvas* c = view_.ImageCanvas(static_cast<int32_t>(std::lround(gViewWidth)),
                                 static_cast<int32_t>(std::lround(gViewHeight)));
  if (JWtype == 1) {
    if (c != nullptr) dispDrawZelk(c);
    return;
  }
  if (c == nullptr || gJwAttr == nullptr) return;
  // An empty drawing leaves the fresh bitmap as ImageCanvas cleared it.
  if (JWtype == 2 && JWW1->Enthd.n1 <= 0) return;
  if (JWtype == 3 && JWS->Enthd.n1 <= 0) return;
  if (JWtype < 2 || JWtype > 5) return;
  // Kept after the return and still tied to c, which is valid only until the next ImageCanvas
  // call. No return may come between BeginScene and EndScene.
  gGraph2 = new TGraph2(c);
  c->BeginScene();
  gGraph2->GCls(gJwAttr->GetBackColor());
  // The paper's outline is drawn before the drawing, which therefore lies on top of it.
  auto paper = [](double x0, double y0, double x1, double y1) {
    gGraph2->GPenSet(kPaperBlue, 1, 1);
    gGraph2->GLBox(x0, y0, x1, y1);
  };
  switch (JWtype) {
    case 2:
      paper(-papx / 2, -papy / 2, papx / 2, papy / 2);
      DrawCut = GLDrawALL(*gGraph2, *JWW1);
      break;
    case 3: DrawCut = GLDrawALL(*gGraph2, *JWS); break;
    case 4:
      paper(0, 0, papx, papy);
      DrawCut = GLDrawALL(*gGraph2, *JWC);
      break;
    default: DrawCut = GLDrawALL(*gGraph2, *JWK); break;
  }
  c->EndScene();
}
