// Text expression codes: values for a fixed file date and "now".
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/UnitVal.h"
#include "render/TextExpr.h"

namespace {

using qm::ExpandTextExpr;
using qm::TextExprContext;

// Feeds short codes to ExpandTextExpr and checks both its return flag, which tells whether the
// text counted as an expression, and the text it leaves behind. Expand works on a copy and bundles
// the two results, and ExpectAll runs a table of codes that must all count as expressions. Dates,
// paths, memos, scales and variables come from a TextExprContext, while "now" is passed
// separately, so results do not depend on the clock. Only the test of the globals context touches
// shared state, and it resets that state before and after.
struct Expanded {
  bool expr;
  std::u16string text;
};

// The default code set is the full one used by nearly all tests; the last test passes a reduced
// set instead.
Expanded Expand(const std::u16string& s, const TextExprContext& ctx, TDateTime now,
                const qm::TextExprCodes& codes = qm::kJwTextExprCodes) {
  std::u16string t = s;
  bool e = ExpandTextExpr(t, ctx, now, codes);
  return {e, t};
}

struct Case {
  const char16_t* code;
  const char16_t* want;
};

// Demands the expression flag even where the expected text equals the input, so "%%none^u" passes
// only as an unresolved expression, not as plain text. Texts that must be rejected need their own
// loop.
void ExpectAll(const std::vector<Case>& cases, const TextExprContext& ctx, TDateTime now) {
  for (const Case& c : cases) {
    Expanded r = Expand(c.code, ctx, now);
    EXPECT_TRUE(r.expr) << U8(c.code);
    EXPECT_EQ(U8(r.text), U8(c.want)) << U8(c.code);
  }
}

// In the date and time codes "_" and "=" read the file date. "_" pads with a space and "=" with a
// zero, so hour 9 gives " 9" and "09". The year count gives 36 for 2024 because it runs on from
// the previous era (2024 - 1988), while the era year is 6.
TEST(TextExpr, FileDateExamples) {
  TextExprContext ctx;
  ctx.fileDate = qm::EncodeDateTime(2024, 1, 5, 9, 3, 7);
  // now = file date, so the "$" forms can be read against the same values.
  ExpectAll({{u"_F", u"2024/ 1/ 5 09:03:07"},
             {u"=F", u"2024/01/05 09:03:07"},
             {u"_f", u"2024/ 1/ 5"},
             {u"=f", u"2024/01/05"},
             {u"=J", u"令和6年 1月 5日"},
             {u"_Y", u"36"},
             {u"=Y", u"36"},
             {u"=E", u"06"},
             {u"_E", u" 6"},
             {u"$E", u"6 "},
             {u"%G", u"06"},
             {u"_GＧ", u"令和"},
             {u"=GＧＥ", u"令和06"},
             {u"_GＧＥＥ", u"令和 6年"},
             {u"_wa", u"FRI"},
             {u"=w", u"金"},
             {u"$W", u"金"},
             {u"=ma", u"JAN"},
             {u"=N", u"前"},
             {u"=n", u"AM"},
             {u"=h", u"09"},
             {u"_h", u" 9"},
             {u"$h", u"9"},
             {u"_M", u" 3"},
             {u"=M", u"03"},
             {u"$M", u"3"},
             {u"=S", u"07"},
             {u"&S", u" 7"},
             {u"=H", u"09"},
             {u"_m", u" 1"},
             {u"=m", u"01"},
             {u"$m", u"1"},
             {u"_d", u" 5"},
             {u"%d", u"05"},
             {u"=j", u"2024/ 1/ 5"},
             {u"$j", u"2024/ 1/ 5"},
             {u"_y", u"24"},
             {u"=y", u"24"}},
            ctx, ctx.fileDate);
}

// The two dates differ in every field, so a code reading the wrong source shows up. "$", "&" and
// "%" take now: hour 23 becomes 23 - 12 = 11 for "h" and stays 23 for "H", while "_H" still gives
// the file's " 9".
TEST(TextExpr, NowAndFileDateAreKeptApart) {
  TextExprContext ctx;
  ctx.fileDate = qm::EncodeDateTime(2024, 1, 5, 9, 3, 7);
  const TDateTime now = qm::EncodeDateTime(2026, 12, 15, 23, 40, 52);
  ExpectAll({{u"$j", u"2026/12/15"},
             {u"_j", u"2024/ 1/ 5"},
             {u"%H", u"23"},
             {u"_H", u" 9"},
             {u"$h", u"11"},
             {u"%h", u"11"},
             {u"$n", u"PM"},
             {u"&N", u"後"},
             {u"%ma", u"DEC"},
             {u"$wa", u"TUE"},
             {u"_wa", u"FRI"}},
            ctx, now);
}

// The 12-hour form runs from 0 to 11, so noon is 0 PM and not 12 PM; "$H" keeps 12. The half of
// the day changes exactly at hour 12.
TEST(TextExpr, HoursAroundNoonAndMidnight) {
  TextExprContext ctx;
  struct HourCase {
    int hour;
    const char16_t *h, *H, *n, *N;
  } cases[] = {
      {0, u"0", u"0", u"AM", u"前"},   {11, u"11", u"11", u"AM", u"前"}, {12, u"0", u"12", u"PM", u"後"},
      {13, u"1", u"13", u"PM", u"後"}, {23, u"11", u"23", u"PM", u"後"},
  };
  for (const HourCase& c : cases) {
    const TDateTime now = qm::EncodeDateTime(2024, 3, 1, c.hour, 0, 0);
    EXPECT_EQ(Expand(u"$h", ctx, now).text, c.h) << c.hour;
    EXPECT_EQ(Expand(u"$H", ctx, now).text, c.H) << c.hour;
    EXPECT_EQ(Expand(u"$n", ctx, now).text, c.n) << c.hour;
    EXPECT_EQ(Expand(u"$N", ctx, now).text, c.N) << c.hour;
  }
}

// The last check uses serial day -1, where a plain remainder by 7 would be negative, so the
// weekday calculation has to wrap round to Friday.
TEST(TextExpr, WeekdaysOfOneWeek) {
  TextExprContext ctx;
  const char16_t* ja[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
  const char16_t* en[] = {u"SUN", u"MON", u"TUE", u"WED", u"THU", u"FRI", u"SAT"};
  for (int i = 0; i < 7; ++i) {
    // Index i is also the offset from Sunday: i = 0 gives the 7th and i = 6 the 13th, a Saturday.
    // The hour is noon, so the date value has a fraction that must not shift the weekday.
    const TDateTime now = qm::EncodeDateTime(2024, 1, 7 + i, 12);  // 7 January 2024 was a Sunday
    EXPECT_EQ(Expand(u"%w", ctx, now).text, ja[i]) << i;
    EXPECT_EQ(Expand(u"&wa", ctx, now).text, en[i]) << i;
  }
  // Before day 0 as well (29 December 1899 was a Friday).
  EXPECT_EQ(Expand(u"$w", ctx, qm::EncodeDateTime(1899, 12, 29)).text, u"金");
}

// The two days are neighbours on either side of the era change. Year 1 of an era is written 元 and
// not as a number, and it takes no padding even with "&" or "%".
TEST(TextExpr, EraSwitchAtFirstMay2019) {
  TextExprContext ctx;
  const TDateTime apr30 = qm::EncodeDateTime(2019, 4, 30, 10);
  const TDateTime may1 = qm::EncodeDateTime(2019, 5, 1, 10);
  ExpectAll({{u"$J", u"平成31年 4月30日"},
             {u"$Y", u"31"},
             {u"$E", u"31"},
             {u"%GＧ", u"平成"},
             {u"$GＧＥＥ", u"平成31年"}},
            ctx, apr30);
  // "$Y" stays 31 across the switch, since it counts 2019 - 1988 and does not restart with the new
  // era as "&E" does.
  ExpectAll({{u"$J", u"令和元年 5月 1日"},
             {u"$Y", u"31"},
             {u"&E", u"元"},
             {u"%G", u"元"},
             {u"$GＧ", u"令和"},
             {u"$GＧＥ", u"令和元"},
             {u"&GＧＥＥ", u"令和元年"}},
            ctx, may1);
  // The file-date forms switch on the file's date.
  ctx.fileDate = may1;
  // Now is still 30 April here, so the new era name can only come from the file date.
  ExpectAll({{u"=J", u"令和元年 5月 1日"}, {u"_Y", u"31"}}, ctx, apr30);
  // One-character years of the older reckoning: "$" puts the space behind.
  const TDateTime heisei2 = qm::EncodeDateTime(1990, 6, 1);
  // 1990 - 1988 = 2. The long form "$J" writes this year without padding, but pads month and day
  // to two places with a space.
  ExpectAll({{u"$Y", u"2 "}, {u"&Y", u" 2"}, {u"%Y", u"02"}, {u"$J", u"平成2年 6月 1日"}}, ctx, heisei2);
  // Before the first era the era parts are empty.
  ExpectAll({{u"$Y", u""}, {u"$GＧＥＥ", u"年"}, {u"$J", u"年 1月 1日"}}, ctx, qm::EncodeDateTime(1800, 1, 1));
}

// The year is taken modulo 100, so 2005 gives 5. Unlike "$Y", "$y" adds no space behind a single
// digit.
TEST(TextExpr, TwoDigitYear) {
  TextExprContext ctx;
  const TDateTime now = qm::EncodeDateTime(2005, 7, 1);
  ExpectAll({{u"$y", u"5"}, {u"&y", u" 5"}, {u"%y", u"05"}}, ctx, now);
}

TEST(TextExpr, PathElements) {
  TextExprContext ctx;
  // The digit after F counts folders upwards from the file: 1 is its own folder, 2 the one above.
  // Counting past the top stops at the topmost element, so 9 gives "C:" just as 3 does.
  ctx.zumenPath = u"C:\\a\\b\\c.jww";
  ExpectAll({{u"$F", u"C:\\a\\b\\c.jww"},
             {u"&F", u"C:\\a\\b\\c.jww"},
             {u"$F1", u"b"},
             {u"%F2", u"a"},
             {u"&F3", u"C:"},
             {u"$F9", u"C:"}},
            ctx, 0);
  // The doubled slash does not count as a level of its own, but the leading slash leaves an empty
  // topmost element, which "$F4" returns. "$f" and "&f" drop only the last extension, so ".v2"
  // remains, while "%f" keeps the whole name.
  ctx.zumenPath = u"/home/kato//zumen/drawing.v2.jww";
  ExpectAll({{u"$F1", u"zumen"},
             {u"$F2", u"kato"},
             {u"$F4", u""},
             {u"%f", u"drawing.v2.jww"},
             {u"$f", u"drawing.v2"},
             {u"&f", u"drawing.v2"},
             {u"%f3", u"dra"},
             {u"%fa", u"drawing.v2"},
             {u"%f9", u"drawing.v"}},
            ctx, 0);
  // The character after "%f" is a hexadecimal length limit: "a" is 10 and "f" is 15, so 15 of the
  // 26 letters remain.
  ctx.zumenPath = u"C:\\a\\b\\ABCDEFGHIJKLMNOPQRSTUVWXYZ.jww";
  EXPECT_EQ(Expand(u"%ff", ctx, 0).text, u"ABCDEFGHIJKLMNO");
  // An empty path gives an empty text, still an expression.
  ctx.zumenPath = u"";
  ExpectAll({{u"$F", u""}, {u"$F1", u""}, {u"%f", u""}}, ctx, 0);
}

// Values are inserted as they are: the "^u" inside the memo comes through unchanged and is not
// treated as a control sequence.
TEST(TextExpr, TitleMemoDrawTime) {
  TextExprContext ctx;
  ctx.zumenTitle = u"配置図";
  ctx.memo1 = u"memo ^u one";
  ctx.memo2 = u"二行目";
  ctx.drawTimeText = u"3 : 05";
  ExpectAll({{u"%mm", u"配置図"},
             {u"%m1", u"memo ^u one"},
             {u"%m2", u"二行目"},
             {u"$T", u"3 : 05"},
             {u"=T", u"3 : 05"}},
            ctx, 0);
}

// "SS" uses the group scale alone, "SP" the group scale divided by the print scale, and the
// lower-case forms give just the number that is not 1. From 1 upwards the result reads 1/n, below
// 1 it is inverted: 1 / 4 = 0.25 becomes "4/1", and 0.3 becomes 3.33, shown as "3.3". An unusable
// scale is replaced by 1 before the division, so 50 with print scale 0 still gives "1/50".
TEST(TextExpr, Scales) {
  struct ScaleCase {
    double group, print;
    const char16_t *SS, *ss, *SP, *sp;
  } cases[] = {
      {50, 1, u"1/50", u"50", u"1/50", u"50"},
      {0.5, 1, u"2/1", u"2", u"2/1", u"2"},
      {0.3, 1, u"3.3/1", u"3.3", u"3.3/1", u"3.3"},
      {100, 2, u"1/100", u"100", u"1/50", u"50"},
      {1, 4, u"1/1", u"1", u"4/1", u"4"},
      {2.5, 1, u"1/2.5", u"2.5", u"1/2.5", u"2.5"},
      // Scales that cannot divide count as 1.
      {0, 1, u"1/1", u"1", u"1/1", u"1"},
      {-20, 1, u"1/1", u"1", u"1/1", u"1"},
      {std::numeric_limits<double>::quiet_NaN(), 1, u"1/1", u"1", u"1/1", u"1"},
      {std::numeric_limits<double>::infinity(), 1, u"1/1", u"1", u"1/1", u"1"},
      {50, 0, u"1/50", u"50", u"1/50", u"50"},
      {50, -2, u"1/50", u"50", u"1/50", u"50"},
      {50, std::numeric_limits<double>::quiet_NaN(), u"1/50", u"50", u"1/50", u"50"},
  };
  for (const ScaleCase& c : cases) {
    TextExprContext ctx;
    ctx.curGroupScale = c.group;
    ctx.prtScale = c.print;
    EXPECT_EQ(U8(Expand(u"%SS", ctx, 0).text), U8(c.SS)) << c.group << " " << c.print;
    EXPECT_EQ(U8(Expand(u"%ss", ctx, 0).text), U8(c.ss)) << c.group << " " << c.print;
    EXPECT_EQ(U8(Expand(u"%SP", ctx, 0).text), U8(c.SP)) << c.group << " " << c.print;
    EXPECT_EQ(U8(Expand(u"%sp", ctx, 0).text), U8(c.sp)) << c.group << " " << c.print;
  }
}

// Keys are stored with their "%%" and must equal the whole text. With duplicate keys the first
// entry wins, and an unknown name is left as typed.
TEST(TextExpr, TextVariables) {
  std::vector<TStr2List> vars = {{u"%%工事名", u"新築工事"}, {u"%%a", u"first"}, {u"%%a", u"second"}};
  TextExprContext ctx;
  ctx.mojiVar = vars;
  ExpectAll({{u"%%工事名", u"新築工事"}, {u"%%a", u"first"}, {u"%%none^u", u"%%none^u"}, {u"%%", u"%%"}}, ctx, 0);
  // A key inside a longer text does not match; the text stays an expression.
  ExpectAll({{u"%%a ", u"%%a "}}, ctx, 0);
}

// The count limits the lookup, not the size of the list: with a count of 1 the second entry is
// present but must not be found.
TEST(TextExpr, GlobalsContextUsesOnlyCountedVariables) {
  qm::ResetUnitVal();
  gMojiVar = {{u"%%a", u"A"}, {u"%%b", u"B"}};
  gMojiVarN = 1;
  gZumenPath = u"/x/y.jww";
  gCurGroupScale = 20;
  TextExprContext ctx = qm::TextExprContextOfGlobals();
  EXPECT_EQ(Expand(u"%%a", ctx, 0).text, u"A");
  EXPECT_EQ(Expand(u"%%b", ctx, 0).text, u"%%b");
  EXPECT_EQ(Expand(u"$f", ctx, 0).text, u"y");
  EXPECT_EQ(Expand(u"%SS", ctx, 0).text, u"1/20");
  // The context is built again after each change of the count. Too large a count is cut to the two
  // entries that exist, and a negative one acts as zero.
  gMojiVarN = 5;  // more than there are
  ctx = qm::TextExprContextOfGlobals();
  EXPECT_EQ(Expand(u"%%b", ctx, 0).text, u"B");
  gMojiVarN = -3;
  ctx = qm::TextExprContextOfGlobals();
  EXPECT_EQ(Expand(u"%%a", ctx, 0).text, u"%%a");
  qm::ResetUnitVal();
}

// A code must fill the whole text, so a space before or after it is enough to make it plain text.
// Folder digits run from 1 to 9, length digits from 1 to lower-case f, and prefix and letter case
// must fit: "%mm" is a code, "$mm" is not.
TEST(TextExpr, TextsThatAreNoCode) {
  TextExprContext ctx;
  ctx.zumenPath = u"C:\\a\\b.jww";
  const char16_t* texts[] = {u"",    u"$",     u" $F",  u"$F ",  u"$F0", u"$F10", u"%f0", u"%fg", u"%fA",
                             u"$mm", u"$m1",   u"_F1",  u"=f1",  u"$x",  u"$SS",  u"%s",  u"abc", u"A$F",
                             u"$e",  u"$GG",   u"$GＧＥＥＥ", u"$ＧＧ", u"#F", u"%"};
  // Rejected text must also come back unchanged. The path is set so that a wrongly accepted path
  // code would show.
  for (const char16_t* t : texts) {
    Expanded r = Expand(t, ctx, 0);
    EXPECT_FALSE(r.expr) << U8(t);
    EXPECT_EQ(r.text, t) << U8(t);
  }
}

// Switching off eraCodes removes only the separate era codes; "$J" and "$Y" still work out era
// values.
TEST(TextExpr, CodeSetWithoutSomeCodes) {
  // A renderer that knows fewer codes: era codes are then plain text, the
  // others are drawn as typed but still count as expressions.
  qm::TextExprCodes few;
  few.eraCodes = false;
  few.drawTime = false;
  few.memo1IsTitle = true;
  few.memo2 = false;
  few.textVars = false;
  std::vector<TStr2List> vars = {{u"%%a", u"A"}};
  TextExprContext ctx;
  ctx.zumenTitle = u"T";
  ctx.memo1 = u"M1";
  ctx.memo2 = u"M2";
  ctx.drawTimeText = u"1 : 00";
  ctx.mojiVar = vars;
  const TDateTime now = qm::EncodeDateTime(2024, 1, 5);
  // Carries its own flag because the codes switched off differ: "$E" is no expression, while "$T"
  // is one although its text stays the same. "%m1" yields the title "T" and not "M1".
  struct FewCase {
    const char16_t* code;
    bool expr;
    const char16_t* want;
  } cases[] = {{u"$E", false, u"$E"},   {u"_GＧＥＥ", false, u"_GＧＥＥ"}, {u"$T", true, u"$T"},
               {u"%m1", true, u"T"},    {u"%m2", true, u"%m2"},           {u"%%a", true, u"%%a"},
               {u"$J", true, u"令和6年 1月 5日"}, {u"$Y", true, u"36"}};
  for (const FewCase& c : cases) {
    Expanded r = Expand(c.code, ctx, now, few);
    EXPECT_EQ(r.expr, c.expr) << U8(c.code);
    EXPECT_EQ(U8(r.text), U8(c.want)) << U8(c.code);
  }
}

}  // namespace
