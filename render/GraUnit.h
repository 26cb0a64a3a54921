#pragma once
// Unit GraUnit: TGraph, the canvas renderer of Zelk drawings. It has the
// screen and world primitives of TGraphBase; its pens, dash patterns,
// curves, fills and line-end symbols come with the Zelk renderer.
#include "render/GraPrim.h"

namespace qm {

class TGraph : public TGraphBase {
 public:
  explicit TGraph(TCanvas* Ca) : TGraphBase(Ca) {}
};

}  // namespace qm

using qm::TGraph;
