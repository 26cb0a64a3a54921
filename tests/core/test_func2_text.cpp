// Text helpers: substrings, case mapping, byte fields, cleaning, kana
// conversion, widths, path names and image texts.
#include <gtest/gtest.h>

#include <array>

#include "core/Func_2.h"

namespace {

using B = std::vector<uint8_t>;

// Positions count from 0. An empty search text is not found, unlike with std::u16string::find,
// which would return 0. A negative start becomes 0 without shortening the length, so MidStr0 from
// -2 with length 2 still returns two characters.
TEST(Func2Text, SubstringsAndPositions) {
  EXPECT_EQ(CharAtStr(u"abc", 1), u"b");
  EXPECT_EQ(CharAtStr(u"abc", 3), u"");   // outside: empty, never a read past the end
  EXPECT_EQ(CharAtStr(u"abc", -1), u"");
  EXPECT_EQ(PosZero(u"bc", u"abcbc"), 1);
  EXPECT_EQ(PosZero(u"x", u"abc"), -1);
  EXPECT_EQ(PosZero(u"", u"abc"), -1);
  EXPECT_EQ(MidFrom(u"abcd", 2), u"cd");
  EXPECT_EQ(MidFrom(u"abcd", -5), u"abcd");
  EXPECT_EQ(MidFrom(u"abcd", 4), u"");
  EXPECT_EQ(MidStr0(u"abcd", 1, 2), u"bc");
  EXPECT_EQ(MidStr0(u"abcd", 3, 9), u"d");
  EXPECT_EQ(MidStr0(u"abcd", -2, 2), u"ab");
  EXPECT_EQ(MidStr0(u"abcd", 1, 0), u"");
  EXPECT_EQ(MidStr0(u"abcd", 9, 2), u"");
  EXPECT_EQ(RightStr0(u"abcd", 2), u"cd");
  EXPECT_EQ(RightStr0(u"abcd", 9), u"abcd");
  EXPECT_EQ(RightStr0(u"abcd", 0), u"");
  EXPECT_EQ(RepeatStr(u"ab", 3), u"ababab");
  EXPECT_EQ(RepeatStr(u"ab", 0), u"");
  EXPECT_EQ(RepeatStr(u"ab", -1), u"");
}

// The result is 1 for the first half of a pair, 2 for the second, 0 for a whole character or a
// lone half, and -1 outside the text. The lone halves are added with push_back because a literal
// may not contain them as escapes.
TEST(Func2Text, SurrogatePart) {
  std::u16string s = u"a\U0001F600";
  s.push_back(char16_t(0xD800));  // lone high half
  s += u"b";
  s.push_back(char16_t(0xDC00));  // lone low half after a normal character
  EXPECT_EQ(SurrogatePart(s, -1), -1);
  EXPECT_EQ(SurrogatePart(s, 0), 0);
  EXPECT_EQ(SurrogatePart(s, 1), 1);
  EXPECT_EQ(SurrogatePart(s, 2), 2);
  EXPECT_EQ(SurrogatePart(s, 3), 0);
  EXPECT_EQ(SurrogatePart(s, 4), 0);
  EXPECT_EQ(SurrogatePart(s, 5), 0);
  EXPECT_EQ(SurrogatePart(s, 6), -1);
  // A high half followed by another high half stands alone; the second one must still pair with
  // the low half after it.
  std::u16string hh{char16_t(0xD800), char16_t(0xD801), char16_t(0xDC01)};
  EXPECT_EQ(SurrogatePart(hh, 0), 0);
  EXPECT_EQ(SurrogatePart(hh, 1), 1);
  EXPECT_EQ(SurrogatePart(hh, 2), 2);
}

// The start is a column counted from 1, and 0 acts as 1. In "aあb" the kanji-width character takes
// columns 2 and 3 and b is in column 4. A character is taken if it begins inside the range, so a
// width of 1 from column 2 still returns all of あ.
TEST(Func2Text, MidByWidth) {
  struct Case {
    const char16_t* text;
    int start, width;
    const char16_t* want;
  } cases[] = {
      {u"aあb", 2, 2, u"あ"},
      {u"aあb", 2, 1, u"あ"},  // one column beyond the width
      {u"aあb", 3, 2, u"b"},   // the full-width character straddling the start is left out
      {u"aあb", 1, 3, u"aあ"},
      {u"aあb", 1, 0, u""},
      {u"abc", 0, 2, u"ab"},
      {u"ｱｲｳ", 2, 5, u"ｲｳ"},  // half-width katakana take one column
  };
  for (const Case& c : cases) EXPECT_EQ(MidByWidth(c.text, c.start, c.width), c.want) << U8(c.text);
}

// The length must not change, so letters whose full mapping is longer stay single: ß is not turned
// into SS. Positions found in the mapped text therefore remain valid in the original.
TEST(Func2Text, CaseMappingIsPerCodePointAndKeepsTheLength) {
  EXPECT_EQ(UpperCaseLoc(u"abcＡｂｃäß"), u"ABCＡＢＣÄß");
  EXPECT_EQ(LowerCaseLoc(u"ABCＡＢＣÄ"), u"abcａｂｃä");
  EXPECT_EQ(UpperCaseLoc(u""), u"");
  EXPECT_EQ(UpperCaseLoc(u"漢字ｶﾅ"), u"漢字ｶﾅ");
  EXPECT_EQ(UpperCaseLoc(u"\U00010428"), u"\U00010400");  // Deseret: a pair maps to a pair
  // A lone half must pass through unchanged without taking the following letter with it, which is
  // still mapped.
  std::u16string lone{char16_t(0xD800), u'a'};
  EXPECT_EQ(UpperCaseLoc(lone), (std::u16string{char16_t(0xD800), u'A'}));
  EXPECT_EQ(LowerCaseLoc(u"İ").size(), 1u);  // no growth to "i̇"
}

// Without a zero byte the length is the whole array. The fill count is limited to the array, and a
// negative count writes nothing.
TEST(Func2Text, ZeroTermLengthAndFillBytes) {
  EXPECT_EQ(ZeroTermLength(B{1, 2, 0, 3}), 2);
  EXPECT_EQ(ZeroTermLength(B{1, 2}), 2);
  EXPECT_EQ(ZeroTermLength(B{}), 0);
  B b(4, 9);
  FillBytes(7, 2, b);
  EXPECT_EQ(b, (B{7, 7, 9, 9}));
  FillBytes(1, 10, b);  // bounded by the array
  EXPECT_EQ(b, (B{1, 1, 1, 1}));
  FillBytes(5, -1, b);
  EXPECT_EQ(b, (B{1, 1, 1, 1}));
}

TEST(Func2Text, FixedWidthFields) {
  // 0xEE marks bytes that have not been written, so the checks show where each call stops. With
  // three bytes, the second kanji has only one left and is dropped whole, since half a pair would
  // be read together with whatever follows.
  B f(6, 0xEE);
  StrToAnsiFixedZ(u"漢字", 3, f);
  EXPECT_EQ(f, (B{0x8A, 0xBF, 0x00, 0xEE, 0xEE, 0xEE}));
  StrToAnsiFixedZ(u"漢字", 4, f);
  EXPECT_EQ(f, (B{0x8A, 0xBF, 0x8E, 0x9A, 0xEE, 0xEE}));  // exactly full: no terminator
  B g(5, 0xEE);
  StrToAnsiFixedSp(u"AB", 5, g);
  EXPECT_EQ(g, (B{0x41, 0x42, 0x20, 0x20, 0x20}));
  // The single bytes 0x80, 0xA0 and 0xFD..0xFF are whole characters, as the
  // codec makes them: none of them takes the next character with it.
  const struct {
    std::u16string text;
    int n;
    B want;
  } cases[] = {
      {u"\u0080A", 2, {0x80, 0x41}},
      {u"A\u0080", 2, {0x41, 0x80}},
      {u"\uF8F1A", 2, {0xFD, 0x41}},
      {u"\uF8F3\uF8F0", 2, {0xFF, 0xA0}},
      {u"\u0080漢", 2, {0x80, 0x00}},  // the kanji does not fit beside it
      {u"\u0080漢", 3, {0x80, 0x8A, 0xBF}},
  };
  for (const auto& c : cases) {
    B field(static_cast<size_t>(c.n), 0xEE);
    StrToAnsiFixedZ(c.text, c.n, field);
    EXPECT_EQ(field, c.want) << c.n;
    // Every lead byte the field keeps is one the codec reads as a pair.
    EXPECT_EQ(AnsiBytesToStr(field), c.text.substr(0, c.want.back() == 0 ? 1 : c.text.size()));
  }
  // A field size beyond the array only fills the array.
  B small(2, 0xEE);
  StrToAnsiFixedZ(u"ABC", 8, small);
  EXPECT_EQ(small, (B{0x41, 0x42}));
  // A size of 0 leaves the array alone; not even a terminator is written.
  StrToAnsiFixedZ(u"ABC", 0, small);
  EXPECT_EQ(small, (B{0x41, 0x42}));
  std::array<uint8_t, 3> arr{};
  StrToAnsiFixedSp(u"ｱ", 3, arr);
  EXPECT_EQ(arr, (std::array<uint8_t, 3>{0xB1, 0x20, 0x20}));
  for (int b = 0; b < 256; ++b) {
    // A lead byte is one the codec never decodes alone.
    const uint8_t one[1] = {static_cast<uint8_t>(b)};
    // The codec gives U+30FB for a byte that cannot stand alone, which makes it an independent
    // check of IsAnsiLeadByte over all 256 values. The half-width dot is a different character,
    // U+FF65, and cannot be mistaken for it.
    const bool lead = AnsiBytesToStr(one) == u"\u30FB";
    EXPECT_EQ(IsAnsiLeadByte(static_cast<uint8_t>(b)), lead) << b;
  }
}

// Both the two-character codes ^m and \\n and real control characters are removed. If a text that
// was not empty loses everything, one space is returned; an empty text stays empty.
TEST(Func2Text, Cleaning) {
  EXPECT_EQ(DeleteCtrlCodes(u"A^mB\\nC"), u"ABC");
  EXPECT_EQ(DeleteCtrlCodes(u"\n\n"), u" ");
  EXPECT_EQ(DeleteCtrlCodes(u""), u"");
  EXPECT_EQ(DeleteCtrlCodes(u"^M\\N^"), u"^M\\N^");  // case-sensitive
  EXPECT_EQ(DeleteCtrlCodes(u"a\tb\\"), u"ab\\");
  EXPECT_EQ(DeleteCtrlCodes(u"^m"), u" ");
  EXPECT_EQ(DeleteSpaces(u"a b\u3000c\t"), u"abc");
  EXPECT_EQ(DeleteCtrlChars(u"a b\u3000c\t\r\n"), u"a b\u3000c");
}

// The classes follow the number of bytes in the ANSI encoding: one for half width, two for full
// width. A tab belongs to neither class, nor does an empty text.
TEST(Func2Text, CharacterClasses) {
  EXPECT_TRUE(IsHankakuChar(u"a"));
  EXPECT_TRUE(IsHankakuChar(u"ｱ"));
  EXPECT_TRUE(IsHankakuChar(u" "));
  EXPECT_FALSE(IsHankakuChar(u"\t"));
  EXPECT_FALSE(IsHankakuChar(u"あ"));
  EXPECT_FALSE(IsHankakuChar(u""));
  EXPECT_TRUE(IsZenkakuChar(u"あ"));
  EXPECT_FALSE(IsZenkakuChar(u"a"));
  EXPECT_FALSE(IsZenkakuChar(u"ｱ"));
  EXPECT_FALSE(IsZenkakuChar(u"\U0001F600"));  // becomes one '?'
  EXPECT_FALSE(IsZenkakuChar(u""));
}

// A kana looks one character ahead for a sound mark and joins with it where a combined form
// exists, so ｶﾞ becomes one character and the result can be shorter than the input. A mark with no
// kana before it is converted by itself.
TEST(Func2Text, HankakuToZenkaku) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"ｶﾞｷ", u"ガキ"},
      {u"ﾟ", u"°"},
      {u"ﾞ", u"゛"},
      {u"\\", u"￥"},
      {u"a b", u"ａ\u3000ｂ"},
      {u"漢", u"漢"},
      {u"ﾞｶ", u"゛カ"},
      {u"\"'~!", u"”’～！"},
      {u"ｳﾞﾊﾟﾎﾟ", u"ヴパポ"},
      {u"ｱﾞ", u"ア゛"},  // not one of the 26 pairs
      {u"｡ﾝ", u"。ン"},
      {u"ｶ", u"カ"},  // a kana at the end has no partner
  };
  for (const Case& c : cases) EXPECT_EQ(HankakuToZenkaku(c.in), c.out) << U8(c.in);
}

