// Code page 932 pins. CTest runs this binary under LANG=C and LANG=C.UTF-8;
// the process takes its locale from the environment first, so the results
// must not depend on it.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

#include "core/Func_2.h"
#include "core/Func_2_internal.h"

namespace {

struct TakeLocaleFromEnvironment {
  TakeLocaleFromEnvironment() { std::setlocale(LC_ALL, ""); }
} gTakeLocale;

using B = std::vector<uint8_t>;

B Enc(const std::u16string& s) {
  B b;
  StrToAnsiBytes(s, b);
  return b;
}
std::u16string Dec(const B& b) { return AnsiBytesToStr(b); }

struct Pin {
  B bytes;
  std::u16string text;
};

// Bytes <-> text in both directions.
const Pin kRoundTrip[] = {
    {{0x41, 0x5C, 0x7E}, u"A\\~"},
    {{0x81, 0x60}, u"\uFF5E"},       // wave dash row: full-width tilde, as Windows
    {{0x81, 0x5F}, u"\uFF3C"},       // full-width reverse solidus
    {{0x81, 0x7C}, u"\uFF0D"},       // full-width hyphen-minus
    {{0x81, 0x5C}, u"\u2015"},       // horizontal bar
    {{0x81, 0x91, 0x81, 0x92}, u"\uFFE0\uFFE1"},
    {{0x81, 0xCA}, u"\uFFE2"},
    {{0x82, 0xA0, 0x88, 0x9F}, u"あ亜"},
    {{0xA1, 0xB1, 0xDF}, u"\uFF61\uFF71\uFF9F"},  // half-width katakana
    {{0x87, 0x40, 0x87, 0x54, 0x87, 0x82}, u"\u2460\u2160\u2116"},  // NEC row 13
    {{0xFA, 0x40, 0xFA, 0x5C, 0xFC, 0x4B}, u"\u2170\u7E8A\u9ED1"},  // IBM extensions
    {{0x80, 0xA0, 0xFD, 0xFE, 0xFF}, u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"},
    {{0xF0, 0x40, 0xF0, 0x7E, 0xF0, 0x80, 0xF9, 0xFC}, u"\uE000\uE03E\uE03F\uE757"},  // user-defined rows
    {{0x00}, std::u16string(1, u'\0')},
};

TEST(Cp932, PinnedRoundTrips) {
  for (const Pin& p : kRoundTrip) {
    EXPECT_EQ(Enc(p.text), p.bytes) << U8(p.text);
    if (p.text != std::u16string(1, u'\0')) {
      EXPECT_EQ(Dec(p.bytes), p.text) << U8(p.text);
    }
  }
}

// Codes that decode to a character Windows encodes under another code.
const Pin kDecodeOnly[] = {
    {{0x87, 0x90}, u"\u2252"},  // NEC row 13 duplicate of 81 E0
    {{0x87, 0x9A}, u"\u2235"},  // duplicate of 81 E6
    {{0xED, 0x40}, u"\u7E8A"},  // NEC-selected IBM extension, encoded as FA 5C
    {{0xEE, 0xEF}, u"\u2170"},  // encoded as FA 40
    {{0xEE, 0xF9}, u"\uFFE2"},  // encoded as 81 CA
    {{0xFA, 0x4A}, u"\u2160"},  // IBM duplicate of NEC 87 54
    {{0xFA, 0x54}, u"\uFFE2"},
    {{0xFA, 0x59}, u"\u2116"},  // encoded as 87 82
};

TEST(Cp932, DuplicateCodesEncodeAsWindowsDoes) {
  for (const Pin& p : kDecodeOnly) EXPECT_EQ(Dec(p.bytes), p.text) << U8(p.text);
  EXPECT_EQ(Enc(u"\u2252"), (B{0x81, 0xE0}));
  EXPECT_EQ(Enc(u"\u2235"), (B{0x81, 0xE6}));
  EXPECT_EQ(Enc(u"\u7E8A"), (B{0xFA, 0x5C}));
  EXPECT_EQ(Enc(u"\u2170"), (B{0xFA, 0x40}));
  EXPECT_EQ(Enc(u"\uFFE2"), (B{0x81, 0xCA}));
  EXPECT_EQ(Enc(u"\u2160"), (B{0x87, 0x54}));
  EXPECT_EQ(Enc(u"\u2116"), (B{0x87, 0x82}));
}

TEST(Cp932, UnmappableCharactersBecomeOneQuestionMarkEach) {
  struct Case {
    std::u16string text;
    B bytes;
  } cases[] = {
      {u"\u00A5", {'?'}},                  // yen sign: 0x5C is the backslash
      {u"\u20AC", {'?'}},                  // euro sign
      {u"\u4E02", {'?'}},                  // a kanji outside the code page
      {u"a\U0001F600b", {'a', '?', 'b'}},  // a surrogate pair is one character
      {std::u16string(u"x") + char16_t(0xD800) + u"y", {'x', '?', 'y'}},  // lone high half
      {std::u16string(1, char16_t(0xDC00)), {'?'}},                        // lone low half
      {std::u16string(2, char16_t(0xD800)), {'?', '?'}},
      {u"\u301C", {'?'}},  // wave dash: the code page has only the full-width tilde
  };
  for (const Case& c : cases) EXPECT_EQ(Enc(c.text), c.bytes) << U8(c.text);
}

TEST(Cp932, BadBytesNeverStopTheConversion) {
  const std::u16string dflt = u"\u30FB";
  EXPECT_EQ(Dec({0x85, 0x40, 0x41}), dflt + u"A");  // unassigned pair: both bytes consumed
  EXPECT_EQ(Dec({0x41, 0x81}), u"A" + dflt);         // lead byte at the end
  EXPECT_EQ(Dec({0x81, 0x20, 0x42}), dflt + u" B");  // lead byte without a trail byte
  EXPECT_EQ(Dec({0x81, 0x7F}), dflt + u"\x7F");
  EXPECT_EQ(Dec({0x82, 0x00, 0x41}), dflt);          // the zero still ends the text
}

TEST(Cp932, ZeroHandlingAndLengths) {
  EXPECT_EQ(Dec({0x41, 0x00, 0x42}), u"A");
  EXPECT_EQ(Enc(std::u16string(u"A\0B", 3)), (B{0x41, 0x00, 0x42}));
  EXPECT_EQ(AnsiByteLength(std::u16string(u"あA\0B", 4)), 3);
  EXPECT_EQ(AnsiByteLength(u""), 0);
  EXPECT_EQ(AnsiByteLength(u"\U0001F600"), 1);
  EXPECT_EQ(Dec({}), u"");
}

TEST(Cp932, EveryDecodableCodeRoundTripsOrIsAKnownDuplicate) {
  int pairs = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      B in{static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
      std::u16string s = Dec(in);
      if (s.size() != 1 || (s[0] == 0x30FB && !(lead == 0x81 && trail == 0x45))) continue;
      ++pairs;
      B back = Enc(s);
      if (back == in) continue;
      // Only the NEC row 13 and the IBM extension rows hold duplicates.
      EXPECT_TRUE(lead == 0x87 || lead == 0xED || lead == 0xEE || (lead >= 0xFA && lead <= 0xFC))
          << std::hex << lead << " " << trail;
      EXPECT_EQ(Dec(back), s);
    }
  }
  // JIS X 0208 (6879) + NEC row 13 (83) + NEC-selected IBM (374) + IBM (388) + user-defined (1880)
  EXPECT_EQ(pairs, 6879 + 83 + 374 + 388 + 1880);
  for (int b = 0; b < 256; ++b) {
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) continue;
    B in{static_cast<uint8_t>(b)};
    std::u16string s = qm::detail::DecodeCp932(in);
    ASSERT_EQ(s.size(), 1u) << b;
    EXPECT_EQ(Enc(s), in) << b;
  }
}

