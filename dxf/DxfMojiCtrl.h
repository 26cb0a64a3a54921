#pragma once
// Control-coded texts of the DXF export: "^" codes inside a text (underline,
// middle line, slant, colour, small, overlaid and literal characters) and
// trailing pitch marks, broken up into plain text pieces and line segments.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qm::dxf {

// An underline or middle-line segment.
struct MojiCtrlLine {
  int32_t col = 0;  // DXF colour in force when the segment was closed
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A plain text piece.
struct MojiCtrlPiece {
  int32_t col = 0;
  bool tate = false;  // vertical text
  bool syat = false;  // slanted text
  double x1 = 0, y1 = 0;  // start
  double x2 = 0, y2 = 0;  // end along the baseline
  double w = 0, h = 0;    // character width and height
  double a = 0;           // angle, degrees
  std::u16string st;
};

struct MojiCtrlResult {
  std::vector<MojiCtrlLine> lines;
  std::vector<MojiCtrlPiece> pieces;
};

bool CheckMojiExp2(const std::u16string& s);
// The plain characters of s, without trailing marks, codes, small and overlaid characters.
std::u16string GetMojiExp2Str(int fl, const std::u16string& s);
// The length s occupies along its baseline. fl bit 0: vertical.
double GetMojiExp2Len(int fl, double pw, double pd, const std::u16string& s);
// Pieces and segments of s, laid out from (px1, py1) with pitch pw, height ph and angle pa
// (degrees). co: the starting colour; penCol: the DXF colours of pens 1 to 9 (the colour
// code "^$d" takes entry d - 1; a missing entry gives colour 0). fl bit 0 vertical, bit 1
// slanted. out is emptied first.
void GetMojiExp2exp(std::span<const int32_t> penCol, int co, int fl, double px1, double py1, double pw,
                    double ph, double pa, const std::u16string& s, MojiCtrlResult& out);

}  // namespace qm::dxf
