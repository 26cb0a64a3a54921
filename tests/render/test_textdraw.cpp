// Drawn texts: direction, fitting codes, expressions and control codes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "TextTestUtil.h"
#include "core/UnitGraAtt.h"

namespace {

using qm::test::GlyphBox;
using qm::test::Glyphs;

constexpr double kPi = 3.14159265358979323846;
constexpr double kEps = 1e-5;  // the recording keeps 1e-6

class DrawnText : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    SetView(10);
    g->Texts.SetNow(qm::EncodeDateTime(2024, 1, 5, 9, 3, 7));
  }
  // Draws from (10, 10) to (60, 10) with height 4, width w and gap sp.
  std::vector<GlyphBox> Draw(const std::u16string& s, double w = 4, double sp = 0, int* result = nullptr) {
    rec.Reset();
    int r = g->GLAText3(10, 10, 60, 10, 4, w, sp, 0, u"", s);
    if (result) *result = r;
    return Glyphs(rec);
  }
  std::u16string Texts(const std::vector<GlyphBox>& g) {
    std::u16string t;
    for (const GlyphBox& b : g) t += b.text + u"|";
    return t;
  }
};

// Left edges (along x, from the start 10) of the glyphs of a text at angle 0.
std::vector<double> Lefts(const std::vector<GlyphBox>& g) {
  std::vector<double> out;
  for (const GlyphBox& b : g) out.push_back(b.cx - b.width / 2 - 10);
  return out;
}

void ExpectLefts(const std::vector<GlyphBox>& g, const std::vector<double>& want, const char* what) {
  auto got = Lefts(g);
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], kEps) << what << " glyph " << i;
}

TEST_F(DrawnText, Fitting) {
  struct Case {
    const char* what;
    const char16_t* text;
    const char16_t* drawn;
    std::vector<double> lefts;
    double width;  // of each half-width glyph
  } cases[] = {
      // The half dot's width is spread over the gaps: gaps of 1, length 8.
      {"half dot", u"ABC･", u"A|B|C|", {0, 3, 6}, 2},
      // Two dots over one gap: sp 16, the gap after a half-width letter 8.
      {"two dots", u"AB・・", u"A|B|", {0, 10}, 2},
      // Narrowed to 4/6.
      {"narrow", u"ABCDEF^2", u"A|B|C|D|E|F|", {0, 4.0 / 3, 8.0 / 3, 4, 16.0 / 3, 20.0 / 3}, 4.0 / 3},
      // 3 - 2 < 2: the code goes, the width stays.
      {"narrow too far", u"ABC^2", u"A|B|C|", {0, 2, 4}, 2},
      // The dot first (spread over A, B and "^"), then "^3", not narrowed.
      {"dot and narrow", u"AB^3・", u"A|B|", {0, 2 + 4.0 / 3}, 2},
      // Codes elsewhere are text.
      {"dot inside", u"A・B", u"A|・|B|", {0, 2, 6}, 2},
      {"half dot inside", u"A･B", u"A|･|B|", {0, 2, 4}, 2},
      {"digit without caret", u"AB2", u"A|B|2|", {0, 2, 4}, 2},
  };
  for (const Case& c : cases) {
    auto gl = Draw(c.text);
    EXPECT_EQ(qm::U8(Texts(gl)), qm::U8(c.drawn)) << c.what;
    ExpectLefts(gl, c.lefts, c.what);
    EXPECT_NEAR(gl[0].width, c.width, kEps) << c.what;
  }
}

TEST_F(DrawnText, FittingWithGapSpreadsOverColumns) {
  // Full-width letters with a gap of 1 and a trailing dot: the three gaps
  // and the dot's width 4 spread over the 4 columns of the first two (sp
  // 3.5); the length 19 stays.
  auto gl = Draw(u"漢字文・", 4, 1);
  ExpectLefts(gl, {0, 7.5, 15}, "full-width dot");
}

