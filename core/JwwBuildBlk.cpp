// Block definitions of the JWW and JWS models: unique names and numbers, the
// definition builder and the trimming of one definition.
#include <algorithm>
#include <unordered_set>

#include "core/Func_2.h"
#include "core/JwwBuild.h"
#include "core/JwwListView.h"

using namespace qm::jwwbuild;

namespace {

// Two definitions count as having the same name when the parts before the @@SFIG suffix match,
// whatever the suffixes say. AddBlkDef completes the name with a suffix, makes it unique through
// GetBlkName, picks a number, and raises EntBlockDefN only once the filled record is in the array.
// Callers address a definition by its zero-based index; nNumber is a separate value that
// GetBlkNumber reads from that index. AddBlkDefPost cuts a definition's arrays back to their used
// length, and GrowFor enlarges them again if more is appended.
constexpr char16_t kSfig[] = u"@@SFIG";

// Position of the suffix ("@@SFIG" in any letter case), or npos.
size_t SuffixPos(const std::u16string& name) {
  // The case mapping keeps lengths, so positions carry over.
  return qm::UpperCaseLoc(name).find(kSfig);
}

// Only the suffix search ignores letter case: "DOOR@@SfigorgFlag@@4" gives "DOOR", while "door"
// stays a different key.
std::u16string NameKey(const std::u16string& name) {
  const size_t p = SuffixPos(name);
  return p == std::u16string::npos ? name : name.substr(0, p);
}

size_t DefCount(const TJwwEntStore& st) {
  return UsedCount(st.EntBlockDef.size(), st.EntBlockDefN);
}

}  // namespace

// Returns the index of the first match, not its nNumber, or -1 when there is none.
int32_t TJwwEntStore::GetBlkNo(const std::u16string& ps) const {
  const std::u16string key = NameKey(ps);
  const size_t n = DefCount(*this);
  for (size_t i = 0; i < n; ++i)
    if (NameKey(EntBlockDef[i].strName) == key) return static_cast<int32_t>(i);
  return -1;
}

int32_t TJwwEntStore::GetBlkNumber(int32_t bdn) const {
  if (bdn < 0 || static_cast<size_t>(bdn) >= DefCount(*this)) return -1;
  return static_cast<int32_t>(EntBlockDef[static_cast<size_t>(bdn)].nNumber);
}

// The counter goes between base and suffix: with "DOOR" taken, "DOOR@@SfigorgFlag@@4" becomes
// "DOOR~1@@SfigorgFlag@@4", or "~2" if "DOOR~1" is taken too. A free name comes back unchanged.
std::u16string TJwwEntStore::GetBlkName(const std::u16string& ps) const {
  if (GetBlkNo(ps) == -1) return ps;
  const size_t p = SuffixPos(ps);
  const std::u16string base = p == std::u16string::npos ? ps : ps.substr(0, p);
  const std::u16string tail = p == std::u16string::npos ? std::u16string() : ps.substr(p);
  std::unordered_set<std::u16string> keys;
  const size_t n = DefCount(*this);
  for (size_t i = 0; i < n; ++i) keys.insert(NameKey(EntBlockDef[i].strName));
  // At most n candidates are taken, so the search ends.
  for (int64_t k = 1;; ++k) {
    std::u16string cand = base + u"~" + qm::IntStr(k);
    if (!keys.count(cand)) return cand + tail;
  }
}

bool TJwwEntStore::AddBlkDef(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                             int32_t bf, const std::u16string& ps) {
  TJwwBuildLinks k = BuildLinks();
  if (EntBlockDefN < 0 || EntBlockDefN == INT32_MAX) return false;
  try {
    lg = LayerOr0(lg);
    ly = LayerOr0(ly);
    if (bf < 1 || bf > 4) bf = 4;
    std::u16string name = ps;
    // bf matters only here; a name that already carries a suffix keeps its own.
    if (SuffixPos(name) == std::u16string::npos) name += u"@@SfigorgFlag@@" + qm::IntStr(bf);
    name = GetBlkName(name);

    const size_t n = DefCount(*this);
    uint32_t number = 0;
    if (n > 0) {
      uint32_t top = 0;
      for (size_t i = 0; i < n; ++i) top = std::max(top, EntBlockDef[i].nNumber);
      // Numbers 0, 4 and 2 give 5; the first definition gets 0.
      if (top != UINT32_MAX) {
        number = top + 1;
      } else {
        // One above the largest would wrap onto a number in use: take the
        // smallest free one instead.
        std::vector<uint32_t> used;
        used.reserve(n);
        for (size_t i = 0; i < n; ++i) used.push_back(EntBlockDef[i].nNumber);
        std::sort(used.begin(), used.end());
        // Sorted numbers 0, 1, 1, 3 lead to 2: the repeated 1 is passed over and 3 ends the
        // search.
        for (uint32_t u : used) {
          if (u > number) break;
          if (u == number) ++number;
        }
      }
    }

    TEntJwwBlockDef d;
    d.att = PackAttr(cn, lg, ly, co, tp, wd, PenCheck::ColorStyle);
    d.att.sFlg = Flags(fl, kShapeFlags);
    d.nNumber = number;
    d.bRefferd = 0;
    d.dtime = 0;
    d.strName = std::move(name);
    d.ref_flag = false;
    d.ref_no = -1;
    const size_t newN = static_cast<size_t>(EntBlockDefN) + 1;
    // Resizing may move the array, so references into it taken earlier must not be used
    // afterwards.
    EntBlockDef.resize(newN);
    EntBlockDef[newN - 1] = std::move(d);
  } catch (const std::exception&) {
    return false;
  }
  ++EntBlockDefN;
  k.n2 = EntBlockDefN;
  return true;
}

void TJwwEntStore::AddBlkDefPost(int32_t bdn) {
  if (bdn < 0 || static_cast<size_t>(bdn) >= DefCount(*this)) return;
  TJwwEntListRef L = EntBlockDef[static_cast<size_t>(bdn)].List();
  L.TrimToCounts();
  // The length is cut first because shrink_to_fit can release only the capacity beyond it.
  L.No.resize(UsedCount(L.No.size(), L.NoN));
  L.No.shrink_to_fit();
}
