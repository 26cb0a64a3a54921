// Block-insert transforms of points, markers and texts, and the recomputed
// value text of a transformed dimension.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/BlockTrans.h"
#include "core/Func_2.h"

namespace {

// Checks the block transform from the bare point formula up to the texts that depend on it. A
// point is multiplied by the 2x2 matrix, moved by the offset and then divided by sc. Later tests
// take the expected positions of markers and texts from BlockTransPoint and BlockTransLine, so a
// fault there makes their failures misleading: look at the point and line tests first. The larger
// tests are tables whose row name goes into the failure trace. They hold no state in common, so
// their order is free.
constexpr double kPi = std::numbers::pi;

// Turns counterclockwise for positive degrees, the matrix rows being (cos, -sin) and (sin, cos).
// With a divisor of 1 the offset is added unscaled after the turn.
TBlockTrans Rotation(double deg, double bx = 0, double by = 0) {
  const double a = deg * kPi / 180;
  return {.sc = 1.0, .bx = bx, .by = by, .b1 = std::cos(a), .b2 = -std::sin(a), .b3 = std::sin(a), .b4 = std::cos(a)};
}

// Render and export share this one transform; a field given by position could
// land in the wrong place unnoticed, so only named fields build one.
template <class T>
concept BuiltByPosition = requires { T{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0}; } || requires { T{1.0}; };
// Neither seven plain values nor a single one may build the struct; a change that lets either
// compile stops the build here.
static_assert(!BuiltByPosition<TBlockTrans>);
static_assert(requires { TBlockTrans{.sc = 2.0, .b4 = 3.0}; });

TEST(BlockTrans, DefaultIsTheIdentityAndNamedFieldsLandWhereNamed) {
  const TBlockTrans id;
  EXPECT_TRUE(BlockTransIsIdentity(id));
  // Fields left out keep the identity's values, so (2, 3) gives x = 2 / 4 = 0.5 and y = (8 + 3) /
  // 4 = 2.75.
  const TBlockTrans t{.sc = 4, .by = 8};
  double x, y;
  BlockTransPoint(2, 3, t, x, y);
  EXPECT_DOUBLE_EQ(x, 0.5);
  EXPECT_DOUBLE_EQ(y, 2.75);
}

TEST(BlockTrans, PointAndLineMapThroughOffsetMatrixAndDivisor) {
  TBlockTrans t{.sc = 2.0, .bx = 10, .by = 20, .b1 = 1, .b2 = 2, .b3 = 3, .b4 = 4};
  double x, y;
  BlockTransPoint(1, 1, t, x, y);
  EXPECT_DOUBLE_EQ(x, (10 + 1 + 2) / 2.0);
  EXPECT_DOUBLE_EQ(y, (20 + 3 + 4) / 2.0);
  double x1, y1, x2, y2;
  // The quarter turn takes (1, 0) to (0, 1), and the offset then moves it to (5, 6). Cosine of 90
  // degrees is not exactly zero in doubles, hence the tolerance on the second end only.
  BlockTransLine(0, 0, 1, 0, Rotation(90, 5, 5), x1, y1, x2, y2);
  EXPECT_DOUBLE_EQ(x1, 5);
  EXPECT_DOUBLE_EQ(y1, 5);
  EXPECT_NEAR(x2, 5, 1e-12);
  EXPECT_NEAR(y2, 6, 1e-12);
}

TEST(BlockTrans, IdentityToleranceIsOneInTenToTheFourteen) {
  // The offset of 7 and 8 does not count against the identity, so a true result does not mean that
  // points stay where they are.
  EXPECT_TRUE(BlockTransIsIdentity(TBlockTrans{.sc = 1, .bx = 7, .by = 8, .b1 = 1 + 5e-15, .b2 = 5e-15, .b3 = -5e-15, .b4 = 1}));
  EXPECT_FALSE(BlockTransIsIdentity(TBlockTrans{.sc = 1, .bx = 0, .by = 0, .b1 = 1, .b2 = 1e-13, .b3 = 0, .b4 = 1}));
}

TEST(BlockTrans, PointEntities) {
  struct Case {
    const char* what;
    int style;
    TBlockTrans t;
    uint32_t code;
    double rot, scale;
    uint32_t wantCode;
    double wantRot, wantScale;
  };
  const double r30 = 30 * kPi / 180;
  // A plain point loses its code, turn and scale, while a marker keeps code and scale and adds the
  // insert's angle. That sum is not reduced to one turn: the mirrored row expects 0.25 + 2 pi, and
  // the comparison does not wrap.
  const Case cases[] = {
      {"plain point under 30 degrees", 1, Rotation(30), 7, 0.4, 3.0, 0, 0.0, 1.0},
      {"marker under 30 degrees", 100, Rotation(30), 7, 0.1, 3.0, 7, 0.1 + r30, 3.0},
      // phi is pi for the mirrored x axis, plus pi: a full turn.
      {"marker mirrored in x", 100, TBlockTrans{.sc = 1, .bx = 0, .by = 0, .b1 = -1, .b2 = 0, .b3 = 0, .b4 = 1}, 2, 0.25, 0.5, 2, 0.25 + 2 * kPi, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBlockTen r = BlockTransTen(c.style, c.code, 3, 4, c.rot, c.scale, c.t);
    double x, y;
    BlockTransPoint(3, 4, c.t, x, y);
    EXPECT_DOUBLE_EQ(r.x, x);
    EXPECT_DOUBLE_EQ(r.y, y);
    EXPECT_EQ(r.code, c.wantCode);
    EXPECT_NEAR(r.rot, c.wantRot, 1e-12);
    EXPECT_DOUBLE_EQ(r.scale, c.wantScale);
  }
}

TEST(BlockTrans, TextSizesKindAndMirroring) {
  struct Case {
    const char* what;
    TBlockTrans t;
    uint32_t kind;
    double w, h, sp;
    uint32_t wantKind;
    double wantW, wantH, wantSp;
    bool swapped;
  };
  // Any matrix but the identity cuts the kind to its ten thousands, as 20005 to 20000; a divisor
  // alone leaves it whole though it halves the sizes.
  const Case cases[] = {
      {"identity keeps sizes and kind", {}, 10002, 3, 4, 0.5, 10002, 3, 4, 0.5, false},
      {"identity with divisor", TBlockTrans{.sc = 2, .bx = 0, .by = 0, .b1 = 1, .b2 = 0, .b3 = 0, .b4 = 1}, 10002, 3, 4, 0.5, 10002, 1.5, 2, 0.25, false},
      {"scaling by 2", TBlockTrans{.sc = 1, .bx = 0, .by = 0, .b1 = 2, .b2 = 0, .b3 = 0, .b4 = 2}, 10002, 3, 4, 0.5, 10000, 6, 8, 1, false},
      {"rotation keeps sizes", Rotation(30, 100, 0), 20005, 3, 4, 0.5, 20000, 3, 4, 0.5, false},
      {"mirror in x swaps the ends", TBlockTrans{.sc = 1, .bx = 0, .by = 0, .b1 = -1, .b2 = 0, .b3 = 0, .b4 = 1}, 5, 3, 4, 0.5, 0, 3, 4, 0.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBlockMoji r = BlockTransMoji(c.kind, 1, 2, 11, 2, c.w, c.h, c.sp, c.t);
    double sx, sy, ex, ey;
    BlockTransLine(1, 2, 11, 2, c.t, sx, sy, ex, ey);
    // Mirroring takes (1, 2)-(11, 2) to (-1, 2)-(-11, 2); the ends trade places so that the text
    // still runs left to right, from -11 to -1.
    if (c.swapped) {
      std::swap(sx, ex);
      std::swap(sy, ey);
    }
    EXPECT_NEAR(r.sx, sx, 1e-12);
    EXPECT_NEAR(r.sy, sy, 1e-12);
    EXPECT_NEAR(r.ex, ex, 1e-12);
    EXPECT_NEAR(r.ey, ey, 1e-12);
    EXPECT_EQ(r.kind, c.wantKind);
    EXPECT_NEAR(r.w, c.wantW, 1e-12);
    EXPECT_NEAR(r.h, c.wantH, 1e-12);
    EXPECT_NEAR(r.sp, c.wantSp, 1e-12);
    EXPECT_DOUBLE_EQ(r.rw, RoundKeta(4, 2, r.w));
  }
}

TEST(BlockTrans, RoundedSizesHaveAFloorButSpacingDoesNot) {
  // The width follows the x scale, 0.4 * 1e-4 = 0.00004, which would round to zero at four
  // decimals and is held at 0.0001. The height follows the y scale and stays 1.23456 before
  // rounding.
  TBlockMoji r = BlockTransMoji(0, 0, 0, 1, 0, 0.4, 1.23456, 0.00003, TBlockTrans{.sc = 1, .bx = 0, .by = 0, .b1 = 1e-4, .b2 = 0, .b3 = 0, .b4 = 1});
  EXPECT_NEAR(r.w, 0.00004, 1e-15);
  EXPECT_DOUBLE_EQ(r.rw, 0.0001);
  EXPECT_DOUBLE_EQ(r.rh, 1.2346);
  EXPECT_DOUBLE_EQ(r.rsp, 0);
}

TEST(BlockTrans, CenteredTextSitsOnTheMiddleOfTheTurnedLine) {
  // Base line (0,0)-(10,0) turned by 90 degrees: the middle is (0, 5); "12"
  // is two single bytes of width 2 with gap 1: 1 + 0.5 + 1 = 2.5 wide.
  TBlockMoji r = BlockTransMojiCenter(0, u"12", 0, 0, 10, 0, 2, 3, 1, Rotation(90));
  // The ends lie half the text's width from the middle, at 3.75 and 6.25, so the 10 long base line
  // gives only place and direction.
  EXPECT_NEAR(r.sx, 0, 1e-12);
  EXPECT_NEAR(r.sy, 5 - 1.25, 1e-12);
  EXPECT_NEAR(r.ex, 0, 1e-12);
  EXPECT_NEAR(r.ey, 5 + 1.25, 1e-12);
  // The identity leaves the stored base line.
  TBlockMoji id = BlockTransMojiCenter(0, u"12", 0, 0, 10, 0, 2, 3, 1, {});
  EXPECT_DOUBLE_EQ(id.ex, 10);
}

TEST(BlockTrans, DimensionValueTexts) {
  struct Case {
    const char* what;
    int flags, sym;
    double len, factor;
    const char16_t* want;
  };
  // The decimals sit in bits 12 to 15 of the flags; 0xB000 in the last row is 11, which counts as
  // 1.
  const int d1 = 0x1000, d2 = 0x2000;
  // Rounding comes after the change to metres: 2500 becomes 2.5 and then 3 without decimals. A
  // symbol shows only when 0x400 or 0x800 gives it a side.
  const Case cases[] = {
      {"half up, no decimals", 0, 0, 1234.5, 1, u"1235"},
      {"thousands, zeros cut", 0x40 | d2, 0, 1234.5, 1, u"1,234.5"},
      {"thousands, whole value keeps its point", 0x40 | d2, 0, 1000, 1, u"1,000."},
      {"thousands with fixed keeps zeros", 0x40 | 0x80 | d2, 0, 1000, 1, u"1,000.00"},
      {"fixed", 0x80 | d2, 0, 12.3456, 1, u"12.35"},
      {"truncate", 0x100 | d1, 0, 12.39, 1, u"12.3"},
      {"round up", 0x200 | d1, 0, 12.31, 1, u"12.4"},
      {"both rounding bits round half up", 0x300, 0, 12.5, 1, u"13"},
      {"metres with unit, one decimal", 0x10 | 0x20 | d1, 0, 2500, 1, u"2.5ｍ"},
      {"metres with unit, no decimals", 0x10 | 0x20, 0, 2500, 1, u"3ｍ"},
      {"millimetre unit", 0x20, 0, 2500, 1, u"2500mm"},
      {"R before", 0x400, 0x100, 50, 1, u"R50"},
      {"R after", 0x800, 0x100, 50, 1, u"50R"},
      {"R nowhere", 0, 0x100, 50, 1, u"50"},
      {"diameter before", 0x400, 0x200, 50, 1, u"φ50"},
      {"full width", 0x8 | 0x400, 0x100, 50, 1, u"Ｒ５０"},
      {"factor scales", 0, 0, 100, 0.5, u"50"},
      {"zero factor counts as one", 0, 0, 100, 0, u"100"},
      {"negative factor counts as one", 0, 0, 100, -2, u"100"},
      {"digits taken mod 10", 0x80 | 0xB000, 0, 1, 1, u"1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SunpoValueText(c.flags, c.sym, 0, 0, c.len, 0, c.factor, {}), c.want);
  }
}

TEST(BlockTrans, DimensionValueMeasuredAfterTheTransform) {
  // A 100-long line under a scaling by 2 (in a turned insert) measures 200.
  const double a = 0.3;
  // Each matrix column has length 2 and the offset cancels between the ends, so only the scaling
  // changes the measured length.
  TBlockTrans t{.sc = 1, .bx = 5, .by = 5, .b1 = 2 * std::cos(a), .b2 = -2 * std::sin(a), .b3 = 2 * std::sin(a), .b4 = 2 * std::cos(a)};
  EXPECT_EQ(SunpoValueText(0, 0, 0, 0, 100, 0, 1, t), u"200");
}

}  // namespace
