// Text layout: one glyph in its box, strings along a direction, vertical
// writing and the size limits.
#include <gtest/gtest.h>

#include <cmath>

#include "TextTestUtil.h"

namespace {

using qm::test::BoxOf;
using qm::test::GlyphBox;
using qm::test::Glyphs;

constexpr double kPi = 3.14159265358979323846;
constexpr double kEps = 1e-5;  // the recording keeps 1e-6

class TextLayout : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    SetView(10);
  }
};

void ExpectBox(const GlyphBox& b, double cx, double cy, double width, double height, double angle, bool mirrored,
               const char* what) {
  EXPECT_NEAR(b.cx, cx, kEps) << what;
  EXPECT_NEAR(b.cy, cy, kEps) << what;
  EXPECT_NEAR(b.width, width, kEps) << what;
  EXPECT_NEAR(b.height, height, kEps) << what;
  EXPECT_NEAR(std::remainder(b.angle - angle, 2 * kPi), 0, kEps) << what;
  EXPECT_EQ(b.mirrored, mirrored) << what;
}

TEST_F(TextLayout, BasePointCodesPlaceTheBox) {
  // (x, y) lies at this fraction of the box (along, up).
  struct Case {
    int fm;
    double fa, fu;
  } cases[] = {{0, 0, 0},   {1, 0.5, 0}, {2, 1, 0},   {3, 0, 0.5}, {4, 0.5, 0.5}, {5, 1, 0.5},
               {6, 0, 1},   {7, 0.5, 1}, {8, 1, 1},   {9, 0, 0},   {-1, 0, 0}};
  const double x = 50, y = 40, h = 3, w = 2;
  for (double a : {0.0, kPi / 6, 4.0}) {
    for (const Case& c : cases) {
      rec.Reset();
      ASSERT_EQ(g->GLAText1(x, y, h, w, a, c.fm, u"漢"), 0);
      ASSERT_EQ(rec.calls.size(), 1u);
      const TCanvasCall& e = rec.calls[0];
      // Box centre from the base point: (0.5 - fa) along, (0.5 - fu) up.
      const double along = (0.5 - c.fa) * w, up = (0.5 - c.fu) * h;
      const double cx = x + along * std::cos(a) - up * std::sin(a);
      const double cy = y + along * std::sin(a) + up * std::cos(a);
      ExpectBox(BoxOf(e, false), cx, cy, w, h, a, false, ("code " + std::to_string(c.fm)).c_str());
      EXPECT_FLOAT_EQ(e.font.size, 30);
      // The rectangle is twice the box from its top-left corner.
      EXPECT_NEAR(e.v[2] - e.v[0], 2 * w * 10, kEps);
      EXPECT_NEAR(e.v[3] - e.v[1], 2 * h * 10, kEps);
      // No wrapping, opaque, leading alignment both ways.
      EXPECT_EQ(e.v[4], 0);
      EXPECT_EQ(e.v[5], 1);
      EXPECT_EQ(e.v[6], 0);
      EXPECT_EQ(e.v[7], 0);
    }
  }
}

TEST_F(TextLayout, HalfWidthCharacterTakesHalfTheWidth) {
  ASSERT_EQ(g->GLAText1(10, 10, 2, 3, 0, 0, u"A"), 0);
  ExpectBox(BoxOf(rec.calls[0], true), 10.75, 11, 1.5, 2, 0, false, "A");
  rec.Reset();
  ASSERT_EQ(g->GLAText1(10, 10, 2, -3, 0, 0, u"ｱ"), 0);  // |w| is used
  ExpectBox(BoxOf(rec.calls[0], true), 10.75, 11, 1.5, 2, 0, false, "ｱ");
  // Given more than one character, the first decides, as for IsHankakuChar.
  for (const char16_t* s : {u"AB", u"A漢", u"漢A", u"\U00020BB7"}) {
    rec.Reset();
    ASSERT_EQ(g->GLAText1(10, 10, 2, 3, 0, 0, s), 0);
    EXPECT_NEAR(rec.calls[0].v[2] - rec.calls[0].v[0], 2 * 10 * (IsHankakuChar(s) ? 1.5 : 3), kEps) << qm::U8(s);
  }
}

