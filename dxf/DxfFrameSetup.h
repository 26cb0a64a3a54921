#pragma once
// Finding the drawing frames of a Jw_cad drawing for an export with one
// layout per frame: frame lines (pen colour 9, style 16, width 200) closed
// into rectangles, and print-origin texts that mark a sheet of the frame
// paper size. The frames go into DxfModel's frame list.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/jwwtype.h"

// Whether layer l (0 to 15) of group g (0 to 15) takes part.
using DxfLayerShown = std::function<bool(int32_t g, int32_t l)>;

// The whole set-up, in space mode 2 only: frames from the lines, then from
// the texts, one frame of the export paper when none was found, then the
// frame order. p is the print position of the print-origin texts (0 to 8,
// as on a keypad from the lower left; 4 the centre).
void DxfZwSetupJw(std::span<const TEntJwwLine> lines, std::span<const TEntJwwMoji> texts,
                  const DxfLayerShown& shown, int32_t p);

// The frame a print-origin text marks, added to DxfModel; false when s is
// not a print-origin text.
bool DxfZwPrintOrigin(const std::u16string& s, double x, double y, int32_t p);
