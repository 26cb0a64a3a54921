// Symbol tables, layer names, the image-file list and block definitions.
#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "dxf/DxfText.h"
#include "dxf/SaveUnit.h"

namespace {

// Expects an upper-cased name. Digits alone may follow the paper-space name, so "*PAPER_SPACE12"
// is reserved but "*PAPER_SPACE_1" is not; a suffix from MakeUnique therefore always leads out of
// the reserved names.
bool IsReservedBlockName(const std::u16string& upper) {
  static const std::u16string kModel = u"*MODEL_SPACE";
  static const std::u16string kPaper = u"*PAPER_SPACE";
  if (upper == kModel) return true;
  if (upper.compare(0, kPaper.size(), kPaper) != 0) return false;
  for (size_t i = kPaper.size(); i < upper.size(); ++i)
    if (upper[i] < u'0' || upper[i] > u'9') return false;
  return true;
}

// The first free name of the sequence name, name_1, name_2, ... A counter per
// base name remembers how far the sequence is known to be taken: tables only
// grow, so a taken candidate stays taken.
struct UniqueName {
  // name keeps the given case and goes into the record, upper is the key in the index, and base is
  // set only when a suffix was needed.
  std::u16string name, upper, base;
  int32_t next = 0;  // counter to store for base; 0: none used
};

// Only chooses a name; AppendNamed registers it together with the record. The callback taken is
// asked with upper-cased names, so names differing only in case collide. With "WALL" and "WALL_1"
// taken, "Wall" gives name "Wall_2", upper "WALL_2" and next 3.
template <class Taken>
UniqueName MakeUnique(const std::u16string& name,
                      std::unordered_map<std::u16string, int32_t>& nextSuffix, Taken taken) {
  UniqueName u;
  u.name = name;
  u.upper = UpperCaseLoc(name);
  if (!taken(u.upper)) return u;
  u.base = u.upper;
  auto it = nextSuffix.find(u.base);
  // Starting at the remembered number keeps many equal names from testing the whole sequence again
  // each time. The loop ends only at a free name.
  for (int32_t i = it == nextSuffix.end() ? 1 : it->second;; ++i) {
    std::u16string suffix(1, u'_');
    suffix += IntStr(i);
    std::u16string cu = u.base + suffix;
    if (!taken(cu)) {
      u.name = name + suffix;
      u.upper = std::move(cu);
      u.next = i + 1;
      return u;
    }
  }
}

// A symbol name as the file will show it, on which uniqueness and lookups
// are decided: whole in AC1021, which writes names in UTF-8, else its code
// page 932 form.
std::u16string NameForm(const std::u16string& s, int32_t ver) {
  return ver >= kDxfVerAC1021 ? DxfUtf8Name(s) : DxfCleanName(s);
}

// The sign is dropped and zero becomes 1e-10, so a size is never zero. NaN would fail both
// comparisons and pass through, so callers apply DxfFinite first.
double ClampSize(double x) {
  x = std::fabs(x);
  if (x < 1e-10) return 1e-10;
  if (x > 1e10) return 1e10;
  return x;
}

char16_t HexDigit(int32_t v) { return u"0123456789ABCDEF"[v & 15]; }

// Layer and group numbers come from drawings; outside 0..15 they count as 0.
int32_t Nibble(int32_t v) { return v >= 0 && v <= 15 ? v : 0; }

// A deny list: letters, digits and other scripts stay, while ASCII punctuation except "$", "-" and
// "_" goes, so "A/B-1" becomes "AB-1". The second list covers full-width punctuation and a few
// quote and currency signs; the full-width hyphen and underscore are not in it.
bool DroppedForNewVersions(char16_t c) {
  if (c < 0x80) {
    const bool punct = (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
                       (c >= 0x7B && c <= 0x7E);
    return punct && c != u'$' && c != u'-' && c != u'_';
  }
  return c == 0xFF01 || (c >= 0xFF03 && c <= 0xFF06) || (c >= 0xFF08 && c <= 0xFF0C) || c == 0xFF0E ||
         c == 0xFF0F || (c >= 0xFF1A && c <= 0xFF20) || c == 0xFF3B || c == 0xFF3D || c == 0xFF3E ||
         c == 0xFF40 || (c >= 0xFF5B && c <= 0xFF5E) || c == 0x2019 || c == 0x201D || c == 0xFFE5;
}

// An allow list, unlike the rule for newer versions: just letters, digits, "$", "-" and "_" pass.
// Full-width forms lie 0xFEE0 above ASCII, so U+FF21 is tested as "A". Kanji and kana are dropped.
bool KeptForAC1009(char16_t c) {
  auto word = [](char16_t ch, char16_t base) {
    return ch == base + 0x24 || ch == base + 0x2D || ch == base + 0x5F || (ch >= base + 0x30 && ch <= base + 0x39) ||
           (ch >= base + 0x41 && ch <= base + 0x5A) || (ch >= base + 0x61 && ch <= base + 0x7A);
  };
  return word(c, 0) || word(c, 0xFEE0);  // ASCII and their full-width forms
}

// A block name as the file will show it; AC1009 readers refuse these
// characters in it (a leading "*" marks an anonymous block and stays).
std::u16string BlockNameForm(const std::u16string& s, int32_t ver) {
  // The replacement works on the form already cleaned for the version, and one character gives one
  // character: "*D/1*" becomes "*D_1_".
  std::u16string out = NameForm(s, ver);
  if (ver != kDxfVerAC1009) return out;
  static constexpr std::u16string_view kRefused = u"\"/:;<=>?\\`";
  for (size_t i = 0; i < out.size(); ++i)
    if (kRefused.find(out[i]) != std::u16string_view::npos || (out[i] == u'*' && i > 0)) out[i] = u'_';
  return out;
}

}  // namespace

// ---- Line types ---------------------------------------------------------------

int32_t TDXFmodel::FindLtype(const std::u16string& s) const {
  // The key is built just as AddLtype builds it, from the name form for Ver and then upper case.
  // Ver must therefore stay the same between adding and finding. Of several entries added under
  // one name, this finds the one without a suffix.
  auto it = ltpNames_.index.find(UpperCaseLoc(NameForm(s, Ver)));
  return it == ltpNames_.index.end() ? -1 : it->second;
}

namespace {
// Appends rec under the unique name u, registering the name; a failure to
// grow propagates with the table and its index unchanged.
template <class T>
int32_t AppendNamed(std::vector<T>& list, int32_t& n, std::unordered_map<std::u16string, int32_t>& index,
                    std::unordered_map<std::u16string, int32_t>& nextSuffix, const UniqueName& u, T&& rec) {
  // Room is made before anything changes, so a failed reserve leaves nothing to undo. Taking at
  // least double the capacity keeps the cost of many additions low.
  if (n >= static_cast<int32_t>(list.capacity()))
    list.reserve(std::max<size_t>(static_cast<size_t>(n) + kDxfStepTable, list.capacity() * 2));
  list.push_back(std::move(rec));
  try {
    index.emplace(u.upper, n);
    if (u.next > 0) nextSuffix[u.base] = u.next;
  } catch (...) {
    // The name was free before this call, so erasing it cannot remove another record's key, and it
    // does nothing if the emplace itself failed.
    index.erase(u.upper);
    list.pop_back();
    throw;
  }
  // The count rises last, so it covers only records that are fully registered; the value returned
  // is the new record's index.
  return n++;
}
}  // namespace

void TDXFmodel::AddLtype(const std::u16string& na, const std::u16string& ex, int32_t pn,
                         std::span<const double> pa) {
  const std::u16string base = NameForm(na, Ver);
  const auto u = MakeUnique(base, ltpNames_.nextSuffix,
                            [this](const std::u16string& up) { return ltpNames_.index.contains(up); });
  TDXF_Ltype r;
  r.nam = u.name;
  r.exp = DxfBlankCtrl(ex);
  // The stated count is held to the values really passed, and a negative one counts as none.
  const size_t count = pn > 0 ? std::min<size_t>(static_cast<size_t>(pn), pa.size()) : 0;
  r.n = static_cast<int32_t>(count);
  r.pt.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const double e = DxfFinite(pa[i], 0.0);
    r.pt.push_back(e);
    // Negative elements add their absolute value, so the pattern 5, -2, 1, -2 adds 10 to the
    // length.
    r.pl += std::fabs(e);
  }
  AppendNamed(ltps, ltpn, ltpNames_.index, ltpNames_.nextSuffix, u, std::move(r));
}

