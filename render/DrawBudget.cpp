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
  const auto canvas = static_cast<double>(JwwDrawWorkBudget(canvas_->Width(), canvas_->Height(), records));
  budget_ = gWorkBudget ? static_cast<double>(gWorkBudget) : canvas;
  // The shares are of the canvas's own budget, whatever a test puts in its place.
  // Pictures spend the drawing's budget too, never more than their share.
  meter_.Limit([this] { return budget_ - Spent(); }, canvas * kDrawCallShare,
               [this] { return std::min(pictures_ - PictureSpent(), budget_ - Spent()); },
               pictures_ * kPictureCallShare);
  g_.C = &meter_;
  g_.Budget = this;
}

TDrawBudget::~TDrawBudget() {
  meter_.Sync();
  g_.C = canvas_;
  g_.Budget = nullptr;
}

double TDrawBudget::PictureSpent() const { return PictureUnits(meter_.Work()); }

double TDrawBudget::Spent() const {
  const double spent = walked_ + WorkUnits(meter_.Work(), TextLayoutWork() - layout0_);
  // A call that found too little left spent the rest.
  return meter_.Spent() ? std::max(spent, budget_) : spent;
}

uint64_t TDrawBudget::Budget() const { return static_cast<uint64_t>(std::min(budget_, 1.8e19)); }

void TDrawBudget::Report(TJwwDrawCut& cut) const {
  cut.pictureWork = PictureWork();
  cut.pictureBudget = static_cast<uint64_t>(pictures_);
  cut.outlined = static_cast<uint64_t>(meter_.Work().outlined);
  cut.framed = static_cast<uint64_t>(meter_.Work().framed);
  cut.leftOut = static_cast<uint64_t>(meter_.Work().leftOut);
}

uint64_t TDrawBudget::Work() const { return static_cast<uint64_t>(std::min(Spent(), 1.8e19)); }

uint64_t TDrawBudget::PictureWork() const { return static_cast<uint64_t>(std::min(PictureSpent(), 1.8e19)); }

}  // namespace qm
