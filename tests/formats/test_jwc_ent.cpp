// JWC builders and whole-drawing geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "formats/JwcUnit.h"
#include "formats/jwctype.h"

namespace {

// Each test starts from initialised JWC types and a known extents box. The box is global, so
// without the reset a test would see the one left by the test before it.
class JwcEnt : public ::testing::Test {
 protected:
  void SetUp() override {
    JwcTypeInit();
    // The start box of (0, 0)-(400, 400) matters where a drawing has nothing to measure:
    // GetMinMaxZahyo then leaves it as it was.
    qm::gExtMinX = qm::gExtMinY = 0;
    qm::gExtMaxX = qm::gExtMaxY = 400;
  }
};

// GetMinMaxZahyo returns nothing and leaves its result in the four globals, so they are what gets
// compared.
void ExpectBox(double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(qm::gExtMinX, x0, 1e-9);
  EXPECT_NEAR(qm::gExtMinY, y0, 1e-9);
  EXPECT_NEAR(qm::gExtMaxX, x1, 1e-9);
  EXPECT_NEAR(qm::gExtMaxY, y1, 1e-9);
}

const double kSin10 = std::sin(10 * std::numbers::pi / 180) * 10;
const double kCos10 = std::cos(10 * std::numbers::pi / 180) * 10;

}  // namespace

TEST_F(JwcEnt, ArraysGrowInStepsAndAreTrimmedAfterwards) {
  TJwcData m;
  // One line more than a growth step of 200, so the array has to grow a second time, to 400
  // entries.
  for (int i = 0; i < 201; ++i) ASSERT_TRUE(m.AddEntLine(0, 0, 1, 1, 0, i, 0, i, 1));
  EXPECT_EQ(m.EntLine.size(), 400u);
  EXPECT_EQ(m.lineN, 201);
  // While lines are being added only lineN runs; the header count follows in AddEntPost, which
  // also cuts the array to the lines in use.
  EXPECT_EQ(m.Enthd.lineCount, 0);
  ASSERT_TRUE(m.AddEntPost());
  EXPECT_EQ(m.EntLine.size(), 201u);
  EXPECT_EQ(m.Enthd.lineCount, 201);
  EXPECT_EQ(m.EntLine[200].x1, 200.0f);
  // A drawing as read (arrays exactly as long as the counts) gains room first.
  ASSERT_TRUE(m.AddEntPre());
  // The room is added on top of what is there: 201 + 200 lines, and 0 + 200 arcs.
  EXPECT_EQ(m.EntLine.size(), 401u);
  EXPECT_EQ(m.EntArc.size(), 200u);
  ASSERT_TRUE(m.AddEntTen(0, 0, 1, 0, 1, 1));
  ASSERT_TRUE(m.AddEntPost());
  EXPECT_EQ(m.EntTen.size(), 1u);
  EXPECT_EQ(m.Enthd.tenCount, 1);
}

TEST_F(JwcEnt, AddersWithoutPreparationNeverWriteOutsideTheArray) {
  TJwcData m;
  // With three entries and a count of 3 the next line belongs at index 3, one past the end, so the
  // adder has to make the room itself.
  m.EntLine.resize(3);  // shorter than the count will become
  m.lineN = 3;
  ASSERT_TRUE(m.AddEntLine(0, 0, 1, 1, 0, 1, 1, 2, 2));
  EXPECT_GE(m.EntLine.size(), 4u);
  EXPECT_EQ(m.EntLine[3].x2, 2.0f);
}