// ---- Layers -------------------------------------------------------------------

std::u16string TDXFmodel::DefautLayerName(int32_t l, const std::u16string& lg, const std::u16string& ly) const {
  // The number combines group and layer as 16 times 16 values, and one outside that range counts
  // as 0. For l = 37 the plain form is "38"; in type 2 with group name "Plan" and no layer name it
  // is "Plan-5", since 37 % 16 is 5. The result can be empty in types 1 and 2; AdjustLayerName
  // fills in an empty name.
  if (l < 0 || l > 255) l = 0;
  if (laynametyp == 1) return ly;
  if (laynametyp == 2) {
    const std::u16string g = DeleteSpaces(lg);
    const std::u16string y = DeleteSpaces(ly);
    if (g.empty()) return y;
    if (!y.empty()) return g + u"-" + y;
    return g + u"-" + std::u16string(1, HexDigit(l % 16));
  }
  return IntStr(l + 1);
}

// Unwanted characters are removed, not replaced, so different names can become equal here;
// AddLayer then keeps them apart with a suffix. If nothing is left, the numbers serve as the name:
// group 3 and layer 12 give "3-C", and group 20 counts as 0 and gives "0-C".
std::u16string TDXFmodel::AdjustLayerName(int32_t lg, int32_t ly, const std::u16string& s) const {
  std::u16string out;
  for (char16_t c : DeleteSpaces(s)) {
    const bool keep = Ver != kDxfVerAC1009 ? !DroppedForNewVersions(c) : KeptForAC1009(c);
    if (keep) out.push_back(c);
  }
  if (out.empty()) {
    out.push_back(HexDigit(Nibble(lg)));
    out.push_back(u'-');
    out.push_back(HexDigit(Nibble(ly)));
  }
  return out;
}