TEST_F(DrawnText, Direction) {
  // Start and end on one point: angle 0.
  rec.Reset();
  ASSERT_EQ(g->GLAText3(10, 10, 10, 10, 4, 4, 0, 0, u"", u"A"), 0);
  EXPECT_NEAR(Glyphs(rec)[0].angle, 0, kEps);
  // Up the page.
  rec.Reset();
  ASSERT_EQ(g->GLAText3(10, 10, 10, 50, 4, 4, 0, 0, u"", u"AB"), 0);
  auto gl = Glyphs(rec);
  EXPECT_NEAR(gl[1].cx, 10 - 2, kEps);
  EXPECT_NEAR(gl[1].cy, 10 + 3, kEps);
  EXPECT_NEAR(gl[1].angle, kPi / 2, kEps);
  // A negative width runs from the end point back towards the start.
  rec.Reset();
  ASSERT_EQ(g->GLAText3(10, 10, 30, 10, 4, -4, 0, 0, u"", u"AB"), 0);
  gl = Glyphs(rec);
  EXPECT_NEAR(gl[0].cx, 30 - 1, kEps);
  EXPECT_NEAR(gl[0].cy, 10 - 2, kEps);
  EXPECT_NEAR(gl[1].cx, 30 - 3, kEps);
  EXPECT_NEAR(std::remainder(gl[0].angle - kPi, 2 * kPi), 0, kEps);
}

TEST_F(DrawnText, Limits) {
  int r = -1;
  EXPECT_TRUE(Draw(u" \u3000", 4, 0, &r).empty());
  EXPECT_EQ(r, 2);
  rec.Reset();
  EXPECT_EQ(g->GLAText3(10, 10, 60, 10, 0.2, 4, 0, 0, u"", u"AB"), 2);
  EXPECT_EQ(g->GLAText3(10, 10, 60, 10, 301, 4, 0, 0, u"", u"AB"), 1);
  EXPECT_EQ(g->GLAText3(10, 10, 60, 10, 4, -301, 0, 0, u"", u"AB"), 1);
  EXPECT_TRUE(rec.calls.empty());
  // Outside the view: nothing drawn, 1; with control codes too.
  EXPECT_EQ(g->GLAText3(-90, 10, -60, 10, 4, 4, 0, 0, u"", u"AB"), 1);
  EXPECT_EQ(g->GLAText3(-90, 10, -60, 10, 4, 4, 0, 0, u"", u"A^!B"), 1);
}

TEST_F(DrawnText, Expressions) {
  gZumenPath = u"/home/x/plan.jww";
  gMemo1 = u"a^ub";
  struct Case {
    const char16_t* text;
    const char16_t* drawn;
  } cases[] = {
      {u"$f", u"p|l|a|n|"},
      {u"=f", u"2|0|2|4|/|0|1|/|0|5|"},
      {u"$j", u"2|0|2|4|/|1|/|5|"},  // the spaces are not drawn
      {u"%m1", u"a|^|u|b|"},         // a value's codes stay text
      {u"%%none^u", u"%|%|n|o|n|e|^|u|"},
      {u"$F ", u"$|F|"},
      {u"$f･", u"p|l|a|n|"},  // fitting codes go first
  };
  gZumenFileDate = qm::EncodeDateTime(2024, 1, 5);
  for (const Case& c : cases) EXPECT_EQ(qm::U8(Texts(Draw(c.text))), qm::U8(c.drawn)) << qm::U8(c.text);
  int r = -1;
  gZumenPath.clear();
  EXPECT_TRUE(Draw(u"$F", 4, 0, &r).empty());
  EXPECT_EQ(r, 2);
}

