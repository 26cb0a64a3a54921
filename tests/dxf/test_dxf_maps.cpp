// Colour palette, colour / line-type / lineweight maps and the layer counter.
#include <gtest/gtest.h>

#include <set>

#include "core/Func_2.h"
#include "dxf/DxfMaps.h"

namespace {

struct Rgb {
  int r, g, b;
};

uint32_t Argb(Rgb c) { return 0xFF000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b); }

class DxfPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override { InitDxfPalette(); }
};

TEST_F(DxfPaletteTest, BasicEntriesHueRowsAndGreys) {
  const struct {
    int aci;
    Rgb rgb;
  } kRows[] = {
      {0, {255, 255, 255}}, {1, {255, 0, 0}},     {2, {255, 255, 0}},   {3, {0, 255, 0}},
      {4, {0, 255, 255}},   {5, {0, 0, 255}},     {6, {255, 0, 255}},   {7, {0, 0, 0}},
      {8, {128, 128, 128}}, {9, {192, 192, 192}},
      // the red row
      {10, {255, 0, 0}}, {11, {255, 127, 127}}, {12, {165, 0, 0}}, {13, {165, 82, 82}}, {14, {127, 0, 0}},
      {15, {127, 63, 63}}, {16, {76, 0, 0}}, {17, {76, 38, 38}}, {18, {38, 0, 0}}, {19, {38, 19, 19}},
      // the orange row, with the pale shade of 165 that does not follow the rule
      {30, {255, 127, 0}}, {31, {255, 191, 127}}, {32, {165, 82, 0}}, {33, {165, 124, 82}}, {34, {127, 63, 0}},
      {35, {127, 95, 63}}, {36, {76, 38, 0}}, {37, {76, 57, 38}}, {38, {38, 19, 0}}, {39, {38, 28, 19}},
      // last hue row
      {240, {255, 0, 63}}, {241, {255, 127, 159}},
      // greys: 255 is lighter than 254's neighbour below it
      {250, {0, 0, 0}}, {251, {45, 45, 45}}, {252, {91, 91, 91}}, {253, {137, 137, 137}},
      {254, {183, 183, 183}}, {255, {179, 179, 179}},
  };
  for (const auto& row : kRows) EXPECT_EQ(DxfPalette[row.aci], Argb(row.rgb)) << "ACI " << row.aci;
}

TEST_F(DxfPaletteTest, PaleShadeExceptionsTouchExactlyTheirTwelveEntries) {
  // In the shade 165 a full-shade channel 82 pales to 124 and 124 to 145
  // (the rule (c + 165) / 2 would give 123 and 144).
  const std::set<int> kTouched = {33, 43, 63, 73, 113, 123, 143, 153, 193, 203, 223, 233};
  for (int h = 0; h < 24; ++h) {
    const int full = 10 + 10 * h + 2, pale = full + 1;
    bool touched = false;
    for (int shift : {16, 8, 0}) {
      const int c = (DxfPalette[full] >> shift) & 0xFF;
      const int p = (DxfPalette[pale] >> shift) & 0xFF;
      const int expect = c == 82 ? 124 : c == 124 ? 145 : (c + 165) / 2;
      EXPECT_EQ(p, expect) << "ACI " << pale;
      touched |= c == 82 || c == 124;
    }
    EXPECT_EQ(touched, kTouched.count(pale) == 1) << "ACI " << pale;
  }
  EXPECT_EQ(DxfPalette[43], Argb({165, 145, 82}));
}

TEST_F(DxfPaletteTest, RgbToAciCases) {
  const struct {
    uint32_t c;
    int aci;
  } kCases[] = {
      {0xFFFFFFFF, 7},             // white is entry 0, shown as 7
      {0xFF000000, 7},             // black
      {0xFFFF0000, 1},             // red: entry 1 before its twin 10
      {0xFF808080, 8},             //
      {0xFFFE0000, 1},             // no exact entry: nearest, first of equal distance
      {0x00FF0000, 1},             // not opaque: never exact, mapped by its channels
      {0xFFA57C52, 33},            // an exception entry found exactly
      {0xFFB3B3B3, 255},           // the last grey
      {0xFF010101, 7},             // nearest to entry 7 / 250 (7 first)
      {Argb({165, 124, 83}), 33},  //
      {0xFF0000FE, 5},
  };
  for (const auto& k : kCases) EXPECT_EQ(RgbToAci(k.c), k.aci) << std::hex << k.c;
}

