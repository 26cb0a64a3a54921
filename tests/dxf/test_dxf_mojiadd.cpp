// Text expressions through the model's text adders: what records a variable
// or control-coded text becomes, on the model lists and in a block.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/UnitVal.h"
#include "tests/dxf/test_dxf_util.h"

namespace {

std::string Show(const std::u16string& s) { return Utf8(s); }

// A model with the four fixed layers, two drawing layers of group 0 and one of
// group 1 (layer indices 4, 5 and 20), and one block definition.
class DxfMojiAdd : public DxfModelTest {
 protected:
  void SetUp() override {
    ResetUnitVal();
    DxfModelTest::SetUp();
    AddDefaultLayers();
    AddDefaultStyles();
    for (int n = 0; n < 17; ++n) m->AddLayer(u"L" + IntStr(n), n == 0 ? 3 : 7, 1, 0, true, true);
    block = m->AddBlockDef(u"B", 1);
    scales.fill(1.0);
    scales[1] = 50;
  }
  void TearDown() override {
    DxfModelTest::TearDown();
    ResetUnitVal();
  }
  void Setup(bool vars, bool codes) {
    m->SetMojiExpInfo(vars, codes, u"/plans/site.jww", u"first\r\nline", u"", EncodeDateTime(2024, 3, 5),
                      EncodeDateTime(2025, 7, 9), 3570, 1.0, scales, pens);
  }
  // A text at (10, 0), angle 0, width 2, height 6, spacing 1, colour 5, style 0, base 0.
  bool Add(const std::u16string& s, int ly = 4, int fl = 0, double pw = 2, double pd = 1) {
    return m->AddMoji(0, ly, 5, 0, 0, fl, 10, 0, 99, 0, pw, 6, pd, 0, u"font", s);
  }

  int32_t block = -1;
  std::array<double, 16> scales{};
  const std::array<int32_t, 9> pens = {1, 2, 3, 4, 5, 6, 7, 8, 9};
};

TEST_F(DxfMojiAdd, VariableTextsAreReplacedAndMeasuredInFull) {
  Setup(true, false);
  gMojiVar = {{u"%%X", u"AB･CD"}, {u"%%Y", u"hidden"}};
  gMojiVarN = 1;  // only the first pair is in use
  struct Case {
    const char16_t* text;
    int ly;
    const char16_t* st;
    double x2;
  } cases[] = {
      // Cut before the "･", but the end point spans the whole value: 5 half cells and 4 half gaps.
      {u"%%X", 4, u"AB", 10 + 5 + 2},
      {u"%%Y", 4, u"Y", 10 + 1},
      // The memo's CR LF become blanks before the width is taken.
      {u"%m1", 4, u"first  line", 10 + 11 + 5},
      {u"%SS", 4, u"1/1", 10 + 3 + 1},
      {u"%SS", 20, u"1/50", 10 + 4 + 1.5},
      {u"=f", 4, u"2024/03/05", 10 + 10 + 4.5},
      {u"&ma", 4, u"JUL", 10 + 3 + 1},
      {u"&T", 4, u"1 : 0", 10 + 5 + 2},
      {u"&f", 4, u"site", 10 + 4 + 1.5},
      {u"#F", 4, u"#F", 99},  // not a variable: stored as given
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Add(c.text, c.ly)) << Show(c.text);
    const TDXF_Moji& r = m->deMoji.back();
    EXPECT_EQ(Show(r.st), Show(c.st)) << Show(c.text);
    EXPECT_DOUBLE_EQ(r.x2, c.x2) << Show(c.text);
    EXPECT_EQ(r.lay, c.ly);
  }
  EXPECT_EQ(m->deMojiN, static_cast<int32_t>(std::size(cases)));
  EXPECT_EQ(m->deLineN, 0);
}

TEST_F(DxfMojiAdd, VerticalVariableTextIsMeasuredAtFixedPitch) {
  Setup(true, false);
  ASSERT_TRUE(m->AddMoji(0, 4, 5, 0, 0, 1, 0, 0, 0, 0, 2, 6, 1, 90, u"", u"&f"));
  const TDXF_Moji& r = m->deMoji.back();
  EXPECT_EQ(r.st, u"site");
  EXPECT_NEAR(r.x2, 0, 1e-12);
  EXPECT_DOUBLE_EQ(r.y2, 4 * 2 + 3 * 1);
  EXPECT_TRUE(r.tate);
}

TEST_F(DxfMojiAdd, SwitchesOffStoreTextsAsGiven) {
  Setup(false, false);
  for (const char16_t* s : {u"%m1", u"^_AB^#", u"AB・"}) {
    ASSERT_TRUE(Add(s));
    EXPECT_EQ(m->deMoji.back().st, s);
    EXPECT_DOUBLE_EQ(m->deMoji.back().x2, 99);
  }
  EXPECT_EQ(m->deLineN, 0);
}