TEST(Cp932, IcuAndIconvBuildTheSameTables) {
  std::vector<std::u16string> fromDefault;
  auto snapshot = [] {
    std::vector<std::u16string> v;
    for (int lead = 0; lead < 256; ++lead) {
      std::u16string row;
      for (int trail = 0; trail < 256; ++trail) {
        B in{static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
        row += qm::detail::DecodeCp932(in);
        row += u'|';
      }
      v.push_back(row);
    }
    return v;
  };
  fromDefault = snapshot();
  qm::detail::Cp932UseIcuForTests(true);
  std::vector<std::u16string> fromIcu = snapshot();
  std::string icuName = qm::detail::Cp932Backend();
  qm::detail::Cp932UseIcuForTests(false);
  EXPECT_EQ(icuName, "ICU windows-932");
  EXPECT_TRUE(fromDefault == fromIcu);
}

TEST(Cp932, UnicodeBytes) {
  B b;
  StrToUnicodeBytes(u"A\u3042", b);
  EXPECT_EQ(b, (B{0x41, 0x00, 0x42, 0x30}));
  EXPECT_EQ(UnicodeBytesToStr(B{0x41, 0x00, 0x42, 0x30, 0x00, 0x00, 0x43, 0x00}), u"A\u3042");
  EXPECT_EQ(UnicodeBytesToStr(B{0x41, 0x00, 0x42}), u"A");  // an odd last byte is ignored
  StrToUnicodeBytes(u"", b);
  EXPECT_TRUE(b.empty());
}

}  // namespace
