/*
 * Interprets text that carries inline caret codes, giving its plain characters, its width, or the
 * text pieces and line segments that draw it. Each of these three walks first has TakeMarks strip
 * the trailing pitch marks, then lets WalkCodes turn the rest into tokens for a callback that
 * keeps the walk's own state. The callbacks differ in which tokens they use and in when an overlay
 * code counts as having something before it. CheckMojiExp2 stands apart as a quick test for codes
 * and does not parse them.
 */
#include "dxf/DxfMojiCtrl.h"

#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>
#include <string_view>

#include "core/Func_2.h"

namespace qm::dxf {

namespace {

using Str = std::u16string;

constexpr char16_t kHalfDot = u'･';  // U+FF65
constexpr char16_t kFullDot = u'・';  // U+30FB

bool Digit1To9(char16_t c) { return c >= u'1' && c <= u'9'; }

// The trailing pitch marks, taken off the end in a fixed order; each keeps the
// character that stood before it, which decides the gap it adds.
struct Marks {
  Str body;
  bool halfDot = false;
  char16_t beforeHalfDot = 0;
  std::u16string beforeFullDots;  // one entry per "・", the last one first
  int shrink = 0;                 // k of a final "^k"
  char16_t beforeShrink = 0;
};

// The size checks leave at least one character, so back() stays valid after each removal.
// "AB^3・・･" gives halfDot with "・" before it, beforeFullDots of "・" then "3", shrink 3 with "B"
// before it, and the body "AB".
Marks TakeMarks(const Str& s) {
  Marks m;
  m.body = s;
  Str& b = m.body;
  if (b.size() > 1 && b.back() == kHalfDot) {
    b.pop_back();
    m.halfDot = true;
    m.beforeHalfDot = b.back();
  }
  while (b.size() > 1 && b.back() == kFullDot) {
    b.pop_back();
    m.beforeFullDots.push_back(b.back());
  }
  if (b.size() > 2 && b[b.size() - 2] == u'^' && Digit1To9(b.back())) {
    m.shrink = b.back() - u'0';
    b.resize(b.size() - 2);
    m.beforeShrink = b.back();
  }
  return m;
}

enum class Tok { Plain, Under, Middle, End, Slant, Colour, Small, Overlay, Tiny };

struct Token {
  Tok kind;
  char16_t ch;                // the plain character, the code letter, or the colour digit
  // A view into the string being walked, so it must be copied, as addPiece does, to outlive the
  // walk.
  std::u16string_view chars;  // what a small, overlaid or tiny code places
};

// The one reading of the codes behind all three walks. canOverlay(pos) says
// whether an overlaid or tiny code at pos has something before it; emit gets
// every token in order, so canOverlay may read what emit has seen so far.
template <class CanOverlay, class Emit>
void WalkCodes(const Str& b, CanOverlay canOverlay, Emit emit) {
  const size_t n = b.size();
  const std::u16string_view all(b);
  bool literal = false;
  size_t i = 0;
  // Advances by one character, not by the pair, so the character after the caret is read afresh:
  // in "^^_" the first caret is plain and "^_" then starts an underline.
  auto plain = [&](char16_t c) {
    emit(Token{Tok::Plain, c, {}});
    ++i;
  };
  while (i < n) {
    const char16_t c = b[i];
    if (c != u'^' || i + 1 >= n) {
      plain(c);
      continue;
    }
    const char16_t d = b[i + 1];
    // Inside a literal stretch codes lose their meaning until "^^" ends it: "^*A^_B^^C" gives the
    // plain characters "A^_BC".
    if (literal) {
      if (d == u'^') {
        literal = false;
        i += 2;
      } else {
        plain(c);
      }
      continue;
    }
    const bool hasArg = i + 2 < n;
    switch (d) {
      case u'_': emit(Token{Tok::Under, d, {}}); i += 2; break;
      case u'-': emit(Token{Tok::Middle, d, {}}); i += 2; break;
      case u'#': emit(Token{Tok::End, d, {}}); i += 2; break;
      case u'/': emit(Token{Tok::Slant, d, {}}); i += 2; break;
      case u'$':
        // A character that is not 1 to 9 is swallowed along with the code, so "^$xA" leaves just
        // "A".
        if (hasArg) {
          if (Digit1To9(b[i + 2])) emit(Token{Tok::Colour, b[i + 2], {}});
          i += 3;
        } else {
          i += 2;
        }
        break;
      case u'!':
      case u'\\':
      case u'&':
      case u'%': i += 2; break;
      case u'*':
        literal = true;
        i += 2;
        break;
      case u'u':
      case u'd':
      case u'c':
        if (hasArg) emit(Token{Tok::Small, d, all.substr(i + 2, 1)});
        i += hasArg ? 3 : 2;
        break;
      case u'o':
      case u'n':
      case u'b':
      case u'B':
        // With nothing to lie over, the code becomes ordinary text: a leading "^oA" comes out as
        // those three characters.
        if (!canOverlay(i)) {
          plain(c);
          break;
        }
        if (hasArg) emit(Token{Tok::Overlay, d, all.substr(i + 2, 1)});
        i += hasArg ? 3 : 2;
        break;
      case u'w':
        if (!canOverlay(i)) {
          plain(c);
          break;
        }
        if (i + 3 < n && IsHankakuCode(b[i + 2]) && IsHankakuCode(b[i + 3])) {
          emit(Token{Tok::Tiny, d, all.substr(i + 2, 2)});
          i += 4;
        } else {
          if (hasArg) emit(Token{Tok::Tiny, d, all.substr(i + 2, 1)});
          i += hasArg ? 3 : 2;
        }
        break;
      default: plain(c); break;  // an unknown pair, and "^^" outside a literal stretch
    }
  }
}

struct Vec {
  double x = 0, y = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y}; }
bool Same(Vec a, Vec b) { return SamePointE12(a.x, a.y, b.x, b.y); }

// A work list that cannot grow drops the entry and goes on, as the other work lists do.
template <class T>
void PushWork(std::vector<T>& list, T&& entry) {
  try {
    list.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

Vec Direction(double deg) {
  const double r = deg * std::numbers::pi / 180.0;
  return {std::cos(r), std::sin(r)};
}

}  // namespace

// A looser test than WalkCodes: "A^5B" passes, although a digit pair inside the body is then read
// as plain text. Strings under three characters fail, even "^_".
bool CheckMojiExp2(const std::u16string& s) {
  if (s.size() < 3) return false;
  if (s.back() == kFullDot || s.back() == kHalfDot) return true;
  static const std::u16string_view kCodes = u"!/_-#\\&%*^udcowbBn123456789";
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != u'^') continue;
    const char16_t d = s[i + 1];
    if (d == u'$') {
      if (i + 2 < s.size() && Digit1To9(s[i + 2])) return true;
    } else if (kCodes.find(d) != std::u16string_view::npos) {
      return true;
    }
  }
  return false;
}

