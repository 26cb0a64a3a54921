#pragma once
// Control-coded texts of the DXF export: "^" codes inside a text (underline,
// middle line, slant, colour, small, overlaid and literal characters) and
// trailing pitch marks, broken up into plain text pieces and line segments.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dxf/DxfTypes.h"

namespace qm::dxf {

bool CheckMojiExp2(const std::u16string& s);
// The plain characters of s, without trailing marks, codes, small and overlaid characters.
std::u16string GetMojiExp2Str(int fl, const std::u16string& s);
// The length s occupies along its baseline. fl bit 0: vertical.
double GetMojiExp2Len(int fl, double pw, double pd, const std::u16string& s);
// Line segments (underlines, middle lines) and text pieces of s, laid out from
// (px1, py1) with pitch pw, height ph and angle pa (degrees). co: the starting
// colour; penCol: the DXF colours of pens 1 to 9 (the colour code "^$d" takes
// entry d - 1; a missing entry gives colour 0). fl bit 0 vertical, bit 1
// slanted. Both lists are emptied first. A segment sets col and its points; a
// piece col, tate, syat, its points, w, h, a and st; every other field stays 0.
void GetMojiExp2exp(std::span<const int32_t> penCol, int co, int fl, double px1, double py1, double pw,
                    double ph, double pa, const std::u16string& s, std::vector<TDXF_Line>& lines,
                    std::vector<TDXF_Moji>& pieces);

}  // namespace qm::dxf