TEST_F(DrawnText, PlacementCodes) {
  // o = k sp/2 + k w/4 with k the columns of the previous character; w 4,
  // h 4, sp 0, start (10, 10). Boxes given by their centre and size.
  struct Case {
    const char16_t* text;
    size_t index;  // of the placed glyph
    double cx, cy, width, height;
  } cases[] = {
      // Superscript after a half-width letter: half height, raised h/2.
      {u"A^u2", 1, 10 + 2 + 1, 10 + 2 + 1, 2, 2},
      // Subscript: half height on the base line.
      {u"A^d2", 1, 13, 11, 2, 2},
      // Half size, centred on the circle.
      {u"○^o1", 1, 12, 12, 1, 2},
      // Full size over the previous character.
      {u"A^nB", 1, 11, 12, 2, 4},
      {u"漢^n字", 1, 12, 12, 4, 4},
      {u"漢^nB", 1, 12, 12, 2, 4},
      // Shifted forward by a quarter and a fifth of their own width.
      {u"A^bB", 1, 11.5, 12, 2, 4},
      {u"A^BB", 1, 11.4, 12, 2, 4},
      {u"漢^b字", 1, 13, 12, 4, 4},
      {u"漢^B字", 1, 12.8, 12, 4, 4},
      // Raised to the middle of the line.
      {u"A^c2", 1, 13, 12, 2, 2},
      {u"A^c字", 1, 13, 12, 2, 2},
      // Full-width argument of "^u": half size.
      {u"A^u字", 1, 13, 13, 2, 2},
      {u"A^d字", 1, 13, 11, 2, 2},
      {u"A^o字", 1, 11, 12, 2, 2},
      // "^w": two half-width characters at half size over the previous one.
      {u"漢^w12", 1, 11.5, 12, 1, 2},
      {u"漢^w1", 1, 12, 12, 1, 2},
  };
  for (const Case& c : cases) {
    auto gl = Draw(c.text);
    ASSERT_GT(gl.size(), c.index) << qm::U8(c.text);
    const GlyphBox& b = gl[c.index];
    EXPECT_NEAR(b.cx, c.cx, kEps) << qm::U8(c.text);
    EXPECT_NEAR(b.cy, c.cy, kEps) << qm::U8(c.text);
    EXPECT_NEAR(b.width, c.width, kEps) << qm::U8(c.text);
    EXPECT_NEAR(b.height, c.height, kEps) << qm::U8(c.text);
  }
  // The pen then stands (w + sp)/2 beyond the superscript's start.
  auto gl = Draw(u"A^u2B", 4, 2);
  ASSERT_EQ(gl.size(), 3u);
  EXPECT_NEAR(gl[1].cx - gl[1].width / 2, 13, kEps);  // A's advance is (4 + 2)/2
  EXPECT_NEAR(gl[2].cx - gl[2].width / 2, 16, kEps);
  // "^w" with both characters: one piece of two glyphs, gap 0.
  gl = Draw(u"漢^w12B");
  ASSERT_EQ(gl.size(), 4u);
  EXPECT_NEAR(gl[2].cx, 12.5, kEps);
  EXPECT_NEAR(gl[3].cx, 15, kEps);  // the pen did not move
}

TEST_F(DrawnText, CodesTakenAsText) {
  struct Case {
    const char16_t* text;
    const char16_t* drawn;
  } cases[] = {
      {u"A^", u"A|^|"},
      {u"^zA", u"^|z|A|"},
      {u"A^^B", u"A|^|^|B|"},
      {u"A^u^B", u"A|^|u|^|B|"},  // "^u" before "^", "^B" at the end
      {u"A^u", u"A|^|u|"},
      {u"^$0AB", u"^|$|0|A|B|"},
      {u"A^$", u"A|^|$|"},
      {u"^あB", u"^|あ|B|"},
      {u"^w漢", u"^|w|漢|"},
      {u"^*^uA^^^uB", u"^|u|A|B|"},
      {u"^*A^^^^B", u"A|^|^|B|"},
  };
  for (const Case& c : cases) EXPECT_EQ(qm::U8(Texts(Draw(c.text))), qm::U8(c.drawn)) << qm::U8(c.text);
  // After "^*", "^^" turns the codes on again: B is a superscript.
  auto gl = Draw(u"^*^uA^^^uB");
  EXPECT_NEAR(gl[3].height, 2, kEps);
  EXPECT_NEAR(gl[3].cy, 13, kEps);
  EXPECT_NEAR(gl[2].height, 4, kEps);
}

