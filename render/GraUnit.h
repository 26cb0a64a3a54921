#pragma once
// Unit GraUnit: TGraph, the canvas renderer of Zelk drawings. For now only
// the class, its creation and its destructor; the drawing operations come
// with the renderer. No Qt here yet.
namespace qm {

// The renderer's own brush (the dot brush br0). A stand-in
// until the renderer binds a canvas.
struct TStrokeBrush {
  unsigned int color = 0xFF000000u;  // opaque black
  double thickness = 1.0;
};

// Both renderers start and end with these: the shared point buffers
// (gScreenPnt, gWorldPnt) emptied with their counts, and on release the
// brush freed as well.
void EmptySharedPointBuffers();
void ReleaseRenderer(TStrokeBrush*& br0);

class TGraph {
 public:
  // Creates the brush and empties the shared point buffers (gScreenPnt,
  // gWorldPnt) with their counts.
  TGraph();
  // Frees the brush and empties both shared point buffers. Reports nothing.
  ~TGraph();
  TGraph(const TGraph&) = delete;
  TGraph& operator=(const TGraph&) = delete;

  TStrokeBrush* br0 = nullptr;
};

}  // namespace qm

using qm::TGraph;
using qm::TStrokeBrush;
