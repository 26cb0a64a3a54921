// Substrings, case mapping, fixed-width fields, cleaning,
// character classes, text widths, path names and image texts.
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>

#include "core/Func_2.h"
#include "core/Func_2_internal.h"

namespace qm {

// ---- Substrings and positions ----------------------------------------------

std::u16string CharAtStr(const std::u16string& text, int index) {
  // The index counts UTF-16 units, so a character outside the BMP comes back as one half of its
  // pair.
  if (index < 0 || static_cast<size_t>(index) >= text.size()) return std::u16string();
  return std::u16string(1, text[static_cast<size_t>(index)]);
}

// Zero-based position of the first match, or -1. The empty test is needed because find would
// report an empty sub at 0.
int PosZero(const std::u16string& sub, const std::u16string& text) {
  if (sub.empty()) return -1;
  size_t p = text.find(sub);
  return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

std::u16string MidFrom(const std::u16string& text, int start) {
  if (start < 0) start = 0;
  if (static_cast<size_t>(start) >= text.size()) return std::u16string();
  return text.substr(static_cast<size_t>(start));
}

// A negative start is moved to 0 without shortening count, so "abc" with start -1 and count 2
// gives "ab". A count that runs past the end is cut by substr.
std::u16string MidStr0(const std::u16string& text, int start, int count) {
  if (count < 1) return std::u16string();
  if (start < 0) start = 0;
  if (static_cast<size_t>(start) >= text.size()) return std::u16string();
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

std::u16string RightStr0(const std::u16string& text, int n) {
  int len = static_cast<int>(text.size());
  return MidStr0(text, std::max(len - n, 0), n);
}

std::u16string RepeatStr(const std::u16string& text, int n) {
  std::u16string s;
  if (n < 1) return s;
  s.reserve(text.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) s += text;
  return s;
}

static bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
static bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Returns 1 for the high half of a complete pair, 2 for the low half, 0 for an ordinary unit or a
// lone half, and -1 when index lies outside the text.
int SurrogatePart(const std::u16string& text, int index) {
  if (index < 0 || static_cast<size_t>(index) >= text.size()) return -1;
  size_t i = static_cast<size_t>(index);
  // A high half cannot close a pair, so the scan from the start reduces to
  // looking at the two neighbours.
  if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) return 1;
  if (IsLow(text[i]) && i > 0 && IsHigh(text[i - 1])) return 2;
  return 0;
}

bool IsHankakuCode(char16_t c) { return (c >= 0x20 && c <= 0x7E) || (c >= 0xFF61 && c <= 0xFF9F); }

// Columns count from 1, and a unit takes one column if IsHankakuCode holds, else two. A wide
// character that begins before startColumn is dropped whole, and the last one taken may overrun
// width by a column: three wide characters with startColumn 2 and width 3 give the second and
// third, four columns in all.
std::u16string MidByWidth(const std::u16string& text, int startColumn, int width) {
  std::u16string out;
  long col = 1;
  long taken = 0;
  for (char16_t c : text) {
    int w = IsHankakuCode(c) ? 1 : 2;
    if (col >= startColumn) {
      if (taken >= width) break;
      out.push_back(c);
      taken += w;
    }
    col += w;
  }
  return out;
}

// ---- Case mapping ---------------------------------------------------------

template <class F>
static std::u16string MapCase(const std::u16string& text, F map) {
  std::u16string out(text);
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t c = text[i];
    if (IsHigh(c) && i + 1 < n && IsLow(text[i + 1])) {
      UChar32 cp = U16_GET_SUPPLEMENTARY(c, text[i + 1]);
      UChar32 m = map(cp);
      if (m > 0xFFFF) {  // keep the length: only supplementary results replace a pair
        out[i] = U16_LEAD(m);
        out[i + 1] = U16_TRAIL(m);
      }
      // The low half was handled together with its high half, so the loop has to step over it.
      ++i;
      continue;
    }
    if (IsHigh(c) || IsLow(c)) continue;  // lone halves stay
    UChar32 m = map(static_cast<UChar32>(c));
    if (m <= 0xFFFF) out[i] = static_cast<char16_t>(m);
  }
  return out;
}

// u_toupper maps one code point to one code point without a locale, so a letter whose full upper
// case is longer, such as ß, stays as it is.
std::u16string UpperCaseLoc(const std::u16string& text) {
  return MapCase(text, [](UChar32 c) { return u_toupper(c); });
}
std::u16string LowerCaseLoc(const std::u16string& text) {
  return MapCase(text, [](UChar32 c) { return u_tolower(c); });
}

// ---- Byte fields -------------------------------------------------------------

int ZeroTermLength(std::span<const uint8_t> bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == 0) return static_cast<int>(i);
  return static_cast<int>(bytes.size());
}

