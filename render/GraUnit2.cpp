#include "render/GraUnit2.h"

namespace qm {

TGraph2::TGraph2() : br0(new TStrokeBrush) { EmptySharedPointBuffers(); }

TGraph2::~TGraph2() { ReleaseRenderer(br0); }

}  // namespace qm
