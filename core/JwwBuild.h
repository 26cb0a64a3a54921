#pragma once
// Internals of the entity builders shared by their source files: the list an
// adder appends to, the growth and rollback frame, attribute packing and the
// normalising rules that several kinds share.
#include <climits>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "core/JwwUnit.h"

namespace qm::jwwbuild {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr int32_t kMainStep = 1000;
inline constexpr int32_t kDefStep = 500;

inline double Rad(double deg) { return deg / 180.0 * kPi; }

// The list an adder appends to: the drawing's own or one definition's.
struct Target {
  TJwwEntListRef L;
  int32_t step;
};

inline int32_t LayerOr0(int32_t v) { return v < 0 || v > 15 ? 0 : v; }

enum class PenCheck { ColorStyle, Color, None };

// Attribute of a new record: values truncated to their field widths, then
// the pen checks on what is stored.
inline TEntJwwAttr PackAttr(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, PenCheck chk) {
  TEntJwwAttr a;
  a.lGroup = static_cast<uint32_t>(cn);
  a.nGLayer = static_cast<uint16_t>(LayerOr0(lg));
  a.nLayer = static_cast<uint16_t>(LayerOr0(ly));
  a.nPenColor = static_cast<uint16_t>(static_cast<uint32_t>(co) & 0xFFFF);
  a.nPenStyle = static_cast<uint8_t>(static_cast<uint32_t>(tp) & 0xFF);
  a.nPenWidth = static_cast<uint16_t>(static_cast<uint32_t>(wd) & 0xFFFF);
  a.sFlg = 0;
  if (chk == PenCheck::ColorStyle) CheckPenColorStyle(a.nPenColor, a.nPenStyle);
  else if (chk == PenCheck::Color) CheckPenColor(a.nPenColor);
  return a;
}

struct FlagBit {
  int32_t bit;
  uint16_t flg;
};

inline constexpr FlagBit kLineFlags[] = {{1, 0x0020}, {2, 0x2000}, {4, 0x0800}, {8, 0x8000}, {16, 0x1000}};
inline constexpr FlagBit kArcFlags[] = {{1, 0x0020}, {2, 0x0040}, {4, 0x0010}, {16, 0x0080}};
inline constexpr FlagBit kPointFlags[] = {{1, 0x0020}, {2, 0x0040}, {4, 0x0010}, {16, 0x0080}};
inline constexpr FlagBit kTextFlags[] = {{2, 0x4010},    {4, 0x0020},   {8, 0x0040},    {16, 0x0080},
                                         {32, 0x0100},   {64, 0x0200},  {128, 0x0400},  {256, 0x1000},
                                         {512, 0x8000},  {1024, 0x2000}, {2048, 0x0800}};
// Solids, block inserts and block definitions.
inline constexpr FlagBit kShapeFlags[] = {{1, 0x0020}, {2, 0x2000}, {4, 0x0800}, {8, 0x1000}};

template <size_t N>
uint16_t Flags(int32_t fl, const FlagBit (&t)[N]) {
  uint16_t f = 0;
  for (const FlagBit& b : t)
    if (fl & b.bit) f |= b.flg;
  return f;
}

// Point code: a temporary point has none, and codes outside lo..hi become 0.
inline int32_t PointCode(int32_t code, int32_t fl, int32_t lo, int32_t hi) {
  if (fl & 8) code = 0;
  return code < lo || code > hi ? 0 : code;
}

inline double PointScale(double pb) { return pb < 1e-10 ? 1.0 : pb; }

// Text type k = ms mod 10000 of the drawing supplies sizes and colour; any
// other ms loses its last four digits. A table without type k (a model that
// never got its text types) leaves the given values and ms as they are.
inline void ApplyTextType(const std::vector<TEntJwwMojiType>& moj, int32_t& ms, double& pw, double& ph, double& pd,
                          int32_t& co) {
  const int32_t k = ms % 10000;
  if (k >= 1 && k <= 10) {
    if (moj.size() >= static_cast<size_t>(k)) {
      const TEntJwwMojiType& t = moj[static_cast<size_t>(k - 1)];
      pw = t.adMojiX;
      ph = t.adMojiY;
      pd = t.adMojiD;
      co = t.anMojiCol;
    }
    return;
  }
  ms = (ms / 10000) * 10000;
}

// Makes index c - 1 of v usable: a new block of `step` records when c is one
// past a block boundary, otherwise enough blocks for c when a trimmed array
// is full.
template <class T>
void GrowFor(std::vector<T>& v, int32_t c, int32_t step) {
  const int64_t cc = c;
  int64_t want;
  if (cc % step == 1) want = cc + step - 1;
  else if (v.size() < static_cast<size_t>(cc)) want = (cc + step - 1) / step * step;
  else return;
  v.resize(static_cast<size_t>(want));
}

// The frame of every adder: grow the kind's array and the slot list, fill the
// record, then count both. Any failure before the counts are raised leaves
// the model as it was.
template <class T, class Fill>
bool Append(Target& t, std::vector<T>& arr, int32_t& cnt, int32_t kind, Fill&& fill) {
  if (cnt < 0 || t.L.NoN < 0 || cnt == INT32_MAX || t.L.NoN == INT32_MAX) return false;
  const int32_t c = cnt + 1;
  const int32_t s = t.L.NoN + 1;
  try {
    GrowFor(arr, c, t.step);
    T rec{};
    fill(rec);
    GrowFor(t.L.No, s, t.step);
    arr[static_cast<size_t>(c - 1)] = std::move(rec);
  } catch (const std::exception&) {
    return false;
  }
  cnt = c;
  t.L.NoN = s;
  t.L.No[static_cast<size_t>(s - 1)] = TEntJwwNo{kind, c - 1};
  return true;
}

// Shared by the main-list and definition forms of the adders.
bool BuildMoji2(Target t, const std::vector<TEntJwwMojiType>& moj, int32_t cn, int32_t lg, int32_t ly, int32_t co,
                int32_t tp, int32_t wd, int32_t fl, int32_t ms, double px1, double py1, double px2, double py2,
                double pw, double ph, double pd, double pa, const std::u16string& pf, const std::u16string& ps);

// Start and end of a text placed at base point tp (1..9) of (px, py).
void TextPoints(int32_t tp, bool vertical, double px, double py, double pw, double ph, double pd, double pa,
                const std::u16string& ps, double& sx, double& sy, double& ex, double& ey);

}  // namespace qm::jwwbuild