void FillBytes(uint8_t value, int n, std::span<uint8_t> bytes) {
  if (n < 1) return;
  size_t m = std::min(static_cast<size_t>(n), bytes.size());
  std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(m), value);
}

// Fills the field first and then lays the encoded text over it, so a short text is padded and a
// long one is cut. No room is kept for a terminator: a text that fills the field has no zero after
// it, even with a fill of 0x00.
static void StrToAnsiFixed(const std::u16string& text, int n, std::span<uint8_t> bytes, uint8_t fill) {
  if (n < 1) return;
  size_t field = std::min(static_cast<size_t>(n), bytes.size());
  std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(field), fill);
  TBytes a;
  StrToAnsiBytes(text, a);
  size_t m = std::min(field, a.size());
  size_t k = 0;
  while (k < m) {
    if (IsAnsiLeadByte(a[k])) {
      // A double-byte character is copied whole or not at all. With n = 4 and a text that encodes
      // to 1 + 2 + 2 bytes, three bytes are copied and the fourth keeps the fill value.
      if (k + 1 < m) {
        bytes[k] = a[k];
        bytes[k + 1] = a[k + 1];
        k += 2;
      } else {
        break;
      }
    } else {
      bytes[k] = a[k];
      k += 1;
    }
  }
}

void StrToAnsiFixedZ(const std::u16string& text, int n, std::span<uint8_t> bytes) {
  StrToAnsiFixed(text, n, bytes, 0x00);
}
void StrToAnsiFixedSp(const std::u16string& text, int n, std::span<uint8_t> bytes) {
  StrToAnsiFixed(text, n, bytes, 0x20);
}

// ---- Cleaning --------------------------------------------------------------

std::u16string DeleteCtrlChars(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text)
    if (c >= 0x20) out.push_back(c);
  return out;
}

std::u16string DeleteSpaces(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text)
    if (c > 0x20 && c != 0x3000) out.push_back(c);
  return out;
}

// Removes the two-character marks "^m" and "\n" (a backslash followed by n) as well as real
// control codes. The marks are case-sensitive, so "^M" stays.
std::u16string DeleteCtrlCodes(const std::u16string& text) {
  if (text.empty()) return std::u16string();
  std::u16string out;
  out.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    if (i + 1 < n && ((text[i] == u'^' && text[i + 1] == u'm') || (text[i] == u'\\' && text[i + 1] == u'n'))) {
      i += 2;
      continue;
    }
    if (text[i] >= 0x20) out.push_back(text[i]);
    ++i;
  }
  // Only a text that was not empty gets here, so "^m" alone becomes one space while an empty text
  // stays empty.
  if (out.empty()) return u" ";
  return out;
}

// ---- Character classes and conversion -----------------------------------------

bool IsHankakuChar(const std::u16string& text) {
  if (text.empty()) return false;
  return IsHankakuCode(text[0]);
}

bool IsZenkakuChar(const std::u16string& text) {
  if (text.empty()) return false;
  TBytes b;
  StrToAnsiBytes(text, b);
  return b.size() == 2;
}

// The units at 2k and 2k + 1 are a half-width kana and its voicing mark, and the character at k in
// kDakuonDst is the full-width result; the two tables must stay in step.
static const char16_t kDakuonSrc[] =
    u"ｳﾞｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ";
static const char16_t kDakuonDst[] = u"ヴガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポ";
static const char16_t kKanaDst[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛°";
// The sizes include the closing zero: 26 pairs make 52 + 1 units.
static_assert(sizeof(kDakuonSrc) / sizeof(char16_t) == 53, "26 pairs");
static_assert(sizeof(kDakuonDst) / sizeof(char16_t) == 27, "26 characters");
static_assert(sizeof(kKanaDst) / sizeof(char16_t) == 0xFF9F - 0xFF61 + 2, "63 kana");

std::u16string HankakuToZenkaku(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    char16_t c = text[i];
    if (i + 1 < n) {
      bool done = false;
      // Pairs are tried before single characters; otherwise ｶ and ﾞ would come out as two
      // characters instead of ガ.
      for (int k = 0; k < 26; ++k) {
        if (kDakuonSrc[2 * k] == c && kDakuonSrc[2 * k + 1] == text[i + 1]) {
          out.push_back(kDakuonDst[k]);
          i += 2;
          done = true;
          break;
        }
      }
      if (done) continue;
    }
    // Apart from the space, both quotes and the backslash, ASCII is shifted as a block: 'A', 0x41,
    // becomes 0x41 - 0x21 + 0xFF01 = 0xFF21.
    if (c >= 0x20 && c <= 0x7E) {
      if (c == 0x20) out.push_back(0x3000);
      else if (c == 0x22) out.push_back(0x201D);
      else if (c == 0x27) out.push_back(0x2019);
      else if (c == 0x5C) out.push_back(0xFFE5);
      else out.push_back(static_cast<char16_t>(c - 0x21 + 0xFF01));
    } else if (c >= 0xFF61 && c <= 0xFF9F) {
      out.push_back(kKanaDst[c - 0xFF61]);
    } else {
      out.push_back(c);
    }
    ++i;
  }
  return out;
}