std::u16string GetMojiExp2Str(int /*fl*/, const std::u16string& s) {
  Str out;
  WalkCodes(
      TakeMarks(s).body, [&](size_t) { return !out.empty(); },
      [&](const Token& t) {
        if (t.kind == Tok::Plain) out.push_back(t.ch);
      });
  return out;
}

double GetMojiExp2Len(int fl, double pw, double pd, const std::u16string& s) {
  const bool vertical = (fl & 1) != 0;
  auto half = [&](char16_t c) { return !vertical && IsHankakuCode(c); };
  auto gapAfter = [&](char16_t c) { return half(c) ? pd / 2 : pd; };
  const Marks m = TakeMarks(s);

  double tail = 0;
  if (m.halfDot) tail = pw / 2 + gapAfter(m.beforeHalfDot);
  for (char16_t before : m.beforeFullDots) tail += pw + gapAfter(before);
  double r = 0;
  if (m.shrink > 0) {
    const int k = m.shrink;
    // The shrink is k half cells plus their gaps. With pw 4, pd 1 and k 3 it is 7.5 after a
    // half-width character and 8 after a full-width one, whose first gap is a whole pd.
    r = half(m.beforeShrink) ? k * (pw + pd) / 2 : (k - 1) * pd / 2 + pd + k * pw / 2;
  }

  double len = 0;
  int counted = 0;
  bool lastHalf = false;
  WalkCodes(
      m.body, [&](size_t) { return counted > 0 && len > 0; },
      [&](const Token& t) {
        if (t.kind == Tok::Plain) {
          // The gap depends on the character before it, so order matters: with pw 4 and pd 1,
          // half-width then full-width measures 2 + 0.5 + 4 = 6.5, the reverse 4 + 1 + 2 = 7.
          if (counted > 0) len += lastHalf ? pd / 2 : pd;
          lastHalf = half(t.ch);
          len += lastHalf ? pw / 2 : pw;
          ++counted;
        } else if (t.kind == Tok::Small && !vertical) {
          // A half-width cell that leaves the last counted character in place.
          if (counted > 0) len += lastHalf ? pd / 2 : pd;
          else lastHalf = true;
          len += pw / 2;
          ++counted;
        }
      });
  // A shrunk length does not fall below one cell: 9 less 8 with pw 4 gives 4, not 1. The tail is
  // added afterwards, so trailing dots are not shrunk.
  if (r > 1e-14) len = len - r > pw ? len - r : pw;
  return len + tail;
}

