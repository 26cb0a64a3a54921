// Parsing and formatting of numbers and Booleans, written by
// hand so that neither the process locale nor printf's rounding shows.
#include <unicode/ustring.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "core/Func_2.h"

namespace qm {

// ---- Parsing -----------------------------------------------------------------

int32_t StrToInt0(const std::u16string& text) {
  // The text must match to its end: leading blanks, one sign, a prefix and digits. Anything else
  // gives 0, even a trailing blank, so " -12" is -12 but "12 " is 0, and a caller cannot tell a
  // failure from a real zero.
  const size_t n = text.size();
  size_t i = 0;
  while (i < n && text[i] == u' ') ++i;
  bool neg = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    neg = text[i] == u'-';
    ++i;
  }
  if (i >= n) return 0;
  bool hex = false;
  // A bare x works as a prefix like $ and 0x, so "x1F" is 31. A prefix without digits ends at the
  // next length test and gives 0.
  if (text[i] == u'$' || text[i] == u'x' || text[i] == u'X') {
    hex = true;
    ++i;
  } else if (text[i] == u'0' && i + 1 < n && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i >= n) return 0;
  uint64_t v = 0;
  for (; i < n; ++i) {
    char16_t c = text[i];
    int d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return 0;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    // Checking after each digit keeps v within 32 bits before the next multiplication, so the
    // 64-bit value cannot overflow however long the text is.
    if (v > 0xFFFFFFFFull) return 0;
  }
  if (hex) {
    // Hexadecimal covers the full 32 bits (as the platform's parse: "$FFFFFFFF" is -1).
    uint32_t u = static_cast<uint32_t>(v);
    // Negation wraps modulo 2^32, so "-$1" becomes 0xFFFFFFFF, that is -1.
    if (neg) u = 0u - u;
    return static_cast<int32_t>(u);
  }
  if (neg) {
    // The negative side reaches one further than the positive. The negation is done in 64 bits
    // because 2147483648 does not fit an int32_t.
    if (v > 2147483648ull) return 0;
    return static_cast<int32_t>(-static_cast<int64_t>(v));
  }
  if (v > 2147483647ull) return 0;
  return static_cast<int32_t>(v);
}

// Checks the syntax itself and copies the accepted characters to s, since from_chars alone would
// take "inf" or "nan" and stop quietly at trailing text. Every failure gives 0.
double StrToFloat0(const std::u16string& text) {
  const size_t n = text.size();
  size_t i = 0;
  while (i < n && text[i] == u' ') ++i;
  size_t end = n;
  while (end > i && text[end - 1] == u' ') --end;  // trailing blanks are ignored, as the platform does
  std::string s;
  if (i < end && (text[i] == u'+' || text[i] == u'-')) {
    // A leading plus is dropped because from_chars rejects it; a plus in the exponent is allowed
    // and kept.
    if (text[i] == u'-') s.push_back('-');
    ++i;
  }
  // Counts digits on both sides of the point, so "5." and ".5" are numbers while "." is not.
  size_t mant = 0;
  while (i < end && text[i] >= u'0' && text[i] <= u'9') {
    s.push_back(static_cast<char>(text[i++]));
    ++mant;
  }
  if (i < end && text[i] == u'.') {
    s.push_back('.');
    ++i;
    while (i < end && text[i] >= u'0' && text[i] <= u'9') {
      s.push_back(static_cast<char>(text[i++]));
      ++mant;
    }
  }
  if (mant == 0) return 0;
  if (i < end && (text[i] == u'e' || text[i] == u'E')) {
    s.push_back('e');
    ++i;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) s.push_back(static_cast<char>(text[i++]));
    size_t ed = 0;
    while (i < end && text[i] >= u'0' && text[i] <= u'9') {
      s.push_back(static_cast<char>(text[i++]));
      ++ed;
    }
    if (ed == 0) return 0;
  }
  // Leftover characters, such as a unit or a decimal comma, make the whole text invalid.
  if (i != end) return 0;
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // from_chars reports overflow and underflow with the same code, so strtod_l tells them apart:
  // "1e400" gives infinity and becomes 0, while a tiny result is kept. The C locale ensures that
  // the point is read as the decimal sign.
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow is a failed parse (0); an underflow is the zero it rounds to.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    double probe = cLocale ? strtod_l(s.c_str(), nullptr, cLocale) : 0.0;
    return std::isfinite(probe) && std::fabs(probe) < 1 ? probe : 0.0;
  }
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return 0;
  if (!std::isfinite(v)) return 0;
  return v;
}

// ---- Formatting --------------------------------------------------------------

static std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string IntStr(int64_t n) { return Ascii(std::to_string(n)); }

