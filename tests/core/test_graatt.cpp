// Operations of the display attribute table: slot mapping, layers, colours
// through the print mode, line-type patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// The channels are not masked, so each must lie in 0..255 or it spills into its neighbour.
uint32_t Argb(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0xFF) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// A colour and a width must not be interchangeable: an int that is neither
// uint32_t nor double is refused rather than taken as one of them.
template <class T>
concept SetsColourWith = requires(TgraAttribute& a, T v) { a.SetAttrCol(1, v); };
// These templates ask whether a call compiles with a given type. To C++ the conversions from int
// to uint32_t and to double rank equally, so with only those two overloads the call is ambiguous
// and the concept is false.
template <class T>
concept SetsColourWidthWith = requires(TgraAttribute& a, T v) { a.SetAttrCol(1, v, 0.5); };
template <class T>
concept SetsSlotColourWith = requires(TgraAttribute& a, T v) { a.SetAttrCol_(1, v); };
// Checked at compile time: an overload that quietly accepted an int would stop the build here.
static_assert(SetsColourWith<uint32_t>);
static_assert(SetsColourWith<double>);
static_assert(!SetsColourWith<int>);
static_assert(!SetsColourWith<int64_t>);
static_assert(!SetsColourWith<uint16_t>);
static_assert(SetsColourWidthWith<uint32_t>);
static_assert(!SetsColourWidthWith<int>);
static_assert(!SetsSlotColourWith<int>);

}  // namespace

// Two ranges share one table without gaps: 1..9 go to slots 0..8 and 101..356 to slots 9..264,
// that is, number - 92. Everything else gives -1, including the numbers between the ranges.
TEST(GraAtt, ColourNumberToSlot) {
  struct Case {
    int32_t jn, slot;
  };
  const Case cases[] = {{-1, -1}, {0, -1},   {1, 0},    {5, 4},     {9, 8},     {10, -1},
                        {100, -1}, {101, 9}, {116, 24}, {117, 25},  {356, 264}, {357, -1},
                        {1000, -1}, {std::numeric_limits<int32_t>::min(), -1}};
  for (const Case& c : cases) EXPECT_EQ(TgraAttribute::ColNoToIndex(c.jn), c.slot) << c.jn;
}

// Three ranges are packed together: 1..9 become number - 1, 11..19 number - 2 and 31..62 number -
// 13. Line type 45 is therefore slot 32, and 62 is the last slot, 49.
TEST(GraAtt, LineTypeNumberToSlot) {
  struct Case {
    int32_t jn, slot;
  };
  const Case cases[] = {{0, -1},  {1, 0},   {9, 8},   {10, -1}, {11, 9},  {15, 13},
                        {16, 14}, {19, 17}, {20, -1}, {25, -1}, {30, -1}, {31, 18},
                        {45, 32}, {62, 49}, {63, -1}, {-5, -1}};
  for (const Case& c : cases) EXPECT_EQ(TgraAttribute::TypNoToIndex(c.jn), c.slot) << c.jn;
}

// A missing slot is not an error for the getters. Colours fall back to the background, widths to
// 0, point radii to 0.1 and patterns to no elements, so a caller can draw with an unknown number
// without checking first.
TEST(GraAtt, NumbersWithoutSlotGiveDefaults) {
  TgraAttribute a;
  for (int32_t jn : {0, 10, 100, 357, -1}) {
    EXPECT_EQ(a.GetAttrColcol(jn), kWhite) << jn;
    EXPECT_EQ(a.GetAttrColwid(jn), 0.0) << jn;
    EXPECT_EQ(a.GetAttrColten(jn), 0.1) << jn;
  }
  a.SetBackColor(1);
  EXPECT_EQ(a.GetAttrColcol(10), kBlack);  // follows the background
  // The names ending in an underscore take the slot directly. Slot 265 is the first one past the
  // colour table.
  for (int32_t n : {-1, 265, 1000}) {
    EXPECT_EQ(a.GetAttrColcol_(n), kBlack) << n;
    EXPECT_EQ(a.GetAttrColwid_(n), 0.0) << n;
    EXPECT_EQ(a.GetAttrColten_(n), 0.1) << n;
  }
  for (int32_t jn : {0, 10, 20, 30, 63}) {
    EXPECT_EQ(a.GetAttrTypseg(jn), 0) << jn;
    EXPECT_EQ(a.GetAttrTypamp(jn), 0.0) << jn;
    EXPECT_EQ(a.GetAttrTyppit(jn), 0.0) << jn;
    EXPECT_EQ(a.GetAttrTyppa1(jn, 0), 0.0) << jn;
  }
  for (int32_t n : {-1, 50}) {
    EXPECT_EQ(a.GetAttrTypseg_(n), 0);
    EXPECT_EQ(a.GetAttrTyppit_(n), 0.0);
  }
}

