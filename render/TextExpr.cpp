/*
 * Replaces a drawing text that consists of one code, such as "$y" or "%SS", by its value.
 * ExpandTextExpr hands the whole text to an Expander, whose Value reads the prefix for the date
 * source and the padding, then tries the path codes, the "%" codes and the date codes in turn
 * until one matches. Values come from a TextExprContext, which TextExprContextOfGlobals fills from
 * the shared variables, and from the time passed in. A match either replaces the text or leaves it
 * as typed while still counting as an expression, which matters to Text3: it skips "^" codes for
 * expressions.
 */
#include "render/TextExpr.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/UnitVal.h"
#include "core/JwwListView.h"

namespace qm {

// The span in mojiVar points into gMojiVar instead of copying it, so use the context before that
// container is resized or its entries move. UsedCount supplies the number of entries the span
// covers.
TextExprContext TextExprContextOfGlobals() {
  TextExprContext c;
  c.zumenPath = gZumenPath;
  c.zumenTitle = gZumenTitle;
  c.memo1 = gMemo1;
  c.memo2 = gMemo2;
  c.drawTimeText = gDrawTimeText;
  c.prtScale = gPrtScale;
  c.curGroupScale = gCurGroupScale;
  c.fileDate = gZumenFileDate;
  const size_t n = UsedCount(gMojiVar.size(), gMojiVarN);
  c.mojiVar = std::span<const TStr2List>(gMojiVar.data(), n);
  return c;
}

namespace {

// How the prefix pads a one-digit number: "$" nothing, "&" and "_" a space,
// "%" and "=" a zero.
enum class Pad { None, Space, Zero };

struct DateParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int weekday = 0;  // 0 Sunday .. 6 Saturday
};

DateParts Decode(TDateTime t) {
  DateParts p;
  int ms = 0;
  DecodeDateTime(t, p.year, p.month, p.day, p.hour, p.minute, p.second, ms);
  // Day 0 (30 December 1899) was a Saturday.
  double whole = std::isfinite(t) && std::fabs(t) <= 3e6 ? std::trunc(t) : 0.0;
  // In C++ the remainder of a negative day is negative, so 7 is added before the final modulo. Day
  // 0 gives 13 % 7 = 6, Saturday; day 1 gives 14 % 7 = 0, Sunday; day -1 gives 12 % 7 = 5, Friday.
  // The result therefore stays within the seven entries of the weekday tables.
  long long days = static_cast<long long>(whole);
  p.weekday = static_cast<int>(((days % 7) + 7 + 6) % 7);
  return p;
}

constexpr std::array<const char16_t*, 7> kWeekdayJa = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
constexpr std::array<const char16_t*, 7> kWeekdayEn = {u"SUN", u"MON", u"TUE", u"WED", u"THU", u"FRI", u"SAT"};
constexpr std::array<const char16_t*, 12> kMonthEn = {u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN",
                                                      u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"};

std::u16string SpacePad(std::u16string s) { return s.size() == 1 ? u" " + s : s; }
std::u16string ZeroPad(std::u16string s) { return s.size() == 1 ? u"0" + s : s; }

// A number in the prefix's form: as it is, space-padded or two digits.
std::u16string NumForm(int v, Pad pad) {
  std::u16string s = IntStr(v);
  if (pad == Pad::Space) return SpacePad(s);
  if (pad == Pad::Zero) return ZeroPad(s);
  return s;
}

// An era year in the prefix's form; "$" puts its space behind.
std::u16string EraYearForm(std::u16string s, Pad pad, bool firstAsGan) {
  // This test precedes the padding, so a first year shown as "元" gets no space or zero. Text that
  // is empty or already two digits long passes through unchanged below.
  if (firstAsGan && s == u"1") return u"元";
  if (s.size() != 1) return s;
  if (pad == Pad::None) return s + u" ";
  return pad == Pad::Space ? u" " + s : u"0" + s;
}

// Month and day keep two columns: 5 March 2024 becomes "2024/ 3/ 5".
std::u16string YearMonthDay(const DateParts& p) {
  return IntStr(p.year) + u"/" + SpacePad(IntStr(p.month)) + u"/" + SpacePad(IntStr(p.day));
}

std::u16string TwoDigits(int v) { return ZeroPad(IntStr(v)); }

double ScaleOrOne(double s) { return std::isfinite(s) && s > 0 ? s : 1.0; }

// "1/50", "2/1", "3.3/1": a scale as a ratio; below 1 to one decimal, half up.
std::u16string ScaleText(double q, double inverse, bool withRatio) {
  // q is the divisor of the scale: 50 gives "1/50", or "50" without the ratio. For q = 0.3 the
  // inverse is 3.33, trunc(33.3 + 0.5) / 10 is 3.3, and the result is "3.3/1".
  if (q >= 1) return (withRatio ? u"1/" : u"") + DblToStr(q);
  return DblToStr(std::trunc(10 * inverse + 0.5) / 10) + (withRatio ? u"/1" : u"");
}

// Matches one text against the codes. It keeps references to the context and the code switches, so
// both must outlive it; ExpandTextExpr uses a temporary for a single call.
class Expander {
 public:
  Expander(const TextExprContext& ctx, TDateTime now, const TextExprCodes& codes)
      : ctx_(ctx), now_(now), codes_(codes) {}

  // The value of `text`, or false when it is no code. `asTyped` is set for
  // codes that count as an expression but keep their text.
  bool Value(const std::u16string& text, std::u16string& out, bool& asTyped) {
    asTyped = false;
    // A lone prefix character is ordinary text, and the code after the prefix is at least one unit
    // long from here on.
    if (text.size() < 2) return false;
    const char16_t pre = text[0];
    if (!CanStartTextExpr(pre)) return false;
    const bool now = pre == u'$' || pre == u'&' || pre == u'%';
    pad_ = pre == u'$' ? Pad::None : (pre == u'&' || pre == u'_') ? Pad::Space : Pad::Zero;
    const std::u16string_view code = std::u16string_view(text).substr(1);
    // "$", "&" and "%" read the time passed in; the other prefixes read the file date. The same
    // date codes thus serve both.
    const TDateTime date = now ? now_ : ctx_.fileDate;

    // Path codes go first and only for the "now" prefixes. After "_" or "=", "F" and "f" mean the
    // file's date instead, handled below.
    if (now && PathCode(pre, code, out)) return true;
    if (pre == u'%' && PercentCode(code, out, asTyped)) return true;
    if (!now && (code == u"F" || code == u"f")) {
      const DateParts p = Decode(date);
      // "_f" gives "2024/ 3/ 5" where "=f" gives "2024/03/05". The time that "F" appends is
      // zero-padded in both.
      if (pre == u'_') {
        out = YearMonthDay(p);
      } else {
        out = IntStr(p.year) + u"/" + TwoDigits(p.month) + u"/" + TwoDigits(p.day);
      }
      if (code == u"F") {
        out += u" " + TwoDigits(p.hour) + u":" + TwoDigits(p.minute) + u":" + TwoDigits(p.second);
      }
      return true;
    }
    return DateCode(code, date, out, asTyped);
  }

 private:
  // "$F", "$F1".."$F9", "$f", "%f", "%f1".."%ff" (the "$", "&" and "%" forms).
  bool PathCode(char16_t pre, std::u16string_view code, std::u16string& out) {
    const std::u16string path(ctx_.zumenPath);
    if (code == u"F") {
      out = path;
      return true;
    }
    if (code.size() == 2 && code[0] == u'F' && code[1] >= u'1' && code[1] <= u'9') {
      std::array<std::u16string, 81> parts;
      const int last = SplitPathNames(path, parts);
      // The digit counts back from the index SplitPathNames returns: with 3, "$F1" reads parts[2].
      // Digits that reach past the start are held at entry 0.
      const int k = last - (code[1] - u'0');
      out = parts[k < 0 ? 0 : k];
      return true;
    }
    if (code == u"f") {
      out = ExtractName(path);
      if (pre != u'%') out = ChangeExt(out, u"");
      return true;
    }
    if (pre == u'%' && code.size() == 2 && code[0] == u'f') {
      const char16_t h = code[1];
      // One hexadecimal digit sets how many UTF-16 units of the name, without extension, are kept:
      // "%f8" keeps 8 and "%fa" 10. A shorter name is kept whole, since substr stops at the end.
      // Any other character leaves k at 0, so the code is not matched.
      int k = (h >= u'1' && h <= u'9') ? h - u'0' : (h >= u'a' && h <= u'f') ? h - u'a' + 10 : 0;
      if (k == 0) return false;
      out = ChangeExt(ExtractName(path), u"").substr(0, static_cast<size_t>(k));
      return true;
    }
    return false;
  }

  // Title, memo lines, scales and text variables (the "%" forms only).
  bool PercentCode(std::u16string_view code, std::u16string& out, bool& asTyped) {
    // The variable's name is compared with both percent signs included, and the first equal entry
    // wins. An unknown name, or variables switched off, keeps the text as typed but still reports
    // an expression.
    if (!code.empty() && code[0] == u'%') {
      if (!codes_.textVars) return asTyped = true;
      const std::u16string whole = u"%" + std::u16string(code);
      for (const TStr2List& v : ctx_.mojiVar) {
        if (v.s1 == whole) {
          out = v.s2;
          return true;
        }
      }
      return asTyped = true;
    }
    if (code == u"mm") {
      out = ctx_.zumenTitle;
      return true;
    }
    if (code == u"m1") {
      out = codes_.memo1IsTitle ? ctx_.zumenTitle : ctx_.memo1;
      return true;
    }
    if (code == u"m2") {
      if (!codes_.memo2) return asTyped = true;
      out = ctx_.memo2;
      return true;
    }
    // A scale that is zero, negative or not finite counts as 1: nothing is
    // divided by it.
    const double g = ScaleOrOne(ctx_.curGroupScale);
    const double p = ScaleOrOne(ctx_.prtScale);
    if (code == u"SS" || code == u"ss") {
      out = ScaleText(g, 1 / g, code[0] == u'S');
      return true;
    }
    if (code == u"SP" || code == u"sp") {
      // The group scale is taken relative to the print scale: 100 with a print scale of 2 gives
      // 50, so "%SP" yields "1/50" and "%sp" yields "50".
      out = ScaleText(g / p, p / g, code[0] == u'S');
      return true;
    }
    return false;
  }

  // The date and time codes of every prefix.
  bool DateCode(std::u16string_view code, TDateTime date, std::u16string& out, bool& asTyped) {
    const DateParts p = Decode(date);
    // Codes must match in full, so "%m" arrives here as the month while "%mm" has already been
    // taken by PercentCode.
    if (code.size() == 1) {
      switch (code[0]) {
        case u'j':
          out = YearMonthDay(p);
          return true;
        case u'J':
          out = EraFull(date, true) + u"年" + SpacePad(IntStr(p.month)) + u"月" + SpacePad(IntStr(p.day)) + u"日";
          return true;
        case u'y':
          // For 2005 the remainder is 5, so "$y" gives "5", "&y" gives " 5" and "%y" gives "05".
          out = NumForm(p.year % 100, pad_);
          return true;
        case u'Y': {
          std::u16string year, era, eraYear, eraR, eraYearR;
          GetWareki(date, year, era, eraYear, eraR, eraYearR);
          // Uses eraYear and keeps a first year as a digit, unlike "E" and "G", which use eraYearR
          // and write "元".
          out = EraYearForm(eraYear, pad_, false);
          return true;
        }
        case u'E':
        case u'G':
          if (!codes_.eraCodes) return false;
          out = EraYear(date);
          return true;
        case u'm':
          out = NumForm(p.month, pad_);
          return true;
        case u'd':
          out = NumForm(p.day, pad_);
          return true;
        case u'w':
        case u'W':
          out = kWeekdayJa[static_cast<size_t>(p.weekday)];
          return true;
        case u'n':
          out = p.hour < 12 ? u"AM" : u"PM";
          return true;
        case u'N':
          out = p.hour < 12 ? u"前" : u"後";
          return true;
        case u'h':
          // Noon and midnight both come out as 0, not 12.
          out = NumForm(p.hour % 12, pad_);
          return true;
        case u'H':
          out = NumForm(p.hour, pad_);
          return true;
        case u'M':
          out = NumForm(p.minute, pad_);
          return true;
        case u'S':
          out = NumForm(p.second, pad_);
          return true;
        case u'T':
          if (!codes_.drawTime) return asTyped = true;
          out = ctx_.drawTimeText;
          return true;
        default:
          return false;
      }
    }
    if (code == u"ma") {
      // A month outside 1 to 12 gives an empty text rather than an index outside the table, and
      // still counts as a match.
      out = p.month >= 1 && p.month <= 12 ? kMonthEn[static_cast<size_t>(p.month - 1)] : u"";
      return true;
    }
    if (code == u"wa") {
      out = kWeekdayEn[static_cast<size_t>(p.weekday)];
      return true;
    }
    // Each character here is one UTF-16 unit, so the length tells the forms apart: 2 is the era
    // name alone, 3 adds the year in the prefix's padding, 4 also adds "年".
    if (codes_.eraCodes && (code == u"GＧ" || code == u"GＧＥ" || code == u"GＧＥＥ")) {
      std::u16string year, era, eraYear, eraR, eraYearR;
      GetWareki(date, year, era, eraYear, eraR, eraYearR);
      out = eraR;
      if (code.size() >= 3) out += EraYear(date);
      if (code.size() == 4) out += u"年";
      return true;
    }
    return false;
  }

  // Era year of the full reckoning in the prefix's form.
  std::u16string EraYear(TDateTime date) const {
    std::u16string year, era, eraYear, eraR, eraYearR;
    GetWareki(date, year, era, eraYear, eraR, eraYearR);
    return EraYearForm(eraYearR, pad_, true);
  }

  // Era name and year ("元" for the first) of the full reckoning, unpadded.
  static std::u16string EraFull(TDateTime date, bool gan) {
    std::u16string year, era, eraYear, eraR, eraYearR;
    GetWareki(date, year, era, eraYear, eraR, eraYearR);
    return eraR + (gan && eraYearR == u"1" ? u"元" : eraYearR);
  }

  const TextExprContext& ctx_;
  const TDateTime now_;
  const TextExprCodes& codes_;
  // Value sets this from the prefix before any code is tried; NumForm and EraYearForm receive it
  // from the date codes.
  Pad pad_ = Pad::None;
};

}  // namespace

// Returns true when the text counts as an expression, even if it was left unchanged. The code must
// be the entire text: "$y" is expanded, "$y abc" is not.
bool ExpandTextExpr(std::u16string& text, const TextExprContext& ctx, TDateTime now, const TextExprCodes& codes) {
  if (text.empty() || !CanStartTextExpr(text[0])) return false;
  std::u16string out;
  bool asTyped = false;
  if (Expander(ctx, now, codes).Value(text, out, asTyped)) {
    if (!asTyped) text = std::move(out);
    return true;
  }
  // Any other "%%" text still counts as an expression.
  return text.size() >= 2 && text[0] == u'%' && text[1] == u'%';
}

}  // namespace qm
