// Entity builders of the JWW and JWS models: the batch bracket and the adders
// of lines, arcs, points, texts, solids and block inserts. Every adder is
// written once over the list it appends to; the AddEnt and AddBlk forms only
// choose the list.
#include "core/JwwBuild.h"

#include <cmath>
#include <unordered_map>

#include "core/Func_2.h"
#include "core/JwsUnit.h"
#include "core/UnitVal.h"
#include "core/JwwListView.h"

using namespace qm::jwwbuild;

// Gives the shared builders the counts and text types that the two kinds of store keep in their
// own classes. The casts are unchecked, so storeKind_ must match the real object: Part for
// TJwsData, any other value for TJwwData.
TJwwEntStore::TJwwBuildLinks TJwwEntStore::BuildLinks() {
  if (storeKind_ == TJwwStoreKind::Part) {
    auto& m = static_cast<TJwsData&>(*this);
    return {m.Enthd.n1, m.Enthd.n2, m.EntMoj};
  }
  auto& m = static_cast<TJwwData&>(*this);
  return {m.Enthd.n1, m.Enthd.n2, m.EntMoj};
}

namespace {

// Picks the lists of the definition at position bdn, which is not its nNumber. The position must
// lie below both the used count and the real vector size, since the two can differ between
// AddEntPre and AddEntPost. The Target refers to the definition's own lists, so EntBlockDef must
// not be reallocated while it is in use.
std::optional<Target> DefTarget(TJwwEntStore& st, int32_t bdn) {
  if (bdn < 0 || bdn >= st.EntBlockDefN || static_cast<size_t>(bdn) >= st.EntBlockDef.size()) return std::nullopt;
  return Target{st.EntBlockDef[static_cast<size_t>(bdn)].List(), kDefStep};
}

// Number of definitions that can be indexed when n are asked for: the smallest of n, the used
// count and the vector size, and 0 for a negative count. With n = 5, a count of 3 and 10 elements
// it is 3.
size_t DefsIn(const TJwwEntStore& st, int32_t n) {
  const int32_t k = std::min(n, st.EntBlockDefN);
  return k <= 0 ? 0 : std::min(st.EntBlockDef.size(), static_cast<size_t>(k));
}

// Resizes instead of only reserving capacity, so the elements past the count really exist and can
// be assigned by index. A count of 10 with extra 5 gives 15 elements, and a negative count is
// taken as 0. The sum is made in 64 bits, so a large count cannot overflow it.
template <class T>
void Reserve(std::vector<T>& v, int32_t n, int32_t extra) {
  v.resize(static_cast<size_t>(std::max<int64_t>(n, 0) + extra));
}

// Gives every list of L room for extra more entries. The counts stay as they are, so the new
// elements are not yet part of the drawing.
void ReserveList(TJwwEntListRef L, int32_t extra) {
  Reserve(L.No, L.NoN, extra);
  Reserve(L.Line, L.LineN, extra);
  Reserve(L.Enko, L.EnkoN, extra);
  Reserve(L.Ten, L.TenN, extra);
  Reserve(L.Moji, L.MojiN, extra);
  Reserve(L.Sunpo, L.SunpoN, extra);
  Reserve(L.Solid, L.SolidN, extra);
  Reserve(L.Block, L.BlockN, extra);
}

// Undoes ReserveList by cutting the spare elements off. The No list is cut here separately, down
// to its used count.
void TrimList(TJwwEntListRef L) {
  L.TrimToCounts();
  L.No.resize(UsedCount(L.No.size(), L.NoN));
  L.No.shrink_to_fit();
}

// ---- one builder per kind, over any list ----

bool BuildLine(Target t, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
               double px1, double py1, double px2, double py2) {
  // The other builders follow this pattern: Append receives the list, its count, the kind and a
  // function that fills the new element, and its result goes back to the caller. PackAttr replaces
  // att as a whole, so sFlg has to be set after it.
  return Append(t, t.L.Line, t.L.LineN, kJwwEntLine, [&](TEntJwwLine& e) {
    e.att = PackAttr(cn, lg, ly, co, tp, wd, PenCheck::ColorStyle);
    e.att.sFlg = Flags(fl, kLineFlags);
    e.start_x = px1;
    e.start_y = py1;
    e.end_x = px2;
    e.end_y = py2;
  });
}

bool BuildArc(Target t, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl, double px,
              double py, double pr, double ph, double psa, double pda, double pka) {
  // Bit 8 of fl asks for a whole circle or ellipse. The caller's start and sweep are then replaced
  // by 0 and 360 degrees, stored as 0 and 2 pi, while the tilt pka and the ratio ph are kept.
  const bool whole = (fl & 8) != 0;
  if (whole) {
    psa = 0;
    pda = 360;
  }
  return Append(t, t.L.Enko, t.L.EnkoN, kJwwEntEnko, [&](TEntJwwEnko& e) {
    e.att = PackAttr(cn, lg, ly, co, tp, wd, PenCheck::ColorStyle);
    e.att.sFlg = Flags(fl, kArcFlags);
    e.start_x = px;
    e.start_y = py;
    e.dHankei = pr;
    e.radKaishiKaku = Rad(psa);
    e.radEnkoKaku = Rad(pda);
    e.radKatamukiKaku = Rad(pka);
    e.dHenpeiRitsu = ph;
    e.bZenEnFlg = whole ? 1 : 0;
  });
}

bool BuildTen(Target t, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl, double px,
              double py, double pa, double pb) {
  // For a point tp is not a line type: it only helps to choose the code. PackAttr therefore gets
  // style 0, and the style is set afterwards to 100 when there is a code and to 1 for a plain
  // point.
  const int32_t code = PointCode(tp, fl, -7, 11);
  pb = PointScale(pb);
  return Append(t, t.L.Ten, t.L.TenN, kJwwEntTen, [&](TEntJwwTen& e) {
    e.att = PackAttr(cn, lg, ly, co, 0, wd, PenCheck::Color);
    e.att.nPenStyle = code != 0 ? 100 : 1;
    e.att.sFlg = Flags(fl, kPointFlags);
    e.start_x = px;
    e.start_y = py;
    e.bKariten = (fl & 8) ? 1 : 0;
    e.nCode = static_cast<uint32_t>(code);
    e.radKaitenKaku = Rad(pa);
    e.dBairitsu = pb;
  });
}

bool BuildMojiBase(Target t, const std::vector<TEntJwwMojiType>& moj, int32_t cn, int32_t lg, int32_t ly, int32_t co,
                   int32_t tp, int32_t wd, int32_t fl, int32_t ms, double px, double py, double pw, double ph,
                   double pd, double pa, const std::u16string& pf, const std::u16string& ps) {
  // Text given by one base point. TextPoints works out the start and end from it, and BuildMoji2
  // then stores the text as if the caller had given both points.
  if (tp < 1 || tp > 9) tp = 1;
  int32_t k = ms;
  // The size and spacing must be settled before TextPoints measures the string with them. The type
  // number is passed as the copy k, so that BuildMoji2 still gets ms as the caller gave it and
  // applies the type itself.
  ApplyTextType(moj, k, pw, ph, pd, co);
  double sx, sy, ex, ey;
  TextPoints(tp, (fl & 4) != 0, px, py, pw, ph, pd, pa, ps, sx, sy, ex, ey);
  return BuildMoji2(t, moj, cn, lg, ly, co, tp, wd, fl, ms, sx, sy, ex, ey, pw, ph, pd, pa, pf, ps);
}

bool BuildSolid(Target t, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                int32_t fc, double px1, double py1, double px2, double py2, double px3, double py3, double px4,
                double py4) {
  // A fill colour outside 24 bits becomes 0. It is stored only when co is 10; with any other pen
  // colour the Color field is 0 and fc has no effect.
  if (fc < 0 || fc > 0xFFFFFF) fc = 0;
  return Append(t, t.L.Solid, t.L.SolidN, kJwwEntSolid, [&](TEntJwwSolid& e) {
    // Arc solids keep their shape styles 101..111.
    e.att = PackAttr(cn, lg, ly, co, tp, wd, tp <= 100 ? PenCheck::ColorStyle : PenCheck::Color);
    e.att.sFlg = Flags(fl, kShapeFlags);
    // For a polygon these are four corners. The arc solids built below use the same eight numbers
    // for centre x and y, pr, ph, tilt, start, sweep and a last value that depends on the style,
    // with the angles already in radians.
    e.start_x = px1;
    e.start_y = py1;
    e.end_x = px2;
    e.end_y = py2;
    e.DPoint2_x = px3;
    e.DPoint2_y = py3;
    e.DPoint3_x = px4;
    e.DPoint3_y = py4;
    e.Color = co == 10 ? static_cast<uint32_t>(fc) : 0;
  });
}

bool BuildSolidAWhole(Target t, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t wd, int32_t fl, int32_t fc,
                      double px, double py, double pr, double ph, double pka) {
  // Style 111 over the full turn: start 0, sweep 2 pi and 100 as the last value. The angles are
  // written in radians here because BuildSolid does not convert them.
  return BuildSolid(t, cn, lg, ly, co, 111, wd, fl, fc, px, py, pr, ph, Rad(pka), 0.0, 2 * kPi, 100.0);
}

bool BuildSolidAArc(Target t, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t wd, int32_t fl, int32_t fc,
                    double px, double py, double pr, double ph, double pka, double psa, double pda) {
  // Same style 111 as the whole form, but with the caller's start and sweep and 0 as the last
  // value. The tilt comes before the start and sweep, unlike in BuildArc, where it comes last.
  return BuildSolid(t, cn, lg, ly, co, 111, wd, fl, fc, px, py, pr, ph, Rad(pka), Rad(psa), Rad(pda), 0.0);
}

bool BuildSolidC(Target t, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                 int32_t fc, double px, double py, double pr, double ph, double pka, double psa, double pda) {
  // The last value of a style 101 solid tells its shapes apart: tp 1, 2 and 3 give 0, 5 and -1 and
  // keep the caller's angles. Any other tp gives 100 and a full turn, so psa and pda are ignored.
  // For example tp 2 with start 90 and sweep 180 stores pi/2, pi and 5.
  double shape;
  switch (tp) {
    case 1: shape = 0.0; break;
    case 2: shape = 5.0; break;
    case 3: shape = -1.0; break;
    default:
      shape = 100.0;
      psa = 0;
      pda = 360;
      break;
  }
  return BuildSolid(t, cn, lg, ly, co, 101, wd, fl, fc, px, py, pr, ph, Rad(pka), Rad(psa), Rad(pda), shape);
}

bool BuildSolidD(Target t, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                 int32_t fc, double px, double py, double pr, double pri, double ph, double pka, double psa,
                 double pda) {
  // Here the last number carries pri instead of a shape value, so the variant has to be told by
  // the style: 106 for tp 2, 105 for any other tp.
  return BuildSolid(t, cn, lg, ly, co, tp == 2 ? 106 : 105, wd, fl, fc, px, py, pr, ph, Rad(pka), Rad(psa), Rad(pda),
                    pri);
}

// Position of the definition an insert of number `no` resolves to (the first
// of that number, as the block tree takes it), or -1.
int32_t Resolve(const std::unordered_map<uint32_t, int32_t>& byNo, uint32_t no) {
  // A number that no definition has gives -1, so callers must test the result before using it as
  // an index.
  auto it = byNo.find(no);
  return it == byNo.end() ? -1 : it->second;
}

// True when an insert of number `no` placed in definition `owner` would
// reach `owner` again through the inserts of the definitions.
bool MakesCycle(const TJwwEntStore& st, uint32_t no, int32_t owner) {
  // Definitions are compared by position, while inserts name them by number. emplace keeps the
  // first definition of a repeated number, so the walk follows the same links as the block tree.
  // The index is rebuilt on every call, because definitions and inserts may have been added since
  // the last one.
  const size_t defN = DefsIn(st, st.EntBlockDefN);
  std::unordered_map<uint32_t, int32_t> byNo;
  byNo.reserve(defN * 2 + 1);
  for (size_t i = 0; i < defN; ++i) byNo.emplace(st.EntBlockDef[i].nNumber, static_cast<int32_t>(i));
  std::vector<char> seen(defN, 0);
  // The walk starts at the definition to be placed, so placing a definition in itself is found at
  // once. If 0 holds an insert of 1 and 1 holds an insert of 2, placing 0 in 2 visits 0, 1 and 2
  // and returns true.
  std::vector<int32_t> stack{Resolve(byNo, no)};
  while (!stack.empty()) {
    const int32_t d = stack.back();
    stack.pop_back();
    // Inserts without a definition lead nowhere and are dropped, which must be tested before the
    // index is used. The seen flags make the walk end even when the definitions already hold a
    // loop that does not pass through owner.
    if (d < 0 || seen[static_cast<size_t>(d)]) continue;
    if (d == owner) return true;
    seen[static_cast<size_t>(d)] = 1;
    const TEntJwwBlockDef& D = st.EntBlockDef[static_cast<size_t>(d)];
    const size_t n = UsedCount(D.mBlock.size(), D.mBlockN);
    for (size_t k = 0; k < n; ++k) stack.push_back(Resolve(byNo, D.mBlock[k].nNumber));
  }
  return false;
}

// owner: the definition the insert goes into, -1 for the drawing's own list.
bool BuildBlock(TJwwEntStore& st, Target t, int32_t owner, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp,
                int32_t wd, int32_t fl, int32_t bn, double px, double py, double pbx, double pby, double pa) {
  if (bn < 0 || bn >= st.EntBlockDefN || static_cast<size_t>(bn) >= st.EntBlockDef.size()) return false;
  // The insert names its definition by number; bn is the definition's position.
  const uint32_t number = st.EntBlockDef[static_cast<size_t>(bn)].nNumber;
  // The drawing's own list has no number and so cannot be reached by an insert, which is why owner
  // -1 needs no check.
  if (owner >= 0) {
    // A definition that would contain itself has no finite drawing.
    try {
      // If the check itself runs out of memory the insert is refused, since it could not be shown
      // to be free of loops.
      if (MakesCycle(st, number, owner)) return false;
    } catch (const std::exception&) {
      return false;
    }
  }
  // A scale of practically zero would flatten the block to nothing, so it is taken as 1. Negative
  // scales pass unchanged and mirror the block.
  if (std::fabs(pbx) < 1e-10) pbx = 1.0;
  if (std::fabs(pby) < 1e-10) pby = 1.0;
  return Append(t, t.L.Block, t.L.BlockN, kJwwEntBlock, [&](TEntJwwBlock& e) {
    e.att = PackAttr(cn, lg, ly, co, tp, wd, PenCheck::ColorStyle);
    // Bit 16 of fl is kept as bit 0x40 of the pen style. It is added after PackAttr, which writes
    // the whole attribute.
    if (fl & 16) e.att.nPenStyle |= 0x40;
    e.att.sFlg = Flags(fl, kShapeFlags);
    e.DPKijunTen_x = px;
    e.DPKijunTen_y = py;
    e.dBairitsuX = pbx;
    e.dBairitsuY = pby;
    e.radKaitenKaku = Rad(pa);
    e.nNumber = number;
  });
}

}  // namespace