TEST(Func2Text, Widths) {
  // A half-width character takes half the width of 2 and is followed by half the gap of 1; a
  // full-width one takes both in full. No gap follows the last character, so "aあ" is 1 + 0.5 + 2.
  EXPECT_DOUBLE_EQ(MojiWidth(u"aあ", 2, 1), 3.5);
  EXPECT_DOUBLE_EQ(MojiWidth(u"", 2, 1), 0);
  EXPECT_DOUBLE_EQ(MojiWidth(u"あa", 2, 1), 2 + 1 + 1);
  EXPECT_DOUBLE_EQ(MojiWidth(u"a\tb", 2, 1), 1 + 0.5 + 1 + 1);  // the control character gets a gap, gives sp
  // The formula is count * (width + gap) - gap, which goes negative for an empty text; MojiWidth
  // gives 0 there. Three characters give 3 * 2.5 - 0.5 = 7.
  EXPECT_DOUBLE_EQ(MojiWidthFixed(u"", 2, 0.5), -0.5);
  EXPECT_DOUBLE_EQ(MojiWidthFixed(u"abc", 2, 0.5), 7);
  EXPECT_DOUBLE_EQ(MojiWidthAnsi(u"aあ", 2, 1), 1 + 0.5 + 2);
  EXPECT_DOUBLE_EQ(MojiWidthAnsi(u"あa", 2, 1), 2 + 1 + 1);
  EXPECT_DOUBLE_EQ(MojiWidthAnsi(u"", 2, 1), 0);
  EXPECT_DOUBLE_EQ(MojiWidthAnsi(u"\u0080a", 2, 1), 1 + 0.5 + 1);  // 0x80 is one half-width byte
}