TEST_F(DxfPaletteTest, RgbToAciNearestUsesDifferencesOfSquares) {
  // (100, 0, 0): |100^2 - 76^2| = 4224 to entry 16 (76, 0, 0); |100^2 - 127^2| = 6129
  // to entry 14. Plain squared differences would also pick 16, so use a case
  // where they differ: (60, 0, 0) is 22 from 38 and 16 from 76 by difference,
  // but 2156 from 38^2 and 2176 from 76^2 by differences of squares.
  EXPECT_EQ(RgbToAci(Argb({60, 0, 0})), 18);
}

TEST_F(DxfPaletteTest, RgbToAciAnswersSurviveRebuildingThePalette) {
  const int first = RgbToAci(0xFF123456);
  InitDxfPalette();
  EXPECT_EQ(RgbToAci(0xFF123456), first);
  EXPECT_GE(first, 1);
  EXPECT_LE(first, 255);
}

TEST(DxfMaps, JwcColorToAci) {
  const int kExpect[] = {7, 4, 7, 3, 2, 6, 5, 7, 7, 7};  // pen colours 0 to 9
  for (int n = 0; n < 10; ++n) EXPECT_EQ(JwcColorToAci(n), kExpect[n]) << n;
  EXPECT_EQ(JwcColorToAci(-1), 7);
  EXPECT_EQ(JwcColorToAci(1000), 7);
}

// One table per map over the whole input range: [lo, hi] -> n + add (or a fixed value).
struct Band {
  int lo, hi;
  bool offset;
  int value;
};

int Expected(const std::vector<Band>& bands, int n, int otherwise) {
  for (const auto& b : bands)
    if (n >= b.lo && n <= b.hi) return b.offset ? n + b.value : b.value;
  return otherwise;
}

TEST(DxfMaps, LineTypeMapsOverTheirWholeRange) {
  const std::vector<Band> kJwc = {{1, 9, true, 0}, {11, 18, true, -1}};
  const std::vector<Band> kJww = {{1, 9, true, 0}, {11, 19, true, -1}, {31, 31, false, 1},
                                  {32, 45, true, -13}, {46, 46, false, 1}, {47, 62, true, -14}};
  for (int n = -300; n <= 300; ++n) {
    EXPECT_EQ(JwcLtypeToDxf(n), Expected(kJwc, n, 1)) << n;
    EXPECT_EQ(JwwLtypeToDxf(n), Expected(kJww, n, 1)) << n;
  }
  // Landmarks, so the table above cannot drift with the code.
  EXPECT_EQ(JwwLtypeToDxf(32), 19);
  EXPECT_EQ(JwwLtypeToDxf(45), 32);
  EXPECT_EQ(JwwLtypeToDxf(47), 33);
  EXPECT_EQ(JwwLtypeToDxf(62), 48);
  EXPECT_EQ(JwcLtypeToDxf(18), 17);
  EXPECT_EQ(JwcLtypeToDxf(10), 1);
  EXPECT_EQ(JwcLtypeToDxf(19), 1);
}

TEST(DxfMaps, WidthToLineWeightOverItsWholeRange) {
  const std::vector<Band> kBands = {
      {-1000000, -1, false, 5}, {0, 0, false, 0},     {1, 7, false, 5},       {8, 11, false, 9},
      {12, 14, false, 13},      {15, 16, false, 15},  {17, 19, false, 18},    {20, 22, false, 20},
      {23, 27, false, 25},      {28, 32, false, 30},  {33, 37, false, 35},    {38, 45, false, 40},
      {46, 51, false, 50},      {52, 56, false, 53},  {57, 65, false, 60},    {66, 75, false, 70},
      {76, 85, false, 80},      {86, 95, false, 90},  {96, 103, false, 100},  {104, 113, false, 106},
      {114, 130, false, 120},   {131, 149, false, 140}, {150, 179, false, 158}, {180, 205, false, 200},
  };
  for (int w = -50; w <= 400; ++w) EXPECT_EQ(WidthToLineWeight(w), Expected(kBands, w, 211)) << w;
  EXPECT_EQ(WidthToLineWeight(INT32_MIN), 5);
  EXPECT_EQ(WidthToLineWeight(INT32_MAX), 211);
}

// ---- TJwLayerCount --------------------------------------------------------------

