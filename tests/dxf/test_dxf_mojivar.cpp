// Variable texts of the DXF export: which texts are variables, and what each
// code expands to with fixed dates, paths, memo lines, scales and variables.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "dxf/DxfMojiVar.h"

namespace {

using qm::dxf::CheckMojiExp1;
using qm::dxf::GetMojiExp1;
using qm::dxf::GetStrNSpace;
using qm::dxf::MojiVarContext;

// Both sides of a comparison and the failure text go through this as narrow strings, so a failing
// row prints legible text.
std::string Show(const std::u16string& s) { return U8(s); }

// The prefix, the letter case and the digits after a code all decide the answer: &f is a variable
// but $f is not, and &F8x passes while &F9x does not. Being a variable does not promise a result,
// since a text of the &F1x form passes here and still expands to nothing in the path table below.
TEST(DxfMojiVar, WhichTextsAreVariables) {
  struct Case {
    const char16_t* text;
    bool want;
  } cases[] = {
      {u"", false},        {u"&", false},        {u"#F", false},       {u"AB", false},
      {u"%%", true},       {u"%%TITLE", true},   {u"&F", true},        {u"%F5", true},
      {u"$F12", true},     {u"&F8x", true},      {u"&F9x", false},     {u"&F0", false},
      {u"&f", true},       {u"&fs1", true},      {u"&fs9", true},      {u"&fs0", false},
      {u"&fx", false},     {u"$f", false},       {u"%f", true},        {u"%f10", true},
      {u"%fa", true},      {u"%ff", true},       {u"%ffa", false},     {u"%fg", false},
      {u"%fA", false},     {u"=F", true},        {u"_f", true},        {u"=GＧＥＥ", true},
      {u"_wa", true},      {u"=x", false},       {u"=j3", false},      {u"&F ", false},
      {u"%mm", true},      {u"%m1", true},       {u"%mx", false},      {u"%SS", true},
      {u"%sp", true},      {u"&SS", false},      {u"&T", true},        {u"_T", true},
      {u"&TT", false},     {u"&y", true},        {u"$GＧＥ", true},    {u"%S", true},
      {u"&F", true},       {u"&f5", false},      {u"&j3", true},       {u"$J9", true},
      {u"&j0", false},     {u"&j", true},        {u"&ma", true},       {u"&mb", false},
      {u"&GG", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckMojiExp1(c.text), c.want) << Show(c.text);
}

// Fields are counted from 1 and one blank ends a field, so a second blank belongs to the next one:
// "A  B" splits into "A" and " B". A number past the end gives the last field, as field 5 of "A B
// C" is "C", and a trailing blank does not open an empty field.
TEST(DxfMojiVar, FieldSplitter) {
  struct Case {
    const char16_t* f;
    int n;
    const char16_t* want;
  } cases[] = {
      {u"A B C", 1, u"A"},  {u"A B C", 2, u"B"},   {u"A B C", 3, u"C"}, {u"A B C", 5, u"C"},
      {u"A  B", 2, u" B"},  {u"A  B", 1, u"A"},    {u"ABC", 1, u"ABC"}, {u"", 1, u""},
      {u"A B ", 2, u"B"},   {u"A　B C", 1, u"A　B"},  // the ideographic space is an ordinary character
  };
  for (const Case& c : cases) EXPECT_EQ(GetStrNSpace(c.f, c.n), c.want) << Show(c.f) << " " << c.n;
}

// One context for the date tables: the file date and the export date differ
// in every field, so a code that reads the wrong one shows.
struct DateCase {
  // Read by the codes that start with = or _.
  TDateTime file;
  // Read by the codes that start with &, % or $.
  TDateTime now;
  const char16_t* text;
  const char16_t* want;
};

// Each row gets a new context with only the two dates set, so no row can lean on another one. The
// second argument is the layer, which matters only to the scale codes; 4 is the first layer that
// belongs to a group.
void RunDates(const std::vector<DateCase>& cases) {
  for (const DateCase& c : cases) {
    MojiVarContext ctx;
    ctx.filedate = c.file;
    ctx.nowdate = c.now;
    EXPECT_EQ(Show(GetMojiExp1(ctx, 4, c.text)), Show(c.want)) << Show(c.text);
  }
}

// Month, day, hour, minute and second all have one digit, so zero filling and blank filling give
// different texts for each of them.
const TDateTime kFile = EncodeDateTime(2024, 3, 5, 8, 4, 9);   // a Tuesday morning
// The hour is past noon, so the 12-hour code (17 - 12 = 5) and the 24-hour code (17) cannot be
// mixed up unnoticed.
const TDateTime kNow = EncodeDateTime(2025, 7, 9, 17, 45, 3);  // a Wednesday afternoon

// The prefix = fills a short number with a zero and _ fills it with a blank, but whole dates have
// exceptions: _F blanks only the date part and leaves 08:04:09 as it is, and =j is blank-filled in
// spite of its prefix. Y counts on from 1988, so 2024 gives 36, while E is the year of the current
// era, 2024 - 2018 = 6.
TEST(DxfMojiVar, FileDateCodes) {
  // 13 o'clock has to become 01 with PM, and the single-digit minute and second keep the filling
  // visible.
  const TDateTime june = EncodeDateTime(2024, 6, 1, 13, 5, 9);  // a Saturday afternoon
  // Half past midnight is the hour that a plain remainder by 12 would show as 00. The year checks
  // Y well before the era change: 2005 - 1988 = 17.
  const TDateTime dec = EncodeDateTime(2005, 12, 31, 0, 30, 0);
  RunDates({
      {kFile, kNow, u"=F", u"2024/03/05 08:04:09"},
      {kFile, kNow, u"=f", u"2024/03/05"},
      {kFile, kNow, u"=y", u"24"},
      {kFile, kNow, u"=Y", u"36"},
      {kFile, kNow, u"=m", u"03"},
      {kFile, kNow, u"=d", u"05"},
      {kFile, kNow, u"=h", u"08"},
      {kFile, kNow, u"=H", u"08"},
      {kFile, kNow, u"=M", u"04"},
      {kFile, kNow, u"=S", u"09"},
      {kFile, kNow, u"_F", u"2024/ 3/ 5 08:04:09"},
      {kFile, kNow, u"_f", u"2024/ 3/ 5"},
      {kFile, kNow, u"_y", u"24"},
      {kFile, kNow, u"_Y", u"36"},
      {kFile, kNow, u"_m", u" 3"},
      {kFile, kNow, u"_d", u" 5"},
      {kFile, kNow, u"_h", u" 8"},
      {kFile, kNow, u"_H", u" 8"},
      {kFile, kNow, u"_M", u" 4"},
      {kFile, kNow, u"_S", u" 9"},
      {kFile, kNow, u"=ma", u"MAR"},
      {kFile, kNow, u"=w", u"火"},
      {kFile, kNow, u"_W", u"火"},
      {kFile, kNow, u"=wa", u"TUE"},
      {kFile, kNow, u"=n", u"AM"},
      {kFile, kNow, u"_N", u"前"},
      {kFile, kNow, u"=j", u"2024/ 3/ 5"},
      {kFile, kNow, u"_J", u"令和6年 3月 5日"},
      {june, kNow, u"=Y", u"36"},
      {june, kNow, u"=GＧ", u"令和"},
      {june, kNow, u"=E", u"06"},
      {june, kNow, u"_E", u" 6"},
      {june, kNow, u"=G", u"06"},
      {june, kNow, u"=GＧＥ", u"令和06"},
      {june, kNow, u"_GＧＥＥ", u"令和 6年"},
      {june, kNow, u"=j", u"2024/ 6/ 1"},
      {june, kNow, u"=h", u"01"},
      {june, kNow, u"_h", u" 1"},
      {june, kNow, u"=H", u"13"},
      {june, kNow, u"=n", u"PM"},
      {june, kNow, u"=N", u"後"},
      {june, kNow, u"=wa", u"SAT"},
      {dec, kNow, u"=h", u"12"},  // 12-hour clock: midnight shows as 12
      {dec, kNow, u"=n", u"AM"},
      {dec, kNow, u"=ma", u"DEC"},
      {dec, kNow, u"=y", u"05"},
      {dec, kNow, u"_y", u" 5"},
      {dec, kNow, u"=Y", u"17"},
  });
}

// Three ways of filling one digit to two columns: & puts a blank before it, % a zero before it, $
// a blank after it. The $ blank stays even at the end of a longer text, so the era and year give
// "令和7 " with six characters' worth of columns kept. Names such as PM, 水 or JUL are not filled.
TEST(DxfMojiVar, ExportDateCodesAreFilledByTheirPrefix) {
  RunDates({
      {kFile, kNow, u"&m", u" 7"},
      {kFile, kNow, u"%m", u"07"},
      {kFile, kNow, u"$m", u"7 "},
      {kFile, kNow, u"&d", u" 9"},
      {kFile, kNow, u"%d", u"09"},
      {kFile, kNow, u"&y", u"25"},
      {kFile, kNow, u"$Y", u"37"},
      {kFile, kNow, u"&h", u" 5"},
      {kFile, kNow, u"%h", u"05"},
      {kFile, kNow, u"&H", u"17"},
      {kFile, kNow, u"%M", u"45"},
      {kFile, kNow, u"&S", u" 3"},
      {kFile, kNow, u"$S", u"3 "},
      {kFile, kNow, u"&n", u"PM"},
      {kFile, kNow, u"$N", u"後"},
      {kFile, kNow, u"&w", u"水"},
      {kFile, kNow, u"%wa", u"WED"},
      {kFile, kNow, u"&ma", u"JUL"},
      {kFile, kNow, u"&j", u"2025/ 7/ 9"},
      {kFile, kNow, u"$J", u"令和7年 7月 9日"},
      {kFile, kNow, u"&E", u" 7"},
      {kFile, kNow, u"%E", u"07"},
      {kFile, kNow, u"$E", u"7 "},
      {kFile, kNow, u"&GＧ", u"令和"},
      {kFile, kNow, u"$GＧＥ", u"令和7 "},
      {kFile, kNow, u"&GＧＥＥ", u"令和 7年"},
      // In March the five prefixes of the month code, each reading its own date.
      {kFile, kFile, u"=m", u"03"},
      {kFile, kFile, u"_m", u" 3"},
      {kFile, kFile, u"&m", u" 3"},
      {kFile, kFile, u"%m", u"03"},
      {kFile, kFile, u"$m", u"3 "},
      {kFile, kNow, u"=m", u"03"},
      {kFile, kNow, u"&m", u" 7"},
  });
}

// The days on both sides of two era changes. On 30 April 2019 the era year is 31; a day later E
// and G give 元 for the first year, while Y goes on with 2019 - 1988 = 31. Filling does not touch
// 元, so _G and =E show the same single character.
TEST(DxfMojiVar, EraCodesAroundTheEraChanges) {
  const TDateTime apr30 = EncodeDateTime(2019, 4, 30, 10, 0, 0);
  const TDateTime may1 = EncodeDateTime(2019, 5, 1, 10, 0, 0);
  // With no time given the value is midnight, so jan8 is the very start of the new era and must
  // already belong to it. The day before is still year 64 of the old one.
  const TDateTime jan7 = EncodeDateTime(1989, 1, 7);
  const TDateTime jan8 = EncodeDateTime(1989, 1, 8);
  RunDates({
      {apr30, kNow, u"=Y", u"31"},
      {apr30, kNow, u"=GＧ", u"平成"},
      {apr30, kNow, u"=E", u"31"},
      {apr30, kNow, u"_GＧＥＥ", u"平成31年"},
      {apr30, kNow, u"=J", u"平成31年 4月30日"},
      {may1, kNow, u"=Y", u"31"},  // the era year before the change keeps counting
      {may1, kNow, u"_Y", u"31"},
      {may1, kNow, u"=GＧ", u"令和"},
      {may1, kNow, u"=E", u"元"},
      {may1, kNow, u"_G", u"元"},
      {may1, kNow, u"=GＧＥ", u"令和元"},
      {may1, kNow, u"=J", u"令和元年 5月 1日"},
      {kNow, may1, u"&Y", u"31"},
      {kNow, may1, u"&GＧＥＥ", u"令和元年"},
      {kNow, apr30, u"&GＧＥＥ", u"平成31年"},
      {kNow, apr30, u"%E", u"31"},
      {jan7, kNow, u"=J", u"昭和64年 1月 7日"},
      {jan8, kNow, u"=J", u"平成元年 1月 8日"},
      {jan8, kNow, u"_Y", u" 1"},  // the before-the-change year is a number, never 元
      {jan8, kNow, u"=Y", u"01"},
      {kNow, jan8, u"&Y", u" 1"},
  });
}

// F with a number climbs from the file: 1 is the folder that holds it, 2 the one above, and a
// number beyond the top stays at the top, so F9 gives "C:". A bare file name has no folder and
// gives an empty text. The number after %f is hexadecimal and counts columns, with full-width
// characters as two: %fa allows 10, which 図面 (4) and 012345 (6) fill exactly.
TEST(DxfMojiVar, FileNameAndPathParts) {
  struct Case {
    const char16_t* file;
    const char16_t* text;
    const char16_t* want;
  } cases[] = {
      {u"C:\\work\\plans\\a.jww", u"&F", u"C:\\work\\plans\\a.jww"},
      {u"C:\\work\\plans\\a.jww", u"&F1", u"plans"},
      {u"C:\\work\\plans\\a.jww", u"%F2", u"work"},
      {u"C:\\work\\plans\\a.jww", u"$F3", u"C:"},
      {u"C:\\work\\plans\\a.jww", u"&F9", u"C:"},
      {u"C:\\work\\plans\\a.jww", u"&F12", u"C:"},
      {u"C:\\work\\plans\\a.jww", u"&F1x", u""},  // not an integer
      {u"C:\\work\\plans\\a.jww", u"&F0", u"&F0"},
      {u"/home/u/plans/a.jww", u"&F1", u"plans"},
      {u"/home/u/plans/a.jww", u"&F3", u"home"},
      {u"a.jww", u"&F1", u""},
      {u"C:\\work\\plans\\a.jww", u"&f", u"a"},
      {u"C:\\work\\plans\\a.jww", u"%f", u"a.jww"},
      {u"/d/A B C.jww", u"&fs1", u"A"},
      {u"/d/A B C.jww", u"&fs2", u"B"},
      {u"/d/A B C.jww", u"&fs5", u"C"},
      {u"/d/A  B.jww", u"&fs2", u" B"},
      {u"/d/A B C.jww", u"&fs0", u"&fs0"},
      {u"/d/図面0123456789abcdefghij.jww", u"%f8", u"図面0123"},
      {u"/d/図面0123456789abcdefghij.jww", u"%fa", u"図面012345"},
      {u"/d/図面0123456789abcdefghij.jww", u"%ff", u"図面0123456789a"},
      {u"/d/図面0123456789abcdefghij.jww", u"%f10", u"図面0123456789ab"},
      {u"/d/a図面.jww", u"%f2", u"a図"},  // a full-width character starting inside the limit is whole
      {u"/d/a図面.jww", u"%f1x", u""},    // not a hexadecimal number: no columns
      {u"/d/a図面.jww", u"%fg", u"%fg"},
  };
  // Rows whose wanted text equals the code, such as &F0 and %fg, are the ones that are no
  // variables; they must come back unchanged and not empty.
  for (const Case& c : cases) {
    MojiVarContext ctx;
    ctx.filename = c.file;
    EXPECT_EQ(Show(GetMojiExp1(ctx, 4, c.text)), Show(c.want)) << Show(c.file) << " " << Show(c.text);
  }
}

// A %% text is looked up whole, prefix included. With no pair found, the part after %% is shown,
// and where that or the value found is empty, a full-width low line takes its place. The drawing
// time is in seconds and rounds to the nearest minute: 89 + 30 = 119 is still minute 1, while 90 +
// 30 = 120 is minute 2.
TEST(DxfMojiVar, TextVariablesMemosAndDrawingTime) {
  // The key TITLE is there twice to fix that the earlier pair wins, and EMPTY has a value of no
  // length, which must not be taken for a key that was not found.
  const std::vector<TStr2List> vars = {
      {u"%%TITLE", u"Plan A"}, {u"%%EMPTY", u""}, {u"%%TITLE", u"second"}, {u"%%CRLF", u"a\r\nb\tc"}};
  struct Case {
    const char16_t* memo1;
    const char16_t* memo2;
    int32_t drawtime;
    const char16_t* text;
    const char16_t* want;
  } cases[] = {
      {u"", u"", 0, u"%%TITLE", u"Plan A"},  // the first pair with the key
      {u"", u"", 0, u"%%", u"＿"},
      {u"", u"", 0, u"%%NOPE", u"NOPE"},
      {u"", u"", 0, u"%%EMPTY", u"＿"},
      {u"", u"", 0, u"%%title", u"title"},  // keys compare case-sensitively
      {u"", u"", 0, u"%%CRLF", u"a  b c"},  // control characters become blanks
      {u"one", u"two", 0, u"%mm", u"one　two"},
      {u"one", u"", 0, u"%mm", u"one"},
      {u"", u"two", 0, u"%mm", u"two"},
      {u"", u"", 0, u"%mm", u"%mm"},
      {u"one", u"two", 0, u"%m1", u"one"},
      {u"one", u"two", 0, u"%m2", u"two"},
      {u"", u"", 0, u"%m1", u"%m1"},
      {u"line\r\nnext", u"", 0, u"%m1", u"line  next"},
      {u"", u"", 89, u"&T", u"0 : 1"},
      {u"", u"", 90, u"%T", u"0 : 2"},
      {u"", u"", 3569, u"=T", u"0 : 59"},
      {u"", u"", 3570, u"_T", u"1 : 0"},
      {u"", u"", 7470, u"$T", u"2 : 5"},
      {u"", u"", 2147483647, u"&T", u"596523 : 14"},  // no overflow near the top of the range
  };
  for (const Case& c : cases) {
    MojiVarContext ctx;
    ctx.vars = vars;
    ctx.memo1 = c.memo1;
    ctx.memo2 = c.memo2;
    // The largest value in the table leaves no room for adding the half minute in 32 bits:
    // 2147483647 + 30 has to be worked out in a wider type to reach 596523 hours and 14 minutes.
    ctx.drawtime = c.drawtime;
    EXPECT_EQ(Show(GetMojiExp1(ctx, 4, c.text)), Show(c.want)) << Show(c.text);
  }
  MojiVarContext none;  // a used count of zero: no pair is looked at
  // Begin and end are the same iterator, so the copy holds nothing although vars still has a TITLE
  // pair. A lookup that reached that pair would give "Plan A" and not "TITLE".
  const std::vector<TStr2List> used(vars.begin(), vars.begin());
  none.vars = used;
  EXPECT_EQ(GetMojiExp1(none, 4, u"%%TITLE"), u"TITLE");
}

TEST(DxfMojiVar, ScaleTexts) {
  std::array<double, 16> scales;
  // Groups not set below need a usable scale of their own, so they start at 1.
  scales.fill(1.0);
  scales[0] = 100;
  scales[1] = 0.5;
  scales[2] = 0.3;
  scales[3] = 0;     // no usable scale: shown as 1
  // One seventh has no exact double, yet its inverse must print as a plain 7.
  scales[4] = 1 / 7.0;
  scales[15] = 50;
  struct Case {
    int ly;
    double prt;
    const char16_t* text;
    const char16_t* want;
  } cases[] = {
      {0, 0.5, u"%SS", u"1/1"},    {3, 0.5, u"%ss", u"1"},       {3, 0.5, u"%SP", u"1/2"},
      {4, 0.5, u"%SS", u"1/100"},  {19, 0.5, u"%ss", u"100"},    {4, 0.5, u"%SP", u"1/200"},
      {4, 0.5, u"%sp", u"200"},    {20, 0.5, u"%SS", u"2/1"},    {20, 0.5, u"%ss", u"2"},
      {20, 0.25, u"%SP", u"0.5/1"}, {20, 0.25, u"%sp", u"0.5"},  {36, 1, u"%SS", u"3.333/1"},
      {52, 1, u"%SS", u"1/1"},     {68, 1, u"%SS", u"7/1"},      {259, 1, u"%SS", u"1/50"},
      {260, 1, u"%SS", u"1/1"},    // past the sixteen groups: no group scale
      {4, 0, u"%sp", u"100"},      // a print scale of 0 counts as 1
  };
  for (const Case& c : cases) {
    MojiVarContext ctx;
    ctx.scale = scales;
    ctx.prtscale = c.prt;
    EXPECT_EQ(Show(GetMojiExp1(ctx, c.ly, c.text)), Show(c.want)) << c.ly << " " << Show(c.text);
  }
}

// J and j followed by a number repeat one mark that many times, whichever of &, % and $ comes
// first. Without a limit the last text would ask for two billion characters, 4 GB of UTF-16.
TEST(DxfMojiVar, RunsOfMarks) {
  MojiVarContext ctx;
  EXPECT_EQ(GetMojiExp1(ctx, 4, u"&j4"), u"････");
  EXPECT_EQ(GetMojiExp1(ctx, 4, u"$J9"), std::u16string(9, u'･'));
  EXPECT_EQ(GetMojiExp1(ctx, 4, u"%j12"), std::u16string(12, u'･'));
  EXPECT_EQ(GetMojiExp1(ctx, 4, u"&j5x"), u"");  // not an integer: an empty run
  // A text cannot ask for an unbounded run.
  EXPECT_EQ(GetMojiExp1(ctx, 4, u"&j2000000000").size(), size_t(qm::dxf::kMojiVarMaxRun));
}

TEST(DxfMojiVar, TextsThatAreNotVariablesStayAsTheyAre) {
  MojiVarContext ctx;
  // With a file name set, the path and name codes in the list would have something to show if one
  // of them were wrongly expanded.
  ctx.filename = u"/d/a.jww";
  for (const char16_t* s : {u"", u"&", u"#F", u"=x", u"&TT", u"&F0", u"$f", u"%fg", u"&mb", u"=j3"})
    EXPECT_EQ(GetMojiExp1(ctx, 4, s), s) << Show(s);
}

// The test and the expansion agree: a text the test turns down is never changed.
TEST(DxfMojiVar, TestAndExpansionAgree) {
  const std::u16string prefixes = u"&%=_$#";
  // Besides code letters this holds full-width letters, digits with 0 among them, and x, so that
  // near misses of valid codes come up as well.
  const std::u16string alphabet = u"FfyYmadwWhHMSnNjJEGＧＥTsp190x%";
  MojiVarContext ctx;
  ctx.filename = u"/d/x y.jww";
  ctx.memo1 = u"m";
  int variables = 0;
  for (char16_t p : prefixes) {
    std::vector<std::u16string> texts = {std::u16string(1, p)};
    for (size_t len = 1; len <= 3; ++len) {
      // The new texts are gathered apart, because adding to texts inside the loop that walks it
      // would invalidate the iterators. Only texts of the last length are extended, so none is
      // built twice.
      std::vector<std::u16string> longer;
      for (const std::u16string& t : texts)
        if (t.size() == len)
          for (char16_t c : alphabet) longer.push_back(t + c);
      texts.insert(texts.end(), longer.begin(), longer.end());
    }
    for (const std::u16string& t : texts) {
      if (CheckMojiExp1(t)) {
        ++variables;
        // Nothing can be demanded of a variable here, since its value may happen to be equal to
        // its code.
        continue;
      }
      // An assertion, so that a broken rule stops at the first text and does not report thousands.
      ASSERT_EQ(GetMojiExp1(ctx, 4, t), t) << Show(t);
    }
  }
  // Shows that the test function did accept something; one that refused all texts could otherwise
  // pass the loop.
  EXPECT_GT(variables, 0);
}

}  // namespace
