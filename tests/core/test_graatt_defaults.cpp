// A new table's whole contents against values written out by hand, for the
// white and the black background scheme.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/UnitGraAtt.h"

namespace {

// Opaque ARGB with red in bits 16 to 23, for example Argb(0, 192, 192) gives 0xFF00C0C0. The
// channels are not masked, so a value above 255 would spill into its neighbour.
uint32_t Argb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

// Rows are found by jn, so their order does not matter. A colour number with no row, such as 117,
// is expected to hold the scheme's foreground colour instead.
struct ExpectedCol {
  int32_t jn;
  uint32_t white[3];
  uint32_t black[3];
};

// Pen colours 1..9 and SXF colours 101..116.
const ExpectedCol kCols[] = {
    {1, {0, 192, 192}, {0, 255, 255}},     {2, {0, 0, 0}, {255, 255, 255}},
    {3, {0, 192, 0}, {0, 255, 0}},         {4, {192, 192, 0}, {255, 255, 0}},
    {5, {192, 0, 192}, {192, 0, 192}},     {6, {0, 0, 255}, {32, 32, 255}},
    {7, {0, 128, 128}, {0, 128, 128}},     {8, {255, 0, 128}, {160, 0, 0}},
    {9, {255, 128, 255}, {192, 128, 128}}, {101, {0, 0, 0}, {255, 255, 255}},
    {102, {255, 0, 0}, {255, 0, 0}},       {103, {0, 255, 0}, {0, 255, 0}},
    {104, {0, 0, 255}, {0, 0, 255}},       {105, {255, 255, 0}, {255, 255, 0}},
    {106, {255, 0, 255}, {255, 0, 255}},   {107, {0, 255, 255}, {0, 255, 255}},
    {108, {0, 0, 0}, {255, 255, 255}},     {109, {192, 0, 128}, {192, 0, 128}},
    {110, {192, 128, 64}, {192, 128, 64}}, {111, {255, 128, 0}, {255, 128, 0}},
    {112, {128, 192, 128}, {128, 192, 128}}, {113, {0, 128, 255}, {0, 128, 255}},
    {114, {128, 64, 255}, {128, 64, 255}}, {115, {192, 192, 192}, {192, 192, 192}},
    {116, {128, 128, 128}, {128, 128, 128}},
};

// Both arrays are indexed by slot, so element 0 belongs to pen colour 1. Slots from 9 on, the SXF
// colours, have no entry here and are compared with 0.18 and 0.2 in ExpectWidthsAndRadii.
const double kWidth19[9] = {0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.5, 0.01};
const double kTenR19[9] = {0.2, 0.3, 0.4, 0.5, 0.5, 0.5, 0.5, 0.5, 0.2};

// One line type's expected values. pit is the sum of the magnitudes in pa, so a changed pattern
// needs a new pit too: for type 2, 0.36 + 0.72 + 0.36 = 1.44.
struct ExpectedTyp {
  int32_t jn;
  double amp;
  std::vector<double> pa;
  double pit;
};

std::vector<double> Units(std::initializer_list<double> ks) {
  std::vector<double> v;
  for (double k : ks) v.push_back(k * 0.36);
  return v;
}

// The string has 32 characters, so these patterns fill all 32 elements of TjwvLtype::pa. The pitch
// is therefore 32 * u, as in 32 * 0.6 = 19.2 for type 11.
std::vector<double> Random(double u) {
  const std::string d = "22002200202200202022002200202020";
  std::vector<double> v;
  for (char c : d) v.push_back(c == '2' ? u : -u);
  return v;
}

// Types 1, 31 and 46 to 62 have no row. ExpectLineTypes then expects them to have no segments, no
// amplitude and a pitch of zero.
std::vector<ExpectedTyp> Types() {
  return {
      {2, 0, Units({1, -2, 1}), 1.44},
      {3, 0, Units({2, -4, 2}), 2.88},
      {4, 0, Units({3, -2, 3}), 2.88},
      {5, 0, Units({5, -2, 2, -2, 5}), 5.76},
      {6, 0, Units({13, -2, 2, -2, 13}), 11.52},
      {7, 0, Units({4, -2, 1, -2, 1, -2, 4}), 5.76},
      {8, 0, Units({12, -2, 1, -2, 1, -2, 12}), 11.52},
      {9, 0, Units({0.5, -3, 0.5}), 1.44},
      {11, 0.3, Random(0.6), 19.2},
      {12, 0.3, Random(1.2), 38.4},
      {13, 0.6, Random(1.8), 57.6},
      {14, 0.6, Random(2.4), 76.8},
      {15, 0.6, Random(3.0), 96.0},
      {16, 0, {8.4, -1.2, 1.6, -1.2, 8.4}, 20.8},
      {17, 0, {10.6, -1.6, 1.2, -1.6, 1.2, -1.6, 10.6}, 28.4},
      {18, 0, {13.6, -1.6, 13.6}, 28.8},
      {19, 0, {22.0, -3.0, 22.0}, 47.0},
      {32, 0, {6, -1.5}, 7.5},
      {33, 0, {6, -6}, 12.0},
      {34, 0, {12, -1.5, 0.25, -1.5}, 15.25},
      {35, 0, {12, -1.5, 0.25, -1.5, 0.25, -1.5}, 17.0},
      {36, 0, {12, -1.5, 0.25, -1.5, 0.25, -1.5, 0.25, -1.5}, 18.75},
      {37, 0, {0.25, -1.5}, 1.75},
      {38, 0, {12, -1.5, 3.5, -1.5}, 18.5},
      {39, 0, {12, -1.5, 3.5, -1.5, 3.5, -1.5}, 23.5},
      {40, 0, {6, -1.5, 0.25, -1.5}, 9.25},
      {41, 0, {6, -1.5, 6, -1.5, 0.25, -1.5}, 16.75},
      {42, 0, {6, -1.5, 0.25, -1.5, 0.25, -1.5}, 11.0},
      {43, 0, {6, -1.5, 6, -1.5, 0.25, -1.5, 0.25, -1.5}, 18.5},
      {44, 0, {6, -1.5, 0.25, -1.5, 0.25, -1.5, 0.25, -1.5}, 12.75},
      {45, 0, {6, -1.5, 6, -1.5, 0.25, -1.5, 0.25, -1.5, 0.25, -1.5}, 20.25},
  };
}

// Every line-type slot, in slot order, with its line-type number.
std::vector<int32_t> AllTypeNumbers() {
  std::vector<int32_t> v;
  for (int32_t jn = 1; jn <= 9; ++jn) v.push_back(jn);
  for (int32_t jn = 11; jn <= 19; ++jn) v.push_back(jn);
  for (int32_t jn = 31; jn <= 62; ++jn) v.push_back(jn);
  return v;
}

// Colour numbers in slot order: 9 pen colours and 256 SXF colours make 265. The gap from 10 to 100
// takes no slots, so number 101 is in slot 9.
std::vector<int32_t> AllColourNumbers() {
  std::vector<int32_t> v;
  for (int32_t jn = 1; jn <= 9; ++jn) v.push_back(jn);
  for (int32_t jn = 101; jn <= 356; ++jn) v.push_back(jn);
  return v;
}

void ExpectColours(const TgraAttribute& a, int scheme) {
  const uint32_t fore = scheme == 0 ? 0xFF000000u : 0xFFFFFFFFu;
  const std::vector<int32_t> nums = AllColourNumbers();
  ASSERT_EQ(nums.size(), 265u);
  for (size_t slot = 0; slot < nums.size(); ++slot) {
    const int32_t jn = nums[slot];
    uint32_t want = fore;
    for (const ExpectedCol& e : kCols)
      if (e.jn == jn) {
        const uint32_t* c = scheme == 0 ? e.white : e.black;
        want = Argb(c[0], c[1], c[2]);
      }
    // The same value is read twice, by colour number and straight from the slot. The second check
    // pins the slot order, which the accessor alone would hide.
    EXPECT_EQ(a.GetAttrColcol(jn), want) << "pen colour " << jn << " scheme " << scheme;
    EXPECT_EQ(a.jwvCol[slot].color, want) << "slot " << slot;
  }
}

void ExpectWidthsAndRadii(const TgraAttribute& a) {
  const std::vector<int32_t> nums = AllColourNumbers();
  for (size_t slot = 0; slot < nums.size(); ++slot) {
    const int32_t jn = nums[slot];
    const double w = slot < 9 ? kWidth19[slot] : 0.18;
    const double r = slot < 9 ? kTenR19[slot] : 0.2;
    EXPECT_EQ(a.GetAttrColwid(jn), w) << "pen colour " << jn;
    EXPECT_EQ(a.GetAttrColten(jn), r) << "pen colour " << jn;
  }
}

void ExpectLayers(const TgraAttribute& a) {
  const std::u16string hex = u"0123456789ABCDEF";
  ASSERT_EQ(a.jwvLayN, 256);
  for (int32_t g = 0; g < 16; ++g)
    for (int32_t l = 0; l < 16; ++l) {
      // Layers are numbered group first. Number 42 is group 2, layer 10, so the names expected are
      // "[2] " and "(A) ", with the trailing space included.
      const int32_t n = g * 16 + l;
      int32_t st = 0;
      double sc = 0;
      std::u16string gn, ln;
      ASSERT_TRUE(a.GetAttrLayer(n, st, sc, gn, ln));
      EXPECT_EQ(st, 1);
      EXPECT_EQ(sc, 1.0);
      EXPECT_EQ(gn, u"[" + hex.substr(g, 1) + u"] ") << n;
      EXPECT_EQ(ln, u"(" + hex.substr(l, 1) + u") ") << n;
    }
}

void ExpectLineTypes(const TgraAttribute& a) {
  const std::vector<ExpectedTyp> types = Types();
  const std::vector<int32_t> nums = AllTypeNumbers();
  ASSERT_EQ(nums.size(), 50u);
  ASSERT_EQ(a.jwvTypN, 50);
  for (size_t slot = 0; slot < nums.size(); ++slot) {
    const int32_t jn = nums[slot];
    // Starts as an empty line type and is replaced only when Types() has a row for this number.
    ExpectedTyp want{jn, 0, {}, 0};
    for (const ExpectedTyp& e : types)
      if (e.jn == jn) want = e;
    SCOPED_TRACE("line type " + std::to_string(jn));
    EXPECT_EQ(a.GetAttrTypseg(jn), static_cast<int32_t>(want.pa.size()));
    EXPECT_EQ(a.GetAttrTypamp(jn), want.amp);
    // The pitch gets a tolerance because summing values such as 0.36 rounds differently from the
    // decimal written in the table.
    EXPECT_NEAR(a.GetAttrTyppit(jn), want.pit, 1e-12);
    double got[32] = {};
    ASSERT_EQ(a.GetAttrTyppat(jn, got), static_cast<int32_t>(want.pa.size()));
    for (size_t i = 0; i < want.pa.size(); ++i) EXPECT_DOUBLE_EQ(got[i], want.pa[i]) << i;
    // Elements past the ones in use are cleared.
    const TjwvLtype& t = a.jwvTyp[slot];
    // Reads the slot itself, since GetAttrTyppat reports just the elements in use. For the random
    // types 11 to 15 nothing is left over and the loop does not run.
    for (size_t i = want.pa.size(); i < 32; ++i) EXPECT_EQ(t.pa[i], 0.0) << i;
  }
}

}  // namespace