TEST_F(JwcEnt, LayersAndCodesAreClampedAndChecked) {
  // The stored layer is group * 16 + layer, as in 3 * 16 + 4 = 52, and a group or layer outside 0
  // to 15 counts as 0. Colour and line type are cut to their low byte first (0x106 gives 6, 0x109
  // gives 9); a value not accepted after that, such as colour 7 or type 10, becomes 1, while types
  // 11 and 18 are kept.
  struct Case {
    int lg, ly, co, tp;
    int lay, col, typ;
  } cases[] = {{16, -1, 257, 10, 0, 1, 1},   {3, 4, 6, 18, 52, 6, 18},   {15, 15, 0, 19, 255, 1, 1},
               {-1, 16, 7, 0, 0, 1, 1},      {0, 15, 2, 11, 15, 2, 11},  {1, 0, 0x106, 0x109, 16, 6, 9}};
  for (const auto& c : cases) {
    TJwcData m;
    ASSERT_TRUE(m.AddEntLine(c.lg, c.ly, c.co, c.tp, 0, 0, 0, 1, 1));
    ASSERT_TRUE(m.AddEntArc(c.lg, c.ly, c.co, c.tp, 0, 0, 0, 1, 1, 0, 0, 0));
    ASSERT_TRUE(m.AddEntTen(c.lg, c.ly, c.co, 0, 0, 0));
    ASSERT_TRUE(m.AddEntMoji(c.lg, c.ly, 1, 0, 0, 0, 1, 1, u"t"));
    // No default tables are set here, so the virtual point may be refused; that is accepted as
    // long as the table is empty.
    ASSERT_TRUE(m.AddEntVten(c.lg, c.ly, 0, 0) || m.EntVten.empty());
    EXPECT_EQ(m.EntLine[0].lay, c.lay);
    EXPECT_EQ(m.EntLine[0].col, c.col);
    EXPECT_EQ(m.EntLine[0].typ, c.typ);
    EXPECT_EQ(m.EntArc[0].lay, c.lay);
    EXPECT_EQ(m.EntArc[0].col, c.col);
    EXPECT_EQ(m.EntArc[0].typ, c.typ);
    EXPECT_EQ(m.EntTen[0].lay, c.lay);
    EXPECT_EQ(m.EntTen[0].col, c.col);
    EXPECT_EQ(m.EntMoji[0].lay, c.lay);
  }
}

TEST_F(JwcEnt, TextTypeOutsideTheTableBecomesTen) {
  TJwcData m;
  // Both ends of the range are tried: 1 and 10 stay as they are, while 0, 11 and -3 all turn into
  // 10.
  for (int mn : {0, 1, 10, 11, -3}) ASSERT_TRUE(m.AddEntMoji(0, 0, mn, 0, 0, 0, 1, 0, u"x"));
  EXPECT_EQ(m.EntMoji[0].no, 10);
  EXPECT_EQ(m.EntMoji[1].no, 1);
  EXPECT_EQ(m.EntMoji[2].no, 10);
  EXPECT_EQ(m.EntMoji[3].no, 10);
  EXPECT_EQ(m.EntMoji[4].no, 10);
  EXPECT_EQ(m.EntMoji[1].p, 0);
  EXPECT_EQ(m.EntMoji[1].s, u"x");
}

TEST_F(JwcEnt, FlagBitsGoToTheirPlaces) {
  // Each row up to 0x200 sets one bit of fl and lists the flag bytes expected in each kind of
  // entity, since the same bit lands in different places. The 0x3FF row is the OR of the rows
  // above it, for example 0x20 | 0x40 | 0x80 = 0xE0 for line2, and 0x400 shows that a higher bit
  // is dropped.
  struct Case {
    int fl;
    uint8_t line2, line3, arc2, moji1, moji2, ten1;
  } cases[] = {
      {0x001, 0x20, 0x00, 0x20, 0x00, 0x00, 0x20}, {0x002, 0x00, 0x20, 0x40, 0x10, 0x40, 0x40},
      {0x004, 0x40, 0x00, 0x00, 0x20, 0x00, 0x00}, {0x008, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00},
      {0x010, 0x00, 0x90, 0x80, 0x80, 0x00, 0x80}, {0x020, 0x00, 0x40, 0x00, 0x00, 0x01, 0x00},
      {0x040, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00}, {0x080, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00},
      {0x100, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00}, {0x200, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00},
      {0x3FF, 0xE0, 0xF0, 0xE0, 0xF0, 0xD7, 0xE0}, {0x400, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TJwcData m;
    ASSERT_TRUE(m.AddEntLine(0, 0, 1, 1, c.fl, 0, 0, 1, 1));
    ASSERT_TRUE(m.AddEntArc(0, 0, 1, 1, c.fl, 0, 0, 1, 1, 0, 0, 0));
    ASSERT_TRUE(m.AddEntMoji(0, 0, 1, c.fl, 0, 0, 1, 1, u""));
    ASSERT_TRUE(m.AddEntTen(0, 0, 1, c.fl, 0, 0));
    SCOPED_TRACE(c.fl);
    EXPECT_EQ(m.EntLine[0].flg1, 0);
    EXPECT_EQ(m.EntLine[0].flg2, c.line2);
    EXPECT_EQ(m.EntLine[0].flg3, c.line3);
    // The OR is zero only if both bytes are, so one check covers the two flag bytes an arc leaves
    // unused.
    EXPECT_EQ(m.EntArc[0].flg1 | m.EntArc[0].flg3, 0);
    EXPECT_EQ(m.EntArc[0].flg2, c.arc2);
    EXPECT_EQ(m.EntMoji[0].flg1, c.moji1);
    EXPECT_EQ(m.EntMoji[0].flg2, c.moji2);
    EXPECT_EQ(m.EntTen[0].flg1, c.ten1);
    EXPECT_EQ(m.EntTen[0].flg2, 0);
  }
}

// Virtual points differ from the other entities: their table is made by DataDefaultSet and does
// not grow, and the adder raises the header count itself.
TEST_F(JwcEnt, VirtualPointsNeedTheTableAndStopAtOneHundred) {
  TJwcData m;
  EXPECT_FALSE(m.AddEntVten(0, 0, 1, 1));
  EXPECT_EQ(m.Enthd.vtenCount, 0);
  m.DataDefaultSet();
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(m.AddEntVten(2, 3, i, -i));
  EXPECT_FALSE(m.AddEntVten(0, 0, 1, 1));
  EXPECT_EQ(m.Enthd.vtenCount, 100);
  // Points are stored from slot 1, so point i sits in slot i + 1 and the hundredth, with y = -99,
  // in slot 100. Slot 0 stays unused.
  EXPECT_EQ(m.EntVten[1].x, 0.0f);
  EXPECT_EQ(m.EntVten[100].y, -99.0f);
  EXPECT_EQ(m.EntVten[100].lay, 35);
  EXPECT_EQ(m.EntVten[0].x, 0.0f);
  // A negative count would lead to an index before the table, so the adder refuses and leaves the
  // count alone.
  m.Enthd.vtenCount = -4;  // from a damaged file
  EXPECT_FALSE(m.AddEntVten(0, 0, 1, 1));
  EXPECT_EQ(m.Enthd.vtenCount, -4);
}

// Each side of the box comes from a different entity: left and top from the line, right from the
// point, bottom from the virtual point. The text at 100 would push the box out to 100 if its zero
// length were not skipped.
TEST_F(JwcEnt, ExtentsOfLinesTextsPointsAndVirtualPoints) {
  TJwcData m;
  m.DataDefaultSet();
  ASSERT_TRUE(m.AddEntLine(0, 0, 1, 1, 0, 5, 6, -3, 20));
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 100, 100, 100, 100, u"zero"));  // zero length: ignored
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 1, 1, 7, -2, u"t"));
  ASSERT_TRUE(m.AddEntTen(0, 0, 1, 0, 9, 0));
  ASSERT_TRUE(m.AddEntVten(0, 0, 0, -8));
  m.AddEntPost();
  m.GetMinMaxZahyo();
  ExpectBox(-3, -8, 9, 20);
}

