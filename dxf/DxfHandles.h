#pragma once
// Where every fixed handle and owner of a written DXF file comes from. The
// first ReservedFixed(ltn) numbers belong to objects written late (OBJECTS)
// but named early (tables, blocks); everything else is drawn from the one
// counter in writing order.
#include <algorithm>
#include <cstdint>

namespace qm::dxf::hplan {

// Fixed handles, for ltn paper-space layouts.
constexpr int32_t PlotStyle() { return 1; }             // placeholder "Normal"
constexpr int32_t ModelLayout() { return 2; }
constexpr int32_t PaperLayout(int i) { return i + 2; }  // layout i = 1..ltn
constexpr int32_t RootDict(int ltn) { return ltn + 3; }
constexpr int32_t ImageDict(int ltn) { return ltn + 4; }
constexpr int32_t ImageVars(int ltn) { return ltn + 5; }
constexpr int32_t ReservedFixed(int ltn) { return ltn + 5; }
// The counter's first value.
constexpr int32_t FirstCounted(int ltn) { return ReservedFixed(ltn) + 1; }

// Block-record handles, counted from the BLOCK_RECORD table's own handle.
constexpr int32_t ModelSpaceRec(int32_t hnBlk) { return hnBlk + 1; }
constexpr int32_t PaperSpaceRec(int32_t hnBlk) { return hnBlk + 2; }
// The record "*Paper_Space" + k (k from 0), i.e. space k + 2.
constexpr int32_t PaperSpaceKRec(int32_t hnBlk, int k) { return hnBlk + 3 + k; }
constexpr int32_t BlockDefRec(int32_t hnBlk, int ltn, int i) { return hnBlk + ltn + 2 + i; }
// Owner of an entity of space spc (0 model, 1 first paper space, k >= 2 layout k).
constexpr int32_t SpaceOwner(int32_t hnBlk, int spc) { return hnBlk + spc + 1; }

// Counter handles a section takes, for the pre-count.
constexpr int32_t TableHandles(int ltpn, int layn, int mstn, int ltn, int nBlockDefs) {
  return 22 + ltpn + layn + mstn + ltn + nBlockDefs;
}
// BLOCK/ENDBLK pairs of the standard blocks. The fixed count of 6 is right for
// up to 9 layouts thanks to the reserved numbers counted twice; beyond that
// the pairs of the further layouts are counted as well, so image-definition
// handles stay clear of every counted handle.
constexpr int32_t StdBlockHandles(int ltn) { return 6 + std::max(0, ltn - 9); }
constexpr int32_t ObjectHandlesBeforeImages() { return 3; }

// The handle counter: each call to Take gives the current value and moves on.
class Counter {
 public:
  void Reset(int32_t first) { next_ = first; }
  int32_t Take() { return next_++; }
  void Skip(int32_t n) { next_ += n; }
  int32_t Peek() const { return next_; }

 private:
  int32_t next_ = 1;
};

}  // namespace qm::dxf::hplan
