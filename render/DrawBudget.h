#pragma once
// One budget of drawing work for a whole drawing, in every model: while a
// TDrawBudget lives, a work meter stands for its renderer's canvas, so
// that everything drawn (the drawing's own entities, its inserts, the
// dash pieces and chords walked on the way) is counted against it. The
// renderers read it before every entity, at every depth, and before every
// insert; the meter prices every canvas call before it is made and does
// not make one that costs more than one call's share or than is left.
#include <cstdint>

#include "render/WorkMeter.h"

namespace qm {
class TGraphBase;

// The work a drawing may ask of the canvas, pictures included, in units of
// about a nanosecond of drawing on one thread (render/WorkMeter.cpp weighs
// each kind; draw_work_bench's charges keep each kind's cost within 1.25
// times its charge). Two thousand for each pixel of the canvas, 5.6 billion
// at 2000 x 1400; a canvas under 2.25 million pixels gets the floor, which
// pays for the largest drawing through inserts that must draw in full (ten
// thousand inserts of a hundred points, about 3 billion at 800 x 560 and
// 4.1 at 2000 x 1400) at any size. What a drawing of at most 1 MB may
// spend at 2000 x 1400 (5.6 billion and its records, 0.35 billion at most)
// is so at most 1.45 times what the million points spend. The processor
// time is bounded by the weights, not guaranteed: draw_work_bench table
// measures each crafted drawing against the million points in the same
// run.
inline constexpr uint64_t kJwwDrawWorkPerPixel = 2000;
inline constexpr uint64_t kJwwDrawWorkFloor = 4500000000;
// And this much more for each record the drawing holds (entities of its
// own list and of its block definitions, points of Zelk point lists; not
// the block tree, which is made from the definitions), so that a large
// drawing pays its way and a small file cannot ask for more. Three million
// entities of every kind ask about 1,000 units a record drawn on their
// paper at 2000 x 1400, and 3,600 fitted to their extents, where 10 times
// more texts are legible; the real drawings' records are paid for by the
// canvas alone. A record gets a little more than the dearer case, so that
// a megabyte of records adds well under a second to what the canvas
// allows (the same drawing fitted at 8000 x 5600 asks 45,000 a record, 135
// billion units in all, and is cut).
inline constexpr uint64_t kDrawWorkPerRecord = 5000;
// No one canvas call may ask for more than this share of the canvas's
// budget: a dearer one is not made as asked (a fill becomes its outline, a
// picture its frame, a text its box, or it is left out). One that costs
// more than is left is not made either, and the budget is then spent.
inline constexpr double kDrawCallShare = 1.0 / 16;
// Pictures (decoding, fresh memory decoded into, sources read, pixels
// covered) spend the same budget, but never more than this share of it, at
// every size: five photographs of 4096 x 4096 fit in it, one of the largest
// decoded (64 megapixels), or four scans of that size at one bit a pixel.
// A picture that would pass it, or what the budget has left, is drawn as
// its frame. So pictures leave lines, texts and points 3.1 billion units at
// 2000 x 1400, and 2 at the floor, whatever they hold.
inline constexpr uint64_t kPictureWork = 2500000000;
inline constexpr double kPictureCallShare = 1.0;
// The budget for a canvas of w x h pixels and a drawing of that many records.
uint64_t JwwDrawWorkBudget(int32_t w, int32_t h, uint64_t records = 0);
// For tests: a budget in place of JwwDrawWorkBudget's; 0 restores it.
void SetJwwDrawWorkBudget(uint64_t budget);

// What one drawing drew, and whether and where it was cut.
struct TJwwDrawCut {
  bool cut = false;     // inserts past the budget or the cap drawn as dots
  bool byCap = false;   // cut by kJwwDrawInsertCap rather than by the budget
  uint64_t drawn = 0;   // entities drawn through inserts
  uint64_t wanted = 0;  // about how many the whole drawing would have drawn
  uint64_t work = 0;    // work units spent, pictures' included
  uint64_t budget = 0;  // the budget they were spent against
  // Entities of the drawing's own list (objects of a Zelk drawing) left out
  // past the budget, out of ownAll; one drawn only in part (one of its
  // calls found too little left) counts as left, and as nothing else.
  uint64_t ownLeft = 0;
  uint64_t ownAll = 0;
  // Entities inside inserts left out past the budget (the insert the budget
  // ran out in, drawn in part).
  uint64_t insideLeft = 0;
  // Canvas calls not made as asked: fills drawn as outlines (in pieces
  // when one call cannot hold it) and texts as boxes, pictures as frames,
  // being dearer than one call's share or than the budget had left; and
  // calls left out, being dearer than one call's share even so. A call
  // that found too little left, with nothing in its place, is not counted
  // here: the entity it belongs to is counted as left out.
  uint64_t outlined = 0;
  uint64_t framed = 0;
  uint64_t leftOut = 0;
  // What pictures spent, against what they may spend.
  uint64_t pictureWork = 0;
  uint64_t pictureBudget = 0;
};

class TDrawBudget {
 public:
  // The budget of g's canvas for a drawing of that many records.
  TDrawBudget(TGraphBase& g, uint64_t records);
  // The renderer gets its canvas back.
  ~TDrawBudget();
  TDrawBudget(const TDrawBudget&) = delete;
  TDrawBudget& operator=(const TDrawBudget&) = delete;

  // Fixed units of work done beside the canvas (walking records).
  void Walk(double units) { walked_ += units; }
  double Spent() const;
  bool Over() const { return Spent() >= budget_; }
  uint64_t Budget() const;
  // The work spent, as the cut reports it, pictures' included.
  uint64_t Work() const;
  // What pictures spent, against their share.
  double PictureSpent() const;
  uint64_t PictureWork() const;
  // Counts the calls not made as asked into the cut.
  void Report(TJwwDrawCut& cut) const;
  // Whether a call found too little left, with nothing drawn in its place,
  // since last asked: the entity being drawn was then drawn only in part.
  bool TakeCutShort() {
    const uint64_t n = meter_.CutShort();
    const bool s = n != cutShort_;
    cutShort_ = n;
    return s;
  }

 private:
  TGraphBase& g_;
  TCanvas* canvas_;
  TWorkMeterCanvas meter_;
  uint64_t layout0_;
  double budget_;
  double pictures_ = static_cast<double>(kPictureWork);
  double walked_ = 0;
  uint64_t cutShort_ = 0;
};

}  // namespace qm
