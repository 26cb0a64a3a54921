/*
 * Turns an entity store into a list of strings, one for each slot and one for each definition's
 * header, so that two stores can be compared as plain vectors and a mismatch shows as a readable
 * line. Dump walks the main list and then the definitions. Both go through DumpList, which asks
 * Entity for the text of each slot, and Entity picks the array by the slot's type and joins the
 * small formatters for attributes, lines, points and texts. No state is kept between calls.
 */
#pragma once
// Exact text form of an entity store for comparisons: every field of every
// entity in slot order, doubles in hexadecimal so nothing is rounded away,
// then every definition with its own list.
#include <cstdio>
#include <string>
#include <vector>

#include "core/Func_2.h"
#include "core/JwwUnit.h"

namespace buildtest {

// %a keeps the exact value of a finite double, and even -0 and 0 give different text, which ==
// would not show. The longest finite result has 24 characters, so the buffer has room to spare.
inline std::string H(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%a", v);
  return b;
}

inline std::string U(const std::u16string& s) { return qm::U8(s); }

inline std::string A(const TEntJwwAttr& a) {
  return "att{" + std::to_string(a.lGroup) + " s" + std::to_string(a.nPenStyle) + " c" + std::to_string(a.nPenColor) +
         " w" + std::to_string(a.nPenWidth) + " L" + std::to_string(a.nGLayer) + "/" + std::to_string(a.nLayer) +
         " f" + std::to_string(a.sFlg) + "}";
}

inline std::string Line(const TEntJwwLine& e) {
  return A(e.att) + " " + H(e.start_x) + " " + H(e.start_y) + " " + H(e.end_x) + " " + H(e.end_y);
}

inline std::string Ten(const TEntJwwTen& e) {
  return A(e.att) + " " + H(e.start_x) + " " + H(e.start_y) + " k" + std::to_string(e.bKariten) + " c" +
         std::to_string(e.nCode) + " " + H(e.radKaitenKaku) + " " + H(e.dBairitsu);
}

inline std::string Moji(const TEntJwwMoji& e) {
  return A(e.att) + " " + H(e.start_x) + " " + H(e.start_y) + " " + H(e.end_x) + " " + H(e.end_y) + " t" +
         std::to_string(e.nMojiShu) + " " + H(e.dSizeX) + " " + H(e.dSizeY) + " " + H(e.dKankaku) + " " +
         H(e.degKakudo) + " [" + U(e.strFontName) + "] [" + U(e.str) + "]";
}

// EntNo is an index into the array of the slot's own type, not into the slot list: type 3 with
// EntNo 0 is the first point, wherever it stands in the drawing. For types 1 to 7 it must lie
// inside that array.
inline std::string Entity(const TJwwEntListRef& l, const TEntJwwNo& s) {
  const size_t i = static_cast<size_t>(s.EntNo);
  switch (s.EntType) {
    case 1: return "line " + Line(l.Line[i]);
    case 2: {
      const auto& e = l.Enko[i];
      return "arc " + A(e.att) + " " + H(e.start_x) + " " + H(e.start_y) + " " + H(e.dHankei) + " " +
             H(e.radKaishiKaku) + " " + H(e.radEnkoKaku) + " " + H(e.radKatamukiKaku) + " " + H(e.dHenpeiRitsu) +
             " z" + std::to_string(e.bZenEnFlg);
    }
    case 3: return "point " + Ten(l.Ten[i]);
    case 4: return "text " + Moji(l.Moji[i]);
    case 5: {
      const auto& e = l.Sunpo[i];
      return "dim " + A(e.att) + " | " + Line(e.Sen) + " | " + Moji(e.Moji) + " | sxf" + std::to_string(e.bSxfMode) +
             " | " + Line(e.Ho1) + " | " + Line(e.Ho2) + " | " + Ten(e.Te1) + " | " + Ten(e.Te2) + " | " +
             Ten(e.Kt1) + " | " + Ten(e.Kt2);
    }
    case 6: {
      const auto& e = l.Solid[i];
      return "solid " + A(e.att) + " " + H(e.start_x) + " " + H(e.start_y) + " " + H(e.end_x) + " " + H(e.end_y) +
             " " + H(e.DPoint2_x) + " " + H(e.DPoint2_y) + " " + H(e.DPoint3_x) + " " + H(e.DPoint3_y) + " col" +
             std::to_string(e.Color);
    }
    case 7: {
      const auto& e = l.Block[i];
      return "insert " + A(e.att) + " " + H(e.DPKijunTen_x) + " " + H(e.DPKijunTen_y) + " " + H(e.dBairitsuX) + " " +
             H(e.dBairitsuY) + " " + H(e.radKaitenKaku) + " #" + std::to_string(e.nNumber);
    }
    // A slot of another type still gives a line, so the slots after it keep their positions in the
    // dump. Its index is not used.
    default: return "deleted";
  }
}

inline void DumpList(const TJwwEntListRef& l, const std::string& prefix, std::vector<std::string>& out) {
  for (int32_t k = 0; k < l.NoN; ++k) out.push_back(prefix + Entity(l, l.No[static_cast<size_t>(k)]));
}

// Store with its main slot count n1.
inline std::vector<std::string> Dump(TJwwEntStore& st, int32_t& n1) {
  std::vector<std::string> out;
  // The main slot count is held by the caller and has to be handed in; a definition carries its
  // own count and needs no argument.
  DumpList(st.ListRef(n1), "", out);
  for (int32_t j = 0; j < st.EntBlockDefN; ++j) {
    TEntJwwBlockDef& d = st.EntBlockDef[static_cast<size_t>(j)];
    out.push_back("def " + A(d.att) + " #" + std::to_string(d.nNumber) + " r" + std::to_string(d.bRefferd) + " t" +
                  std::to_string(d.dtime) + " [" + U(d.strName) + "] n" + std::to_string(d.N));
    // The indent tells a definition's entities from the main list's. An insert in here is printed
    // by its number and not followed, so nested definitions cause no recursion.
    DumpList(d.List(), "  ", out);
  }
  return out;
}

}  // namespace buildtest
