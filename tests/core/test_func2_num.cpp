// Number parsing and formatting: the decimal point is '.', whatever the
// locale; exact halves round away from zero from the binary value.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "core/Func_2.h"

namespace {

// The whole text must be a number or the result is 0, so a caller cannot tell a bad text from a
// real zero. Leading spaces are skipped, but a tab or a trailing space is refused. Hexadecimal may
// fill all 32 bits, so $FFFFFFFF wraps to -1, while decimal must fit the signed range. A leading 0
// does not mean octal.
TEST(Func2Num, StrToInt0) {
  struct Case {
    const char16_t* text;
    int32_t want;
  } cases[] = {
      {u"12", 12},           {u"12a", 0},          {u"  -7", -7},        {u"+5", 5},
      {u"$1F", 31},          {u"0x1f", 31},        {u"0X1F", 31},        {u"x1F", 31},
      {u"X10", 16},          {u"-$10", -16},       {u"$FFFFFFFF", -1},   {u"$100000000", 0},
      {u"2147483647", 2147483647},                 {u"-2147483648", INT32_MIN},
      {u"2147483648", 0},    {u"-2147483649", 0},  {u"", 0},             {u"   ", 0},
      {u"-", 0},             {u"$", 0},            {u"0x", 0},           {u"12 ", 0},
      {u"1.5", 0},           {u"010", 10},         {u"\t5", 0},          {u"１２", 0},
      {u"99999999999999999999", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToInt0(c.text), c.want) << U8(c.text);
}

// Unlike StrToInt0, this accepts a trailing space. Words such as inf and nan, hexadecimal, and
// exponents too large or too small for a double all give 0.
TEST(Func2Num, StrToFloat0) {
  struct Case {
    const char16_t* text;
    double want;
  } cases[] = {
      {u"1.5", 1.5},   {u"  -2.25", -2.25}, {u"1,5", 0},     {u"", 0},       {u".5", 0.5},
      {u"5.", 5},      {u"1e3", 1000},      {u"1E-2", 0.01}, {u"2e+2", 200}, {u"1e", 0},
      {u"e5", 0},      {u".", 0},           {u"-", 0},       {u"inf", 0},    {u"nan", 0},
      {u"0x10", 0},    {u"1e400", 0},       {u"1e-400", 0},  {u"12a", 0},    {u"1.5 ", 1.5},
      {u"+3", 3},      {u"1 5", 0},         {u"0.1", 0.1},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToFloat0(c.text), c.want) << U8(c.text);
}

TEST(Func2Num, IntStr) {
  EXPECT_EQ(IntStr(0), u"0");
  EXPECT_EQ(IntStr(-42), u"-42");
  EXPECT_EQ(IntStr(INT32_MIN), u"-2147483648");
}

// A half counts only if the double holds it exactly: 0.125 does and gives 0.13, while 1.005 is
// stored slightly lower and gives 1.00. A negative digit count acts as 0.
TEST(Func2Num, DblToStrF) {
  struct Case {
    double x;
    int n;
    const char16_t* want;
  } cases[] = {
      {2.5, 0, u"3"},
      {-2.5, 0, u"-3"},
      {0.5, 0, u"1"},
      {1.5, 0, u"2"},
      {0.125, 2, u"0.13"},
      {0.375, 2, u"0.38"},
      {-0.125, 2, u"-0.13"},
      {1.005, 2, u"1.00"},   // 1.00499999999999989... in binary
      {2.675, 2, u"2.67"},   // 2.67499999999999982...
      {0.1, 1, u"0.1"},
      {1234.5678, 2, u"1234.57"},
      {0, 3, u"0.000"},
      {-0.001, 2, u"0.00"},  // no negative zero
      {9.995, 2, u"9.99"},   // 9.9949999999999992...
      {9.5, 0, u"10"},
      {99.95, 1, u"100.0"},  // 99.9500000000000028...
      {1e20, 1, u"100000000000000000000.0"},
      {3.0, -1, u"3"},
      {0.0625, 3, u"0.063"},
  };
  for (const Case& c : cases) EXPECT_EQ(DblToStrF(c.x, c.n), c.want) << c.x << " " << c.n;
  EXPECT_EQ(DblToStrF(std::numeric_limits<double>::quiet_NaN(), 2), u"NAN");
  EXPECT_EQ(DblToStrF(-std::numeric_limits<double>::infinity(), 2), u"-INF");
}

TEST(Func2Num, DblToStrN) {
  EXPECT_EQ(DblToStrN(1234567.125, 2), u"1,234,567.13");
  EXPECT_EQ(DblToStrN(-1234.5, 0), u"-1,235");
  EXPECT_EQ(DblToStrN(999.999, 2), u"1,000.00");
  EXPECT_EQ(DblToStrN(12, 1), u"12.0");
  EXPECT_EQ(DblToStrN(123456, 0), u"123,456");
}

// Up to 15 significant digits are kept and trailing zeros dropped. The exponent form starts at
// 1E15 and, for small values, below 0.0001. It is chosen after rounding: 999999999999999.9 rounds
// up to 16 digits and so prints as 1E15.
TEST(Func2Num, DblToStrTable) {
  struct Case {
    double x;
    const char16_t* want;
  } cases[] = {
      {0, u"0"},
      {-0.0, u"0"},
      {1, u"1"},
      {-1.5, u"-1.5"},
      {0.1, u"0.1"},
      {1.0 / 3, u"0.333333333333333"},
      {2.0 / 3, u"0.666666666666667"},
      {100, u"100"},
      {123456789012345.0, u"123456789012345"},
      {999999999999999.0, u"999999999999999"},
      {1e15, u"1E15"},
      {1234567890123456.0, u"1.23456789012346E15"},
      {1e-6, u"1E-6"},
      {0.0001, u"0.0001"},
      {0.00001, u"1E-5"},
      {0.00012345, u"0.00012345"},
      {1.5e-7, u"1.5E-7"},
      {-2.5e20, u"-2.5E20"},
      {3.14159265358979, u"3.14159265358979"},
      {M_PI, u"3.14159265358979"},
      {0.30000000000000004, u"0.3"},
      {1000000000000005.0, u"1.00000000000001E15"},  // an exact half at the 15th digit
      {999999999999999.9, u"1E15"},
      {1e100, u"1E100"},
      {5e-324, u"4.94065645841247E-324"},
  };
  for (const Case& c : cases) EXPECT_EQ(DblToStr(c.x), c.want) << c.x;
  EXPECT_EQ(DblToStr(std::numeric_limits<double>::infinity()), u"INF");
}

TEST(Func2Num, LocaleDoesNotChangeTheDecimalPoint) {
  const char* set = nullptr;
  // The first installed locale is used; the German and French ones write a decimal comma. If none
  // can be set, the checks still run in the current locale.
  for (const char* name : {"de_DE.UTF-8", "de_DE", "fr_FR.UTF-8", "C.UTF-8"}) {
    if ((set = std::setlocale(LC_ALL, name))) break;
  }
  EXPECT_EQ(DblToStr(1.5), u"1.5");
  EXPECT_EQ(DblToStrF(1.25, 1), u"1.3");
  EXPECT_EQ(DblToStrN(1234.5, 1), u"1,234.5");
  EXPECT_EQ(StrToFloat0(u"1.5"), 1.5);
  EXPECT_EQ(StrToFloat0(u"1,5"), 0);
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_ALL, "C");
}

TEST(Func2Num, FormattedValuesReadBack) {
  for (double x : {0.1, 1.0 / 3, -123.456, 1e-5, 6.02e23, 1e15, 12345.678901234}) {
    // Fifteen digits do not identify every double, so a value such as 1/3 may come back slightly
    // changed. The tolerance therefore grows with the value.
    double back = StrToFloat0(DblToStr(x));
    EXPECT_NEAR(back, x, std::fabs(x) * 1e-14) << x;
  }
}

}  // namespace
