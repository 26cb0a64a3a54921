// Default content of every export: standard and SXF line types, the fixed
// layers and text styles, the point block and the point-marker blocks.
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <span>
#include <vector>

#include "dxf/SaveUnit.h"

namespace {

// A pattern runs along the line as in DXF: a positive length is a dash, a negative one a gap and
// zero a dot. An initializer_list only refers to its numbers, which live as long as the static
// tables below, so don't keep a LtypeDef built from a temporary list.
struct LtypeDef {
  const char16_t* name;
  const char16_t* desc;
  std::initializer_list<double> pattern;
};

// DASHED draws 12.7 and skips 6.35, so it repeats every 19.05 units. Continuous has an empty
// pattern, which reaches the model as a count of 0.
const LtypeDef kStdLtypes[] = {
    {u"Continuous", u"Solid line", {}},
    {u"DOT", u"Dot . . . . . . . . . . . . . . . . . . . . . . . .", {0, -6.35}},
    {u"DASHED", u"Dashed __ __ __ __ __ __ __ __ __ __ __ __ __ _", {12.7, -6.35}},
    {u"DASHED2", u"Dashed (.5x) _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _", {6.35, -3.175}},
    {u"CENTER", u"Center ____ _ ____ _ ____ _ ____ _ ____ _ ____", {31.75, -6.35, 6.35, -6.35}},
    {u"CENTER2", u"Center (.5x) ___ _ ___ _ ___ _ ___ _ ___ _ ___", {19.05, -3.175, 3.175, -3.175}},
    {u"PHANTOM", u"Phantom ______  __  __  ______  __  __  ______", {31.75, -6.35, 6.35, -6.35, 6.35, -6.35}},
    {u"PHANTOM2", u"Phantom (.5x) ___ _ _ ___ _ _ ___ _ _ ___ _ _", {15.875, -3.175, 3.175, -3.175, 3.175, -3.175}},
    {u"DOT2", u"Dot (.5x) ...................................", {0, -3.175}},
    {u"RAND1", u"ランダム線1", {1, -2, 3, -4}},
    {u"RAND2", u"ランダム線2", {2, -3, 4, -5}},
    {u"RAND3", u"ランダム線3", {3, -4, 5, -6}},
    {u"RAND4", u"ランダム線4", {4, -5, 6, -7}},
    {u"RAND5", u"ランダム線5", {5, -6, 7, -8}},
    {u"CENTERX2", u"Center (2x) ________  __  ________  __  _____", {63.5, -12.7, 12.7, -12.7}},
    {u"PHANTOMX2", u"Phantom (2x) ____________    ____    ____   _", {63.5, -12.7, 12.7, -12.7, 12.7, -12.7}},
    {u"DASHEDX2", u"Dashed (2x) ____  ____  ____  ____  ____  ___", {25.4, -12.7}},
    {u"DASHEDX4", u"Dashed (4x) ________  ________  _______  ____", {50.8, -12.7}},
};

// The number that opens each description rises from 02 to 15 in table order. Dots are written here
// as dashes of 0.25, not as the zero length the standard table uses.
const LtypeDef kSxfLtypes[] = {
    {u"SXF_破線", u"02 dashed -- -- -- -- -- --", {6, -1.5}},
    {u"SXF_跳び破線", u"03 dashed_spaced --  --  --  --", {6, -6}},
    {u"SXF_一点長鎖線", u"04 long_dashed_dotted ---- . ---- . ----", {12, -1.5, 0.25, -1.5}},
    {u"SXF_二点長鎖線", u"05 long_dashed_double-dotted ---- . . ----", {12, -1.5, 0.25, -1.5, 0.25, -1.5}},
    {u"SXF_三点長鎖線", u"06 long_dashed_triplicate-dotted ---- ... ----", {12, -1.5, 0.25, -1.5, 0.25, -1.5, 0.25, -1.5}},
    {u"SXF_点線", u"07 dotted . . . . . . . . . . . .", {0.25, -1.5}},
    {u"SXF_一点鎖線", u"08 chain ---- - --- - --- - ---", {12, -1.5, 3.5, -1.5}},
    {u"SXF_二点鎖線", u"09 chain_double_dash ---- - - ---- - - ----", {12, -1.5, 3.5, -1.5, 3.5, -1.5}},
    {u"SXF_一点短鎖線", u"10 dashed_dotted -- . -- . -- . --", {6, -1.5, 0.25, -1.5}},
    {u"SXF_一点二短鎖線", u"11 double-dashed_dotted -- -- . -- --", {6, -1.5, 6, -1.5, 0.25, -1.5}},
    {u"SXF_二点短鎖線", u"12 dashed_double_dotted -- . . -- . . --", {6, -1.5, 0.25, -1.5, 0.25, -1.5}},
    {u"SXF_二点二短鎖線", u"13 double-dashed_double-dotted -- -- . . -- --", {6, -1.5, 6, -1.5, 0.25, -1.5, 0.25, -1.5}},
    {u"SXF_三点短鎖線", u"14 dashed triplicate-dotted -- . . . -- . . . --", {6, -1.5, 0.25, -1.5, 0.25, -1.5, 0.25, -1.5}},
    {u"SXF_三点二短鎖線", u"15 double-dashed triplicate-dotted -- -- . . . -- --", {6, -1.5, 6, -1.5, 0.25, -1.5, 0.25, -1.5, 0.25, -1.5}},
};

// Adds the entries in table order; without a model it does nothing. The span lets one loop serve
// both tables, whose lengths differ.
void AddLtypes(std::span<const LtypeDef> defs) {
  if (!DxfModel) return;
  for (const auto& d : defs) {
    const std::vector<double> pat(d.pattern);
    DxfModel->AddLtype(d.name, d.desc, static_cast<int32_t>(pat.size()), pat);
  }
}

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr int32_t kByBlock = -1;
// Fill colour of the markers that also have an outline. It is fixed, while the outline takes the
// colour of the block reference.
constexpr int32_t kGrey = 255;

// Block contents: space 0, layer "0", line type and lineweight by block.
struct BlockPen {
  // The model is borrowed, so a BlockPen must not outlive it. bn has to be a valid result of
  // AddBlockDef; both users reject a negative one before drawing.
  TDXFmodel& m;
  int32_t bn;
  void Line(double x1, double y1, double x2, double y2) const {
    m.AddBlockLine(bn, 0, 0, kByBlock, kByBlock, kByBlock, x1, y1, x2, y2);
  }
  // Between two points on the circle of radius r, given by their angles.
  void Chord(double r, double a1, double a2) const {
    // Angles 180 degrees apart give a diameter: r 1.25 with 30 and 210 runs from about (1.083,
    // 0.625) to (-1.083, -0.625).
    Line(r * std::cos(a1 * kDeg), r * std::sin(a1 * kDeg), r * std::cos(a2 * kDeg), r * std::sin(a2 * kDeg));
  }
  void Circle(double x, double y, double r) const {
    m.AddBlockArc(bn, 0, 0, kByBlock, kByBlock, kByBlock, x, y, r, 1, 0, 0, 0);
  }
  // Both angles are in degrees and go on unconverted, unlike those of Chord.
  void Arc(double x, double y, double r, double start, double sweep) const {
    m.AddBlockArc(bn, 0, 0, kByBlock, kByBlock, kByBlock, x, y, r, 1, start, sweep, 0);
  }
  void Solid3(int32_t col, double x1, double y1, double x2, double y2, double x3, double y3) const {
    m.AddBlockSolid3(bn, 0, 0, col, x1, y1, x2, y2, x3, y3);
  }
  // Callers give the corners in order round the outline, not crosswise.
  void Solid4(int32_t col, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
              double y4) const {
    m.AddBlockSolid4(bn, 0, 0, col, x1, y1, x2, y2, x3, y3, x4, y4);
  }
  // Two half circles of centre-line radius 0.625 and width 1.25 cover the disc of radius 1.25.
  void Disc(int32_t col) const {
    // Each a is a half-turn sweep in radians, and the closed flag supplies the second half from
    // the last point back to the first. The stroke reaches from 0.625 - 0.625 = 0 to 0.625 + 0.625
    // = 1.25, leaving no hole.
    const TDXF_PLinePoint v[2] = {{-0.625, 0, std::numbers::pi}, {0.625, 0, std::numbers::pi}};
    m.AddBlockPLine(bn, 0, 0, col, kByBlock, kByBlock, 1.25, 1.25, true, 2, v);
  }
  // h is half the side, so 1.25 gives a square of 2.5 centred on the origin.
  void Square(double h) const {
    Line(-h, -h, h, -h);
    Line(h, -h, h, h);
    Line(h, h, -h, h);
    Line(-h, h, -h, -h);
  }
  void Arrow() const {  // outline of the arrow head pointing at (0, 0)
    Line(0, 0, -7.5, 1.25);
    Line(-7.5, 1.25, -7.5, -1.25);
    Line(-7.5, -1.25, 0, 0);
  }
};

}  // namespace