// Any beginning of "true" counts, in either case, along with a few fixed words and marks. The text
// is compared whole, so a space at either end makes it false, and so does anything unknown.
TEST(Func2Text, TextToBool) {
  for (const char16_t* t : {u"T", u"tr", u"tRu", u"true", u"1", u"１", u"○", u"on", u"ON", u"真", u"正"})
    EXPECT_TRUE(TextToBool(t)) << U8(t);
  for (const char16_t* t : {u" true", u"true ", u"Yes", u"0", u"", u"F", u"ｔｒｕｅ"})
    EXPECT_FALSE(TextToBool(t)) << U8(t);
}

TEST(Func2Text, SplitPathNames) {
  std::array<std::u16string, 2> two;
  // The return value is the index of the last name. A doubled separator counts as one, so the
  // names are a, b and c. With only two places, the last one is overwritten until it holds the
  // final name.
  EXPECT_EQ(SplitPathNames(u"a\\\\b/c", two), 1);
  EXPECT_EQ(two[0], u"a");
  EXPECT_EQ(two[1], u"c");
  std::array<std::u16string, 4> four{u"x", u"x", u"x", u"x"};
  // A separator at the start or end produces an empty name there. The old "x" entries must be
  // replaced by empty texts, not left standing.
  EXPECT_EQ(SplitPathNames(u"\\dir\\f.jww\\", four), 3);
  EXPECT_EQ(four[0], u"");
  EXPECT_EQ(four[1], u"dir");
  EXPECT_EQ(four[2], u"f.jww");
  EXPECT_EQ(four[3], u"");
  EXPECT_EQ(SplitPathNames(u"", four), 0);
  EXPECT_EQ(four[0], u"");
  EXPECT_EQ(SplitPathNames(u"a\\/b", four), 2);  // mixed separators are two
  EXPECT_EQ(four[2], u"b");
  EXPECT_EQ(SplitPathNames(u"a///b", four), 2);  // "//" then "/"
  std::span<std::u16string> none;
  EXPECT_EQ(SplitPathNames(u"a/b", none), 0);
}