TEST(GraAtt, SettersRefuseOutOfRangeSlotsAndNumbers) {
  TgraAttribute a;
  // An untouched table serves as the reference, so the expected defaults need not be repeated
  // here.
  const TgraAttribute fresh;
  for (int32_t n : {-1, 265, 100000}) {
    a.SetAttrCol_(n, 0xFF010203u, 9.0, 9.0);
    a.SetAttrCol_(n, 9.0);
  }
  for (int32_t jn : {0, 10, 357}) a.SetAttrCol(jn, 0xFF010203u, 9.0, 9.0);
  for (int32_t n : {-1, 50}) {
    a.SetAttrTypseg_(n, 3);
    a.SetAttrTypamp_(n, 3.0);
    const double p[3] = {1, 2, 3};
    a.SetAttrTyppat_(n, p);
    a.SetAttrTyppa1_(n, 0, 7.0);
    a.SetAttrTypPit_(n);
  }
  for (int32_t jn : {0, 20, 63}) a.SetAttrTypseg(jn, 3);
  for (int32_t n : {-1, 256}) {
    a.SetAttrLayer(n, 2, 3.0, u"g", u"l");
    a.SetAttrLayer(n, 2);
  }
  // All slots are compared and not just the edges, because a bad number could also be mapped to a
  // valid slot and change that one.
  for (int32_t s = 0; s < 265; ++s) {
    EXPECT_EQ(a.jwvCol[s].color, fresh.jwvCol[s].color);
    EXPECT_EQ(a.jwvCol[s].width, fresh.jwvCol[s].width);
    EXPECT_EQ(a.jwvCol[s].ten_r, fresh.jwvCol[s].ten_r);
  }
  for (int32_t s = 0; s < 50; ++s) {
    EXPECT_EQ(a.jwvTyp[s].seg, fresh.jwvTyp[s].seg);
    EXPECT_EQ(a.jwvTyp[s].amp, fresh.jwvTyp[s].amp);
  }
  // The layers next to the refused numbers -1 and 256 must still have their default state.
  EXPECT_EQ(a.GetAttrLayerState(0), 1);
  EXPECT_EQ(a.GetAttrLayerState(255), 1);
}

// The type of the second argument picks the overload: uint32_t sets the colour, double sets the
// width. Fields that are not passed keep their values, so a caller can change the colour without
// knowing the width.
TEST(GraAtt, SetAttrColOverloadsTouchOnlyTheirFields) {
  TgraAttribute a;
  a.SetAttrCol(3, 0xFF0A0B0Cu, 0.7, 0.8);
  EXPECT_EQ(a.GetAttrColcol(3), 0xFF0A0B0Cu);
  EXPECT_EQ(a.GetAttrColwid(3), 0.7);
  EXPECT_EQ(a.GetAttrColten(3), 0.8);
  a.SetAttrCol(3, 0xFF111111u, 0.9);
  EXPECT_EQ(a.GetAttrColcol(3), 0xFF111111u);
  EXPECT_EQ(a.GetAttrColwid(3), 0.9);
  EXPECT_EQ(a.GetAttrColten(3), 0.8);
  a.SetAttrCol(3, 0xFF222222u);
  EXPECT_EQ(a.GetAttrColcol(3), 0xFF222222u);
  EXPECT_EQ(a.GetAttrColwid(3), 0.9);
  // Two doubles mean width and point radius; the colour set just before must survive.
  a.SetAttrCol(3, 1.5, 2.5);
  EXPECT_EQ(a.GetAttrColcol(3), 0xFF222222u);
  EXPECT_EQ(a.GetAttrColwid(3), 1.5);
  EXPECT_EQ(a.GetAttrColten(3), 2.5);
  a.SetAttrCol(3, 3.5);
  EXPECT_EQ(a.GetAttrColcol(3), 0xFF222222u);
  EXPECT_EQ(a.GetAttrColwid(3), 3.5);
  EXPECT_EQ(a.GetAttrColten(3), 2.5);

  // By number and by slot reach the same slot; the last SXF colour too.
  a.SetAttrCol_(264, 0xFF333333u, 4.0, 5.0);
  // Number 356 and slot 264 are the same entry, since 356 - 92 = 264.
  EXPECT_EQ(a.GetAttrColcol(356), 0xFF333333u);
  EXPECT_EQ(a.GetAttrColwid(356), 4.0);
  EXPECT_EQ(a.GetAttrColten(356), 5.0);
  a.SetAttrCol(101, 0xFF444444u);
  EXPECT_EQ(a.GetAttrColcol_(9), 0xFF444444u);
  // Neighbours untouched.
  EXPECT_EQ(a.GetAttrColcol(2), kBlack);
  EXPECT_EQ(a.GetAttrColcol(102), 0xFFFF0000u);
}