int32_t TDXFmodel::FindLayer(const std::u16string& s) const {
  auto it = layNames_.index.find(UpperCaseLoc(NameForm(s, Ver)));
  return it == layNames_.index.end() ? -1 : it->second;
}

// A name already present does not reuse its layer but adds a second one with a suffix. A caller
// that wants the existing layer must ask FindLayer first.
void TDXFmodel::AddLayer(const std::u16string& na, int32_t co, int32_t lt, int32_t wd, bool dp, bool pr) {
  const std::u16string base = NameForm(na, Ver);
  const auto u = MakeUnique(base, layNames_.nextSuffix,
                            [this](const std::u16string& up) { return layNames_.index.contains(up); });
  TDXF_Layer r;
  r.nam = u.name;
  r.col = co;
  r.ltp = lt;
  r.wid = wd;
  r.dsp = dp;
  r.prn = pr;
  AppendNamed(lays, layn, layNames_.index, layNames_.nextSuffix, u, std::move(r));
}

// ---- Text styles --------------------------------------------------------------

int32_t TDXFmodel::FindStyle(const std::u16string& s) const {
  auto it = styNames_.index.find(UpperCaseLoc(NameForm(s, Ver)));
  return it == styNames_.index.end() ? -1 : it->second;
}

void TDXFmodel::AddStyle(const std::u16string& na, const std::u16string& f1, const std::u16string& f2, double h,
                         double w, double a, double hl, bool fl) {
  const std::u16string base = NameForm(na, Ver);
  const auto u = MakeUnique(base, styNames_.nextSuffix,
                            [this](const std::u16string& up) { return styNames_.index.contains(up); });
  TDXF_Style r;
  r.nam = u.name;
  r.fla = fl;
  // The finite check comes before the clamp: an infinite height becomes 0 and then 1e-10, a height
  // of -3 becomes 3. The default for the width is 1.0 because it is a factor that should leave
  // text unchanged.
  r.mh = ClampSize(DxfFinite(h, 0.0));
  r.mw = ClampSize(DxfFinite(w, 1.0));
  r.ang = DxfFinite(a, 0.0);
  r.mhl = DxfFinite(hl, 2.5);
  r.fo1 = DxfBlankCtrl(f1);
  r.fo2 = DxfBlankCtrl(f2);
  AppendNamed(msts, mstn, styNames_.index, styNames_.nextSuffix, u, std::move(r));
}

// ---- Image files --------------------------------------------------------------

int32_t TDXFmodel::GetFList(const std::u16string& srcfile) const {
  auto it = flistSrc_.find(UpperCaseLoc(srcfile));
  return it == flistSrc_.end() ? -1 : it->second;
}