namespace {

// Number of binary digits after the point in the exact value of |x| (0 for integers).
int FractionBits(double x) {
  if (x == 0 || !std::isfinite(x)) return 0;
  int e = 0;
  double m = std::frexp(std::fabs(x), &e);  // |x| = m * 2^e, m in [0.5, 1)
  // Scaling by 2^53 makes the mantissa a whole number, and its trailing zero bits show where the
  // lowest set bit lies. For 0.375, m = 0.75 and e = -1, so M = 3 * 2^51, tz = 51 and e2 = -3:
  // three fraction bits.
  uint64_t M = static_cast<uint64_t>(std::ldexp(m, 53));
  int tz = std::countr_zero(M);
  int e2 = e - 53 + tz;
  return e2 < 0 ? -e2 : 0;
}

// Adds one unit in the last digit of a string of decimal digits; true when the
// carry ran out of the front (a '1' was prepended).
bool IncrementDigits(std::string& d) {
  // "199" becomes "200" with the length unchanged; "99" becomes "100", one digit longer, and
  // callers must allow for that.
  for (size_t i = d.size(); i-- > 0;) {
    if (d[i] == '9') {
      d[i] = '0';
    } else {
      ++d[i];
      return false;
    }
  }
  d.insert(d.begin(), '1');
  return true;
}

std::string ToChars(double x, std::chars_format fmt, int precision) {
  // A double has at most 309 integer digits, so 400 characters beyond the precision always suffice
  // and the error code needs no check.
  std::string buf(precision + 400, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, fmt, precision);
  buf.resize(static_cast<size_t>(r.ptr - buf.data()));
  return buf;
}

// |x| with n decimals, exact halves away from zero: integer digits, fraction digits.
void FixedDigits(double ax, int n, std::string& intPart, std::string& frac) {
  std::string s;
  // A value with b fraction bits has exactly b decimals, the last being 5, so it is a tie only
  // when b is n + 1. 0.125 with n = 2 is cut to "012", raised to "013" and split into 0 and 13,
  // where to_chars would round to the even 0.12.
  if (FractionBits(ax) == n + 1) {
    // An exact half at the last decimal: n + 1 decimals are exact and end in '5'.
    s = ToChars(ax, std::chars_format::fixed, n + 1);
    s.pop_back();
    if (n == 0) s.pop_back();  // the '.'
    std::string digits;
    for (char c : s)
      if (c != '.') digits.push_back(c);
    IncrementDigits(digits);
    // Counted from the right, because the carry may have lengthened the integer part: 9.5 with n =
    // 0 becomes "10".
    size_t intLen = digits.size() - static_cast<size_t>(n);
    intPart = digits.substr(0, intLen);
    frac = digits.substr(intLen);
    return;
  }
  s = ToChars(ax, std::chars_format::fixed, n);  // correctly rounded, no tie possible here
  size_t dot = s.find('.');
  if (dot == std::string::npos) {
    intPart = s;
    frac.clear();
  } else {
    intPart = s.substr(0, dot);
    frac = s.substr(dot + 1);
  }
}

std::u16string FormatFixed(double x, int n, bool thousands) {
  if (std::isnan(x)) return u"NAN";
  if (std::isinf(x)) return x < 0 ? u"-INF" : u"INF";
  // No double has more than 1074 decimals, so the upper limit loses no digits.
  n = std::clamp(n, 0, 1100);
  std::string ip, fr;
  FixedDigits(std::fabs(x), n, ip, fr);
  // A negative value that rounds to zero loses its sign: -0.004 with two decimals is "0.00".
  bool allZero = true;
  for (char c : ip + fr)
    if (c != '0') allZero = false;
  std::string out;
  if (x < 0 && !allZero) out.push_back('-');
  if (thousands) {
    size_t len = ip.size();
    for (size_t i = 0; i < len; ++i) {
      out.push_back(ip[i]);
      // A comma follows a digit when the number of digits still to come is a multiple of three:
      // 1234567 has 6 left after the 1 and 3 after the 4.
      size_t left = len - 1 - i;
      if (left > 0 && left % 3 == 0) out.push_back(',');
    }
  } else {
    out += ip;
  }
  if (n > 0) {
    out.push_back('.');
    out += fr;
  }
  return Ascii(out);
}

}  // namespace

std::u16string DblToStrF(double x, int n) { return FormatFixed(x, n, false); }
std::u16string DblToStrN(double x, int n) { return FormatFixed(x, n, true); }