TEST(Func2Text, ParseImageMoji) {
  std::u16string name;
  double w, h, drx, dry, drr, dan;
  int32_t i1, i2, i3;
  // The result is true when no separate height was read. Here the height is copied from the width,
  // the scale defaults to 1 and the three numbers at the end to -1.
  EXPECT_TRUE(ParseImageMoji(u"^@BMpic.bmp,100", name, w, h, drx, dry, drr, dan, i1, i2, i3));
  EXPECT_EQ(name, u"pic.bmp");
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 100);
  EXPECT_EQ(drr, 1.0);
  EXPECT_EQ(i1, -1);

  EXPECT_FALSE(ParseImageMoji(u"^@BMpic.bmp,100,50,1,2,1.5,30,7", name, w, h, drx, dry, drr, dan, i1, i2, i3));
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
  EXPECT_EQ(drx, 1);
  EXPECT_EQ(dry, 2);
  EXPECT_EQ(drr, 1.5);
  EXPECT_EQ(dan, 30);
  EXPECT_EQ(i1, 7);
  // Once the first of the three numbers is given, the missing ones after it become 0 instead of
  // -1.
  EXPECT_EQ(i2, 0);
  EXPECT_EQ(i3, 0);

  // A text without the prefix resets all outputs to their defaults, so nothing from the previous
  // call remains.
  EXPECT_TRUE(ParseImageMoji(u"abc", name, w, h, drx, dry, drr, dan, i1, i2, i3));
  EXPECT_EQ(name, u"");
  EXPECT_EQ(w, 0);
  EXPECT_EQ(drr, 1.0);
  EXPECT_EQ(i1, -1);
  EXPECT_EQ(i3, -1);

  EXPECT_TRUE(ParseImageMoji(u"^@BMnocomma", name, w, h, drx, dry, drr, dan, i1, i2, i3));
  EXPECT_EQ(name, u"");
  EXPECT_TRUE(ParseImageMoji(u"^@bmx,1", name, w, h, drx, dry, drr, dan, i1, i2, i3));  // case-sensitive
  EXPECT_EQ(name, u"");

  EXPECT_TRUE(ParseImageMoji(u"^@BMa b.png,30,20", name, w, h, drx, dry, drr, dan, i1, i2, i3));
  EXPECT_EQ(name, u"a b.png");
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 20);

  EXPECT_FALSE(ParseImageMoji(u"^@BMx,1,2,", name, w, h, drx, dry, drr, dan, i1, i2, i3));
  EXPECT_EQ(drx, 0);

  // Fields after the ninth value are ignored.
  EXPECT_FALSE(ParseImageMoji(u"^@BMx,1,2,3,4,5,6,7,8,9,10,11", name, w, h, drx, dry, drr, dan, i1, i2, i3));
  EXPECT_EQ(i1, 7);
  EXPECT_EQ(i2, 8);
  EXPECT_EQ(i3, 9);

  EXPECT_FALSE(ParseImageMoji(u"^@BMx,1,2,3,4,5,6,-1,4", name, w, h, drx, dry, drr, dan, i1, i2, i3));
  EXPECT_EQ(i1, -1);  // "-1" counts as not given
  EXPECT_EQ(i2, 4);
  EXPECT_EQ(i3, -1);

  EXPECT_TRUE(ParseImageMoji(u"^@BMx,bad", name, w, h, drx, dry, drr, dan, i1, i2, i3));
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST(Func2Text, Utf8Convenience) {
  EXPECT_EQ(U16("aあ\xF0\x9F\x98\x80"), u"aあ\U0001F600");
  EXPECT_EQ(U8(u"aあ"), "a\xE3\x81\x82");
  EXPECT_EQ(U16(""), u"");
}

}  // namespace