TEST(GraAtt, PrintModeThresholds) {
  // A threshold of -1 switches its rule off. The sk0 rule turns each colour white or black: white
  // needs every channel plus sk0 above 255. The sk1 rule (slots 0..8) and sk2 rule (slots 9..264)
  // turn a colour black if every channel plus the threshold reaches 255, and otherwise leave it
  // alone.
  struct Case {
    const char* what;
    int32_t sk0, sk1, sk2;
    int32_t slot;
    uint32_t stored, want;
  };
  const uint32_t light = Argb(250, 250, 250);
  // The limits differ by one: with a threshold of 10, a channel of 245 is too dark for sk0 but
  // light enough for sk1. The rules run in order, so a light basic pen first becomes white through
  // sk0 and then black through sk1. Pure white stays white even when sk0 is 0. A replaced colour
  // also gets full alpha.
  const Case cases[] = {
      {"sk0: all channels white", 10, -1, -1, 9, light, kWhite},
      {"sk0: one channel too dark", 10, -1, -1, 9, Argb(240, 250, 250), kBlack},
      {"sk0: pure white", 0, -1, -1, 0, Argb(255, 255, 255), kWhite},
      {"sk0: 245 + 10 is not above 255", 10, -1, -1, 0, Argb(245, 255, 255), kBlack},
      {"sk0: 246 + 10 is above 255", 10, -1, -1, 0, Argb(246, 255, 255), kWhite},
      {"sk0: dark colour", 10, -1, -1, 3, Argb(0, 128, 255), kBlack},
      {"sk1: light basic pen to black", -1, 10, -1, 0, Argb(246, 246, 246), kBlack},
      {"sk1: 244 + 10 below 255 stays", -1, 10, -1, 0, Argb(244, 250, 250), Argb(244, 250, 250)},
      {"sk1: last basic pen", -1, 10, -1, 8, Argb(250, 250, 250), kBlack},
      {"sk1 does not reach SXF slots", -1, 10, -1, 9, Argb(246, 246, 246), Argb(246, 246, 246)},
      {"sk2: light SXF colour to black", -1, -1, 10, 9, Argb(246, 246, 246), kBlack},
      {"sk1: red channel exactly at the limit", -1, 10, -1, 2, Argb(245, 255, 255), kBlack},
      {"sk1: green channel exactly at the limit", -1, 10, -1, 2, Argb(255, 245, 255), kBlack},
      {"sk1: one channel short", -1, 10, -1, 2, Argb(255, 244, 255), Argb(255, 244, 255)},
      {"sk2: last SXF slot", -1, -1, 10, 264, Argb(255, 255, 245), kBlack},
      {"sk2 does not reach basic pens", -1, -1, 10, 0, Argb(246, 246, 246), Argb(246, 246, 246)},
      {"sk0 white then sk1 black", 10, 10, -1, 0, light, kBlack},
      {"sk0 black stays black with sk1", 10, 10, -1, 0, Argb(10, 20, 30), kBlack},
      {"alpha kept when nothing replaces", -1, 10, -1, 0, Argb(1, 2, 3, 0x80), Argb(1, 2, 3, 0x80)},
      {"alpha replaced by sk0", 10, -1, -1, 0, Argb(250, 250, 250, 0x80), kWhite},
      {"huge sk0 does not overflow", std::numeric_limits<int32_t>::max(), -1, -1, 0,
       Argb(0, 0, 0), kWhite},
      {"huge sk1 does not overflow", -1, std::numeric_limits<int32_t>::max(), -1, 0,
       Argb(0, 0, 0), kBlack},
  };
  // Each case starts with a new table. The colour is stored once, and the answer then depends only
  // on the mode set afterwards.
  for (const Case& c : cases) {
    TgraAttribute a;
    a.SetAttrCol_(c.slot, c.stored);
    // Off: the stored colour whatever the thresholds.
    a.SetPrintMode(false, c.sk0, c.sk1, c.sk2);
    EXPECT_EQ(a.GetAttrColcol_(c.slot), c.stored) << c.what;
    a.SetPrintMode(true, c.sk0, c.sk1, c.sk2);
    EXPECT_EQ(a.GetAttrColcol_(c.slot), c.want) << c.what;
  }
}