// Rounds to 15 significant digits, strips trailing zeros and then chooses plain or exponent form.
// The rounding hides binary noise: 0.1 + 0.2 gives "0.3".
std::u16string DblToStr(double x) {
  if (std::isnan(x)) return u"NAN";
  if (std::isinf(x)) return x < 0 ? u"-INF" : u"INF";
  if (x == 0) return u"0";
  const double ax = std::fabs(x);
  // 15 significant digits, exact halves away from zero.
  std::string digits;
  int exp10 = 0;
  auto split = [](const std::string& s, std::string& d, int& e) {
    size_t ep = s.find('e');
    d.clear();
    for (size_t i = 0; i < ep; ++i)
      if (s[i] != '.') d.push_back(s[i]);
    e = std::atoi(s.c_str() + ep + 1);
  };
  // Sixteen digits are enough to find a possible tie: only a 5 in the last place can be one, and
  // the exact value then decides.
  std::string s16 = ToChars(ax, std::chars_format::scientific, 15);
  std::string d16;
  int e16 = 0;
  split(s16, d16, e16);
  bool tie = false;
  if (d16.size() == 16 && d16[15] == '5') {
    int k = FractionBits(ax);
    if (k > 0) {
      // The exact value has e16 + k + 1 significant digits, so it is a tie when the 5 is the last
      // of them. 100000000000000.5 has e16 = 14 and k = 1, which makes 16, and it rounds up to
      // 100000000000001.
      tie = (e16 + k + 1 == 16);
    } else {
      // Whole numbers have no fraction bits, so their full digits are checked: a 5 in place 16
      // with only zeros after it.
      std::string whole = ToChars(ax, std::chars_format::fixed, 0);
      tie = whole.size() >= 16 && whole[15] == '5' && whole.find_first_not_of('0', 16) == std::string::npos;
    }
  }
  if (tie) {
    digits = d16.substr(0, 15);
    exp10 = e16;
    // Fifteen nines carry into a 1 and fifteen zeros; dropping one zero and raising the exponent
    // restores 15 digits.
    if (IncrementDigits(digits)) {
      digits.pop_back();
      ++exp10;
    }
  } else {
    split(ToChars(ax, std::chars_format::scientific, 14), digits, exp10);
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out;
  if (x < 0) out.push_back('-');
  int recExp = exp10 + 1;  // the platform's decimal exponent: value = 0.d1d2... * 10^recExp
  // Values from 1E15 up and those below 0.0001 use the exponent form: 0.0001 has recExp -3 and
  // stays plain, 0.00001 has -4 and becomes "1E-5".
  if (recExp > 15 || recExp < -3) {
    out.push_back(digits[0]);
    if (digits.size() > 1) {
      out.push_back('.');
      out.append(digits, 1, std::string::npos);
    }
    out.push_back('E');
    if (exp10 < 0) out.push_back('-');
    out += std::to_string(std::abs(exp10));
  } else if (exp10 >= 0) {
    size_t intLen = static_cast<size_t>(exp10) + 1;
    // Puts back zeros stripped above: 1200 has digits "12" and four integer places.
    if (digits.size() <= intLen) {
      out += digits;
      out.append(intLen - digits.size(), '0');
    } else {
      out.append(digits, 0, intLen);
      out.push_back('.');
      out.append(digits, intLen, std::string::npos);
    }
  } else {
    out += "0.";
    out.append(static_cast<size_t>(-exp10 - 1), '0');
    out += digits;
  }
  return Ascii(out);
}

bool TextToBool(const std::u16string& text) {
  static const char16_t* const kTrue[] = {u"T",  u"TR", u"TRU", u"TRUE", u"1",
                                          u"１", u"○",  u"ON",  u"真",   u"正"};
  std::u16string u = UpperCaseLoc(text);
  // The whole text must equal an entry, so an empty or unlisted text is false.
  for (const char16_t* t : kTrue)
    if (u == t) return true;
  return false;
}

// ---- UTF-8 convenience -------------------------------------------------------

std::u16string U16(const std::string& utf8) {
  std::u16string out;
  if (utf8.empty()) return out;
  UErrorCode err = U_ZERO_ERROR;
  int32_t len = 0;
  // UTF-16 never needs more units than UTF-8 has bytes, even when bad bytes are replaced, so one
  // call is enough.
  out.resize(utf8.size() + 1);
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &len,
                       utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &err);
  if (U_FAILURE(err)) return std::u16string();
  out.resize(static_cast<size_t>(len));
  return out;
}

std::string U8(const std::u16string& text) {
  std::string out;
  if (text.empty()) return out;
  UErrorCode err = U_ZERO_ERROR;
  int32_t len = 0;
  // One UTF-16 unit takes at most three bytes; a surrogate pair takes four for two units, and a
  // lone surrogate becomes U+FFFD, which takes three.
  out.resize(text.size() * 3 + 1);
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &len,
                     reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), 0xFFFD,
                     nullptr, &err);
  if (U_FAILURE(err)) return std::string();
  out.resize(static_cast<size_t>(len));
  return out;
}

}  // namespace qm