namespace qm::jwwbuild {

// Every text adder ends here, either straight from the two-point forms or through BuildMojiBase.
// That is why tp is brought into 1 to 9 here too.
bool BuildMoji2(Target t, const std::vector<TEntJwwMojiType>& moj, int32_t cn, int32_t lg, int32_t ly, int32_t co,
                int32_t tp, int32_t wd, int32_t fl, int32_t ms, double px1, double py1, double px2, double py2,
                double pw, double ph, double pd, double pa, const std::u16string& pf, const std::u16string& ps) {
  if (tp < 1 || tp > 9) tp = 1;
  ApplyTextType(moj, ms, pw, ph, pd, co);
  return Append(t, t.L.Moji, t.L.MojiN, kJwwEntMoji, [&](TEntJwwMoji& e) {
    // For a text the pen style field carries the base point tp, 1 to 9, so PackAttr is asked to
    // check only the colour.
    e.att = PackAttr(cn, lg, ly, co, tp, wd, PenCheck::Color);
    e.att.sFlg = Flags(fl, kTextFlags);
    e.start_x = px1;
    e.start_y = py1;
    e.end_x = px2;
    e.end_y = py2;
    e.nMojiShu = static_cast<uint32_t>(ms);
    e.dSizeX = pw;
    e.dSizeY = ph;
    e.dKankaku = pd;
    // The text angle is stored as given, in degrees; the arc, point and insert builders convert
    // theirs with Rad.
    e.degKakudo = pa;
    e.strFontName = pf;
    e.str = ps;
  });
}

// Finds the start and end of a text from its base point. tp must already be 1 to 9, because it is
// not checked here.
void TextPoints(int32_t tp, bool vertical, double px, double py, double pw, double ph, double pd, double pa,
                const std::u16string& ps, double& sx, double& sy, double& ex, double& ey) {
  double run, cross;
  // Vertical text runs along its character height, so the length is measured with ph and the width
  // pw becomes the extent across. Horizontal text has the two the other way round.
  if (vertical) {
    run = qm::MojiWidthFixed(ps, ph, pd);
    cross = pw;
  } else {
    run = qm::MojiWidth(ps, pw, pd);
    cross = ph;
  }
  // The helpers count base points from 0, so tp 1 to 9 becomes 0 to 8.
  const int a = tp - 1;
  qm::MojiOriginPoint(a, px, py, run, cross, pa, sx, sy);
  qm::MojiAnchorPoint(a, 2, px, py, run, cross, pa, ex, ey);
}

}  // namespace qm::jwwbuild