TEST(GraAtt, PrintModeThroughColourNumbersAndState) {
  TgraAttribute a;
  // Number 9 is the last basic pen, so sk1 still applies to it.
  a.SetAttrCol(9, Argb(250, 250, 250));
  a.SetPrintMode(true, -1, 10, -1);
  EXPECT_EQ(a.GetAttrColcol(9), kBlack);
  EXPECT_EQ(a.GetAttrColcol(357), kWhite);  // no slot: background, untouched by print mode
  int32_t s0 = 0, s1 = 0, s2 = 0;
  EXPECT_TRUE(a.GetPrintMode(s0, s1, s2));
  EXPECT_EQ(s0, -1);
  EXPECT_EQ(s1, 10);
  EXPECT_EQ(s2, -1);
  // The thresholds are stored even while the mode is off, and GetPrintMode returns them together
  // with the switch.
  a.SetPrintMode(false, 1, 2, 3);
  EXPECT_FALSE(a.GetPrintMode(s0, s1, s2));
  EXPECT_EQ(s0, 1);
  EXPECT_EQ(s1, 2);
  EXPECT_EQ(s2, 3);
}

TEST(GraAtt, BackgroundSchemeAndSwitches) {
  TgraAttribute a;
  a.SetBackColor(1);
  EXPECT_EQ(a.GetBackColorNo(), 1);
  EXPECT_EQ(a.GetBackColor(), kBlack);
  EXPECT_EQ(a.GetForeColor(), kWhite);
  // Only 0 and 1 are accepted. Other numbers are ignored, so the scheme chosen before stays.
  a.SetBackColor(2);
  a.SetBackColor(-1);
  EXPECT_EQ(a.GetBackColorNo(), 1);
  EXPECT_EQ(a.GetBackColor(), kBlack);
  a.SetBackColor(0);
  EXPECT_EQ(a.GetBackColorNo(), 0);
  EXPECT_EQ(a.GetBackColor(), kWhite);
  EXPECT_EQ(a.GetForeColor(), kBlack);

  // These switches keep only 0 or 1: any other number, even a negative one, is stored as 1.
  a.SetDispHojo(5);
  EXPECT_EQ(a.GetDispHojo(), 1);
  a.SetDispHojo(0);
  EXPECT_EQ(a.GetDispHojo(), 0);
  a.SetDispKijun(-3);
  EXPECT_EQ(a.GetDispKijun(), 1);
  a.SetDisplayMode(true);
  EXPECT_TRUE(a.GetDisplayMode());
  a.SetGrayColor(0xFF404040u);
  EXPECT_EQ(a.GetGrayColor(), 0xFF404040u);

  a.SetAll1Color(true, 0xFF00FF00u);
  EXPECT_TRUE(a.GetAll1ColorState());
  EXPECT_EQ(a.GetAll1Color(), 0xFF00FF00u);
  // The form without a colour changes only the switch and keeps the colour for the next time.
  a.SetAll1Color(false);
  EXPECT_FALSE(a.GetAll1ColorState());
  EXPECT_EQ(a.GetAll1Color(), 0xFF00FF00u);
  a.SetAll1Color(true);
  // The override is the renderer's business; the queries ignore it.
  EXPECT_EQ(a.GetAttrColcol(2), kBlack);
}

