#pragma once
// Drawing of a loaded Zelk drawing onto the Zelk renderer: an object's
// attribute word and the drawing's print style become the renderer's
// colour, width and dash pattern, and each object kind its renderer calls.
// The model is only read; only the renderer's state and gCurGroupScale
// change.
#include <cstdint>

#include "render/DrawBudget.h"

class TZelkData;

namespace qm {
class TGraph;

// a: bits 8..11 group, 12..15 layer, 4..7 pen number, 0..3 line type.
void SepAttr(uint16_t a, uint8_t& lg, uint8_t& ly, uint8_t& col, uint8_t& typ);

class TZelkDraw {
 public:
  TZelkDraw(TGraph& g, const TZelkData& m);

  // Pen and fill colour: light gray on a gray group or layer, gray for
  // auxiliary lines, the object's colour col (0x00BBGGRR) in display mode,
  // else the screen colour of pen number co (black above 15).
  void SetColor(uint8_t lg, uint8_t ly, uint8_t co, uint8_t ty, uint32_t col);
  // Pixels: the print width of pen co at the view scale, 1 to 400; 1 for
  // auxiliary lines, outside display mode and for pens above 15.
  void SetWidth(uint8_t co, uint8_t ty);
  // Phase reset, then the dash elements of print line kind ty, widened by
  // the pen's width when a thick pen would close the gaps.
  void SetLinePattern(uint8_t co, uint8_t ty);
  // Objects past the drawing's work budget are left out; the cut says so.
  TJwwDrawCut GLDrawALL();

  // Display mode as the drawing uses it (the model's, changed only while a
  // fill or bitmap takes its object's own colour).
  bool DispMode;

 private:
  struct TObj;
  bool Gray(uint8_t lg, uint8_t ly) const;
  void Pen(const TObj& o);
  uint32_t FillColor(const TObj& o);
  void DrawOne(int32_t kind, int32_t index);
  uint64_t Records() const;

  TGraph& g_;
  const TZelkData& m_;
};

// The whole drawing through g.
TJwwDrawCut GLDrawALL(TGraph& g, const TZelkData& m);

}  // namespace qm
