#include "render/DrawBudget.h"

#include <algorithm>

#include "render/GraPrim.h"
#include "render/TextDraw.h"

namespace qm {

namespace {
uint64_t gWorkBudget = 0;
}  // namespace

void SetJwwDrawWorkBudget(uint64_t budget) { gWorkBudget = budget; }

uint64_t JwwDrawWorkBudget(int32_t w, int32_t h, uint64_t records) {
  const uint64_t px = static_cast<uint64_t>(std::max(w, 0)) * static_cast<uint64_t>(std::max(h, 0));
  const uint64_t canvas = std::max(kJwwDrawWorkFloor, px * kJwwDrawWorkPerPixel);
  // No count from a file can overflow it.
  const uint64_t most = (UINT64_MAX - canvas) / kDrawWorkPerRecord;
  return canvas + std::min(records, most) * kDrawWorkPerRecord;
}

TDrawBudget::TDrawBudget(TGraphBase& g, uint64_t records)
    : g_(g), canvas_(g.C), meter_(*g.C), layout0_(TextLayoutWork()) {
  budget_ = static_cast<double>(gWorkBudget ? gWorkBudget : JwwDrawWorkBudget(canvas_->Width(), canvas_->Height(), records));
  g_.C = &meter_;
  g_.Budget = this;
}

TDrawBudget::~TDrawBudget() {
  meter_.Sync();
  g_.C = canvas_;
  g_.Budget = nullptr;
}

double TDrawBudget::Spent() const { return walked_ + WorkUnits(meter_.Work(), TextLayoutWork() - layout0_); }

uint64_t TDrawBudget::Budget() const { return static_cast<uint64_t>(std::min(budget_, 1.8e19)); }

uint64_t TDrawBudget::Work() const { return static_cast<uint64_t>(std::min(Spent(), 1.8e19)); }

}  // namespace qm