TEST(GraAtt, SetAttrLayerNormalisesStateScaleAndNames) {
  TgraAttribute a;
  // The index is group * 16 + layer, so 26 is group 1, layer A. Each name gets its hexadecimal
  // digit in front. State 5 and scale -2 are not valid and both become 1.
  a.SetAttrLayer(26, 5, -2, u"G", u"L");
  int32_t st = 0;
  double sc = 0;
  std::u16string gn, ln;
  ASSERT_TRUE(a.GetAttrLayer(26, st, sc, gn, ln));
  EXPECT_EQ(st, 1);
  EXPECT_EQ(sc, 1.0);
  EXPECT_EQ(gn, u"[1] G");
  EXPECT_EQ(ln, u"(A) L");

  // 255 is 15 * 16 + 15, the last layer of the last group. An empty name still gets its prefix.
  a.SetAttrLayer(255, 3, 0.25, u"群", u"");
  EXPECT_EQ(a.GetAttrLayerState(255), 3);
  EXPECT_EQ(a.GetAttrLayerScale(255), 0.25);
  EXPECT_EQ(a.GetAttrLayerGName(255), u"[F] 群");
  EXPECT_EQ(a.GetAttrLayerName(255), u"(F) ");

  // Shorter forms leave the rest alone.
  a.SetAttrLayer(255, 2, 4.0);
  EXPECT_EQ(a.GetAttrLayerState(255), 2);
  EXPECT_EQ(a.GetAttrLayerScale(255), 4.0);
  EXPECT_EQ(a.GetAttrLayerGName(255), u"[F] 群");
  // State 0 is stored as 1, while 2 and 3 are kept. The scale from the previous call must not
  // change.
  a.SetAttrLayer(255, 0);
  EXPECT_EQ(a.GetAttrLayerState(255), 1);
  EXPECT_EQ(a.GetAttrLayerScale(255), 4.0);
  a.SetAttrLayer(255, 3);
  EXPECT_EQ(a.GetAttrLayerState(255), 3);
}

TEST(GraAtt, LayerScaleThatIsNotAFinitePositiveNumberBecomesOne) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double sc, want;
  };
  const Case cases[] = {{0.0, 1.0},  {-0.0, 1.0}, {-2.0, 1.0}, {inf, 1.0},  {-inf, 1.0},
                        {std::nan(""), 1.0},      {1.0 / 0.0000001, 1.0e7}, {0.01, 0.01}};
  for (const Case& c : cases) {
    TgraAttribute a;
    // A valid scale is stored first, so the test can tell a reset to 1 from a refused call that
    // leaves 0.5 in place.
    a.SetAttrLayer(3, 2, 0.5);
    a.SetAttrLayer(3, 2, c.sc);
    EXPECT_EQ(a.GetAttrLayerScale(3), c.want) << c.sc;
    a.SetAttrLayer(4, 2, c.sc, u"g", u"l");
    EXPECT_EQ(a.GetAttrLayerScale(4), c.want) << c.sc;
  }
}

// The single getters return defaults, while the combined one reports false and leaves the caller's
// variables alone. A caller of GetAttrLayer must therefore check the result or set its variables
// beforehand.
TEST(GraAtt, LayerQueriesOutOfRange) {
  TgraAttribute a;
  for (int32_t n : {-1, 256, 100000}) {
    EXPECT_EQ(a.GetAttrLayerState(n), 1);
    EXPECT_EQ(a.GetAttrLayerScale(n), 1.0);
    EXPECT_EQ(a.GetAttrLayerGName(n), u"");
    EXPECT_EQ(a.GetAttrLayerName(n), u"");
    int32_t st = 7;
    double sc = 7;
    std::u16string gn = u"x", ln = u"y";
    EXPECT_FALSE(a.GetAttrLayer(n, st, sc, gn, ln));
    EXPECT_EQ(st, 7);
    EXPECT_EQ(sc, 7.0);
    EXPECT_EQ(gn, u"x");
    EXPECT_EQ(ln, u"y");
  }
}

