#pragma once
// One entity list of a JWW or JWS drawing (the main list or a block
// definition's), read in place with every part cut to what is in use, so a
// count from a file never reaches past its array. Shared by the drawing and
// the DXF export.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/JwwUnit.h"

namespace qm {

// How much of a list a count from a file may use: min(size, max(count, 0)).
inline size_t UsedCount(size_t size, int32_t count) { return std::min(size, static_cast<size_t>(std::max(count, 0))); }

// The used part of a list: its first UsedCount elements.
template <class T>
std::span<const T> UsedPart(const std::vector<T>& v, int32_t n) {
  return {v.data(), UsedCount(v.size(), n)};
}

// The one rule for a slot: its index lies within the used part of its
// kind's array (a slot of another kind has no used part).
inline bool SlotIndexIn(const TEntJwwNo& s, size_t used) {
  return s.EntNo >= 0 && static_cast<size_t>(s.EntNo) < used;
}

// A slot of list s that names a record: kind 1..7 and its index in the
// used part. Inline: the writer asks it twice for every slot.
inline bool JwwSlotValid(const TJwwEntListRef& s, const TEntJwwNo& sl) {
  size_t len;
  int32_t n;
  switch (sl.EntType) {
    case kJwwEntLine: n = s.LineN; len = s.Line.size(); break;
    case kJwwEntEnko: n = s.EnkoN; len = s.Enko.size(); break;
    case kJwwEntTen: n = s.TenN; len = s.Ten.size(); break;
    case kJwwEntMoji: n = s.MojiN; len = s.Moji.size(); break;
    case kJwwEntSunpo: n = s.SunpoN; len = s.Sunpo.size(); break;
    case kJwwEntSolid: n = s.SolidN; len = s.Solid.size(); break;
    case kJwwEntBlock: n = s.BlockN; len = s.Block.size(); break;
    default: return false;
  }
  return SlotIndexIn(sl, UsedCount(len, n));
}
template <class T>
size_t UsedCount(const std::vector<T>& v, int32_t n) {
  return UsedCount(v.size(), n);
}

struct TJwwListView {
  std::span<const TEntJwwNo> no;
  std::span<const TEntJwwLine> line;
  std::span<const TEntJwwEnko> enko;
  std::span<const TEntJwwTen> ten;
  std::span<const TEntJwwMoji> moji;
  std::span<const TEntJwwSunpo> sunpo;
  std::span<const TEntJwwSolid> solid;
  std::span<const TEntJwwBlock> block;

  // Records of kind 1..7 in this list; 0 for any other kind.
  int32_t Count(int kind) const {
    const size_t n[8] = {0, line.size(), enko.size(), ten.size(), moji.size(), sunpo.size(), solid.size(), block.size()};
    return kind >= kJwwEntLine && kind <= kJwwEntBlock ? static_cast<int32_t>(n[kind]) : 0;
  }
  // The slot names a record of this list.
  bool Holds(const TEntJwwNo& s) const { return SlotIndexIn(s, static_cast<size_t>(Count(s.EntType))); }
  // The slot's record when the index names one, else nullptr.
  template <class T>
  static const T* At(std::span<const T> s, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < s.size() ? &s[static_cast<size_t>(i)] : nullptr;
  }
};

// The drawing's main list of its first `slotCount` slots.
inline TJwwListView MainListView(const TJwwEntStore& s, int32_t slotCount) {
  return {UsedPart(s.EntNo, slotCount), UsedPart(s.EntLine, s.EntLineN),   UsedPart(s.EntEnko, s.EntEnkoN),
          UsedPart(s.EntTen, s.EntTenN),   UsedPart(s.EntMoji, s.EntMojiN),   UsedPart(s.EntSunpo, s.EntSunpoN),
          UsedPart(s.EntSolid, s.EntSolidN), UsedPart(s.EntBlock, s.EntBlockN)};
}

inline TJwwListView DefListView(const TEntJwwBlockDef& d) {
  return {UsedPart(d.mNo, d.N),         UsedPart(d.mLine, d.mLineN),   UsedPart(d.mEnko, d.mEnkoN),
          UsedPart(d.mTen, d.mTenN),     UsedPart(d.mMoji, d.mMojiN),   UsedPart(d.mSunpo, d.mSunpoN),
          UsedPart(d.mSolid, d.mSolidN), UsedPart(d.mBlock, d.mBlockN)};
}

// An image text: "^@BM" followed by the file name and, after a comma, its placement.
inline bool IsImageMoji(const std::u16string& s) {
  return s.size() >= 4 && s.compare(0, 4, u"^@BM") == 0 && s.find(u',') != std::u16string::npos;
}

}  // namespace qm

using qm::DefListView;
using qm::IsImageMoji;
using qm::MainListView;
using qm::TJwwListView;
using qm::JwwSlotValid;
using qm::SlotIndexIn;
using qm::UsedCount;
using qm::UsedPart;