TEST_F(TextLayout, NegativeHeightMirrorsInPlace) {
  // Code 0 with a negative height: the rows swap, so the box's top-left
  // corner is on the point and the glyph hangs below it.
  ASSERT_EQ(g->GLAText1(20, 20, -2, 2, 0, 0, u"漢"), 0);
  ExpectBox(BoxOf(rec.calls[0], false), 21, 19, 2, 2, 0, true, "code 0");
  rec.Reset();
  ASSERT_EQ(g->GLAText1(20, 20, -2, 2, kPi / 2, 4, u"漢"), 0);
  ExpectBox(BoxOf(rec.calls[0], false), 20, 20, 2, 2, kPi / 2, true, "code 4");
  // The flipped glyph keeps the box: its top edge at font size lands on the
  // box's bottom edge.
  rec.Reset();
  ASSERT_EQ(g->GLAText1(20, 20, -2, 2, 0, 6, u"漢"), 0);
  const TCanvasCall& g = rec.calls[0];
  double sx, sy;
  g.matrix.Map(g.v[0], g.v[1], sx, sy);
  EXPECT_NEAR(sx, 200, kEps);
  EXPECT_NEAR(sy, 1000 - 200, kEps);  // code 6 became 0: the box stands on the point
}

TEST_F(TextLayout, BlankAndTinyCharacters) {
  for (const char16_t* s : {u"", u" ", u"\u3000"}) {
    EXPECT_EQ(g->GLAText1(10, 10, 2, 2, 0, 0, s), 2);
  }
  EXPECT_TRUE(rec.calls.empty());
  // Full width 0.4 units = 4 pixels: a half-width box of 2 pixels is a dot
  // at the box's top-left corner.
  EXPECT_EQ(g->GLAText1(10, 10, 2, 0.4, 0, 0, u"A"), 2);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].Str(), "dot 100 880");
  // 2.5 pixels is drawn.
  EXPECT_EQ(g->GLAText1(10, 10, 2, 0.5, 0, 0, u"A"), 0);
  EXPECT_EQ(g->GLAText1(10, 10, 0.2, 2, 0, 0, u"A"), 2);
}

TEST_F(TextLayout, VisibilityByCorners) {
  // Straddling the left edge with two corners inside: drawn.
  EXPECT_EQ(g->GLAText1(-1, 50, 4, 4, 0, 0, u"漢"), 0);
  // Wholly left of the view.
  EXPECT_EQ(g->GLAText1(-10, 50, 4, 4, 0, 0, u"漢"), 1);
  // Covering the whole view: no corner inside, not drawn.
  EXPECT_EQ(g->GLAText1(-10, -10, 300, 300, 0, 0, u"漢"), 1);
  // A corner on the edge itself counts as outside.
  EXPECT_EQ(g->GLAText1(-4, 96, 4, 4, 0, 0, u"漢"), 1);
  EXPECT_EQ(rec.calls.size(), 1u);
}