// The count is held to 0..32, the size of the element array. Line type 31 is slot 18, so the field
// can be read directly as well.
TEST(GraAtt, PatternSegmentCountIsClamped) {
  TgraAttribute a;
  struct Case {
    int32_t sn, want;
  };
  for (const Case& c : {Case{-3, 0}, Case{0, 0}, Case{5, 5}, Case{32, 32}, Case{33, 32},
                        Case{std::numeric_limits<int32_t>::max(), 32}}) {
    a.SetAttrTypseg(31, c.sn);
    EXPECT_EQ(a.GetAttrTypseg(31), c.want) << c.sn;
    EXPECT_EQ(a.jwvTyp[18].seg, c.want) << c.sn;
  }
  // A count written straight into the field is still held within the table.
  a.jwvTyp[18].seg = 1000;
  // The fields are public, so the setter's limit is not enough and the getters must apply it
  // again. The output array has room for 40, yet only 32 are written; the -9 after them shows it.
  EXPECT_EQ(a.GetAttrTypseg_(18), 32);
  std::vector<double> out(40, -9.0);
  EXPECT_EQ(a.GetAttrTyppat_(18, out), 32);
  EXPECT_EQ(out[32], -9.0);
  // Index 40 is below the stored count of 1000 but outside the array, so it must be refused.
  a.SetAttrTyppa1_(18, 40, 1.0);
  EXPECT_EQ(a.GetAttrTyppa1_(18, 40), 0.0);
  a.SetAttrTypPit_(18);
  a.SetAttrTypScale(2.0);
}

TEST(GraAtt, SetPatternClearsAndCopiesOnlyTheElementsInUse) {
  TgraAttribute a;
  // Slot of line type 5 holds 5 elements; give it 3.
  a.SetAttrTypseg(5, 3);
  const std::vector<double> pat = {1.0, -2.0, 3.0, 4.0, 5.0};
  // Five values are offered but the count is 3, so only three are copied and the rest of the slot
  // becomes 0. The count must be set before the pattern; it is not taken from the length of the
  // array.
  a.SetAttrTyppat(5, pat);
  double out[32];
  for (double& d : out) d = 42.0;
  ASSERT_EQ(a.GetAttrTyppat(5, out), 3);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[1], -2.0);
  EXPECT_EQ(out[2], 3.0);
  EXPECT_EQ(out[3], 42.0);  // the caller's array beyond seg is not written
  for (size_t i = 3; i < 32; ++i) EXPECT_EQ(a.jwvTyp[4].pa[i], 0.0) << i;
  // The setters leave pit alone until asked.
  EXPECT_NEAR(a.GetAttrTyppit(5), 5.76, 1e-12);
  // The pitch is the sum of the elements in use without their signs: 1 + 2 + 3 = 6.
  a.SetAttrTypPit(5);
  EXPECT_EQ(a.GetAttrTyppit(5), 6.0);
}

TEST(GraAtt, ShortArraysAreNeverReadOrWrittenPast) {
  TgraAttribute a;
  a.SetAttrTypseg_(20, 6);
  // Only two of the six elements are supplied. The count stays at 6 and the missing ones read as
  // 0, without reading past the end of the input.
  const std::vector<double> shortPat = {2.0, -1.0};  // fewer than seg
  a.SetAttrTyppat_(20, shortPat);
  EXPECT_EQ(a.GetAttrTypseg_(20), 6);
  EXPECT_EQ(a.GetAttrTyppa1_(20, 0), 2.0);
  EXPECT_EQ(a.GetAttrTyppa1_(20, 1), -1.0);
  EXPECT_EQ(a.GetAttrTyppa1_(20, 2), 0.0);

  std::vector<double> small(2, 0.0);
  // The return value is the number of elements copied, which may be less than the count if the
  // caller's array is short.
  EXPECT_EQ(a.GetAttrTyppat(45, small), 2);  // 10 in use, room for 2
  EXPECT_EQ(small[0], 6.0);
  EXPECT_EQ(small[1], -1.5);

  std::vector<double> untouched(32, 7.0);
  EXPECT_EQ(a.GetAttrTyppat(20, untouched), 0);  // no slot
  EXPECT_EQ(untouched[0], 7.0);
}