TEST_F(JwcEnt, SeedSkipsZeroLengthTextsAndAnEmptyDrawingKeepsTheBox) {
  {
    TJwcData m;
    m.DataDefaultSet();
    ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 50, 50, 50, 50, u"z"));
    m.AddEntPost();
    m.GetMinMaxZahyo();
    ExpectBox(0, 0, 400, 400);  // nothing seeded, nothing added
    // AddEntPost is not needed again, as the virtual point is already counted. A single point
    // gives a box without size, which is widened by 10 on each side: 3 - 10 = -7 and 4 + 10 = 14.
    ASSERT_TRUE(m.AddEntVten(0, 0, 3, 4));
    m.GetMinMaxZahyo();
    ExpectBox(-7, -6, 13, 14);
  }
  {
    qm::gExtMinX = qm::gExtMinY = 0;
    qm::gExtMaxX = qm::gExtMaxY = 400;
    TJwcData m;
    m.GetMinMaxZahyo();
    ExpectBox(0, 0, 400, 400);
    // The widening also applies to a box that was already without size before the call, even when
    // the drawing is empty.
    qm::gExtMinX = qm::gExtMaxX = 5;
    qm::gExtMinY = qm::gExtMaxY = 6;
    m.GetMinMaxZahyo();
    ExpectBox(-5, -4, 15, 16);
  }
}

