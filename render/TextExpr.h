#pragma once
// Text expression codes of drawn texts: a text that is wholly one code ("$F",
// "=J", "%SS", "%%name" ...) is drawn with its value instead. The expansion is
// a pure function of the text, a context and "now"; nothing here reads the
// process locale or the clock (weekday, AM/PM and era names come from fixed
// tables, numbers are written with '.').
#include <span>
#include <string>
#include <string_view>

#include "core/Func_2.h"  // TDateTime, TStr2List

namespace qm {

// What the expansion reads. Views into the caller's strings: build one per
// text (cheap) and keep it no longer than the strings it views.
struct TextExprContext {
  std::u16string_view zumenPath;     // full path of the drawing
  std::u16string_view zumenTitle;
  std::u16string_view memo1;
  std::u16string_view memo2;
  std::u16string_view drawTimeText;  // already formatted
  double prtScale = 1.0;             // print scale
  double curGroupScale = 1.0;        // scale of the text's layer group
  TDateTime fileDate = 0;            // modification date of the drawing file
  std::span<const TStr2List> mojiVar;  // the text variables in use
};

// The context from the shared variables (gZumenPath ... gMojiVar, of which the
// first gMojiVarN entries, as far as they exist).
TextExprContext TextExprContextOfGlobals();

// The codes a renderer knows. The renderers differ in a few of them.
struct TextExprCodes {
  bool eraCodes = true;      // the "E", "G", "GＧ", "GＧＥ", "GＧＥＥ" codes
  bool drawTime = true;      // "$T" ... give the drawing time (else drawn as typed, as an expression)
  bool memo1IsTitle = false; // "%m1" gives the title instead of the first memo line
  bool memo2 = true;         // "%m2" gives the second memo line (else as typed, as an expression)
  bool textVars = true;      // "%%..." looks the text variables up (else as typed, as an expression)
};

// The code set of the Jw_cad renderer: every code.
inline constexpr TextExprCodes kJwTextExprCodes{};

// True when `c` may begin a code; only such texts need ExpandTextExpr.
inline bool CanStartTextExpr(char16_t c) {
  return c == u'$' || c == u'&' || c == u'%' || c == u'_' || c == u'=';
}

// Replaces `text` by its value when the whole text is a code and returns
// true; returns true with `text` unchanged for any other text beginning with
// "%%", and false (unchanged) for every other text.
bool ExpandTextExpr(std::u16string& text, const TextExprContext& ctx, TDateTime now,
                    const TextExprCodes& codes = kJwTextExprCodes);

}  // namespace qm