void AddStdLtypes() { AddLtypes(kStdLtypes); }

void AddSxfLtypes() { AddLtypes(kSxfLtypes); }

void AddDefaultLayers() {
  if (!DxfModel) return;
  // Layer "0" is added first; BlockPen refers to it by the number 0.
  DxfModel->AddLayer(u"0", 7, 1, 0, true, true);
  DxfModel->AddLayer(u"DEFPOINTS", 7, 1, 0, true, false);
  DxfModel->AddLayer(u"HOJO", 6, 9, 0, true, false);
  DxfModel->AddLayer(u"VP", 7, 1, 0, false, false);
}

void AddDefaultStyles() {
  if (!DxfModel) return;
  DxfModel->AddStyle(u"Standard", u"txt", u"extfont2.shx", 0, 1.0, 0, 2.5, false);
  DxfModel->AddStyle(u"Annotative", u"txt.shx", u"extfont2.shx", 0, 1.0, 0, 2.5, false);
}

void AddTenBlock() {
  if (!DxfModel) return;
  TDXFmodel& m = *DxfModel;
  // For other types no block is defined and tenidx keeps its earlier value.
  if (m.tentyp < 2 || m.tentyp > 6) return;
  // The result is stored before it is tested, so a failed definition leaves a negative tenidx in
  // the model.
  m.tenidx = m.AddBlockDef(u"_TRANS_TEN", -1);
  if (m.tenidx < 0) return;
  const BlockPen p{m, m.tenidx};
  const double r = m.tenrad;
  switch (m.tentyp) {
    case 2:
      p.Circle(0, 0, r);
      p.Circle(0, 0, r / 2);
      break;
    case 3:
      p.Circle(0, 0, r);
      p.Line(-r, 0, r, 0);
      p.Line(0, r, 0, -r);
      break;
    case 4:
      p.Line(r, 0, 0, r);
      p.Line(0, r, -r, 0);
      p.Line(-r, 0, 0, -r);
      p.Line(0, -r, r, 0);
      break;
    case 5:
      // Filled form of the diamond that type 4 draws as an outline, with the same corners.
      p.Solid4(kByBlock, r, 0, 0, r, -r, 0, 0, -r);
      break;
    case 6:
      // Four kites, each covering a quarter turn from the centre, together fill a regular octagon
      // of radius r. For q = 1 the corners are (0, 0), (0, r), about (-0.707r, 0.707r) and (-r,
      // 0).
      for (int q = 0; q < 4; ++q) {
        const double a = 90.0 * q;
        p.Solid4(kByBlock, 0, 0, r * std::cos(a * kDeg), r * std::sin(a * kDeg), r * std::cos((a + 45) * kDeg),
                 r * std::sin((a + 45) * kDeg), r * std::cos((a + 90) * kDeg), r * std::sin((a + 90) * kDeg));
      }
      break;
  }
}

