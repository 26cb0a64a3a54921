#pragma once
// Unit GraUnit2: TGraph2, the canvas renderer of the JWW, JWS, JWC and JWK
// drawings. For now only the class, its creation and its destructor; the
// drawing operations come with the renderer.
#include "render/GraUnit.h"  // TStrokeBrush and the buffer helpers

namespace qm {

class TGraph2 {
 public:
  // Creates the brush and empties the shared point buffers with their counts.
  TGraph2();
  // Frees the brush and empties both shared point buffers. Reports nothing.
  ~TGraph2();
  TGraph2(const TGraph2&) = delete;
  TGraph2& operator=(const TGraph2&) = delete;

  TStrokeBrush* br0 = nullptr;
};

}  // namespace qm

using qm::TGraph2;