TEST_F(TextLayout, NumbersThatAreNotFiniteNeverReachTheCanvas) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Case {
    double x, y, h, w, a;
  } cases[] = {{nan, 10, 2, 2, 0}, {10, inf, 2, 2, 0}, {10, 10, nan, 2, 0}, {10, 10, 2, nan, 0},
               {10, 10, 2, 2, nan}, {10, 10, inf, 2, 0}, {10, 10, 2, -inf, 0}, {10, 10, 2, 2, inf}};
  for (const Case& c : cases) {
    rec.Reset();
    EXPECT_EQ(g->GLAText1(c.x, c.y, c.h, c.w, c.a, 4, u"漢"), 1) << c.x << " " << c.y << " " << c.h << " " << c.w;
    EXPECT_EQ(g->GLAText2(c.x, c.y, c.a, c.h, c.w, 0, 0, u"", u"AB"), 1);
    EXPECT_TRUE(rec.calls.empty());
    // With only the gap not finite the first character still has its place.
    g->GLAText3(c.x, c.y, 50, 50, c.h, c.w, c.a, 0, u"", u"A^uB");
    g->GLAText3(10, 10, c.x, c.y, 2, 2, c.h, 0, u"", u"A^uBC");
    for (const TCanvasCall& call : rec.calls) {
      bool finite = std::isfinite(call.matrix.m11) && std::isfinite(call.matrix.m12) &&
                    std::isfinite(call.matrix.dx) && std::isfinite(call.matrix.dy) && std::isfinite(call.font.size);
      for (double v : call.v) finite = finite && std::isfinite(v);
      EXPECT_TRUE(finite) << call.Str();
    }
  }
}

TEST_F(TextLayout, StringAlongItsDirection) {
  // Half-width: centred w/4 along, h/2 across, advancing (w + sp)/2; full-
  // width: w/2 along, advancing w + sp.
  ASSERT_EQ(g->GLAText2(10, 10, 0, 2, 4, 1, 0, u"ＭＳ ゴシック", u"A漢B"), 0);
  auto gl = Glyphs(rec);
  EXPECT_EQ(gl[0].font.family, u"IPAGothic");
  EXPECT_EQ(gl[0].font.size, 20);
  ASSERT_EQ(gl.size(), 3u);
  ExpectBox(gl[0], 11, 11, 2, 2, 0, false, "A");
  ExpectBox(gl[1], 10 + 2.5 + 2, 11, 4, 2, 0, false, "漢");
  ExpectBox(gl[2], 10 + 2.5 + 5 + 1, 11, 2, 2, 0, false, "B");
  // Turned by 90 degrees the same string runs up.
  rec.Reset();
  ASSERT_EQ(g->GLAText2(50, 10, kPi / 2, 2, 4, 1, 0, u"", u"A漢"), 0);
  gl = Glyphs(rec);
  ExpectBox(gl[0], 49, 11, 2, 2, kPi / 2, false, "A up");
  ExpectBox(gl[1], 49, 14.5, 4, 2, kPi / 2, false, "漢 up");
}

TEST_F(TextLayout, SpacesAdvanceWithoutGlyphs) {
  ASSERT_EQ(g->GLAText2(10, 10, 0, 2, 2, 0, 0, u"", u"A B\u3000C"), 0);
  auto gl = Glyphs(rec);
  ASSERT_EQ(gl.size(), 3u);
  EXPECT_NEAR(gl[1].cx, 12.5, kEps);
  EXPECT_NEAR(gl[2].cx, 13 + 2 + 0.5, kEps);
}

TEST_F(TextLayout, SurrogatePairIsOneFullWidthCharacter) {
  ASSERT_EQ(g->GLAText2(10, 10, 0, 2, 2, 0, 0, u"", u"\U00020BB7A"), 0);
  auto gl = Glyphs(rec);
  ASSERT_EQ(gl.size(), 2u);
  EXPECT_EQ(gl[0].text, u"\U00020BB7");
  ExpectBox(gl[0], 11, 11, 2, 2, 0, false, "pair");
  ExpectBox(gl[1], 12.5, 11, 1, 2, 0, false, "A");
}

