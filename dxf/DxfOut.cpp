#include "dxf/DxfOut.h"

#include "core/FileIO.h"
#include "core/Func_2.h"

#include <array>
#include <charconv>
#include <cmath>

namespace qm::dxf {

namespace {

// The number form built from the shared general format, step by step: the
// 15-digit form, its mantissa rounded to 1e-14 and formatted again, ".0" on
// whole numbers, the exponent put back.
std::string FloatSlow(double x) {
  if (!std::isfinite(x) || std::fabs(x) <= 1e-14) return "0.0";
  std::u16string s = DblToStr(x);
  std::u16string e;
  size_t ep = s.find(u'E');
  if (ep != std::u16string::npos && ep > 0) {
    e = s.substr(ep);
    s.resize(ep);
  }
  s = DblToStr(RoundE14(StrToFloat0(s)));
  if (s == u"0") e.clear();
  if (s.find(u'.') == std::u16string::npos) s += u".0";
  s += e;
  return std::string(s.begin(), s.end());  // ASCII only
}

void AppendUnsigned(std::string& out, uint64_t v) {
  char tmp[24];
  auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
  out.append(tmp, r.ptr);
}

// A value with at most six decimals and fewer than 15 digits is exactly the
// decimal it was made from, so its form can be written straight from the
// scaled integer; everything else takes the general path.
bool FloatFast(std::string& out, double x) {
  const double ax = std::fabs(x);
  if (!(ax >= 1e-4 && ax < 1e8)) return false;
  const double scaled = x * 1e6;
  const long long k = std::llround(scaled);
  if (static_cast<double>(k) / 1e6 != x) return false;
  const uint64_t ak = static_cast<uint64_t>(k < 0 ? -k : k);
  if (k < 0) out += '-';
  AppendUnsigned(out, ak / 1000000);
  uint32_t frac = static_cast<uint32_t>(ak % 1000000);
  out += '.';
  if (frac == 0) {
    out += '0';
    return true;
  }
  char d[6];
  for (int i = 5; i >= 0; --i) {
    d[i] = static_cast<char>('0' + frac % 10);
    frac /= 10;
  }
  int n = 6;
  while (d[n - 1] == '0') --n;
  out.append(d, static_cast<size_t>(n));
  return true;
}

}  // namespace

void AppendFloat(std::string& out, double x) {
  if (!std::isfinite(x) || std::fabs(x) <= 1e-14) {
    out += "0.0";
    return;
  }
  if (FloatFast(out, x)) return;
  out += FloatSlow(x);
}

std::string FloatToDxfGeneral(double x) { return FloatSlow(x); }

std::string FloatToDxf(double x) {
  std::string s;
  AppendFloat(s, x);
  return s;
}

namespace {

bool IsUpperHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }

// Whether s[i] is the backslash of "\U+XXXX", which readers take as an escape.
bool StartsEscape(std::u16string_view s, size_t i) {
  if (s[i] != u'\\' || i + 7 > s.size() || s[i + 1] != u'U' || s[i + 2] != u'+') return false;
  for (size_t k = i + 3; k < i + 7; ++k)
    if (!IsUpperHex(s[k])) return false;
  return true;
}

void AppendEscape(std::string& out, char16_t c) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "\\U+";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 15];
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Code page 932 bytes, with an escape for every character the code page
// lacks: the bytes of each character are found in the one conversion of the
// whole text (a character the code page lacks gives one "?", a pair of
// surrogates too). An escape holds one UTF-16 unit and readers decode each on
// its own, so a supplementary character has no escape: it stays the code
// page's "?". A lone half, which no file can hold, becomes U+FFFD as in UTF-8.
void AppendAnsiEscaped(std::string& out, const std::u16string& text, bool guard) {
  TBytes bytes;
  StrToAnsiBytes(text, bytes);
  size_t j = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool pair = IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1]);
    if (c < 0x80) {
      if (guard && StartsEscape(text, i)) AppendEscape(out, c);
      else out += static_cast<char>(c);
      ++j;
      continue;
    }
    const uint8_t b = j < bytes.size() ? bytes[j] : '?';
    if (pair) {
      out += '?';
      ++i;
      ++j;
    } else if (b == '?') {
      AppendEscape(out, IsHigh(c) || IsLow(c) ? char16_t{0xFFFD} : c);
      ++j;
    } else {
      const size_t n = IsAnsiLeadByte(b) ? 2 : 1;
      out.append(reinterpret_cast<const char*>(bytes.data() + j), std::min(n, bytes.size() - j));
      j += n;
    }
  }
}

}  // namespace

