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
#include "render/JwImage.h"
#include "render/TextDraw.h"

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

  // ---- Texts (GraText2.cpp) ----
  // One character as a glyph box of base-point code Fm (0..8) at (x, y).
  int32_t GLAText1(double x, double y, double h, double w, double a, int32_t Fm, const std::u16string& s);
  // A string from its bottom-left corner (xx, yy) along ang; f "@..." writes vertically.
  int32_t GLAText2(double xx, double yy, double ang, double h, double w, double sp, int32_t Ftyp,
                   const std::u16string& f, const std::u16string& s);
  // A text entity between two points: fitting codes, text expressions, control codes.
  int32_t GLAText3(double x1, double y1, double x2, double y2, double h, double w, double sp, int32_t Ftyp,
                   const std::u16string& f, const std::u16string& s);
  // Does the work; its "now" of the text expressions is taken when the renderer is created.
  TextPainter Texts{*this, JwTextRules(), NowDateTime()};

  // ---- Images (GraImage.cpp) ----
  // Pixel size from the file's header; no renderer needed (100 x 100 and
  // false when the file is missing or unreadable).
  static bool GetImageSize(const std::u16string& fn, double& ix, double& iy);
  // src decoded and saved as dst in the format of dst's extension; dst
  // appears whole or not at all, an existing dst stays on failure.
  static bool GetImageCopy(const std::u16string& src, const std::u16string& dst);
  // Placement by fit mode Fm (1 width kept, 2 height kept, 3 inside and
  // centred, else stretched), and trimmed, zoomed and turned images.
  int32_t GLImage(double x1, double y1, double x2, double y2, int32_t Fm, const std::u16string& fn);
  int32_t GLImage2(double x1, double y1, double x2, double y2, double drx, double dry, double drr, double dan,
                   const std::u16string& fn);
  // The same for a source already resolved (bound images).
  int32_t GLImage(double x1, double y1, double x2, double y2, int32_t Fm, const TJwImageSource& src);
  int32_t GLImage2(double x1, double y1, double x2, double y2, double drx, double dry, double drr, double dan,
                   const TJwImageSource& src);
  // While on, each image file is decoded once; off frees the images.
  void SetImageCaching(bool on);


 private:
  // GLLineDT with the line type's pattern read already.
  int32_t LineDT(int32_t lay, int32_t typ, const TLinePattern& p, double x1, double y1, double x2,
                 double y2);
  // LineDT along the n chords of an elliptic arc (t from sa by da / n),
  // each point through bl when given: 1 when every chord was outside.
  int32_t ArcChordsDT(int32_t lay, int32_t typ, const TLinePattern& p, double cx, double cy, double r,
                      double h, double a, double sa, double da, int32_t n, const TBlockTrans* bl);

  std::shared_ptr<const TBitmap> LoadImage(const TJwImageSource& src);
  struct TImageCacheEntry {
    TJwImageSource src;
    std::shared_ptr<const TBitmap> bmp;
  };
  std::vector<TImageCacheEntry> imgCache_;
  bool imgCacheOn_ = false;
};

}  // namespace qm

using qm::TGraph2;
