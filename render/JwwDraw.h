#pragma once
// Drawing of a loaded JWW drawing or JWS part onto a Jw_cad renderer, with
// the layer states, colours, widths and line types of gJwAttr. The models
// stay as they are; only the renderer's state and gCurGroupScale change.
#include <cstdint>

#include "render/DrawBudget.h"

class TJwwData;
class TJwsData;

namespace qm {
class TGraph2;

// Most entities one drawing draws through block inserts, a second bound
// beside the work budget: it bounds the records walked whatever their
// drawing costs, and a hundred-million-entity tree is cut at it even on a
// canvas large enough for that work. A fifth more than ten thousand
// inserts of a hundred entities, which are drawn in full.
// Past it, each remaining insert is drawn as the one dot it would leave
// under a pixel. The drawing's own entities are not counted here; the
// work budget bounds them.
inline constexpr uint64_t kJwwDrawInsertCap = 1200000;

TJwwDrawCut GLDrawALL(TGraph2& g, const TJwwData& m);
TJwwDrawCut GLDrawALL(TGraph2& g, const TJwsData& m);

// For tests: off, nothing is left out for lying beyond the view, so what
// is drawn with it on can be compared call for call (on at start).
void SetJwwDrawCulling(bool on);
// For tests: off, an insert under a pixel is drawn in full rather than as
// its one dot (on at start).
void SetJwwDrawInsertDots(bool on);
// For tests: another cap in place of kJwwDrawInsertCap; 0 restores it.
void SetJwwDrawInsertCap(uint64_t cap);

}  // namespace qm
