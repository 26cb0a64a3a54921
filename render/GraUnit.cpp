#include "render/GraUnit.h"

#include "core/UnitVal.h"

namespace qm {

void EmptySharedPointBuffers() {
  gScreenPnt.clear();
  gScreenPnt.shrink_to_fit();
  gScreenPntN = 0;
  gWorldPnt.clear();
  gWorldPnt.shrink_to_fit();
  gWorldPntN = 0;
}

void ReleaseRenderer(TStrokeBrush*& br0) {
  delete br0;
  br0 = nullptr;
  EmptySharedPointBuffers();
}

TGraph::TGraph() : br0(new TStrokeBrush) { EmptySharedPointBuffers(); }

TGraph::~TGraph() { ReleaseRenderer(br0); }

}  // namespace qm
