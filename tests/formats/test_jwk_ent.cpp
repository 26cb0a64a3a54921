// JWK builders and geometry: stored coordinates are world coordinates times the scale.
#include <gtest/gtest.h>

#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "formats/JwkUnit.h"
#include "formats/jwctype.h"

namespace {

// Builds JWK symbols in memory and checks what the builders, AddEntPost and the move, scale and
// layer calls do to them. Entities enter through the AddEnt calls; AddEntPost then trims the
// arrays, sets the header counts and measures the extents into the qm::gExt globals. The fixture
// gives those globals a 400 by 400 box before each test, so leftovers from another test cannot
// pass for a result.
class JwkEnt : public ::testing::Test {
 protected:
  void SetUp() override {
    JwcTypeInit();
    qm::gExtMinX = qm::gExtMinY = 0;
    qm::gExtMaxX = qm::gExtMaxY = 400;
  }
};

}  // namespace

TEST_F(JwkEnt, PostMeasuresFromTheOriginAndSetsTheDisplayScale) {
  struct Case {
    float scale;
    double maxX;
  } cases[] = {{1, 30}, {2, 15}, {0.5f, 60}};
  for (const auto& c : cases) {
    TJwkData m;
    m.Enthd.scale = c.scale;
    // The line runs from x 10 to 30, yet the expected minimum is 0, because the origin belongs to
    // the box. At scale 2 the stored 30 is 15 in world units, and the display scale becomes 100 /
    // 15.
    ASSERT_TRUE(m.AddEntLine(0, 0, 1, 1, 0, 10, 0, 30, 0));
    ASSERT_TRUE(m.AddEntPost());
    EXPECT_EQ(qm::gExtMinX, 0.0) << c.scale;
    EXPECT_EQ(qm::gExtMinY, 0.0);
    EXPECT_DOUBLE_EQ(qm::gExtMaxX, c.maxX);
    EXPECT_EQ(qm::gExtMaxY, 0.0);
    EXPECT_EQ(m.Enthd.dispScale, static_cast<float>(100.0 / c.maxX));
    EXPECT_EQ(m.Enthd.lineCount, 1);
    EXPECT_EQ(m.EntLine.size(), 1u);
  }
}

TEST_F(JwkEnt, PostOnAnEmptySymbolChangesNothing) {
  TJwkData m;
  // A marker value: with no entities, neither it nor the extents from SetUp may change.
  m.Enthd.dispScale = 3;
  ASSERT_TRUE(m.AddEntPost());
  EXPECT_EQ(m.Enthd.dispScale, 3.0f);
  EXPECT_EQ(qm::gExtMaxX, 400.0);
  // Everything at the origin: the box is widened, and the side of 20 sets the scale.
  ASSERT_TRUE(m.AddEntTen(0, 0, 1, 0, 0, 0));
  ASSERT_TRUE(m.AddEntPost());
  EXPECT_EQ(qm::gExtMinX, -10.0);
  // The box runs from -10 to 10, and 100 / 20 gives 5.
  EXPECT_EQ(m.Enthd.dispScale, 5.0f);
}

TEST_F(JwkEnt, ExtentsTakeEveryKindButZeroLengthTexts) {
  TJwkData m;
  m.Enthd.scale = 2;
  ASSERT_TRUE(m.AddEntArc(0, 0, 1, 1, 0, 10, 10, 4, 1, 0, 0, 0));
  ASSERT_TRUE(m.AddEntTen(0, 0, 1, 0, -6, 2));
  // This text starts and ends at the same point, so it is left out. Counted, it would push the
  // maximum to 100 / 2 = 50.
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 100, 100, 100, 100, u"z"));
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 2, -8, 4, -8, u"t"));
  ASSERT_TRUE(m.AddEntPost());
  // Stored values are halved by the scale: the point at x -6 gives -3, the text at y -8 gives -4,
  // and the arc reaches 10 + 4 = 14, which gives 7.
  EXPECT_DOUBLE_EQ(qm::gExtMinX, -3);
  EXPECT_DOUBLE_EQ(qm::gExtMinY, -4);
  EXPECT_DOUBLE_EQ(qm::gExtMaxX, 7);
  EXPECT_DOUBLE_EQ(qm::gExtMaxY, 7);
}