// No SetDefault call is made here: the constructor alone must produce the white scheme, the
// layers, the widths and the line types.
TEST(GraAttDefaults, NewTableWhiteBackground) {
  TgraAttribute a;
  EXPECT_FALSE(a.DispMode);
  EXPECT_FALSE(a.PrintMode);
  EXPECT_EQ(a.Sikii0, -1);
  EXPECT_EQ(a.Sikii1, -1);
  EXPECT_EQ(a.Sikii2, -1);
  EXPECT_EQ(a.GetBackColorNo(), 0);
  EXPECT_EQ(a.GetBackColor(), 0xFFFFFFFFu);
  EXPECT_EQ(a.GetForeColor(), 0xFF000000u);
  EXPECT_EQ(a.GetGrayColor(), 0xFF808080u);
  EXPECT_FALSE(a.GetAll1ColorState());
  EXPECT_EQ(a.GetAll1Color(), 0xFFFFFFFFu);
  EXPECT_EQ(a.GetDispHojo(), 0);
  EXPECT_EQ(a.GetDispKijun(), 0);
  EXPECT_EQ(a.jwvColN, 265);
  ExpectLayers(a);
  ExpectColours(a, 0);
  ExpectWidthsAndRadii(a);
  ExpectLineTypes(a);
}

TEST(GraAttDefaults, BlackBackgroundAfterSchemeAndDefaults) {
  TgraAttribute a;
  a.SetBackColor(1);
  // The scheme alone leaves the slots as they were.
  EXPECT_EQ(a.GetAttrColcol(2), 0xFF000000u);
  // Still the white scheme's value; black would give 0, 255, 255. SetBackColor must come before
  // SetDefaultColor, which picks its colours by the scheme in force when it is called.
  EXPECT_EQ(a.GetAttrColcol(1), Argb(0, 192, 192));
  a.SetDefaultColor();
  a.SetDefaultLayer();
  a.SetDefaultWidth();
  a.SetDefaultTenR();
  a.SetDefaultLtype();
  EXPECT_EQ(a.GetBackColor(), 0xFF000000u);
  EXPECT_EQ(a.GetForeColor(), 0xFFFFFFFFu);
  ExpectLayers(a);
  ExpectColours(a, 1);
  ExpectWidthsAndRadii(a);
  ExpectLineTypes(a);
}

