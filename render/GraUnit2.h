#pragma once
// Unit GraUnit2: TGraph2, the canvas renderer of the JWW, JWS, JWC and JWK
// drawings: the shared primitives (TGraphBase), pens from the display
// attribute table gJwAttr, line types drawn as dash and amplitude patterns
// with a phase carried across joined segments, block-transform curves and
// point markers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/GraPrim.h"

namespace qm {

struct TLinePattern;

class TGraph2 : public TGraphBase {
 public:
  // Create: as TGraphBase; the line-type phase starts at 0.
  explicit TGraph2(TCanvas* Ca);

  // ---- Line-type phase (GLSetDT resets it) ----
  int32_t LastLay = 0;   // layer of the last patterned segment
  int32_t LastTyp = 0;   // its line-type number
  double LastX = 0;      // world end of that segment, as clipped
  double LastY = 0;
  int32_t LastSeg = 0;   // pattern element in progress
  double LastLen = 0;    // length of it already used, drawing units

  // ---- Pens (GraPen.cpp) ----
  // lay = group * 16 + layer; col pen colour number; typ accepted, unused;
  // wid nominal width in drawing units.
  void GLPenSet(int32_t lay, int32_t col, int32_t typ, double wid);
  // The same; then a dcol that is not 0 becomes stroke and fill colour
  // (the dot brush keeps the table's colour).
  void GLPenSet(int32_t lay, int32_t col, int32_t typ, double wid, uint32_t dcol);

  // ---- Line types (GraPen.cpp) ----
  void GLSetDT();
  int32_t GLLineDT(int32_t lay, int32_t typ, double x1, double y1, double x2, double y2);
  int32_t GLEllipseArcDT(int32_t lay, int32_t typ, double cx, double cy, double r, double h, double a,
                         double sa, double da);

  // ---- Block-transform curves (GraPen.cpp): a block point (x, y) lands at
  // ((bx + b1 x + b2 y) / sc, (by + b3 x + b4 y) / sc) ----
  int32_t GLEllipseBL(double cx, double cy, double r, double h, double a, double bx, double by,
                      double b1, double b2, double b3, double b4, double sc);
  int32_t GLEllipseArcBL(double cx, double cy, double r, double h, double a, double sa, double da,
                         double bx, double by, double b1, double b2, double b3, double b4, double sc);
  int32_t GLSolidArcBL(int32_t sty, double cx, double cy, double r, double h, double a, double sa,
                       double da, double zf, double bx, double by, double b1, double b2, double b3,
                       double b4, double sc);
  int32_t GLEllipseArcBLDT(int32_t lay, int32_t typ, double cx, double cy, double r, double h,
                           double a, double sa, double da, double bx, double by, double b1, double b2,
                           double b3, double b4, double sc);

  // ---- Point markers (GraMarker.cpp) ----
  // kf 1 temporary point, else marker pc turned by a, scaled by ba; wd pen
  // width in hundredths (0: the colour's width); dcol override colour or 0.
  int32_t GLTenMarker(double x, double y, int32_t kf, int32_t pc, double a, double ba, int32_t lay,
                      int32_t col, int32_t wd, uint32_t dcol);


  // ---- Images (GraImage.cpp; the drawing calls are TGraphBase's) ----
  // Pixel size from the file's header; no renderer needed (100 x 100 and
  // false when the file is missing or unreadable).
  static bool GetImageSize(const std::u16string& fn, double& ix, double& iy);
  // src decoded and saved as dst in the format of dst's extension; dst
  // appears whole or not at all, an existing dst stays on failure.
  static bool GetImageCopy(const std::u16string& src, const std::u16string& dst);


 private:
  // GLLineDT with the line type's pattern read already.
  int32_t LineDT(int32_t lay, int32_t typ, const TLinePattern& p, double x1, double y1, double x2,
                 double y2);
  // LineDT along the n chords of an elliptic arc (t from sa by da / n),
  // each point through bl when given: 1 when every chord was outside.
  int32_t ArcChordsDT(int32_t lay, int32_t typ, const TLinePattern& p, double cx, double cy, double r,
                      double h, double a, double sa, double da, int32_t n, const TBlockTrans* bl);

};

}  // namespace qm

using qm::TGraph2;