TEST_F(DxfMojiAdd, ControlCodedTextBecomesPiecesAndLines) {
  Setup(false, true);
  // Display "AB", two half-width cells: length 1 + 0.5 + 1 = 2.5, so the pitch is 1.25.
  ASSERT_TRUE(Add(u"^_AB^#"));
  ASSERT_EQ(m->deLineN, 1);
  ASSERT_EQ(m->deMojiN, 1);
  const TDXF_Line& l = m->deLine[0];
  EXPECT_EQ(l.lay, 4);
  EXPECT_EQ(l.col, 5);
  EXPECT_EQ(l.typ, 0);
  EXPECT_EQ(l.wid, 0);
  EXPECT_DOUBLE_EQ(l.x1, 10);
  EXPECT_DOUBLE_EQ(l.y1, -0.6);
  EXPECT_DOUBLE_EQ(l.x2, 12.5);
  const TDXF_Moji& t = m->deMoji[0];
  EXPECT_EQ(t.st, u"AB");
  EXPECT_EQ(t.lay, 4);
  EXPECT_EQ(t.col, 5);
  EXPECT_EQ(t.fo, u"font");
  EXPECT_DOUBLE_EQ(t.x1, 10);
  EXPECT_DOUBLE_EQ(t.x2, 12.5 - 0.125);
  EXPECT_DOUBLE_EQ(t.w, 1.25);
  EXPECT_DOUBLE_EQ(t.h, 6);
  EXPECT_DOUBLE_EQ(t.d, 0);
  // The drawing order holds the line, then the text.
  ASSERT_EQ(m->deNoN, 2);
  EXPECT_EQ(m->deNo[0].tp, kDxfEntLine);
  EXPECT_EQ(m->deNo[1].tp, kDxfEntMoji);
  // The result lists are left empty.
  EXPECT_EQ(m->mexp.eLineN, 0);
  EXPECT_EQ(m->mexp.eMojiN, 0);
  EXPECT_TRUE(m->mexp.eLine.empty());
  EXPECT_TRUE(m->mexp.eMoji.empty());
}

TEST_F(DxfMojiAdd, ColourCodesTakePenColoursAndReduceByLayer) {
  Setup(false, true);
  // Layer 4 has colour 3, so pen 3 is stored as by layer.
  ASSERT_TRUE(Add(u"^$3A^$6B^/C", 4));
  ASSERT_EQ(m->deMojiN, 3);
  EXPECT_EQ(m->deMoji[0].col, 0);
  EXPECT_EQ(m->deMoji[1].col, 6);
  EXPECT_FALSE(m->deMoji[1].syat);
  EXPECT_TRUE(m->deMoji[2].syat);
}

TEST_F(DxfMojiAdd, CodesOnlyAndVariablesFirst) {
  Setup(true, true);
  ASSERT_TRUE(Add(u"^_^#"));  // no display string: stored unchanged
  EXPECT_EQ(m->deMoji.back().st, u"^_^#");
  ASSERT_TRUE(Add(u"&j3"));  // a variable, even though its value ends with "･"
  EXPECT_EQ(m->deMoji.back().st, u"･･･");
  EXPECT_EQ(m->deLineN, 0);
}

TEST_F(DxfMojiAdd, BlockTextsExpandIntoTheBlock) {
  Setup(true, true);
  ASSERT_GE(block, 0);
  ASSERT_TRUE(m->AddBlockMoji(block, 0, 5, 5, 0, 0, 0, 0, 0, 1, 0, 2, 6, 0, 0, u"", u"%m1"));
  ASSERT_TRUE(m->AddBlockMoji(block, 0, 5, 5, 0, 0, 0, 0, 0, 1, 0, 2, 6, 0, 0, u"", u"A^-B"));
  const TDXF_BlockDef& b = m->deBlockDef[static_cast<size_t>(block)];
  ASSERT_EQ(b.dmMojiN, 2);
  EXPECT_EQ(b.dmMoji[0].st, u"first  line");
  EXPECT_EQ(b.dmMoji[1].st, u"AB");
  ASSERT_EQ(b.dmLineN, 1);
  EXPECT_DOUBLE_EQ(b.dmLine[0].y1, 3);  // middle line at half the height
  EXPECT_EQ(m->deMojiN, 0);
  EXPECT_EQ(m->deLineN, 0);
  EXPECT_FALSE(m->AddBlockMoji(block + 1, 0, 5, 5, 0, 0, 0, 0, 0, 1, 0, 2, 6, 0, 0, u"", u"A^-B"));
}

}  // namespace