void GetMojiExp2exp(std::span<const int32_t> penCol, int co, int fl, double px1, double py1, double pw,
                    double ph, double pa, const std::u16string& s, std::vector<TDXF_Line>& lines,
                    std::vector<TDXF_Moji>& pieces) {
  lines.clear();
  pieces.clear();
  const bool vertical = (fl & 1) != 0;
  const Vec u = Direction(pa), v = Direction(pa + 90);
  // c is the pen and k the start of the open piece. The pen advances by pw per character whatever
  // its width, and the pitch marks have no effect on this layout.
  Vec c{px1, py1}, k = c;
  Str piece;
  int col = co, flags = fl;
  bool under = false, middle = false;
  Vec underStart, middleStart;

  auto addPiece = [&](Vec p, Vec e, double w, double h, std::u16string_view st) {
    TDXF_Moji m;
    m.col = col;
    m.tate = (flags & 1) != 0;
    m.syat = (flags & 2) != 0;
    m.x1 = p.x;
    m.y1 = p.y;
    m.x2 = e.x;
    m.y2 = e.y;
    m.w = w;
    m.h = h;
    m.a = pa;
    m.st = Str(st);
    PushWork(pieces, std::move(m));
  };
  auto closePiece = [&]() {
    if (piece.empty() || Same(k, c)) return;
    // Leaves a tenth of a cell free on both sides of the cut. With pw 10 from x 0 at angle 0,
    // "AB^#C" places "AB" from 0 to 19 and "C" from 21 to 30.
    addPiece(k, c - 0.1 * pw * u, pw, ph, piece);
    piece.clear();
    k = c + 0.1 * pw * u;
  };
  // Adds the segment from start to the pen, shifted by off * ph up the characters; false when empty.
  auto closeLine = [&](Vec start, double off) {
    if (Same(start, c)) return false;
    const Vec a = start + off * ph * v, b = c + off * ph * v;
    TDXF_Line l;
    l.col = col;
    l.x1 = a.x;
    l.y1 = a.y;
    l.x2 = b.x;
    l.y2 = b.y;
    PushWork(lines, std::move(l));
    return true;
  };
  auto endLines = [&]() {
    if (under) closeLine(underStart, -0.1);
    if (middle) closeLine(middleStart, 0.5);
    under = middle = false;
  };

  // Anything before an overlay code is enough here, even another code, unlike in the other two
  // walks.
  WalkCodes(
      TakeMarks(s).body, [](size_t pos) { return pos != 0; },
      [&](const Token& t) {
        switch (t.kind) {
          case Tok::Plain:
            piece.push_back(t.ch);
            c = c + pw * u;
            break;
          case Tok::Under:
            if (!under) {
              under = true;
              underStart = c;
            }
            break;
          case Tok::Middle:
            if (!middle) {
              middle = true;
              middleStart = c;
            }
            break;
          case Tok::End:
            // The piece is closed before the flags revert because addPiece reads them, so the
            // slant still applies to it. The colour is not restored.
            endLines();
            closePiece();
            flags = fl;
            break;
          case Tok::Slant:
            if ((flags & 1) || (flags & 2)) break;
            closePiece();
            flags |= 2;
            break;
          case Tok::Colour: {
            // Open lines and text are finished in the old colour first; the lines then resume at
            // the pen in the new one.
            if (under && closeLine(underStart, -0.1)) underStart = c;
            if (middle && closeLine(middleStart, 0.5)) middleStart = c;
            closePiece();
            const size_t idx = static_cast<size_t>(t.ch - u'1');
            col = idx < penCol.size() ? penCol[idx] : 0;
            break;
          }
          case Tok::Small: {
            Vec p;
            if (!vertical) {
              p = c + 0.25 * pw * u;
              if (t.ch == u'u') p = p + 0.5 * ph * v;
              if (t.ch == u'c') p = p + 0.25 * ph * v;
            } else {
              p = c - pw * u + ph * v;
              if (t.ch == u'c') p = p + 0.25 * pw * u;
              if (t.ch == u'd') p = p + 0.5 * pw * u;
            }
            addPiece(p, p + 0.5 * pw * u, 0.5 * pw, 0.5 * ph, t.chars);
            // The space keeps the small character's cell free within the same piece, so "m^u2x"
            // yields "m x" plus a separate "2". Vertical text places it by the previous cell and
            // leaves the pen alone.
            if (!vertical) {
              piece.push_back(u' ');
              c = c + pw * u;
            }
            break;
          }
          case Tok::Overlay: {
            // f is how many cells to step back: 1 covers the previous character exactly, 0.6 and
            // 0.8 overlap it shifted. For "o", a half-size character starting 0.75 back ends 0.25
            // back, centred on that cell.
            const double f = t.ch == u'n' ? 1.0 : t.ch == u'b' ? 0.6 : t.ch == u'B' ? 0.8 : 0.75;
            Vec p = c - f * pw * u;
            double w = pw, h = ph;
            if (t.ch == u'o') {
              w = 0.5 * pw;
              h = 0.5 * ph;
              if (!vertical) p = p + 0.25 * ph * v;
            }
            addPiece(p, p + w * u, w, h, t.chars);
            break;
          }
          case Tok::Tiny: {
            const double n = static_cast<double>(t.chars.size());
            // Both offsets centre the text on the previous cell: two characters span 0.9 to 0.1
            // cells back, one spans 0.7 to 0.3.
            Vec p = c - (n > 1 ? 0.9 : 0.7) * pw * u;
            if (!vertical) p = p + 0.3 * ph * v;
            addPiece(p, p + (n * 0.4 * pw) * u, 0.4 * pw, 0.4 * ph, t.chars);
            break;
          }
        }
      });

  // Lines still open run to the end of the text, and the last piece ends at the pen without the
  // trimmed margin.
  endLines();
  if (!piece.empty() && !Same(k, c)) addPiece(k, c, pw, ph, piece);
}

}  // namespace qm::dxf
