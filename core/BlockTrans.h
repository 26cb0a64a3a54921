#pragma once
// Geometry of block contents carried through one insert's transform, and the
// value text of a dimension whose length the transform changed. Pure
// functions: no model, renderer or shared variable is touched.
#include <cstdint>
#include <string>

namespace qm {

// A point (x, y) of block contents lands at
// ((bx + b1 x + b2 y) / sc, (by + b3 x + b4 y) / sc).
// Built by name only ({.sc = 2, .bx = 10, ...}): seven doubles in a row
// would let two swapped fields compile.
struct TBlockTrans {
  struct ByName {
    constexpr ByName() {}
  };
  [[no_unique_address]] ByName byName = {};
  double sc = 1.0;
  double bx = 0, by = 0;
  double b1 = 1, b2 = 0, b3 = 0, b4 = 1;
};

// Within 1e-14 of the identity matrix (the offset and divisor do not count).
bool BlockTransIsIdentity(const TBlockTrans& t);

inline void BlockTransPoint(double x, double y, const TBlockTrans& t, double& ox, double& oy) {
  ox = (t.bx + t.b1 * x + t.b2 * y) / t.sc;
  oy = (t.by + t.b3 * x + t.b4 * y) / t.sc;
}
void BlockTransLine(double x1, double y1, double x2, double y2, const TBlockTrans& t, double& ox1,
                    double& oy1, double& ox2, double& oy2);

// A point entity: only a marker point (pen style 100) keeps its code, turns
// with the insert and keeps its scale; any other is a plain dot.
struct TBlockTen {
  double x = 0, y = 0;
  double rot = 0;
  double scale = 1.0;
  uint32_t code = 0;
};
TBlockTen BlockTransTen(int32_t penStyle, uint32_t code, double x, double y, double rot, double scale,
                        const TBlockTrans& t);

// A text's base line and sizes under the transform: w, h, sp exact; rw, rh,
// rsp rounded to 4 decimals (rw and rh at least 0.0001).
struct TBlockMoji {
  double sx = 0, sy = 0, ex = 0, ey = 0;
  double w = 0, h = 0, sp = 0;
  double rw = 0, rh = 0, rsp = 0;
  uint32_t kind = 0;
};
TBlockMoji BlockTransMoji(uint32_t kind, double sx, double sy, double ex, double ey, double w, double h,
                          double sp, const TBlockTrans& t);
// The same, then (for a non-identity matrix) the text re-centred on the
// middle of its transformed base line, by its width in Shift-JIS bytes.
TBlockMoji BlockTransMojiCenter(uint32_t kind, const std::u16string& text, double sx, double sy, double ex,
                                double ey, double w, double h, double sp, const TBlockTrans& t);

// Value-format flags of a dimension text (its pen-width word).
enum : int32_t {
  kSunpoRecompute = 0x0002,
  kSunpoZenkaku = 0x0008,
  kSunpoMetre = 0x0010,
  kSunpoUnit = 0x0020,
  kSunpoThousands = 0x0040,
  kSunpoFixed = 0x0080,
  kSunpoTruncate = 0x0100,
  kSunpoRoundUp = 0x0200,
  kSunpoSymbolBefore = 0x0400,
  kSunpoSymbolAfter = 0x0800,
};
// Symbol flags (the dimension text's flag word).
enum : int32_t { kSunpoSymRadius = 0x100, kSunpoSymDiameter = 0x200 };

std::u16string SunpoValueText(int32_t flags, int32_t symbolFlags, double x1, double y1, double x2, double y2,
                              double factor, const TBlockTrans& t);

}  // namespace qm

using qm::TBlockTrans;
using qm::TBlockTen;
using qm::TBlockMoji;
using qm::BlockTransIsIdentity;
using qm::BlockTransPoint;
using qm::BlockTransLine;
using qm::BlockTransTen;
using qm::BlockTransMoji;
using qm::BlockTransMojiCenter;
using qm::SunpoValueText;
