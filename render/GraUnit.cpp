#include "render/GraUnit.h"

#include "core/UnitVal.h"

namespace qm {

static void EmptySharedBuffers() {
  gScreenPnt.clear();
  gScreenPnt.shrink_to_fit();
  gScreenPntN = 0;
  gWorldPnt.clear();
  gWorldPnt.shrink_to_fit();
  gWorldPntN = 0;
}

TGraph::TGraph() : br0(new TStrokeBrush) { EmptySharedBuffers(); }

TGraph::~TGraph() {
  delete br0;
  br0 = nullptr;
  EmptySharedBuffers();
}

}  // namespace qm