TEST_F(JwcEnt, ArcExtents) {
  // The box covers the centre, the arc's two ends and each axis direction the sweep passes. From
  // 80 to 280 degrees it passes 90, 180 and 270, so three sides reach 10 and the right one stops
  // at the ends, at about 1.736. The tilt of 90 degrees puts the long half axis of 10 on y and the
  // short one, 10 * 0.5, on x.
  struct Case {
    const char* what;
    double r, h, st, et, tt;
    double x0, y0, x1, y1;  // the centre (0, 0) seeds the box
  } cases[] = {
      {"across 0", 10, 1, 350, 10, 0, 0, -kSin10, 10, kSin10},
      {"across 0 from below", 10, 1, -10, 10, 0, 0, -kSin10, 10, kSin10},
      {"whole when equal", 10, 1, 30, 30, 0, -10, -10, 10, 10},
      {"whole by 360", 10, 1, 0, 360, 0, -10, -10, 10, 10},
      {"quarter", 10, 1, 0, 90, 0, 0, 0, 10, 10},
      {"upper half", 10, 1, 10, 170, 0, -kCos10, 0, kCos10, 10},
      {"over three axes", 10, 1, 80, 280, 0, -10, -10, std::cos(80 * std::numbers::pi / 180) * 10, 10},
      {"tilted ellipse", 10, 0.5, 0, 0, 90, -5, -10, 5, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TJwcData m;
    ASSERT_TRUE(m.AddEntArc(0, 0, 1, 1, 0, 0, 0, c.r, c.h, c.st, c.et, c.tt));
    m.AddEntPost();
    m.GetMinMaxZahyo();
    EXPECT_NEAR(qm::gExtMinX, c.x0, 1e-5);
    EXPECT_NEAR(qm::gExtMinY, c.y0, 1e-5);
    EXPECT_NEAR(qm::gExtMaxX, c.x1, 1e-5);
    EXPECT_NEAR(qm::gExtMaxY, c.y1, 1e-5);
  }
}

// Bringing an angle into range by repeated steps of 360 would never finish here, because 1e30 -
// 360 is still 1e30 in floating point. Infinities and NaN must not hang the call or spoil the box
// either.
TEST_F(JwcEnt, AnglesFarOutOfRangeEnd) {
  TJwcData m;
  const float inf = std::numeric_limits<float>::infinity();
  ASSERT_TRUE(m.AddEntArc(0, 0, 1, 1, 0, 0, 0, 1, 1, 1e30, 3e38, 0));
  ASSERT_TRUE(m.AddEntArc(0, 0, 1, 1, 0, 0, 0, 1, 1, -1e30, 5, 0));
  ASSERT_TRUE(m.AddEntArc(0, 0, 1, 1, 0, 0, 0, 1, 1, inf, -inf, 0));
  ASSERT_TRUE(m.AddEntArc(0, 0, 1, 1, 0, 0, 0, 1, 1, std::nan(""), 3, 0));
  ASSERT_TRUE(m.AddEntArc(0, 0, 1, 1, 0, 5, 5, 1, 1, 725, 5, 0));
  m.AddEntPost();
  m.GetMinMaxZahyo();
  EXPECT_TRUE(std::isfinite(qm::gExtMinX) && std::isfinite(qm::gExtMaxY));
  EXPECT_NEAR(qm::gExtMaxX, 6, 1e-6);  // the last arc is whole: 725 and 5 are the same angle
}

TEST_F(JwcEnt, PaperSize) {
  // Sizes are landscape, width first. Codes without an entry of their own, here 6, -1 and 15, fall
  // back to the size of code 0.
  struct Case {
    int psize;
    double w, h;
  } cases[] = {{3, 420, 297}, {1, 841, 594}, {4, 297, 210},     {8, 1682, 1189}, {14, 100000, 70732},
               {0, 1189, 841}, {6, 1189, 841}, {-1, 1189, 841}, {15, 1189, 841}};
  for (const auto& c : cases) {
    TJwcData m;
    m.Enthd.psize = c.psize;
    double w = 0, h = 0;
    m.GetPaperSize(w, h);
    EXPECT_EQ(w, c.w) << c.psize;
    EXPECT_EQ(h, c.h) << c.psize;
  }
}

TEST_F(JwcEnt, MoveAndScaleEveryPoint) {
  TJwcData m;
  m.DataDefaultSet();
  ASSERT_TRUE(m.AddEntLine(0, 0, 1, 1, 0, 1, 2, 3, 4));
  ASSERT_TRUE(m.AddEntArc(0, 0, 1, 1, 0, 5, 6, 7, 0.5, 10, 20, 30));
  ASSERT_TRUE(m.AddEntMoji(0, 0, 3, 0, 1, 1, 2, 2, u"m"));
  ASSERT_TRUE(m.AddEntTen(0, 0, 1, 0, -1, -2));
  ASSERT_TRUE(m.AddEntVten(0, 0, 8, 9));
  m.AddEntPost();
  m.MoveEntALL(10, -1);
  EXPECT_EQ(m.EntLine[0].x1, 11.0f);
  EXPECT_EQ(m.EntLine[0].y2, 3.0f);
  EXPECT_EQ(m.EntArc[0].x, 15.0f);
  EXPECT_EQ(m.EntArc[0].y, 5.0f);
  // Moving changes positions only, so the radius stays at 7.
  EXPECT_EQ(m.EntArc[0].r, 7.0f);
  EXPECT_EQ(m.EntMoji[0].x2, 12.0f);
  EXPECT_EQ(m.EntTen[0].y, -3.0f);
  EXPECT_EQ(m.EntVten[1].x, 18.0f);
  EXPECT_EQ(m.EntVten[2].x, 0.0f);  // slots beyond the count stay
  // The opposite move restores the starting coordinates, so the scaled values below can be worked
  // out from those passed to the adders.
  m.MoveEntALL(-10, 1);
  m.ScaleEntALL(0, 0, 2);
  EXPECT_EQ(m.EntLine[0].x1, 2.0f);
  EXPECT_EQ(m.EntLine[0].y2, 8.0f);
  EXPECT_EQ(m.EntArc[0].x, 10.0f);
  EXPECT_EQ(m.EntArc[0].r, 14.0f);
  // The axis ratio and the angles do not depend on size; only the centre and the radius are
  // scaled.
  EXPECT_EQ(m.EntArc[0].h, 0.5f);
  EXPECT_EQ(m.EntArc[0].st, 10.0f);
  EXPECT_EQ(m.EntArc[0].et, 20.0f);
  EXPECT_EQ(m.EntArc[0].tt, 30.0f);
  EXPECT_EQ(m.EntMoji[0].y1, 2.0f);
  EXPECT_EQ(m.EntMoji[0].no, 3);
  EXPECT_EQ(m.EntTen[0].x, -2.0f);
  EXPECT_EQ(m.EntVten[1].y, 18.0f);
  // The first two arguments are the fixed point of the scaling, so the line's x1 = 2 and y2 = 8
  // stay where they are.
  m.ScaleEntALL(2, 8, 0.5);
  EXPECT_EQ(m.EntLine[0].x1, 2.0f);
  EXPECT_EQ(m.EntLine[0].y2, 8.0f);
  EXPECT_EQ(m.EntLine[0].x2, 4.0f);  // 2 + (6 - 2) / 2
}

TEST_F(JwcEnt, LayerStatesGoIntoTheDisplayTable) {
  qm::TgraAttribute att;
  // The table is reached through a global pointer to a local object, so it has to be cleared again
  // before the test ends.
  qm::gJwAttr = &att;
  TJwcData m;
  m.SetGAttLayer();  // no layer tables yet: must not fail
  EXPECT_EQ(att.GetAttrLayerState(0), 1);
  m.DataDefaultSet();
  // group 0: normal; group 1 hidden; group 2 not searchable; group 3 scale 0
  m.EntLgrp[1].dispF = 0;
  m.EntLay[16 + 5].dispF = 1;
  m.EntLgrp[2].srchF = 0;
  m.EntLay[32 + 1].dispF = 0;
  m.EntLay[1].srchF = 0;
  m.EntLay[2].dispF = 0;
  m.EntLay[3].srchF = 0;
  m.EntLay[3].dispF = 0;
  m.EntLay[4].dispF = 2;  // only bit 0 counts
  m.EntLgrp[0].scale = 50;
  m.EntLgrp[3].scale = 0;
  m.EntLgrp[1].name = u"G";
  m.EntLay[16 + 10].name = u"L";
  m.SetGAttLayer();
  // State 1 is normal, 2 not searchable and 3 hidden, and hidden wins when both apply, as on layer
  // 3. A group's setting covers all its layers: 21 is hidden by group 1 although its own flag is
  // on, while 33 is hidden by its own flag in a group that is merely not searchable.
  struct Case {
    int layer, state;
  } cases[] = {{0, 1},  {1, 2},  {2, 3},  {3, 3},  {4, 3},  {16, 3}, {21, 3},
               {31, 3}, {32, 2}, {33, 3}, {47, 2}, {48, 1}, {255, 1}};
  for (const auto& c : cases) EXPECT_EQ(att.GetAttrLayerState(c.layer), c.state) << c.layer;
  // The table holds the reciprocal of the group's scale. Group 3 has scale 0, which cannot be
  // inverted, and gets 1.
  EXPECT_DOUBLE_EQ(att.GetAttrLayerScale(5), 1.0 / 50);
  EXPECT_DOUBLE_EQ(att.GetAttrLayerScale(16), 1.0);
  EXPECT_DOUBLE_EQ(att.GetAttrLayerScale(48), 1.0);
  // Layer 26 is layer 10 of group 1; the group number is shown in square brackets and the layer
  // number as a hexadecimal digit in round ones.
  EXPECT_EQ(att.GetAttrLayerGName(26), u"[1] G");
  EXPECT_EQ(att.GetAttrLayerName(26), u"(A) L");
  qm::gJwAttr = nullptr;
  m.SetGAttLayer();  // no table: nothing to do
}