// ---- the bracket ----------------------------------------------------------

bool TJwwEntStore::AddEntPre() {
  // Opens a batch of additions by giving the main list and each definition's lists spare room.
  // Until AddEntPost trims them the vectors are longer than their counts, so code in between must
  // go by the counts. On a failed allocation it returns false; some lists may then already be
  // enlarged, but no count has changed.
  TJwwBuildLinks k = BuildLinks();
  try {
    ReserveList(ListRef(k.n1), kMainStep);
    const size_t defs = DefsIn(*this, k.n2);
    for (size_t j = 0; j < defs; ++j) ReserveList(EntBlockDef[j].List(), kDefStep);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// Closes the batch: trims the lists, refreshes a part's extents and rebuilds the block tree. The
// adders do not touch the tree, so it does not show new inserts until this has run.
bool TJwwEntStore::AddEntPost() {
  TJwwBuildLinks k = BuildLinks();
  bool ok = true;
  // A failure here is only remembered, so that the extents and the tree are still brought up to
  // date and the caller gets false at the end.
  try {
    TrimList(ListRef(k.n1));
    const size_t defs = DefsIn(*this, k.n2);
    for (size_t j = 0; j < defs; ++j) TrimList(EntBlockDef[j].List());
  } catch (const std::exception&) {
    ok = false;
  }
  // An empty part keeps the extents already in its header. The sum is made in 64 bits so that two
  // large counts cannot overflow.
  if (storeKind_ == TJwwStoreKind::Part && k.n1 + static_cast<int64_t>(k.n2) > 0) {
    // The part's extents go into its header, taken before the tree is rebuilt.
    auto& m = static_cast<TJwsData&>(*this);
    // GetMinMaxZahyo leaves its result in the shared gExt variables, so they are copied before
    // anything else can overwrite them.
    m.GetMinMaxZahyo();
    m.Enthd.Mx1 = qm::gExtMinX;
    m.Enthd.My1 = qm::gExtMinY;
    m.Enthd.Mx2 = qm::gExtMaxX;
    m.Enthd.My2 = qm::gExtMaxY;
  }
  try {
    // MakeBlockTree empties the old tree first and sets the new count last, so if it throws, the
    // tree count stays 0 and no stale nodes are counted.
    MakeBlockTree();
  } catch (const std::exception&) {
    ok = false;
  }
  return ok;
}

// ---- main list and definition forms ------------------------------------

#define QM_MAIN Target{ListRef(BuildLinks().n1), kMainStep}
// QM_DEF declares t and leaves the calling method with false when bdn is not a definition. It must
// therefore stand as a statement of its own in a method that has a bdn parameter, before t is
// used.
#define QM_DEF                            \
  auto t = DefTarget(*this, bdn);         \
  if (!t) return false;

bool TJwwEntStore::AddEntLine(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                              double px1, double py1, double px2, double py2) {
  return BuildLine(QM_MAIN, cn, lg, ly, co, tp, wd, fl, px1, py1, px2, py2);
}
// In all AddBlk forms bdn is the position of the receiving definition, and the entity's
// coordinates are stored as given, without any insert's placement applied.
bool TJwwEntStore::AddBlkLine(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd,
                              int32_t fl, double px1, double py1, double px2, double py2) {
  QM_DEF
  return BuildLine(*t, cn, lg, ly, co, tp, wd, fl, px1, py1, px2, py2);
}

bool TJwwEntStore::AddEntArc(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                             double px, double py, double pr, double ph, double psa, double pda, double pka) {
  return BuildArc(QM_MAIN, cn, lg, ly, co, tp, wd, fl, px, py, pr, ph, psa, pda, pka);
}
// psa, pda and pka are in degrees, as in AddEntArc.
bool TJwwEntStore::AddBlkArc(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd,
                             int32_t fl, double px, double py, double pr, double ph, double psa, double pda,
                             double pka) {
  QM_DEF
  return BuildArc(*t, cn, lg, ly, co, tp, wd, fl, px, py, pr, ph, psa, pda, pka);
}

bool TJwwEntStore::AddEntTen(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                             double px, double py, double pa, double pb) {
  return BuildTen(QM_MAIN, cn, lg, ly, co, tp, wd, fl, px, py, pa, pb);
}
bool TJwwEntStore::AddBlkTen(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd,
                             int32_t fl, double px, double py, double pa, double pb) {
  QM_DEF
  return BuildTen(*t, cn, lg, ly, co, tp, wd, fl, px, py, pa, pb);
}

// Takes both end points from the caller and stores them without measuring the string. The overload
// with a single point computes them.
bool TJwwEntStore::AddEntMoji(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                              int32_t ms, double px1, double py1, double px2, double py2, double pw, double ph,
                              double pd, double pa, const std::u16string& pf, const std::u16string& ps) {
  return BuildMoji2(QM_MAIN, BuildLinks().moj, cn, lg, ly, co, tp, wd, fl, ms, px1, py1, px2, py2, pw, ph, pd, pa, pf,
                    ps);
}
bool TJwwEntStore::AddBlkMoji(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd,
                              int32_t fl, int32_t ms, double px1, double py1, double px2, double py2, double pw,
                              double ph, double pd, double pa, const std::u16string& pf, const std::u16string& ps) {
  QM_DEF
  return BuildMoji2(*t, BuildLinks().moj, cn, lg, ly, co, tp, wd, fl, ms, px1, py1, px2, py2, pw, ph, pd, pa, pf, ps);
}

bool TJwwEntStore::AddEntMoji(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                              int32_t ms, double px, double py, double pw, double ph, double pd, double pa,
                              const std::u16string& pf, const std::u16string& ps) {
  return BuildMojiBase(QM_MAIN, BuildLinks().moj, cn, lg, ly, co, tp, wd, fl, ms, px, py, pw, ph, pd, pa, pf, ps);
}
// Single-point form for a definition. The text types still come from the store, because
// definitions have no table of their own here.
bool TJwwEntStore::AddBlkMoji(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd,
                              int32_t fl, int32_t ms, double px, double py, double pw, double ph, double pd, double pa,
                              const std::u16string& pf, const std::u16string& ps) {
  QM_DEF
  return BuildMojiBase(*t, BuildLinks().moj, cn, lg, ly, co, tp, wd, fl, ms, px, py, pw, ph, pd, pa, pf, ps);
}

bool TJwwEntStore::AddEntSolid(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                               int32_t fc, double px1, double py1, double px2, double py2, double px3, double py3,
                               double px4, double py4) {
  return BuildSolid(QM_MAIN, cn, lg, ly, co, tp, wd, fl, fc, px1, py1, px2, py2, px3, py3, px4, py4);
}
bool TJwwEntStore::AddBlkSolid(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd,
                               int32_t fl, int32_t fc, double px1, double py1, double px2, double py2, double px3,
                               double py3, double px4, double py4) {
  QM_DEF
  return BuildSolid(*t, cn, lg, ly, co, tp, wd, fl, fc, px1, py1, px2, py2, px3, py3, px4, py4);
}

bool TJwwEntStore::AddEntSolid(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                               int32_t fc, double px1, double py1, double px2, double py2) {
  // A solid given by two points repeats the second one as third and fourth corner, giving p1, p2,
  // p2, p2.
  return BuildSolid(QM_MAIN, cn, lg, ly, co, tp, wd, fl, fc, px1, py1, px2, py2, px2, py2, px2, py2);
}
bool TJwwEntStore::AddBlkSolid(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd,
                               int32_t fl, int32_t fc, double px1, double py1, double px2, double py2) {
  QM_DEF
  return BuildSolid(*t, cn, lg, ly, co, tp, wd, fl, fc, px1, py1, px2, py2, px2, py2, px2, py2);
}

bool TJwwEntStore::AddEntSolid(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                               int32_t fc, double px1, double py1, double px2, double py2, double px3, double py3) {
  // A triangle is closed by repeating its first point as the fourth corner: p1, p2, p3, p1.
  return BuildSolid(QM_MAIN, cn, lg, ly, co, tp, wd, fl, fc, px1, py1, px2, py2, px3, py3, px1, py1);
}
bool TJwwEntStore::AddBlkSolid(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd,
                               int32_t fl, int32_t fc, double px1, double py1, double px2, double py2, double px3,
                               double py3) {
  QM_DEF
  return BuildSolid(*t, cn, lg, ly, co, tp, wd, fl, fc, px1, py1, px2, py2, px3, py3, px1, py1);
}

// Without angles the solid covers the full turn; the overload with psa and pda makes a sector of
// the same style.
bool TJwwEntStore::AddEntSolidA(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t wd, int32_t fl, int32_t fc,
                                double px, double py, double pr, double ph, double pka) {
  return BuildSolidAWhole(QM_MAIN, cn, lg, ly, co, wd, fl, fc, px, py, pr, ph, pka);
}
bool TJwwEntStore::AddBlkSolidA(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t wd, int32_t fl,
                                int32_t fc, double px, double py, double pr, double ph, double pka) {
  QM_DEF
  return BuildSolidAWhole(*t, cn, lg, ly, co, wd, fl, fc, px, py, pr, ph, pka);
}

bool TJwwEntStore::AddEntSolidA(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t wd, int32_t fl, int32_t fc,
                                double px, double py, double pr, double ph, double pka, double psa, double pda) {
  return BuildSolidAArc(QM_MAIN, cn, lg, ly, co, wd, fl, fc, px, py, pr, ph, pka, psa, pda);
}
bool TJwwEntStore::AddBlkSolidA(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t wd, int32_t fl,
                                int32_t fc, double px, double py, double pr, double ph, double pka, double psa,
                                double pda) {
  QM_DEF
  return BuildSolidAArc(*t, cn, lg, ly, co, wd, fl, fc, px, py, pr, ph, pka, psa, pda);
}

// psa and pda count only for tp 1 to 3; other values of tp make a full turn.
bool TJwwEntStore::AddEntSolidC(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                                int32_t fc, double px, double py, double pr, double ph, double pka, double psa,
                                double pda) {
  return BuildSolidC(QM_MAIN, cn, lg, ly, co, tp, wd, fl, fc, px, py, pr, ph, pka, psa, pda);
}
bool TJwwEntStore::AddBlkSolidC(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd,
                                int32_t fl, int32_t fc, double px, double py, double pr, double ph, double pka,
                                double psa, double pda) {
  QM_DEF
  return BuildSolidC(*t, cn, lg, ly, co, tp, wd, fl, fc, px, py, pr, ph, pka, psa, pda);
}

bool TJwwEntStore::AddEntSolidD(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                                int32_t fc, double px, double py, double pr, double pri, double ph, double pka,
                                double psa, double pda) {
  return BuildSolidD(QM_MAIN, cn, lg, ly, co, tp, wd, fl, fc, px, py, pr, pri, ph, pka, psa, pda);
}
bool TJwwEntStore::AddBlkSolidD(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd,
                                int32_t fl, int32_t fc, double px, double py, double pr, double pri, double ph,
                                double pka, double psa, double pda) {
  QM_DEF
  return BuildSolidD(*t, cn, lg, ly, co, tp, wd, fl, fc, px, py, pr, pri, ph, pka, psa, pda);
}

// bn is the position of the definition to place, which must already exist. The insert stores that
// definition's number instead, so changing the number later would break the link.
bool TJwwEntStore::AddEntBlock(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                               int32_t bn, double px, double py, double pbx, double pby, double pa) {
  return BuildBlock(*this, QM_MAIN, -1, cn, lg, ly, co, tp, wd, fl, bn, px, py, pbx, pby, pa);
}
// bdn is the definition that receives the insert and bn the one being placed. bdn is also passed
// on as owner, so an insert that would make the definition contain itself, directly or through
// others, is refused with false.
bool TJwwEntStore::AddBlkBlock(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd,
                               int32_t fl, int32_t bn, double px, double py, double pbx, double pby, double pa) {
  if (bn < 0 || bn >= EntBlockDefN) return false;
  QM_DEF
  return BuildBlock(*this, *t, bdn, cn, lg, ly, co, tp, wd, fl, bn, px, py, pbx, pby, pa);
}

#undef QM_MAIN
#undef QM_DEF