void AppendValue(std::string& out, std::u16string_view s, ValueForm form, bool guardEscapes) {
  bool plain = true;
  for (char16_t c : s)
    if (c >= 0x80 || c == u'\r' || c == u'\n' || c == 0 || (guardEscapes && c == u'\\')) {
      plain = false;
      break;
    }
  if (plain) {
    for (char16_t c : s) out += static_cast<char>(c);
    return;
  }
  // A line break or NUL inside a value would end the value line early and
  // shift every later code/value pair of the file.
  std::u16string text(s);
  for (char16_t& c : text)
    if (c == u'\r' || c == u'\n' || c == 0) c = u' ';
  if (form == ValueForm::AnsiEscaped) {
    AppendAnsiEscaped(out, text, guardEscapes);
    return;
  }
  if (form == ValueForm::Utf8) {
    if (guardEscapes) {
      std::u16string guarded;
      guarded.reserve(text.size());
      for (size_t i = 0; i < text.size(); ++i) {
        if (StartsEscape(text, i)) guarded += u"\\U+005C";
        else guarded += text[i];
      }
      text.swap(guarded);
    }
    out += ToNative(text);
    return;
  }
  TBytes bytes;
  StrToAnsiBytes(text, bytes);
  out.append(bytes.begin(), bytes.end());
}

namespace {
// The code lines of every code the writers use, with their line end, made once.
constexpr int kCodeLines = 1100;
const std::array<std::string, kCodeLines>& CodeLines() {
  static const std::array<std::string, kCodeLines> lines = [] {
    std::array<std::string, kCodeLines> a;
    for (int c = 0; c < kCodeLines; ++c) {
      std::string s = std::to_string(c);
      if (s.size() < 3) s.insert(0, 3 - s.size(), ' ');
      a[c] = s + "\r\n";
    }
    return a;
  }();
  return lines;
}
}  // namespace

void DxfOut::Code(int code) {
  if (code >= 0 && code < kCodeLines) {
    buf_ += CodeLines()[code];
    return;
  }
  char tmp[16];
  auto r = std::to_chars(tmp, tmp + sizeof tmp, code);
  size_t n = static_cast<size_t>(r.ptr - tmp);
  if (n < 3) buf_.append(3 - n, ' ');
  buf_.append(tmp, n);
  Eol();
}

void DxfOut::Lit(int code, std::string_view s) {
  Code(code);
  buf_ += s;
  Eol();
}

void DxfOut::IntW(int code, int64_t v, int width) {
  Code(code);
  char tmp[24];
  auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
  size_t n = static_cast<size_t>(r.ptr - tmp);
  if (n < static_cast<size_t>(width)) buf_.append(static_cast<size_t>(width) - n, ' ');
  buf_.append(tmp, n);
  Eol();
}

void DxfOut::Int(int code, int64_t v) { IntW(code, v, 6); }
void DxfOut::Int9(int code, int64_t v) { IntW(code, v, 9); }
void DxfOut::IntBare(int code, int64_t v) { IntW(code, v, 0); }

void DxfOut::Real(int code, double x) {
  Code(code);
  AppendFloat(buf_, x);
  Eol();
}

void DxfOut::Hex(int code, int64_t h) {
  Code(code);
  char tmp[24];
  auto r = std::to_chars(tmp, tmp + sizeof tmp, static_cast<uint64_t>(h), 16);
  for (char* p = tmp; p != r.ptr; ++p)
    if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
  buf_.append(tmp, r.ptr);
  Eol();
}

void DxfOut::Str(int code, std::u16string_view s) {
  Code(code);
  if (v_.Utf8Values()) AppendValue(buf_, s, ValueForm::Utf8, true);
  else if (v_.EscapedTexts()) AppendValue(buf_, s, ValueForm::AnsiEscaped, true);
  else AppendValue(buf_, s, ValueForm::Ansi);
  Eol();
}

void DxfOut::NameAsIs(int code, std::u16string_view s) {
  Code(code);
  AppendValue(buf_, s, v_.Utf8Values() ? ValueForm::Utf8 : ValueForm::Ansi);
  Eol();
}

void DxfOut::Name(int code, std::u16string_view s) {
  if (!v_.UpperNames()) {
    NameAsIs(code, s);
    return;
  }
  NameAsIs(code, UpperCaseLoc(std::u16string(s)));
}

void DxfOut::PointN(int n, double x, double y) {
  Real(10 + n, x);
  Real(20 + n, y);
}

void DxfOut::PointN(int n, double x, double y, double z) {
  PointN(n, x, y);
  Real(30 + n, z);
}

void DxfOut::Comment(std::u16string_view s) { Str(999, s); }

}  // namespace qm::dxf
