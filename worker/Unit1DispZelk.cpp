// The worker form's Zelk loader for the display, and the Zelk drawing on
// Image1's bitmap through the Zelk renderer.
#include <cmath>
#include <utility>

#include "core/JwsUnit.h"
#include "core/JwwUnit.h"
#include "core/UnitVal.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/ZelkUnit.h"
#include "render/Canvas.h"
#include "render/GraUnit.h"
#include "render/ZelkDraw.h"
#include "worker/Unit1.h"

using namespace qm;

namespace {
// Loads a Zelk drawing and derives its paper size and extents, which the later draw uses to frame
// the paper before rendering the entities.
constexpr uint32_t kPaperBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
}  // namespace

bool TForm1::proc1(const std::u16string& fn) {
  if (!LoadForDisplay(fn, Zelk->FileCheck(fn), [&] { return Zelk->FileIn(fn); })) return false;
  gZumenTitle = Zelk->Title;
  const auto& s = Zelk->psz.size;
  // Corners may come in either order: 10, 20, 307, 230 gives 297 by 210, and lout 1 swaps that to
  // 210 by 297 before the extents copy it.
  papx = std::fabs(s[2] - s[0]);
  papy = std::fabs(s[3] - s[1]);
  if (Zelk->psz.lout == 1) std::swap(papx, papy);
  gExtMinX = 0;
  gExtMinY = 0;
  gExtMaxX = papx;
  gExtMaxY = papy;
  return true;
}

void TForm1::FreeZelkGraph() {
  delete gGraph;
  // Cleared so that a repeated call deletes null, which does nothing.
  gGraph = nullptr;
}

void TForm1::dispDrawZelk(TCanvas* c) {
  // Returning here keeps the previous gGraph and DrawCut.
  if (Zelk->EntN <= 0) return;
  FreeZelkGraph();
  gGraph = new TGraph(c);
  c->BeginScene();
  gGraph->GCls(kWhite);
  gGraph->GPenSet(kPaperBlue, 1, 1);
  gGraph->GLBox(0, 0, papx, papy);
  DrawCut = GLDrawALL(*gGraph, *Zelk);
  c->EndScene();
}