// ---- Text widths -------------------------------------------------------------

double MojiWidth(const std::u16string& text, double w, double sp) {
  double sum = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= 0x20) sum += IsHankakuCode(c) ? w / 2 : w;
    // The gap follows the width of the character before it: a half-width and then a full-width
    // character with w = 4 and sp = 2 give 2 + 1 + 4 = 7.
    if (i > 0) sum += IsHankakuCode(text[i - 1]) ? sp / 2 : sp;
  }
  return sum;
}

double MojiWidthFixed(const std::u16string& text, double w, double sp) {
  double len = static_cast<double>(text.size());
  return len * w + (len - 1) * sp;
}

double MojiWidthAnsi(const std::u16string& text, double w, double sp) {
  TBytes b;
  StrToAnsiBytes(text, b);
  double sum = 0;
  size_t k = 0;
  // A lead byte counts as a full width and advances by two bytes, any other byte as half a width.
  // The gap is added only while bytes remain, so none follows the last character.
  while (k < b.size()) {
    bool dbl = IsAnsiLeadByte(b[k]);
    sum += dbl ? w : w / 2;
    k += dbl ? 2 : 1;
    if (k < b.size()) sum += dbl ? sp : sp / 2;
  }
  return sum;
}

// ---- Path names ----------------------------------------------------------------

int SplitPathNames(const std::u16string& path, std::span<std::u16string> parts) {
  // The return value is the index of the last slot used. When there are more names than slots, the
  // last slot is emptied and reused, so it ends up with the final name: "C:\a\b" in two slots
  // gives "C:" and "b" and returns 1.
  for (auto& p : parts) p.clear();
  if (parts.empty() || path.empty()) return 0;
  size_t cur = 0;
  const size_t n = path.size();
  size_t i = 0;
  while (i < n) {
    char16_t c = path[i];
    if (c == u'\\' || c == u'/') {
      if (i + 1 < n && path[i + 1] == c) ++i;  // a doubled separator counts as one
      if (cur + 1 < parts.size()) {
        ++cur;
      } else {
        parts[cur].clear();
      }
      ++i;
      continue;
    }
    parts[cur].push_back(c);
    ++i;
  }
  return static_cast<int>(cur);
}

// ---- Image texts ---------------------------------------------------------------

bool ParseImageMoji(const std::u16string& text, std::u16string& name, double& width, double& height,
                    double& drx, double& dry, double& drr, double& dan, int32_t& first, int32_t& second,
                    int32_t& third) {
  name.clear();
  width = height = drx = dry = 0;
  drr = 1.0;
  dan = 0;
  first = second = third = -1;
  bool result = true;
  if (text.compare(0, 4, u"^@BM") != 0 || text.size() < 4) return true;
  size_t comma = text.find(u',');
  if (comma == std::u16string::npos) return true;
  name = text.substr(4, comma - 4);
  std::u16string rest = text.substr(comma + 1);
  double* dbl[6] = {&width, &height, &drx, &dry, &drr, &dan};
  int32_t* ints[3] = {&first, &second, &third};
  int fields = 0;
  size_t pos = 0;
  while (fields < 9) {
    size_t next = rest.find(u',', pos);
    std::u16string f = rest.substr(pos, next == std::u16string::npos ? std::u16string::npos : next - pos);
    if (fields < 6) *dbl[fields] = StrToFloat0(f);
    else *ints[fields - 6] = StrToInt0(f);
    ++fields;
    if (next == std::u16string::npos) break;
    pos = next + 1;
  }
  // "^@BMa.bmp,100" gives one size only, which then serves for both width and height.
  if (fields == 1) height = width;
  // Three or more values make the result false; a plain text, or an image text with one or two
  // values, leaves it true.
  if (fields >= 3) result = false;
  if (first != -1) {
    if (second == -1) second = 0;
    if (third == -1) third = 0;
  }
  return result;
}

}  // namespace qm
