// The output layer: number form, group-code and value lines, encodings.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <numbers>
#include <random>

#include "dxf/DxfHandles.h"
#include "dxf/DxfOut.h"

using namespace qm::dxf;

TEST(DxfNumber, FormTable) {
  struct Case {
    double x;
    const char* want;
  };
  const Case cases[] = {
      {0, "0.0"},
      {5e-15, "0.0"},
      {1e-15, "0.0"},
      {-1e-14, "0.0"},
      {1, "1.0"},
      {3, "3.0"},
      {-0.5, "-0.5"},
      {2.5, "2.5"},
      {20, "20.0"},
      {0.0001, "0.0001"},
      {0.00005, "5.0E-5"},
      {1e-7, "1.0E-7"},
      {1.5e-7, "1.5E-7"},
      {-1.5e-7, "-1.5E-7"},
      {1e20, "1.0E20"},
      {1e15, "1.0E15"},
      {999999999999999.0, "999999999999999.0"},
      {std::numbers::pi / 4, "0.78539816339745"},
      {std::numbers::pi / 2, "1.5707963267949"},
      {2 * std::numbers::pi, "6.28318530717959"},
      {123.456789012345678, "123.456789012346"},
      {0.03937007874016, "0.03937007874016"},
      {2451544.125, "2451544.125"},
      {-122.394, "-122.394"},
      {std::numeric_limits<double>::quiet_NaN(), "0.0"},
      {std::numeric_limits<double>::infinity(), "0.0"},
      {-std::numeric_limits<double>::infinity(), "0.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatToDxf(c.x), c.want) << c.x;
    EXPECT_EQ(FloatToDxfGeneral(c.x), c.want) << c.x;
  }
}

// The short cut for values of few decimals must give what the step-by-step
// form gives, on both sides of its range limits.
TEST(DxfNumber, ShortCutAgreesWithGeneralForm) {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<long long> digits(-999999999999LL, 999999999999LL);
  std::uniform_int_distribution<int> scale(0, 9);
  std::uniform_real_distribution<double> any(-1e9, 1e9);
  const double pow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  for (int i = 0; i < 200000; ++i) {
    double x = (i % 3 == 0) ? any(rng) : static_cast<double>(digits(rng)) / pow10[scale(rng)];
    if (i % 7 == 0) x *= 1e-6;
    ASSERT_EQ(FloatToDxf(x), FloatToDxfGeneral(x)) << x;
  }
  for (double x : {1e-4, 9.9999e-5, 1e8, 99999999.999999, 1e8 + 0.5, 0.000125, 12345678.123456})
    EXPECT_EQ(FloatToDxf(x), FloatToDxfGeneral(x)) << x;
}

// The worker is a Qt program, which sets the process locale; a locale with a
// decimal comma must not reach the file.
TEST(DxfNumber, IndependentOfProcessLocale) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("qm-dxf-locale-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string cmd = "localedef -i de_DE -f UTF-8 " + (dir / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  const char* old = std::getenv("LOCPATH");
  std::string saved = old ? old : "";
  ::setenv("LOCPATH", dir.c_str(), 1);
  const bool set = rc == 0 && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  std::string a, b;
  if (set) {
    ASSERT_EQ(*std::localeconv()->decimal_point, ',');
    a = FloatToDxf(2.5) + " " + FloatToDxf(1.5e-7) + " " + FloatToDxf(std::numbers::pi);
    b = FloatToDxfGeneral(0.123456789);
    DxfOut o(kAC1015);
    o.Real(40, 1234.5);
    a += " " + o.Buffer();
  }
  std::setlocale(LC_ALL, "C");
  if (old) ::setenv("LOCPATH", saved.c_str(), 1);
  else ::unsetenv("LOCPATH");
  fs::remove_all(dir);
  if (!set) GTEST_SKIP() << "no locale with a decimal comma could be made";
  EXPECT_EQ(a, "2.5 1.5E-7 3.14159265358979  40\r\n1234.5\r\n");
  EXPECT_EQ(b, "0.123456789");
}

TEST(DxfOutLines, CodesIntegersHandles) {
  DxfOut o(kAC1015);
  o.Lit(0, "SECTION");
  o.Int(62, 256);
  o.Int(70, 0);
  o.Int(70, -2);
  o.Int(70, -8000);
  o.Int9(90, 33120);
  o.IntBare(370, 25);
  o.Hex(5, 0x2A0);
  o.Hex(330, 0x1F);
  o.Lit(1001, "ACAD");
  o.Lit(100, "AcDbEntity");
  o.PointN(1, 1, 2, 0);
  o.Point2(0.5, -0.5);
  EXPECT_EQ(o.Buffer(),
            "  0\r\nSECTION\r\n"
            " 62\r\n   256\r\n"
            " 70\r\n     0\r\n"
            " 70\r\n    -2\r\n"
            " 70\r\n -8000\r\n"
            " 90\r\n    33120\r\n"
            "370\r\n25\r\n"
            "  5\r\n2A0\r\n"
            "330\r\n1F\r\n"
            "1001\r\nACAD\r\n"
            "100\r\nAcDbEntity\r\n"
            " 11\r\n1.0\r\n 21\r\n2.0\r\n 31\r\n0.0\r\n"
            " 10\r\n0.5\r\n 20\r\n-0.5\r\n");
}

TEST(DxfOutLines, SectionFrameAndComment) {
  DxfOut o(kAC1009);
  o.Comment(u"app");
  o.Section("ENTITIES", [&] {});
  EXPECT_EQ(o.Buffer(), "999\r\napp\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n");
}

TEST(DxfOutLines, ValueEncodingsByVersion) {
  // "図面" in code page 932 and in UTF-8; '€' has no code in 932: lost in
  // AC1009, an escape in AC1015, itself in AC1021.
  struct Case {
    int ver;
    std::string want;
  };
  const Case cases[] = {
      {kAC1009, "  1\r\n\x90\x7D\x96\xCA?a\r\n"},
      {kAC1015, "  1\r\n\x90\x7D\x96\xCA\\U+20ACa\r\n"},
      {kAC1021, "  1\r\n\xE5\x9B\xB3\xE9\x9D\xA2\xE2\x82\xAC" "a\r\n"},
  };
  for (const Case& c : cases) {
    DxfOut o(c.ver);
    o.Str(1, u"図面€a");
    EXPECT_EQ(o.Buffer(), c.want) << c.ver;
  }
}

// Every character of a text value, by version: code page 932 where it has
// the character (and only where decoding gives the same character back), an
// escape (for a BMP character) or UTF-8 where it has not; a backslash that a
// reader would take for an escape is itself escaped.
TEST(DxfOutLines, TextValuesKeepEveryCharacter) {
  struct Case {
    std::u16string s;
    std::string ac1009, ac1015, ac1021;
  };
  const std::u16string lone(1, char16_t(0xD842));
  const Case cases[] = {
      {u"é", "?", "\\U+00E9", "\xC3\xA9"},
      // Beyond the BMP: no escape holds it (readers decode each on its own).
      {u"𠮷", "?", "?", "\xF0\xA0\xAE\xB7"},
      {u"é𠮷ü", "???", "\\U+00E9?\\U+00FC", "\xC3\xA9\xF0\xA0\xAE\xB7\xC3\xBC"},
      {u"字𠮷字", "\x8E\x9A?\x8E\x9A", "\x8E\x9A?\x8E\x9A", "\xE5\xAD\x97\xF0\xA0\xAE\xB7\xE5\xAD\x97"},
      {u"～", "\x81\x60", "\x81\x60", "\xEF\xBD\x9E"},         // U+FF5E is in the code page
      {u"〜", "?", "\\U+301C", "\xE3\x80\x9C"},                // U+301C is not
      {u"－", "\x81\x7C", "\x81\x7C", "\xEF\xBC\x8D"},
      {u"−", "?", "\\U+2212", "\xE2\x88\x92"},
      {u"①ｱ", "\x87\x40\xB1", "\x87\x40\xB1", "\xE2\x91\xA0\xEF\xBD\xB1"},
      {u"¥", "?", "\\U+00A5", "\xC2\xA5"},  // no best fit to '\'
      {u"a?b", "a?b", "a?b", "a?b"},
      {lone + u"a", "?a", "\\U+FFFDa", "\xEF\xBF\xBD" "a"},
      {u"\\U+0041", "\\U+0041", "\\U+005CU+0041", "\\U+005CU+0041"},
      {u"字\\U+00E9字", "\x8E\x9A\\U+00E9\x8E\x9A", "\x8E\x9A\\U+005CU+00E9\x8E\x9A",
       "\xE5\xAD\x97\\U+005CU+00E9\xE5\xAD\x97"},
      // No escape to a reader: kept as they are.
      {u"\\U+00e9 \\U+00E \\u+00E9 C:\\dir\\", "\\U+00e9 \\U+00E \\u+00E9 C:\\dir\\",
       "\\U+00e9 \\U+00E \\u+00E9 C:\\dir\\", "\\U+00e9 \\U+00E \\u+00E9 C:\\dir\\"},
      {u"é\r\n", "?  ", "\\U+00E9  ", "\xC3\xA9  "},
  };
  for (const Case& c : cases) {
    const std::string want[] = {c.ac1009, c.ac1015, c.ac1021};
    for (int ver : {kAC1009, kAC1015, kAC1021}) {
      DxfOut o(ver);
      o.Str(1, c.s);
      EXPECT_EQ(o.Buffer(), "  1\r\n" + want[ver] + "\r\n") << ver << " " << want[2];
    }
  }
}

// Symbol names keep the code page 932 form below AC1021 (no escapes: their
// uniqueness is decided on that form) and are UTF-8 in AC1021.
TEST(DxfOutLines, NamesHaveNoEscapes) {
  struct Case {
    int ver;
    std::string name, asIs;
  };
  const Case cases[] = {
      {kAC1009, "A?\\U+0041", "a?\\U+0041"},
      {kAC1015, "a?\\U+0041", "a?\\U+0041"},
      {kAC1021, "a\xC3\xA9\\U+0041", "a\xC3\xA9\\U+0041"},
  };
  for (const Case& c : cases) {
    DxfOut o(c.ver);
    o.Name(2, u"aé\\U+0041");
    o.NameAsIs(8, u"aé\\U+0041");
    EXPECT_EQ(o.Buffer(), "  2\r\n" + c.name + "\r\n  8\r\n" + c.asIs + "\r\n") << c.ver;
  }
}

TEST(DxfOutLines, NamesUpperCasedOnlyInAC1009) {
  for (int ver : {kAC1009, kAC1015, kAC1021}) {
    DxfOut o(ver);
    o.Name(2, u"abc_ｍｓ");
    o.Str(8, u"layer");
    const std::string name = ver == kAC1009 ? "ABC_" : "abc_";
    EXPECT_EQ(o.Buffer().substr(0, 9), "  2\r\n" + name) << ver;
    EXPECT_NE(o.Buffer().find("  8\r\nlayer\r\n"), std::string::npos) << ver;
  }
  DxfOut o(kAC1009);
  o.Name(2, u"ｍｓ");  // full-width letters upper-case too
  o.Name(2, u"ms");
  DxfOut ref(kAC1009);
  ref.Str(2, u"ＭＳ");
  ref.Str(2, u"MS");
  EXPECT_EQ(o.Buffer(), ref.Buffer());
}

// A line break inside a value would end its line early and shift every pair
// after it.
TEST(DxfOutLines, LineBreaksInValuesBecomeBlanks) {
  for (int ver : {kAC1009, kAC1021}) {
    DxfOut o(ver);
    o.Str(1, std::u16string(u"a\r\nb") + char16_t(0) + u"c");
    o.Str(1, u"字\n");
    DxfOut ref(ver);
    ref.Str(1, u"a  b c");
    ref.Str(1, u"字 ");
    EXPECT_EQ(o.Buffer(), ref.Buffer()) << ver;
  }
}

TEST(DxfHandlePlan, FixedHandlesAndOwners) {
  using namespace qm::dxf::hplan;
  EXPECT_EQ(FirstCounted(2), 8);
  EXPECT_EQ(PaperLayout(1), 3);
  EXPECT_EQ(RootDict(2), 5);
  EXPECT_EQ(ImageDict(2), 6);
  EXPECT_EQ(ImageVars(2), 7);
  EXPECT_EQ(PaperSpaceKRec(100, 0), 103);
  EXPECT_EQ(BlockDefRec(100, 2, 0), 104);
  EXPECT_EQ(SpaceOwner(100, 0), ModelSpaceRec(100));
  EXPECT_EQ(SpaceOwner(100, 1), PaperSpaceRec(100));
  EXPECT_EQ(SpaceOwner(100, 2), PaperSpaceKRec(100, 0));
  EXPECT_EQ(StdBlockHandles(9), 6);
  EXPECT_EQ(StdBlockHandles(12), 9);
}