TEST_F(DrawnText, StyleAndColourCodes) {
  attr->SetAttrCol(5, 0xFF123456u);
  rec.Reset();
  g->GPenSet(0xFF000000u, 0, 1);
  g->GLAText3(10, 10, 60, 10, 4, 4, 0, 0, u"", u"A^!B^/C^#D^$5E");
  // Each piece in the style and colour of the codes before it.
  struct Want {
    const char16_t* text;
    uint32_t style, colour;
  } want[] = {{u"A", 0, 0xFF000000u}, {u"B", 1, 0xFF000000u}, {u"C", 3, 0xFF000000u},
              {u"D", 0, 0xFF000000u}, {u"E", 0, 0xFF123456u}};
  auto got = Glyphs(rec);
  ASSERT_EQ(got.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(got[i].text, want[i].text);
    EXPECT_EQ(got[i].font.style, want[i].style) << i;
    EXPECT_EQ(got[i].colour, want[i].colour) << i;
  }
  // The stroke follows, and both stay after the text.
  EXPECT_EQ(rec.Stroke().color, 0xFF123456u);
  EXPECT_EQ(rec.Fill().color, 0xFF123456u);
  // Without a display table the colour code changes nothing.
  gJwAttr = nullptr;
  g->GPenSet(0xFF000000u, 0, 1);
  rec.Reset();
  g->GLAText3(10, 10, 60, 10, 4, 4, 0, 0, u"", u"^$5E");
  EXPECT_EQ(Glyphs(rec)[0].colour, 0xFF000000u);
  rec.Reset();
  g->GLAText3(10, 10, 60, 10, 4, 4, 0, 0, u"", u"A^!B^/C^#D^$5E");
  // Pieces continue where the previous one ended.
  ExpectLefts(Glyphs(rec), {0, 2, 4, 6, 8}, "pieces");
}

TEST_F(DrawnText, PenAdvancesByShiftJisBytes) {
  // "€" has no Shift-JIS form: one byte, so the pen moves one column after
  // the piece although the glyph took two.
  auto gl = Draw(u"€A^u2");
  ASSERT_EQ(gl.size(), 3u);
  EXPECT_NEAR(gl[1].cx - gl[1].width / 2, 14, kEps);  // A after the full-width "€"
  EXPECT_NEAR(gl[2].cx - gl[2].width / 2, 14, kEps);  // 2 bytes × (w + sp)/2
}

TEST_F(DrawnText, SurrogatePairInControlCodes) {
  auto gl = Draw(u"A^u\U00020BB7");
  ASSERT_EQ(gl.size(), 2u);
  EXPECT_EQ(gl[1].text, u"\U00020BB7");
  EXPECT_NEAR(gl[1].height, 2, kEps);
}

TEST_F(DrawnText, LongCodedTextTakesLinearTime) {
  // Pieces with codes, then fitting codes: every piece drawn once, and the
  // layout's work grows with the text, not with its square.
  gViewScale = 0.05;  // the whole text inside the view
  gViewHeight = 1000;
  gViewMaxX = 1e7;
  gViewMaxY = 20000;
  auto draw = [&](int pieces) {
    std::u16string s;
    for (int i = 0; i < pieces; ++i) s += u"漢^uA^!^$3";
    s += u"・・^3";
    rec.Reset();
    const uint64_t before = qm::TextLayoutWork();
    EXPECT_EQ(g->GLAText3(0, 10000, 100, 10000, 100, 100, 0, 0, u"", s), 0);
    const uint64_t work = qm::TextLayoutWork() - before;
    const auto gl = Glyphs(rec);
    EXPECT_EQ(gl.size(), 2u * pieces);
    // What the canvas is given to draw stays within the text itself.
    size_t chars = 0;
    for (const auto& k : gl) chars += k.text.size();
    EXPECT_LE(chars, s.size());
    EXPECT_GE(work, static_cast<uint64_t>(4 * pieces));  // the meter sees every piece
    return work;
  };
  const uint64_t small = draw(10000), large = draw(40000);
  EXPECT_LT(large, 5 * small);  // four times the text: 16 times the work if quadratic
  EXPECT_LT(large, 4u * 40000 * 10);
}

}  // namespace