TEST_F(TextLayout, VerticalWriting) {
  const double h = 2, w = 2;
  ASSERT_EQ(g->GLAText2(10, 10, 0, h, w, 0, 0, u"@ＭＳ ゴシック", u"漢（ー、，A"), 0);
  EXPECT_EQ(Glyphs(rec)[0].font.family, u"IPAGothic");
  auto gl = Glyphs(rec);
  ASSERT_EQ(gl.size(), 6u);
  // A kanji turns a quarter counter-clockwise about its centre.
  ExpectBox(gl[0], 11, 11, 2, 2, kPi / 2, false, "kanji");
  // Brackets and dashes run along the text.
  ExpectBox(gl[1], 13, 11, 2, 2, 0, false, "bracket");
  // These marks run along and are mirrored.
  ExpectBox(gl[2], 15, 11, 2, 2, 0, true, "long vowel");
  ExpectBox(gl[3], 17, 11, 2, 2, 0, true, "comma");
  // Small marks turn and move to 0.9 of the height across the line.
  ExpectBox(gl[4], 19, 10 + 0.9 * h, 2, 2, kPi / 2, false, "small comma");
  // Half-width characters are never turned.
  ExpectBox(gl[5], 20.5, 11, 1, 2, 0, false, "half-width");
}

TEST_F(TextLayout, LeadingAtSigns) {
  struct Case {
    const char16_t* font;
    const char16_t* family;
    double turn;
  } cases[] = {{u"@@ＭＳ 明朝", u"IPAMincho", kPi},
               {u"@@@X", u"IPAGothic", 1.5 * kPi},
               {u"@@@@ＭＳ Ｐ明朝", u"IPAPMincho", 0},
               {u"@@@@@ＭＳ 明朝", u"IPAMincho", 0},  // the fifth stays in the name
               {u"@", u"IPAGothic", kPi / 2}};
  for (const Case& c : cases) {
    rec.Reset();
    ASSERT_EQ(g->GLAText2(10, 10, kPi / 4, 2, 2, 0, 0, c.font, u"漢"), 0);
    EXPECT_EQ(Glyphs(rec)[0].font.family, c.family);
    ExpectBox(Glyphs(rec)[0], 10, 10 + std::sqrt(2.0), 2, 2, kPi / 4 + c.turn, false,
              qm::U8(c.font).c_str());
  }
}

TEST_F(TextLayout, FontStyleBits) {
  ASSERT_EQ(g->GLAText2(10, 10, 0, 2, 2, 0, 16 | 8 | 1, u"G", u"A"), 0);
  EXPECT_EQ(Glyphs(rec)[0].font.style, 9u);
}

TEST_F(TextLayout, SizeLimitsOfAString) {
  struct Case {
    const char16_t* text;
    double h, w, sp;
    int want;
  } cases[] = {
      {u" \u3000 ", 2, 2, 0, 2},   // only spaces
      {u"\t\r\n", 2, 2, 0, 2},     // only control characters
      {u"AB", 0.2, 2, 0, 2},       // 2 pixels high
      {u"A", 2, 0.4, 0, 2},        // whole width 2 pixels
      {u"AB", 2, 0.2, -0.01, 2},   // 1.95 pixels with the gap
      {u"AB", 300.1, 2, 0, 1},     // 3001 pixels high
      {u"AB", 2, 300.1, 0, 1},     // character width beyond 3000 pixels
      {u"AB", -300.1, 2, 0, 1},
  };
  for (const Case& c : cases) {
    rec.Reset();
    EXPECT_EQ(g->GLAText2(10, 10, 0, c.h, c.w, c.sp, 0, u"", c.text), c.want) << qm::U8(c.text) << c.h;
    EXPECT_TRUE(rec.calls.empty()) << qm::U8(c.text) << c.h;
  }
  // Nothing of the string in view: 1.
  EXPECT_EQ(g->GLAText2(-50, 10, 0, 2, 2, 0, 0, u"", u"AB"), 1);
  // Every character only a dot: 1, with the dots drawn.
  rec.Reset();
  EXPECT_EQ(g->GLAText2(10, 10, 0, 2, 0.2, 0.01, 0, u"", u"AB"), 1);
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[0].op, "dot");
  EXPECT_EQ(rec.calls[1].op, "dot");
}

}  // namespace