// The first call for a source decides: a later one, in whatever case the path is written, changes
// neither the sizes nor the destination. dstpath is joined to the name as it is, so it must end
// with its separator.
void TDXFmodel::AddFList(const std::u16string& srcfile, const std::u16string& dstpath, double pix, double piy,
                         double psx, double psy, int32_t phnd) {
  if (GetFList(srcfile) >= 0) return;
  std::u16string ext = DxfBlankCtrl(ExtractExtLower(srcfile));
  std::u16string name = DxfBlankCtrl(ChangeExt(ExtractName(srcfile), u""));
  // The copy must be a file inside dstpath: a name of dots only ("", ".",
  // "..") would name the folder itself or its parent.
  if ((name + ext).find_first_not_of(u'.') == std::u16string::npos) {
    name = u"NONAME";
    ext.clear();
  }
  const std::u16string stem = dstpath + name;
  // Taken: anything on disk, or the copy of an earlier entry of this export.
  auto taken = [this](const std::u16string& path) {
    // The copies are made only after the drawing is written, so the disk cannot yet show names
    // given to earlier entries; flistDst_ holds those.
    return flistDst_.contains(UpperCaseLoc(path)) || IsFile(path) || IsFolder(path);
  };
  std::u16string dst = stem + ext;
  // The counter belongs to the wanted destination, so images of the same name from different
  // folders share it and get successive suffixes, placed before the extension.
  const std::u16string key = UpperCaseLoc(stem + ext);
  int32_t next = 0;
  if (taken(dst)) {
    auto it = flistNext_.find(key);
    for (int32_t i = it == flistNext_.end() ? 1 : it->second;; ++i) {
      dst = stem;
      dst += u'_';
      dst += IntStr(i);
      dst += ext;
      if (!taken(dst)) {
        next = i + 1;
        break;
      }
    }
  }
  TDXF_FileNameList r;
  r.src = srcfile;
  r.dst = dst;
  r.ix = DxfFinite(pix, 0.0);
  r.iy = DxfFinite(piy, 0.0);
  r.sx = DxfFinite(psx, 0.0);
  r.sy = DxfFinite(psy, 0.0);
  r.hnd = phnd;
  if (deFListN >= static_cast<int32_t>(deFList.capacity()))
    deFList.reserve(std::max<size_t>(static_cast<size_t>(deFListN) + kDxfStepTable, deFList.capacity() * 2));
  deFList.push_back(std::move(r));
  try {
    flistSrc_.emplace(UpperCaseLoc(srcfile), deFListN);
    flistDst_.emplace(UpperCaseLoc(dst), deFListN);
    if (next > 0) flistNext_[key] = next;
  } catch (...) {
    // Neither key was present before this call, so the rollback removes only what this call may
    // have added. deFListN has not yet been raised.
    flistSrc_.erase(UpperCaseLoc(srcfile));
    flistDst_.erase(UpperCaseLoc(dst));
    deFList.pop_back();
    throw;
  }
  ++deFListN;
}

// ---- Block definitions --------------------------------------------------------

int32_t TDXFmodel::FindBlockDef(const std::u16string& s) const {
  // Reserved space names are never registered under their own name, so looking one up gives -1
  // even after a drawing's block of that name was added.
  auto it = blkNames_.index.find(UpperCaseLoc(BlockNameForm(s, Ver)));
  return it == blkNames_.index.end() ? -1 : it->second;
}

int32_t TDXFmodel::GetBlockIdx(const std::u16string& s) const { return FindBlockDef(s); }

int32_t TDXFmodel::GetBlockIdx(int32_t id) const {
  auto it = blkIds_.find(id);
  return it == blkIds_.end() ? -1 : it->second;
}

// Returns the new index, or -1 when memory or the container's size limit is exhausted; other
// exceptions pass on. A blank name becomes "NONAME" and takes part in the suffix sequence like
// other names.
int32_t TDXFmodel::AddBlockDef(const std::u16string& na, int32_t id) {
  try {
    const bool blank = DeleteSpaces(na).empty();
    const std::u16string base = blank ? std::u16string(u"NONAME") : BlockNameForm(na, Ver);
    // The writer's own space blocks keep their names: a drawing's block of
    // such a name moves aside to a suffix.
    const auto u = MakeUnique(base, blkNames_.nextSuffix, [this](const std::u16string& up) {
      // Counting a reserved name as taken sends it into the suffix sequence: "*Model_Space"
      // becomes "*Model_Space_1".
      return blkNames_.index.contains(up) || IsReservedBlockName(up);
    });
    TDXF_BlockDef r;
    r.nam = u.name;
    r.IDno = id;
    const int32_t idx = AppendNamed(deBlockDef, deBlockDefN, blkNames_.index, blkNames_.nextSuffix, u,
                                    std::move(r));
    try {
      // For a repeated id emplace keeps the earlier entry, so GetBlockIdx by id goes on finding
      // the first block, while the new one is reached by its name or returned index.
      blkIds_.emplace(id, idx);
    } catch (...) {
      // AppendNamed has already finished, so its name, record and count must be taken back here;
      // the new record is still the last one.
      blkNames_.index.erase(u.upper);
      deBlockDef.pop_back();
      --deBlockDefN;
      throw;
    }
    return idx;
  } catch (const std::bad_alloc&) {
    return -1;
  } catch (const std::length_error&) {
    return -1;
  }
}
