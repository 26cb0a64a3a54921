// Control-coded texts of the DXF export: the test, the display string, the
// length along the baseline, and the pieces and segments with their positions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "core/Func_2.h"
#include "dxf/DxfMojiCtrl.h"

namespace {

using qm::dxf::CheckMojiExp2;
using qm::dxf::GetMojiExp2exp;
using qm::dxf::GetMojiExp2Len;
using qm::dxf::GetMojiExp2Str;

struct MojiCtrlResult {
  std::vector<TDXF_Line> lines;
  std::vector<TDXF_Moji> pieces;
};
void Layout(std::span<const int32_t> pens, int co, int fl, double px1, double py1, double pw, double ph,
            double pa, const std::u16string& s, MojiCtrlResult& r) {
  GetMojiExp2exp(pens, co, fl, px1, py1, pw, ph, pa, s, r.lines, r.pieces);
}

std::string Show(const std::u16string& s) { return U8(s); }

TEST(DxfMojiCtrl, WhichTextsAreControlCoded) {
  struct Case {
    const char16_t* text;
    bool want;
  } cases[] = {
      {u"^1", false},  {u"^_", false},   {u"・・", false},  {u"AB・", true},   {u"AB･", true},
      {u"ABC", false}, {u"A^_B", true},  {u"A^-B", true},   {u"A^$1", true},   {u"A^$9B", true},
      {u"A^$0", false}, {u"A^$xB", false}, {u"A^zB", false}, {u"^^A", true},    {u"AB^3", true},
      {u"^wAB", true}, {u"A^#", true},   {u"A^\\", true},   {u"x^&", true},    {u"x^%", true},
      {u"x^*", true},  {u"x^!", true},   {u"x^/", true},    {u"x^u", true},    {u"x^d", true},
      {u"x^c", true},  {u"x^o", true},   {u"x^b", true},    {u"x^B", true},    {u"x^n", true},
      {u"x^U", false}, {u"xy^", false},  {u"^0x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckMojiExp2(c.text), c.want) << Show(c.text);
}

TEST(DxfMojiCtrl, DisplayString) {
  struct Case {
    const char16_t* text;
    const char16_t* want;
  } cases[] = {
      {u"^_ABC^#", u"ABC"},   {u"A^uBC", u"AC"},      {u"A^dBC", u"AC"},     {u"A^oBC", u"AC"},
      {u"^oAB", u"^oAB"},     {u"A^wxyB", u"AB"},     {u"A^w図B", u"AB"},    {u"A^wx図B", u"A図B"},
      {u"^*^_^^X", u"^_X"},   {u"AB^3", u"AB"},       {u"ABC・・", u"ABC"},  {u"ABC^2・･", u"ABC"},
      {u"^_^#", u""},         {u"A^$3B", u"AB"},      {u"A^$xB", u"AB"},     {u"A^zB", u"A^zB"},
      {u"A^^Z", u"A^^Z"},     {u"AB^$", u"AB"},       {u"AB^u", u"AB"},      {u"A^n", u"A"},
      {u"^!^\\^&^%AB", u"AB"}, {u"A^/B^#C", u"ABC"},  {u"^*^_", u"^_"},      {u"AB^", u"AB^"},
      {u"・・", u"・"},        {u"･", u"･"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(GetMojiExp2Str(0, c.text)), Show(c.want)) << Show(c.text);
}

TEST(DxfMojiCtrl, LengthAlongTheBaseline) {
  const double pw = 4, pd = 1;
  struct Case {
    int fl;
    const char16_t* text;
    double want;
  } cases[] = {
      {0, u"あいう", 14},            {0, u"abc", 7},             {0, u"aあ", 6.5},
      {0, u"あいう・・・・", 34},     // 7 pw + 6 pd
      {0, u"あいう^2", 8.5},          // 3 pw + 2 pd reduced by 1.5 pd + pw
      {0, u"abcdef^2", 9.5},          // half-width before the mark: k (pw + pd) / 2
      {0, u"あ^9", 4},                // never shorter than one character
      {0, u"あいう･", 17},            {0, u"abc･", 9.5},          {0, u"ab・", 9},
      {1, u"abc", 14},                // vertical: every character full-width
      {1, u"abc･", 17},
      {0, u"a^uXb", 7},               // a small character is a half-width cell
      {0, u"あ^uXい", 12},            {1, u"あ^uXい", 9},         {0, u"あ^oXい", 9},
      {0, u"^oあ", 9},                // nothing before it: plain characters
      {0, u"^_あい^#", 9},            {0, u"あい^wxy", 9},        {0, u"あい^$2う", 14},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(GetMojiExp2Len(c.fl, pw, pd, c.text), c.want) << Show(c.text) << " fl " << c.fl;
}

// Pieces and segments for a text at (10, 20), pitch 4, height 6, angle 0,
// colour 1, pens 1..9 coloured 11..19.
struct Piece {
  int col;
  bool tate, syat;
  double x1, y1, x2, y2, w, h;
  const char16_t* st;
};
struct Line {
  int col;
  double x1, y1, x2, y2;
};
struct LayoutCase {
  const char16_t* text;
  int fl;
  std::vector<Piece> pieces;
  std::vector<Line> lines;
};

void CheckLayout(const LayoutCase& c, double pa, const MojiCtrlResult& r) {
  SCOPED_TRACE(Show(c.text));
  ASSERT_EQ(r.pieces.size(), c.pieces.size());
  ASSERT_EQ(r.lines.size(), c.lines.size());
  const double e = 1e-9;
  for (size_t i = 0; i < c.pieces.size(); ++i) {
    const Piece& w = c.pieces[i];
    const TDXF_Moji& g = r.pieces[i];
    SCOPED_TRACE("piece " + std::to_string(i));
    EXPECT_EQ(Show(g.st), Show(w.st));
    EXPECT_EQ(g.col, w.col);
    EXPECT_EQ(g.tate, w.tate);
    EXPECT_EQ(g.syat, w.syat);
    EXPECT_NEAR(g.x1, w.x1, e);
    EXPECT_NEAR(g.y1, w.y1, e);
    EXPECT_NEAR(g.x2, w.x2, e);
    EXPECT_NEAR(g.y2, w.y2, e);
    EXPECT_NEAR(g.w, w.w, e);
    EXPECT_NEAR(g.h, w.h, e);
    EXPECT_EQ(g.a, pa);
  }
  for (size_t i = 0; i < c.lines.size(); ++i) {
    const Line& w = c.lines[i];
    const TDXF_Line& g = r.lines[i];
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_EQ(g.col, w.col);
    EXPECT_NEAR(g.x1, w.x1, e);
    EXPECT_NEAR(g.y1, w.y1, e);
    EXPECT_NEAR(g.x2, w.x2, e);
    EXPECT_NEAR(g.y2, w.y2, e);
  }
}

const std::array<int32_t, 9> kPens = {11, 12, 13, 14, 15, 16, 17, 18, 19};

TEST(DxfMojiCtrl, PiecesAndSegments) {
  const std::vector<LayoutCase> cases = {
      // Closed by ^#: the piece ends 0.1 pitch before the pen; the underline lies 0.1 height below.
      {u"^_ABC^#", 0, {{1, false, false, 10, 20, 21.6, 20, 4, 6, u"ABC"}}, {{1, 10, 19.4, 22, 19.4}}},
      // At the end of the text the piece runs to the pen itself.
      {u"^_ABC", 0, {{1, false, false, 10, 20, 22, 20, 4, 6, u"ABC"}}, {{1, 10, 19.4, 22, 19.4}}},
      {u"^-AB", 0, {{1, false, false, 10, 20, 18, 20, 4, 6, u"AB"}}, {{1, 10, 23, 18, 23}}},
      {u"^_^-A^#", 0, {{1, false, false, 10, 20, 13.6, 20, 4, 6, u"A"}},
       {{1, 10, 19.4, 14, 19.4}, {1, 10, 23, 14, 23}}},
      {u"^_A^_B", 0, {{1, false, false, 10, 20, 18, 20, 4, 6, u"AB"}}, {{1, 10, 19.4, 18, 19.4}}},
      // A colour change splits the underline; the first part keeps the old colour.
      {u"^_AB^$3CD",
       0,
       {{1, false, false, 10, 20, 17.6, 20, 4, 6, u"AB"}, {13, false, false, 18.4, 20, 26, 20, 4, 6, u"CD"}},
       {{1, 10, 19.4, 18, 19.4}, {13, 18, 19.4, 26, 19.4}}},
      {u"AB^$2^$3CD",
       0,
       {{1, false, false, 10, 20, 17.6, 20, 4, 6, u"AB"}, {13, false, false, 18.4, 20, 26, 20, 4, 6, u"CD"}},
       {}},
      {u"^$2AB", 0, {{12, false, false, 10, 20, 18, 20, 4, 6, u"AB"}}, {}},
      {u"A^$xB", 0, {{1, false, false, 10, 20, 18, 20, 4, 6, u"AB"}}, {}},
      // Literal stretch: codes inside are plain characters.
      {u"^*^_^^X", 0, {{1, false, false, 10, 20, 22, 20, 4, 6, u"^_X"}}, {}},
      {u"^oAB", 0, {{1, false, false, 10, 20, 26, 20, 4, 6, u"^oAB"}}, {}},
      // Overlaid characters sit on the previous cell; the pen stays.
      {u"A^oBC",
       0,
       {{1, false, false, 11, 21.5, 13, 21.5, 2, 3, u"B"}, {1, false, false, 10, 20, 18, 20, 4, 6, u"AC"}},
       {}},
      {u"A^nX",
       0,
       {{1, false, false, 10, 20, 14, 20, 4, 6, u"X"}, {1, false, false, 10, 20, 14, 20, 4, 6, u"A"}},
       {}},
      {u"A^bX",
       0,
       {{1, false, false, 11.6, 20, 15.6, 20, 4, 6, u"X"}, {1, false, false, 10, 20, 14, 20, 4, 6, u"A"}},
       {}},
      {u"A^BX",
       0,
       {{1, false, false, 10.8, 20, 14.8, 20, 4, 6, u"X"}, {1, false, false, 10, 20, 14, 20, 4, 6, u"A"}},
       {}},
      {u"A^o", 0, {{1, false, false, 10, 20, 14, 20, 4, 6, u"A"}}, {}},
      // Tiny characters: two when both are half-width.
      {u"A^wxyB",
       0,
       {{1, false, false, 10.4, 21.8, 13.6, 21.8, 1.6, 2.4, u"xy"}, {1, false, false, 10, 20, 18, 20, 4, 6, u"AB"}},
       {}},
      {u"A^w図B",
       0,
       {{1, false, false, 11.2, 21.8, 12.8, 21.8, 1.6, 2.4, u"図"}, {1, false, false, 10, 20, 18, 20, 4, 6, u"AB"}},
       {}},
      // Small characters: a half cell, raised by half, a quarter or nothing; the pen moves a full cell.
      {u"A^uBC",
       0,
       {{1, false, false, 15, 23, 17, 23, 2, 3, u"B"}, {1, false, false, 10, 20, 22, 20, 4, 6, u"A C"}},
       {}},
      {u"A^dBC",
       0,
       {{1, false, false, 15, 20, 17, 20, 2, 3, u"B"}, {1, false, false, 10, 20, 22, 20, 4, 6, u"A C"}},
       {}},
      {u"A^cBC",
       0,
       {{1, false, false, 15, 21.5, 17, 21.5, 2, 3, u"B"}, {1, false, false, 10, 20, 22, 20, 4, 6, u"A C"}},
       {}},
      {u"AB^u", 0, {{1, false, false, 10, 20, 18, 20, 4, 6, u"AB"}}, {}},
      // Vertical text: small characters go beside the previous cell and the pen stays.
      {u"A^uBC",
       1,
       {{1, true, false, 10, 26, 12, 26, 2, 3, u"B"}, {1, true, false, 10, 20, 18, 20, 4, 6, u"AC"}},
       {}},
      {u"A^dBC",
       1,
       {{1, true, false, 12, 26, 14, 26, 2, 3, u"B"}, {1, true, false, 10, 20, 18, 20, 4, 6, u"AC"}},
       {}},
      {u"A^cBC",
       1,
       {{1, true, false, 11, 26, 13, 26, 2, 3, u"B"}, {1, true, false, 10, 20, 18, 20, 4, 6, u"AC"}},
       {}},
      {u"A^oBC",
       1,
       {{1, true, false, 11, 20, 13, 20, 2, 3, u"B"}, {1, true, false, 10, 20, 18, 20, 4, 6, u"AC"}},
       {}},
      // Slant: a piece of its own, ended by ^#; never in vertical text.
      {u"AB^/CD^#EF",
       0,
       {{1, false, false, 10, 20, 17.6, 20, 4, 6, u"AB"},
        {1, false, true, 18.4, 20, 25.6, 20, 4, 6, u"CD"},
        {1, false, false, 26.4, 20, 34, 20, 4, 6, u"EF"}},
       {}},
      {u"^/AB^/CD", 0, {{1, false, true, 10, 20, 26, 20, 4, 6, u"ABCD"}}, {}},
      {u"AB^/CD", 1, {{1, true, false, 10, 20, 26, 20, 4, 6, u"ABCD"}}, {}},
      {u"AB^/CD", 2, {{1, false, true, 10, 20, 26, 20, 4, 6, u"ABCD"}}, {}},
      // Trailing marks are not drawn; codes alone give nothing.
      {u"AB^2", 0, {{1, false, false, 10, 20, 18, 20, 4, 6, u"AB"}}, {}},
      {u"AB・・･", 0, {{1, false, false, 10, 20, 18, 20, 4, 6, u"AB"}}, {}},
      {u"^_^#", 0, {}, {}},
  };
  for (const LayoutCase& c : cases) {
    MojiCtrlResult r;
    Layout(kPens, 1, c.fl, 10, 20, 4, 6, 0, c.text, r);
    CheckLayout(c, 0, r);
  }
}

TEST(DxfMojiCtrl, TurnedTextAndReuse) {
  MojiCtrlResult r;
  r.lines.push_back({});  // left over from an earlier text: emptied first
  r.pieces.push_back({});
  Layout(kPens, 7, 0, 10, 20, 4, 6, 90, u"^_AB", r);
  // Up the page: the baseline runs along +y and "below" is +x.
  CheckLayout({u"^_AB", 0, {{7, false, false, 10, 20, 10, 28, 4, 6, u"AB"}}, {{7, 10.6, 20, 10.6, 28}}}, 90, r);
}

TEST(DxfMojiCtrl, ColourCodeBeyondThePenList) {
  MojiCtrlResult r;
  const std::array<int32_t, 2> pens = {21, 22};
  Layout(pens, 1, 0, 0, 0, 1, 1, 0, u"^$9A", r);
  ASSERT_EQ(r.pieces.size(), 1u);
  EXPECT_EQ(r.pieces[0].col, 0);
}

}  // namespace

namespace {

// Texts made of code characters in every order: nothing runs past the text,
// and the output never outgrows it.
TEST(DxfMojiCtrl, ArbitraryCodeSoup) {
  const std::u16string alphabet = u"^^^_-#/$*&%!\\udcownbB19aあ・･ ";
  uint32_t seed = 12345;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  MojiCtrlResult r;
  for (int round = 0; round < 20000; ++round) {
    std::u16string s;
    const size_t n = next() % 12;
    for (size_t i = 0; i < n; ++i) s.push_back(alphabet[next() % alphabet.size()]);
    const int fl = static_cast<int>(next() % 4);
    CheckMojiExp2(s);
    const std::u16string shown = GetMojiExp2Str(fl, s);
    ASSERT_LE(shown.size(), s.size()) << Show(s);
    const double len = GetMojiExp2Len(fl, 4, 1, s);
    ASSERT_TRUE(std::isfinite(len) && len >= 0) << Show(s);
    Layout(kPens, 1, fl, 0, 0, 4, 6, 30, s, r);
    ASSERT_LE(r.pieces.size(), s.size()) << Show(s);
    ASSERT_LE(r.lines.size(), s.size()) << Show(s);
    size_t chars = 0;
    for (const TDXF_Moji& p : r.pieces) chars += p.st.size();
    ASSERT_LE(chars, s.size()) << Show(s);
  }
}

}  // namespace