// Every setter below moves something away from its default, so a value DataInit forgot would show
// up. The two display switches are set to 1 precisely because they must survive.
TEST(GraAttDefaults, DataInitRestoresEverythingButTheDisplaySwitches) {
  TgraAttribute a;
  a.SetBackColor(1);
  a.SetDefaultColor();
  a.SetDispHojo(1);
  a.SetDispKijun(1);
  a.SetDisplayMode(true);
  a.SetPrintMode(true, 1, 2, 3);
  a.SetAttrLayer(7, 3, 2.0, u"g", u"l");
  a.SetAttrTypseg(2, 1);
  a.SetAttrTypamp(2, 5.0);
  a.SetAttrCol(103, 0.9, 0.9);
  a.SetAll1Color(true, 0xFF123456u);
  a.DataInit();
  EXPECT_EQ(a.GetDispHojo(), 1);
  EXPECT_EQ(a.GetDispKijun(), 1);
  EXPECT_FALSE(a.GetDisplayMode());
  EXPECT_FALSE(a.PrintMode);
  EXPECT_FALSE(a.GetAll1ColorState());
  EXPECT_EQ(a.GetAll1Color(), 0xFFFFFFFFu);
  EXPECT_EQ(a.GetBackColorNo(), 0);
  ExpectLayers(a);
  ExpectColours(a, 0);
  ExpectWidthsAndRadii(a);
  ExpectLineTypes(a);
}

TEST(GraAttDefaults, UnknownSchemeLeavesForegroundInEverySlot) {
  TgraAttribute a;
  a.BkColor = 5;  // not reachable through SetBackColor, but DataInit may meet it
  a.ForeColor = 0xFF112233u;
  a.SetDefaultColor();
  // The numbers listed in kCols are included: with a scheme other than 0 or 1, no fixed colour is
  // applied on top of ForeColor.
  for (int32_t jn : AllColourNumbers()) EXPECT_EQ(a.GetAttrColcol(jn), 0xFF112233u) << jn;
}
