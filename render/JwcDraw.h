#pragma once
// Drawing of a loaded JWC drawing or JWK symbol file onto a Jw_cad renderer,
// with the layer states, colours, widths and line types of gJwAttr. The
// models stay as they are; only the renderer's state and gCurGroupScale
// change.
#include "render/DrawBudget.h"

class TJwcData;
class TJwkData;

namespace qm {
class TGraph2;

// Entities past the drawing's work budget are left out, and the cut says so.
TJwwDrawCut GLDrawALL(TGraph2& g, const TJwcData& m);
TJwwDrawCut GLDrawALL(TGraph2& g, const TJwkData& m);

}  // namespace qm