TEST(GraAtt, SingleElementOnlyWithinCount) {
  TgraAttribute a;
  // Line type 2 has 3 elements.
  a.SetAttrTyppa1(2, 3, 9.0);
  // An index must lie below the count of 3, not just within the array of 32, so neither call
  // changes anything.
  a.SetAttrTyppa1(2, -1, 9.0);
  EXPECT_EQ(a.jwvTyp[1].pa[3], 0.0);
  EXPECT_EQ(a.GetAttrTyppa1(2, 3), 0.0);
  EXPECT_EQ(a.GetAttrTyppa1(2, -1), 0.0);
  a.SetAttrTyppa1(2, 2, 9.0);
  EXPECT_EQ(a.GetAttrTyppa1(2, 2), 9.0);
  a.SetAttrTypamp(2, 1.25);
  EXPECT_EQ(a.GetAttrTypamp(2), 1.25);
  EXPECT_EQ(a.GetAttrTypamp_(1), 1.25);

  // The worker's order: count, then elements, then pit.
  a.SetAttrTypseg_(49, 2);
  a.SetAttrTyppa1_(49, 0, 3.0);
  a.SetAttrTyppa1_(49, 1, -4.0);
  a.SetAttrTypPit_(49);
  EXPECT_EQ(a.GetAttrTyppit(62), 7.0);
}

TEST(GraAtt, ScaleMultipliesElementsInUseAndPitchButNotAmplitude) {
  TgraAttribute a;
  a.jwvTyp[0].pa[0] = 5.0;  // solid slot: nothing in use, nothing scaled
  a.SetAttrTypScale(2.0);
  // The pitch is scaled along with the elements so that the two still agree: for line type 2 it
  // goes from 1.44 to 2.88.
  EXPECT_NEAR(a.GetAttrTyppit(2), 2.88, 1e-12);
  EXPECT_NEAR(a.GetAttrTyppa1(2, 1), -1.44, 1e-12);
  EXPECT_NEAR(a.GetAttrTyppit(11), 38.4, 1e-12);
  EXPECT_EQ(a.GetAttrTypamp(11), 0.3);
  EXPECT_NEAR(a.GetAttrTyppit(45), 40.5, 1e-12);
  EXPECT_EQ(a.jwvTyp[0].pa[0], 5.0);
  EXPECT_EQ(a.GetAttrTyppit(1), 0.0);
}

TEST(GraAtt, SharedTableThroughTheWorkersStartSequence) {
  // ASSERT stops the test here if a table already exists, since replacing the pointer would lose
  // it.
  ASSERT_EQ(gJwAttr, nullptr);
  gJwAttr = new TgraAttribute();
  gJwAttr->SetDisplayMode(true);
  // The background has to be chosen before the default colours, which depend on it: pen 2 becomes
  // white on black, whereas a new table has it black on white.
  gJwAttr->SetBackColor(1);
  gJwAttr->SetDefaultColor();
  gJwAttr->SetDefaultLayer();
  gJwAttr->SetDefaultWidth();
  gJwAttr->SetDefaultTenR();
  gJwAttr->SetDefaultLtype();
  gJwAttr->SetDispHojo(1);
  gJwAttr->SetDispKijun(1);
  gJwAttr->SetGrayColor(0xFF808080u);
  gJwAttr->SetAll1Color(false);
  EXPECT_TRUE(qm::gJwAttr->GetDisplayMode());
  EXPECT_EQ(gJwAttr->GetAttrColcol(2), kWhite);
  EXPECT_EQ(gJwAttr->GetAttrColcol(101), kWhite);
  EXPECT_EQ(gJwAttr->GetAttrColcol(117), kWhite);
  EXPECT_EQ(gJwAttr->GetDispHojo(), 1);
  EXPECT_EQ(gJwAttr->GetDispKijun(), 1);
  // The shared pointer does not free the table itself. Setting it to null afterwards keeps later
  // code from using the deleted object and lets the check at the start hold again.
  delete gJwAttr;
  gJwAttr = nullptr;
}