TEST_F(JwkEnt, MoveIsInWorldUnitsAndScaleInStoredUnits) {
  TJwkData m;
  m.Enthd.scale = 2;
  ASSERT_TRUE(m.AddEntLine(0, 0, 1, 1, 0, 1, 1, 3, 1));
  ASSERT_TRUE(m.AddEntArc(0, 0, 1, 1, 0, 5, 0, 2, 1, 0, 90, 0));
  ASSERT_TRUE(m.AddEntTen(0, 0, 1, 0, 0, 4));
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 7, 0, 9, 0, u"m"));
  ASSERT_TRUE(m.AddEntPost());
  // One world unit is two stored units at scale 2, so the line start goes from 1 to 3.
  m.MoveEntALL(1, 0);
  EXPECT_EQ(m.EntLine[0].x1, 3.0f);
  EXPECT_EQ(m.EntLine[0].x2, 5.0f);
  EXPECT_EQ(m.EntLine[0].y1, 1.0f);
  EXPECT_EQ(m.EntArc[0].x, 7.0f);
  EXPECT_EQ(m.EntTen[0].x, 2.0f);
  EXPECT_EQ(m.EntMoji[0].x2, 11.0f);
  m.MoveEntALL(-1, 0);
  // The centre 1 is a stored coordinate: the arc at x 5 goes to 1 + (5 - 1) * 2 = 9. Taken as a
  // world coordinate it would be 2 stored units and give 8. Radii grow too, angles do not.
  m.ScaleEntALL(1, 0, 2);
  EXPECT_EQ(m.EntLine[0].x1, 1.0f);
  EXPECT_EQ(m.EntLine[0].x2, 5.0f);
  EXPECT_EQ(m.EntLine[0].y1, 2.0f);
  EXPECT_EQ(m.EntArc[0].x, 9.0f);
  EXPECT_EQ(m.EntArc[0].r, 4.0f);
  EXPECT_EQ(m.EntArc[0].et, 90.0f);
  EXPECT_EQ(m.EntTen[0].y, 8.0f);
  EXPECT_EQ(m.EntMoji[0].x1, 13.0f);
}

TEST_F(JwkEnt, LayerStatesAreAllShownAtTheSymbolScale) {
  qm::TgraAttribute att;
  // Layer 7 starts with values other than those expected, so the call must overwrite them.
  att.SetAttrLayer(7, 3, 9.0);
  qm::gJwAttr = &att;
  TJwkData m;
  m.Enthd.scale = 4;
  m.SetGAttLayer();
  for (int i : {0, 7, 128, 255}) {
    EXPECT_EQ(att.GetAttrLayerState(i), 1) << i;
    EXPECT_DOUBLE_EQ(att.GetAttrLayerScale(i), 0.25) << i;
  }
  // A scale of 0 has no reciprocal, so the layers get 1.0.
  m.Enthd.scale = 0;
  m.SetGAttLayer();
  EXPECT_DOUBLE_EQ(att.GetAttrLayerScale(3), 1.0);
  // The global must not keep pointing at the local att after the test. The call that follows has
  // to cope with having no attribute object.
  qm::gJwAttr = nullptr;
  m.SetGAttLayer();
}

TEST_F(JwkEnt, BuildersFollowTheDrawingRules) {
  TJwkData m;
  // The arrays grow in steps, so 201 texts leave 400 slots until AddEntPost trims them. Group 16
  // and layer -1 are out of range and become 0, and text type 0 becomes 10.
  for (int i = 0; i < 201; ++i) ASSERT_TRUE(m.AddEntMoji(16, -1, 0, 0x002, 0, 0, 1, 0, u"x"));
  EXPECT_EQ(m.EntMoji.size(), 400u);
  // Group 3 and layer 4 give 3 * 16 + 4 = 52. Colours and line types outside their ranges, here
  // and in the next two calls, become 1.
  ASSERT_TRUE(m.AddEntLine(3, 4, 257, 10, 0x010, 0, 0, 1, 1));
  ASSERT_TRUE(m.AddEntArc(1, 1, 0, 19, 0x001, 0, 0, 1, 1, 0, 0, 0));
  ASSERT_TRUE(m.AddEntTen(2, 2, 9, 0x002, 0, 0));
  ASSERT_TRUE(m.AddEntPost());
  EXPECT_EQ(m.EntMoji.size(), 201u);
  EXPECT_EQ(m.Enthd.mojiCount, 201);
  EXPECT_EQ(m.EntMoji[0].lay, 0);
  EXPECT_EQ(m.EntMoji[0].no, 10);
  EXPECT_EQ(m.EntMoji[0].flg1, 0x10);
  EXPECT_EQ(m.EntMoji[0].flg2, 0x40);
  EXPECT_EQ(m.EntLine[0].lay, 52);
  EXPECT_EQ(m.EntLine[0].col, 1);
  EXPECT_EQ(m.EntLine[0].typ, 1);
  EXPECT_EQ(m.EntLine[0].flg3, 0x90);
  EXPECT_EQ(m.EntArc[0].col, 1);
  EXPECT_EQ(m.EntArc[0].typ, 1);
  EXPECT_EQ(m.EntArc[0].flg2, 0x20);
  EXPECT_EQ(m.EntTen[0].col, 1);
  EXPECT_EQ(m.EntTen[0].flg1, 0x40);
}