void AddMarkerBlocks() {
  if (!DxfModel) return;
  TDXFmodel& m = *DxfModel;
  struct Marker {
    const char16_t* name;
    // A plain function pointer accepts only lambdas without captures, so each drawing gets the
    // model and block index through its BlockPen.
    void (*draw)(const BlockPen&);
  };
  // Names with and without the underscore before the number are separate blocks: _TRANS_TMARKER_4
  // is a cross, _TRANS_TMARKER4 a circle.
  static const Marker kMarkers[] = {
      {u"_TRANS_TMARKER_1",
       [](const BlockPen& p) {
         // Three diameters 60 degrees apart make a six-armed star.
         p.Line(0, 1.25, 0, -1.25);
         p.Chord(1.25, 30, 210);
         p.Chord(1.25, 150, 330);
       }},
      {u"_TRANS_TMARKER_2", [](const BlockPen& p) { p.Circle(0, 0, 1.25); }},
      {u"_TRANS_TMARKER_4",
       [](const BlockPen& p) {
         p.Line(0, 1.25, 0, -1.25);
         p.Line(-1.25, 0, 1.25, 0);
       }},
      {u"_TRANS_TMARKER_5", [](const BlockPen& p) { p.Square(1.25); }},
      {u"_TRANS_TMARKER_6",
       [](const BlockPen& p) {
         // A circumradius of 5/3 gives an upright triangle 2.5 high, from y = -5/6 to y = 5/3,
         // with its centroid at the origin.
         p.Chord(5.0 / 3.0, 90, 210);
         p.Chord(5.0 / 3.0, 210, 330);
         p.Chord(5.0 / 3.0, 330, 90);
       }},
      {u"_TRANS_TMARKER_7",
       [](const BlockPen& p) {
         p.Chord(1.25, 45, 225);
         p.Chord(1.25, 135, 315);
       }},
      {u"_TRANS_TMARKER1",
       [](const BlockPen& p) {
         // The fill goes in before the outline, which follows the same three points.
         p.Solid3(kGrey, 0, 0, -7.5, 1.25, -7.5, -1.25);
         p.Arrow();
       }},
      {u"_TRANS_TMARKER2",
       [](const BlockPen& p) {
         p.Solid4(kGrey, -1.25, -1.25, 1.25, -1.25, 1.25, 1.25, -1.25, 1.25);
         p.Square(1.25);
       }},
      {u"_TRANS_TMARKER3",
       [](const BlockPen& p) {
         p.Disc(kGrey);
         p.Circle(0, 0, 1.25);
       }},
      {u"_TRANS_TMARKER4", [](const BlockPen& p) { p.Circle(0, 0, 1.25); }},
      {u"_TRANS_TMARKER5",
       [](const BlockPen& p) { p.Solid4(kByBlock, -1.25, -1.25, 1.25, -1.25, 1.25, 1.25, -1.25, 1.25); }},
      {u"_TRANS_TMARKER6", [](const BlockPen& p) { p.Solid3(kByBlock, 0, 0, -7.5, 1.25, -7.5, -1.25); }},
      {u"_TRANS_TMARKER7", [](const BlockPen& p) { p.Disc(kByBlock); }},
      {u"_TRANS_TMARKER8",
       [](const BlockPen& p) {
         // The quarter arcs meet at the origin in an S: the first runs from (r, r) to (0, 0) about
         // (r, 0), the second from (-r, -r) to (0, 0) about (-r, 0). The factor sqrt 2 makes r
         // about 1.768.
         const double r = 1.25 * std::numbers::sqrt2;
         p.Arc(r, 0, r, 90, 90);
         p.Arc(-r, 0, r, 270, 90);
       }},
      {u"_TRANS_TMARKER9",
       [](const BlockPen& p) {
         p.Line(0, 0, -7.5, 1.25);
         p.Line(0, 0, -7.5, -1.25);
       }},
      {u"_TRANS_TMARKER10", [](const BlockPen& p) { p.Chord(2.5, 45, 225); }},
      {u"_TRANS_TMARKER11", [](const BlockPen& p) { p.Arrow(); }},
  };
  for (const auto& mk : kMarkers) {
    const int32_t bn = m.AddBlockDef(mk.name, -1);
    if (bn < 0) continue;  // a failed definition is skipped
    mk.draw(BlockPen{m, bn});
  }
}