TEST(DxfLayerCount, JwwMostUsedColourAndLineTypePerLayer) {
  InitDxfPalette();
  TJwLayerCount lc;
  lc.JWW_Init();
  ASSERT_EQ(lc.cn.size(), 256u);
  EXPECT_EQ(lc.cn[0].coln, 265);
  EXPECT_EQ(lc.cn[0].ltpn, 49);
  // Layer 53 (group 3, layer 5): red twice, blue once; pen style 2 (DOT) twice.
  lc.JWW_CountUp(3, 5, 0xFFFF0000, 2);
  lc.JWW_CountUp(3, 5, 0xFF0000FF, -1);  // no line type counted
  lc.JWW_CountUp(3, 5, 0xFFFF0000, 2);
  lc.JWW_CountUp(3, 5, 0xFFFFFF00, 62);
  // Layer 0: a tie between blue (5) and red (1): the lower ACI number wins.
  lc.JWW_CountUp(0, 0, 0xFF0000FF, 3);
  lc.JWW_CountUp(0, 0, 0xFFFF0000, 5);
  // Out of range: ignored.
  lc.JWW_CountUp(16, 0, 0xFFFF0000, 1);
  lc.JWW_CountUp(0, 16, 0xFFFF0000, 1);
  lc.JWW_CountUp(-1, 0, 0xFFFF0000, 1);
  lc.gnmaxr = 0;
  lc.CaluMax();

  EXPECT_EQ(lc.cn[53].colman + 1, 1);
  EXPECT_EQ(lc.cn[53].colmax, 2);
  EXPECT_EQ(lc.cn[53].ltpman + 1, 2);
  EXPECT_EQ(lc.cn[53].ltpmax, 2);
  EXPECT_EQ(lc.cn[53].ltp[47], 1);  // pen style 62 -> line type 48
  EXPECT_EQ(lc.cn[0].colman + 1, 1);
  EXPECT_EQ(lc.cn[0].ltpman + 1, 3);
  EXPECT_EQ(lc.cn[1].colman, -1);  // nothing counted
  EXPECT_EQ(lc.cn[1].ltpman, -1);
  EXPECT_EQ(lc.gn[3], 4);
  EXPECT_EQ(lc.gn[0], 2);
  EXPECT_EQ(lc.gnmax, 3);  // group 0 is left out of the search
}

TEST(DxfLayerCount, JwcCountsAndPenColourTwoIsBlack) {
  TJwLayerCount lc;
  lc.JWC_Init();
  EXPECT_EQ(lc.cn[0].coln, 7);
  EXPECT_EQ(lc.cn[0].ltpn, 17);
  for (int i = 0; i < 3; ++i) lc.JWC_CountUp(37, 2, 18);
  lc.JWC_CountUp(37, 1, 1);
  lc.JWC_CountUp(256, 1, 1);  // ignored
  lc.JWC_CountUp(-1, 1, 1);   // ignored
  lc.CaluMax();
  EXPECT_EQ(lc.cn[37].colman, 6);  // ACI 7, as a layer without entities gets
  EXPECT_EQ(lc.cn[37].ltpman + 1, 17);
  EXPECT_EQ(lc.gn[2], 4);
  EXPECT_EQ(lc.gnmax, 2);
}

TEST(DxfLayerCount, BusiestGroupWhenNothingWasCounted) {
  const struct {
    int gnmaxr, gnmax;
  } kCases[] = {{0, 1}, {-1, 0}, {5, 0}, {15, 0}};
  for (const auto& k : kCases) {
    TJwLayerCount lc;
    lc.JWW_Init();
    lc.gnmaxr = k.gnmaxr;
    lc.CaluMax();
    EXPECT_EQ(lc.gnmax, k.gnmax) << k.gnmaxr;
  }
}

TEST(DxfLayerCount, InitialisingAgainClearsAndResizes) {
  InitDxfPalette();
  TJwLayerCount lc;
  lc.JWW_Init();
  lc.JWW_CountUp(1, 1, 0xFFFF0000, 1);
  lc.gnmaxr = 4;
  lc.CaluMax();
  lc.JWC_Init();
  EXPECT_EQ(lc.gnmax, -1);
  EXPECT_EQ(lc.gnmaxr, -1);
  EXPECT_EQ(lc.gn[1], 0);
  EXPECT_EQ(lc.cn[17].col.size(), 7u);
  EXPECT_EQ(lc.cn[17].ltp.size(), 17u);
  EXPECT_EQ(lc.cn[17].col[0], 0);
}

TEST(DxfLayerCount, CountingBeforeAnyInitialisationIsHarmless) {
  InitDxfPalette();
  TJwLayerCount lc;  // no slots yet
  lc.JWW_CountUp(1, 1, 0xFFFF0000, 1);
  lc.JWC_CountUp(3, 1, 1);
  lc.CaluMax();
  EXPECT_EQ(lc.cn[17].colman, -1);
  EXPECT_EQ(lc.gn[1], 1);
}

}  // namespace
