#pragma once
// Drawing of a loaded JWW drawing or JWS part onto a Jw_cad renderer, with
// the layer states, colours, widths and line types of gJwAttr. The models
// stay as they are; only the renderer's state and gCurGroupScale change.
#include <cstdint>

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
// under a pixel. The drawing's own entities are never counted.
inline constexpr uint64_t kJwwDrawInsertCap = 1200000;

// The work the inserts may ask of the canvas, in units of about a
// nanosecond of drawing (render/JwwDraw.cpp weighs each kind): two thousand
// for each pixel of the canvas, 5.6 billion at 2000 x 1400, where the
// largest drawing through inserts that must draw in full (ten thousand
// inserts of a hundred points) asks about 4.1 billion. A canvas under half
// a million pixels still gets that much, so a thumbnail of such a drawing,
// whose entities are mostly dots then, draws in full too.
inline constexpr uint64_t kJwwDrawWorkPerPixel = 2000;
inline constexpr uint64_t kJwwDrawWorkFloor = 1000000000;
// The budget for a canvas of w x h pixels.
uint64_t JwwDrawWorkBudget(int32_t w, int32_t h);

// What one drawing drew through block inserts, and whether it was cut.
struct TJwwDrawCut {
  bool cut = false;
  bool byCap = false;   // cut by kJwwDrawInsertCap rather than by the budget
  uint64_t drawn = 0;   // entities drawn through inserts
  uint64_t wanted = 0;  // about how many the whole drawing would have drawn
  uint64_t work = 0;    // work units spent through inserts
  uint64_t budget = 0;  // the budget they were spent against
};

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
// For tests: a budget in place of JwwDrawWorkBudget's; 0 restores it.
void SetJwwDrawWorkBudget(uint64_t budget);

}  // namespace qm
