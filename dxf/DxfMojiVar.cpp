/*
 * Expands a text that is, as a whole, one short code into the file name, date, memo, scale,
 * drawing time or user variable it stands for. CheckMojiExp1 tells by form alone whether a text is
 * such a code, while GetMojiExp1 lets Expand try the groups in turn and blanks control characters
 * in the result. A group helper returns an empty optional for a code it does not know, which sends
 * Expand on to the next group; a text that fits none comes back unchanged. No state is kept
 * between calls.
 */
#include "dxf/DxfMojiVar.h"

#include "dxf/DxfText.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace qm::dxf {

namespace {

using Str = std::u16string;
using Opt = std::optional<Str>;

bool IsPrefix(char16_t c) { return c == u'&' || c == u'%' || c == u'=' || c == u'_' || c == u'$'; }

// Ordinal string range test: "8x" lies between "1" and "9", "9x" does not.
bool Between(const Str& s, const char16_t* lo, const char16_t* hi) { return !(s < lo) && !(s > hi); }
// Compares whole strings, not one digit: "12" and "85" pass as well as "1" and "9", while "0" and
// "90" fail.
bool Digit1To9(const Str& s) { return Between(s, u"1", u"9"); }
bool HexDigitRange(const Str& s) { return Digit1To9(s) || Between(s, u"a", u"f"); }

template <size_t N>
bool OneOf(const Str& s, const std::array<const char16_t*, N>& set) {
  for (const char16_t* e : set)
    if (s == e) return true;
  return false;
}

// Date codes with a numeric value (the short forms) and the names-and-eras codes.
const std::array<const char16_t*, 8> kNumberCodes = {u"y", u"Y", u"m", u"d", u"h", u"H", u"M", u"S"};
const std::array<const char16_t*, 13> kNameCodes = {u"ma", u"w",  u"W",  u"wa",     u"n",       u"N",
                                                    u"j",  u"J",  u"E",  u"G",      u"GＧ",     u"GＧＥ",
                                                    u"GＧＥＥ"};
bool IsNumberCode(const Str& s) { return OneOf(s, kNumberCodes); }
bool IsNameCode(const Str& s) { return OneOf(s, kNameCodes); }
bool IsFileDateCode(const Str& s) { return s == u"F" || s == u"f" || IsNumberCode(s); }

const std::array<const char16_t*, 12> kMonthNames = {u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN",
                                                     u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"};
// Short weekday names as a Japanese system writes them, and their English forms; Sunday first.
const std::array<const char16_t*, 7> kWeekdays = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
const std::array<const char16_t*, 7> kWeekdaysEn = {u"SUN", u"MON", u"TUE", u"WED", u"THU", u"FRI", u"SAT"};

struct DateParts {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  int wd = 0;  // 0 Sunday
  Str eraY;    // era year before the 2019 era change
  Str era, eraYear;  // final era name and year
};

DateParts Decode(TDateTime t) {
  DateParts p;
  int ms = 0;
  DecodeDateTime(t, p.y, p.mo, p.d, p.h, p.mi, p.s, ms);
  // 1899-12-30, day 0, was a Saturday.
  const int64_t day = std::llround(EncodeDateTime(p.y, p.mo, p.d));
  // Shifts the day number so that Sunday is 0: day 0 gives 13 % 7 = 6, Saturday, and day 1 gives
  // 14 % 7 = 0. The added 7 keeps the result from going negative for dates before day 0.
  p.wd = static_cast<int>(((day % 7) + 7 + 6) % 7);
  Str year, era0;
  GetWareki(t, year, era0, p.eraY, p.era, p.eraYear);
  return p;
}

// Zeros go between sign and digits and the sign is not counted in the width: -5 at width 2 gives
// "-05". Widening before the negation keeps the smallest int from overflowing.
Str Pad(int v, size_t width) {
  Str s = IntStr(v < 0 ? -static_cast<int64_t>(v) : v);
  if (s.size() < width) s.insert(0, width - s.size(), u'0');
  return v < 0 ? u"-" + s : s;
}
Str Two(int v) { return Pad(v, 2); }
// The last two characters of " " + value.
Str TwoWide(const Str& v) { return RightStr0(u" " + v, 2); }
Str BlankIfOne(const Str& v) { return v.size() == 1 ? u" " + v : v; }
int Hour12(int h) { return h % 12 == 0 ? 12 : h % 12; }
// Dropping the sign keeps the result in 0..99, which BlankForm relies on because it takes a
// negative value for an unknown code. 2005 gives 5, and padding is left to the caller.
int Year2(int y) { return (y < 0 ? -y : y) % 100; }

// A one-character value padded the way its prefix asks.
Str FillByPrefix(char16_t prefix, const Str& v) {
  // Longer and empty values pass unchanged. The value 5 becomes " 5" for '&' and '_', "05" for '%'
  // and '=', and "5 " for '$'.
  if (v.size() != 1) return v;
  switch (prefix) {
    case u'_':
    case u'&': return u" " + v;
    case u'=':
    case u'%': return u"0" + v;
    case u'$': return v + u" ";
    default: return v;
  }
}

// The first year of an era is written with its own character instead of a number, so that test
// comes before any padding.
Str EraYear(char16_t prefix, const Str& y) { return y == u"1" ? Str(u"元") : FillByPrefix(prefix, y); }

// Prefix '=': zero-padded values of the file date.
Opt ZeroForm(const Str& code, const DateParts& p) {
  const Str ymd = Pad(p.y, 4) + u"/" + Two(p.mo) + u"/" + Two(p.d);
  if (code == u"F") return ymd + u" " + Two(p.h) + u":" + Two(p.mi) + u":" + Two(p.s);
  if (code == u"f") return ymd;
  if (code == u"y") return Two(Year2(p.y));
  if (code == u"Y") return p.eraY.size() == 1 ? u"0" + p.eraY : p.eraY;
  if (code == u"m") return Two(p.mo);
  if (code == u"d") return Two(p.d);
  if (code == u"h") return Two(Hour12(p.h));
  if (code == u"H") return Two(p.h);
  if (code == u"M") return Two(p.mi);
  if (code == u"S") return Two(p.s);
  return std::nullopt;
}

// Prefix '_': blank-padded values of the file date.
Opt BlankForm(const Str& code, const DateParts& p) {
  // Only month and day are blank-padded, as in "2024/ 3/ 5"; the time added for "F" keeps its
  // zeros.
  const Str ymd = Pad(p.y, 4) + u"/" + TwoWide(IntStr(p.mo)) + u"/" + TwoWide(IntStr(p.d));
  if (code == u"F") return ymd + u" " + Two(p.h) + u":" + Two(p.mi) + u":" + Two(p.s);
  if (code == u"f") return ymd;
  if (code == u"Y") return BlankIfOne(p.eraY);
  const int v = code == u"y" ? Year2(p.y)
              : code == u"m" ? p.mo
              : code == u"d" ? p.d
              : code == u"h" ? Hour12(p.h)
              : code == u"H" ? p.h
              : code == u"M" ? p.mi
              : code == u"S" ? p.s
                             : -1;
  if (v < 0) return std::nullopt;
  return TwoWide(IntStr(v));
}

// Prefixes '&', '%', '$': plain values of the export date, then filled by the prefix.
Opt ShortForm(char16_t prefix, const Str& code, const DateParts& p) {
  Str v;
  if (code == u"y") v = IntStr(Year2(p.y));
  else if (code == u"Y") v = p.eraY;
  else if (code == u"m") v = IntStr(p.mo);
  else if (code == u"d") v = IntStr(p.d);
  else if (code == u"h") v = IntStr(Hour12(p.h));
  else if (code == u"H") v = IntStr(p.h);
  else if (code == u"M") v = IntStr(p.mi);
  else if (code == u"S") v = IntStr(p.s);
  else return std::nullopt;
  return FillByPrefix(prefix, v);
}

Opt NamesAndEras(char16_t prefix, const Str& code, const DateParts& p) {
  // Months 1 to 11 use their own entry and everything else takes the last one, so an odd month
  // number cannot index outside the table.
  if (code == u"ma") return Str(kMonthNames[p.mo >= 1 && p.mo <= 11 ? p.mo - 1 : 11]);
  if (code == u"w" || code == u"W") return Str(kWeekdays[p.wd]);
  if (code == u"wa") return Str(kWeekdaysEn[p.wd]);
  if (code == u"n") return Str(p.h < 12 ? u"AM" : u"PM");
  if (code == u"N") return Str(p.h < 12 ? u"前" : u"後");
  const Str mo = BlankIfOne(IntStr(p.mo)), d = BlankIfOne(IntStr(p.d));
  if (code == u"j") return Pad(p.y, 4) + u"/" + mo + u"/" + d;
  if (code == u"J") {
    // Unlike the era codes below, this year is not padded by the prefix.
    const Str y = p.eraYear == u"1" ? Str(u"元") : p.eraYear;
    return p.era + y + u"年" + mo + u"月" + d + u"日";
  }
  if (code == u"E" || code == u"G") return EraYear(prefix, p.eraYear);
  if (code == u"GＧ") return p.era;
  if (code == u"GＧＥ") return p.era + EraYear(prefix, p.eraYear);
  if (code == u"GＧＥＥ") return p.era + EraYear(prefix, p.eraYear) + u"年";
  return std::nullopt;
}

// Looks the whole code up, "%%" included, and the first matching entry wins. Without a match the
// name after "%%" is shown, so "%%AB" gives "AB". An empty outcome becomes a visible low line
// instead of an empty text.
Str TextVariable(const MojiVarContext& ctx, const Str& s) {
  Str v = s.substr(2);
  for (const TStr2List& e : ctx.vars)
    if (e.s1 == s) {
      v = e.s2;
      break;
    }
  return v.empty() ? Str(u"＿") : v;
}

Str FilePathPart(const MojiVarContext& ctx, const Str& rest2) {
  const Str fn(ctx.filename);
  if (rest2.empty()) return fn;
  std::vector<Str> parts(32);
  const int count = SplitPathParts(ExtractDir(fn), parts);
  // Counts back from the end of the folder path: with 4 parts, 1 takes the last and 3 the second.
  // Going back too far stops at the first part, and a path without parts gives an empty text.
  int idx = count - StrToInt0(rest2);
  if (idx < 0) idx = 0;
  return idx < count ? parts[static_cast<size_t>(idx)] : Str();
}

// A scale that cannot be shown as a ratio (zero, negative, not finite) counts as 1.
double UsableScale(double v) { return std::isfinite(v) && v > 0 ? v : 1.0; }

Opt ScaleText(const MojiVarContext& ctx, int ly, const Str& s) {
  if (s != u"%SS" && s != u"%ss" && s != u"%SP" && s != u"%sp") return std::nullopt;
  double g = 1.0;
  bool f = true;
  if (ly >= 4) {
    // Layers come in groups of 16 behind the four fixed ones, so index 20 falls in group 1. Fixed
    // layers skip this block and keep the scale 1.
    const size_t group = static_cast<size_t>(ly - 4) / 16;
    g = group < ctx.scale.size() ? UsableScale(ctx.scale[group]) : 1.0;
    // Below 1 the scale is turned over and f is cleared, so 0.5 becomes 2 and shows as "2/1",
    // while 100 shows as "1/100". The limit just under 1 keeps rounding noise from turning over a
    // scale of 1.
    if (g < 0.9999999999) {
      g = 1 / g;
      f = false;
    }
    g = RoundKeta(3, 2, g);
  }
  const double ps = UsableScale(ctx.prtscale);
  if (s == u"%SS") return f ? u"1/" + DblToStr(g) : DblToStr(g) + u"/1";
  if (s == u"%ss") return DblToStr(g);
  // The print scale divides a denominator but multiplies a numerator: at print scale 2, "1/100"
  // becomes "1/50" and "2/1" becomes "4/1".
  if (s == u"%SP") return f ? u"1/" + DblToStr(g / ps) : DblToStr(g * ps) + u"/1";
  return DblToStr(f ? g / ps : g * ps);  // %sp
}

Opt MemoText(const MojiVarContext& ctx, const Str& s) {
  const Str m1(ctx.memo1), m2(ctx.memo2);
  if (s == u"%mm") {
    if (!m1.empty() && !m2.empty()) return m1 + u"\u3000" + m2;
    if (!m1.empty()) return m1;
    if (!m2.empty()) return m2;
    // Returning the code itself, not an empty optional, ends the expansion here and leaves the
    // code visible when both memo lines are empty.
    return s;
  }
  if (s == u"%m1") return m1.empty() ? s : m1;
  if (s == u"%m2") return m2.empty() ? s : m2;
  return std::nullopt;
}

Str Expand(const MojiVarContext& ctx, int ly, const Str& s) {
  if (s.size() < 2 || !IsPrefix(s[0])) return s;
  const char16_t p = s[0];
  const Str head = s.substr(0, 2), rest1 = s.substr(1), rest2 = s.substr(2);

  if (head == u"%%") return TextVariable(ctx, s);
  if (head == u"&F" || head == u"%F" || head == u"$F")
    return rest2.empty() || Digit1To9(rest2) ? FilePathPart(ctx, rest2) : s;
  if (head == u"&f") {
    const Str title = ChangeExt(ExtractName(Str(ctx.filename)), u"");
    if (rest2.empty()) return title;
    if (rest2.size() == 2 && rest2[0] == u's' && rest2[1] >= u'1' && rest2[1] <= u'9')
      return GetStrNSpace(title, rest2[1] - u'0');
    return s;
  }
  if (head == u"%f") {
    const Str name = ExtractName(Str(ctx.filename));
    if (rest2.empty()) return name;
    return HexDigitRange(rest2) ? MidByWidth(name, 1, StrToInt0(u"$" + rest2)) : s;
  }
  if (p == u'=' || p == u'_') {
    const DateParts d = Decode(ctx.filedate);
    if (Opt v = p == u'=' ? ZeroForm(rest1, d) : BlankForm(rest1, d)) return *v;
    if (Opt v = NamesAndEras(p, rest1, d)) return *v;
  }
  if (Opt v = MemoText(ctx, s)) return *v;
  if (Opt v = ScaleText(ctx, ly, s)) return *v;
  if (rest1 == u"T") {
    // Adding 30 seconds rounds to the nearest minute: 3570 becomes 3600 and shows as "1 : 0". The
    // sum is made in 64 bits so a large time cannot overflow.
    const int64_t t = static_cast<int64_t>(ctx.drawtime) + 30;
    return IntStr(t / 3600) + u" : " + IntStr(t / 60 % 60);
  }
  if (p == u'&' || p == u'%' || p == u'$') {
    const DateParts d = Decode(ctx.nowdate);
    if (Opt v = ShortForm(p, rest1, d)) return *v;
    if (Opt v = NamesAndEras(p, rest1, d)) return *v;
    // A bare "j" or "J" has already been taken as a date by NamesAndEras, so only the forms with a
    // number behind the letter get here.
    if ((s[1] == u'j' || s[1] == u'J') && Digit1To9(rest2)) {
      int n = StrToInt0(rest2);
      if (n > kMojiVarMaxRun) n = kMojiVarMaxRun;
      return RepeatStr(u"･", n);
    }
  }
  return s;
}

}  // namespace

// Mirrors the tests in Expand without needing a context, so a code added to or removed from one
// must be changed in the other too. True does not promise a different text: "%m1" with an empty
// memo line expands to itself.
bool CheckMojiExp1(const std::u16string& s) {
  if (s.size() < 2 || !IsPrefix(s[0])) return false;
  const char16_t p = s[0];
  const Str head = s.substr(0, 2), rest1 = s.substr(1), rest2 = s.substr(2);
  if (head == u"%%") return true;
  if (head == u"&F" || head == u"%F" || head == u"$F") return rest2.empty() || Digit1To9(rest2);
  if (head == u"&f")
    return rest2.empty() || (rest2.size() == 2 && rest2[0] == u's' && rest2[1] >= u'1' && rest2[1] <= u'9');
  if (head == u"%f") return rest2.empty() || HexDigitRange(rest2);
  if ((p == u'_' || p == u'=') && (IsFileDateCode(rest1) || IsNameCode(rest1))) return true;
  static const std::array<const char16_t*, 12> kWhole = {u"%mm", u"%m1", u"%m2", u"%SS", u"%ss", u"%SP",
                                                         u"%sp", u"&T",  u"%T",  u"=T",  u"_T",  u"$T"};
  if (OneOf(s, kWhole)) return true;
  if (p == u'&' || p == u'%' || p == u'$') {
    if (IsNumberCode(rest1) || IsNameCode(rest1)) return true;
    return (s[1] == u'j' || s[1] == u'J') && Digit1To9(rest2);
  }
  return false;
}

std::u16string GetMojiExp1(const MojiVarContext& ctx, int ly, const std::u16string& s) {
  // Blanked here, not only when stored, so the text is measured as it will show.
  return DxfBlankCtrl(Expand(ctx, ly, s));
}

// The n-th blank closes the n-th field: in "a b c", 2 gives "b", and 3 finds no third blank and
// gives the last field "c". If that field is empty, as between two blanks in a row, the result is
// the rest of the text from the closing blank on, so "a  b" with 2 gives " b".
std::u16string GetStrNSpace(const std::u16string& f, int n) {
  int k = 0;
  Str field, result;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != u' ') {
      field.push_back(f[i]);
      continue;
    }
    if (++k == n) result = field.empty() ? f.substr(i) : field;
    field.clear();
  }
  return result.empty() ? field : result;
}

}  // namespace qm::dxf
