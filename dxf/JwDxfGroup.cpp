// Dimension groups of the JWW and JWS export: entities gathered by group
// number, the groups that are dimensions copied into "*D" blocks and taken
// out of the walk, and one DIMENSION per such group.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

#include "core/Func_2.h"
#include "core/UnitVal.h"
#include "dxf/JwDxfDim.h"
#include "dxf/JwDxfExport.h"

namespace {

constexpr double kPi = std::numbers::pi;


// Used both when the block is made and when its DIMENSION looks it up, so the two agree only while
// both take the name from here; dn 0 gives "*D0".
std::u16string DimBlockName(int32_t dn) { return u"*D" + IntStr(dn); }

// Text attachment of a JWW base-point number: the rows of the 3 x 3 grid
// counted from the other side.
int32_t Attachment(int32_t v) {
  // Rows 1-3 and 7-9 trade places and the column stays: 2 becomes 8 and 9 becomes 3. The middle
  // row 4-6 and any number outside the grid pass through unchanged.
  switch (v) {
    case 1: return 7;
    case 2: return 8;
    case 3: return 9;
    case 7: return 1;
    case 8: return 2;
    case 9: return 3;
    default: return v;
  }
}

// The rounding lets the caller compare the result with 180 and 360 through SameValueE12 despite
// the noise of the conversion from radians.
double Degrees(double dx, double dy) { return RoundE12(GetAngle(dx, dy) * 180.0 / kPi); }

// The slots of an entry that are in use.
std::span<const int32_t> Ids(const TGroupAttrField& e) {
  return UsedPart(e.id, e.nm);
}

}  // namespace

// Number 0 is not entered in groupRow_, so asking for it gives -1 like an unknown number.
int32_t TJwDxfExport::FindGroupAttr(int32_t no) const {
  auto it = groupRow_.find(no);
  return it == groupRow_.end() ? -1 : it->second;
}

// Grows the entry already held for the number or starts a new one. Number 0 skips the lookup and
// the index, so each such call makes a separate entry of one slot.
void TJwDxfExport::AddGroupAttr(int32_t no, int32_t bn, int32_t id) {
  if (no != 0) {
    const int32_t row = FindGroupAttr(no);
    if (row >= 0) {
      // A number met in another list first keeps only that list's entities.
      TGroupAttrField& e = store_.ga[static_cast<size_t>(row)];
      // If number 5 was first met in definition 0, a main-list slot numbered 5 is dropped here. It
      // joins no other entry and so stays an ordinary entity.
      if (e.bn != bn) return;
      e.id.push_back(id);
      // nm follows the size of id on every append; TestedRow and the copy loop rely on it.
      e.nm = static_cast<int32_t>(e.id.size());
      return;
    }
  }
  TGroupAttrField e;
  e.no = no;
  e.bn = bn;
  // -1 means "not a dimension" until DxfCollectBlockGroups hands out a number.
  e.dn = -1;
  e.nm = 1;
  e.id.push_back(id);
  store_.ga.push_back(std::move(e));
  store_.gaN = static_cast<int32_t>(store_.ga.size());
  // The index is the last row, so this has to come after the push and the update of gaN.
  if (no != 0) groupRow_.emplace(no, store_.gaN - 1);
}

// Works in three passes: gather slots by group number, test and number the entries, then copy the
// dimensions into their blocks. DxfAddGroup depends on the rows, numbers and blocks left here, so
// it has to run later.
void TJwDxfExport::DxfCollectBlockGroups() {
  store_.ga.clear();
  store_.gaN = 0;
  groupRow_.clear();
  // Index 0 is the main list (bn -1) and d + 1 is definition d, hence the one extra element.
  listRows_.assign(static_cast<size_t>(n2_) + 1, {});

  auto collect = [&](int32_t d) {
    const TJwDxfList L = List(d);
    for (int32_t j = 0; j < static_cast<int32_t>(L.no.size()); ++j) {
      const TEntJwwNo& s = L.no[static_cast<size_t>(j)];
      const TEntJwwAttr* a = nullptr;
      switch (s.EntType) {
        case kJwwEntLine:
          if (auto* r = TJwDxfList::At(L.line, s.EntNo)) a = &r->att;
          break;
        case kJwwEntEnko:
          if (auto* r = TJwDxfList::At(L.enko, s.EntNo)) a = &r->att;
          break;
        case kJwwEntTen:
          if (auto* r = TJwDxfList::At(L.ten, s.EntNo)) a = &r->att;
          break;
        case kJwwEntSolid:
          if (auto* r = TJwDxfList::At(L.solid, s.EntNo)) a = &r->att;
          break;
        case kJwwEntMoji:
          // A text whose two ends coincide, or one that stands for an image, leaves a null and
          // joins no group, whatever its group number is.
          if (auto* r = TJwDxfList::At(L.moji, s.EntNo))
            if (!SamePointE12(r->start_x, r->start_y, r->end_x, r->end_y) && !IsImageMoji(r->str)) a = &r->att;
          break;
        case kJwwEntSunpo:
          if (auto* r = TJwDxfList::At(L.sunpo, s.EntNo)) {
            // An SXF-mode dimension is complete in itself: it gets its own entry under number 0
            // even if it carries a group number, and the continue keeps it from being added a
            // second time below.
            if (r->bSxfMode != 0) {
              AddGroupAttr(0, d, j);
              continue;
            }
            a = &r->att;
          }
          break;
        default:
          break;
      }
      // Group number 0 means ungrouped; passing it on would create a single-slot entry that is
      // then taken for an SXF dimension.
      if (a && a->lGroup != 0) AddGroupAttr(static_cast<int32_t>(a->lGroup), d, j);
    }
  };
  // A part's definitions get their DXF blocks only after the collection, so
  // their groups stay ordinary entities of the block.
  if (!jws_)
    for (int32_t d = 0; d < n2_; ++d)
      if (store_.EntBlockDef[static_cast<size_t>(d)].ref_flag) collect(d);
  // The main list comes last, so a number also used in a collected definition belongs to the
  // definition.
  collect(-1);

  // Counts dimensions only, so block numbers have no gaps: if rows 1 and 3 of four are dimensions,
  // they become "*D0" and "*D1".
  int32_t k = 0;
  for (int32_t row = 0; row < store_.gaN; ++row) {
    TGroupAttrField& e = store_.ga[static_cast<size_t>(row)];
    // Rows that turn out to be no dimension are listed too; DxfAddGroup passes over them by their
    // dn of -1.
    listRows_[static_cast<size_t>(e.bn + 1)].push_back(row);
    // Number 0 is accepted untested, and the first test that holds ends the chain. Only the yes or
    // no is kept here, as the records filled by the tests are shared and the next row overwrites
    // them.
    if (e.no == 0 || DxfIsDimDia(row) || DxfIsDimRad(row) || DxfIsDimCrv(row) || DxfIsDimLin(row)) e.dn = k++;
  }

  TDXFmodel& m = *DxfModel;
  for (const TGroupAttrField& e : store_.ga) {
    if (e.dn == -1) continue;
    // A block that cannot be made leaves the entities in model space.
    const int32_t b = m.AddBlockDef(DimBlockName(e.dn), -1);
    // Main-list entities are moved by half the paper size, while those of a definition keep their
    // own coordinates.
    const double ox = e.bn == -1 ? gDxfPapX / 2 : 0.0, oy = e.bn == -1 ? gDxfPapY / 2 : 0.0;
    const TJwDxfList L = List(e.bn);
    for (int32_t i = 0; i < e.nm && static_cast<size_t>(i) < e.id.size(); ++i) {
      const int32_t j = e.id[static_cast<size_t>(i)];
      ConvertSlot(L, j, b, ox, oy);
      // Without this mark the slot would be drawn twice, once in the "*D" block and once by the
      // walk. DxfBlockTreeExtents skips marked slots as well.
      MarkConsumed(e.bn, j);
    }
  }
}

// The measured points Kt1 and Kt2 are not drawn; they only serve DxfAddGroupDim to orient the
// extension lines.
void TJwDxfExport::DxfAddSunpo(const TEntJwwSunpo& r, int32_t bn, double ox, double oy) {
  DxfAddLine(r.Sen, bn, ox, oy);
  if (r.bSxfMode != 0) {
    DxfAddLine(r.Ho1, bn, ox, oy);
    DxfAddLine(r.Ho2, bn, ox, oy);
    DxfAddTen(r.Te1, bn, ox, oy);
    DxfAddTen(r.Te2, bn, ox, oy);
  }
  DxfAddMoji(r.Moji, bn, ox, oy);
}

// Slots out of range and entity types without a case are passed over silently. Block inserts need
// no case, because the collection does not put them into groups.
void TJwDxfExport::ConvertSlot(const TJwDxfList& L, int32_t j, int32_t bn, double ox, double oy) {
  if (j < 0 || static_cast<size_t>(j) >= L.no.size()) return;
  const TEntJwwNo& s = L.no[static_cast<size_t>(j)];
  switch (s.EntType) {
    case kJwwEntLine:
      if (auto* r = TJwDxfList::At(L.line, s.EntNo)) DxfAddLine(*r, bn, ox, oy);
      break;
    case kJwwEntEnko:
      if (auto* r = TJwDxfList::At(L.enko, s.EntNo)) DxfAddArc(*r, bn, ox, oy);
      break;
    case kJwwEntTen:
      if (auto* r = TJwDxfList::At(L.ten, s.EntNo)) DxfAddTen(*r, bn, ox, oy);
      break;
    case kJwwEntMoji:
      if (auto* r = TJwDxfList::At(L.moji, s.EntNo)) DxfAddMoji(*r, bn, ox, oy);
      break;
    case kJwwEntSunpo:
      if (auto* r = TJwDxfList::At(L.sunpo, s.EntNo)) DxfAddSunpo(*r, bn, ox, oy);
      break;
    case kJwwEntSolid:
      if (auto* r = TJwDxfList::At(L.solid, s.EntNo)) DxfAddSolid(*r, bn, ox, oy);
      break;
    default:
      break;
  }
}

// Guards the four tests: the row must lie within both the count and the array, hold at least one
// slot, and name the main list or an existing definition before List is called with it.
const TGroupAttrField* TJwDxfExport::TestedRow(int32_t row) const {
  if (row < 0 || row >= store_.gaN || static_cast<size_t>(row) >= store_.ga.size()) return nullptr;
  const TGroupAttrField& e = store_.ga[static_cast<size_t>(row)];
  if (e.nm <= 0 || e.bn < -1 || e.bn >= n2_) return nullptr;
  return &e;
}

// Shares the record dd with DxfIsDimRad, so what it fills is good only until either of them is
// asked again. Entries of number 0 are refused, since they need no recognition.
bool TJwDxfExport::DxfIsDimDia(int32_t row) {
  const TGroupAttrField* e = TestedRow(row);
  return e && e->no != 0 && jwdim::IsDimDia(List(e->bn), Ids(*e), store_.dd);
}

bool TJwDxfExport::DxfIsDimRad(int32_t row) {
  const TGroupAttrField* e = TestedRow(row);
  return e && e->no != 0 && jwdim::IsDimRad(List(e->bn), Ids(*e), store_.dd);
}

bool TJwDxfExport::DxfIsDimCrv(int32_t row) {
  const TGroupAttrField* e = TestedRow(row);
  return e && e->no != 0 && jwdim::IsDimCrv(List(e->bn), Ids(*e), store_.dc);
}

bool TJwDxfExport::DxfIsDimLin(int32_t row) {
  const TGroupAttrField* e = TestedRow(row);
  return e && e->no != 0 && jwdim::IsDimLin(List(e->bn), Ids(*e), store_.dl);
}

void TJwDxfExport::DxfAddGroup(int32_t key, int32_t blk, double offx, double offy) {
  // Key -1 maps to index 0; a key outside the collected lists adds nothing.
  if (key + 1 < 0 || static_cast<size_t>(key + 1) >= listRows_.size()) return;
  for (int32_t row : listRows_[static_cast<size_t>(key + 1)]) {
    const TGroupAttrField& e = store_.ga[static_cast<size_t>(row)];
    // Entries the collection found no dimension in have no block to name.
    if (e.dn == -1) continue;
    int32_t kind = jwdim::kNone;
    // The tests are run again, in the order used by the collection, because DxfAddGroupDim reads
    // the shared record that the accepting test has just filled.
    if (e.no == 0)
      kind = jwdim::kSxf;
    else if (DxfIsDimDia(row))
      kind = jwdim::kDia;
    else if (DxfIsDimRad(row))
      kind = jwdim::kRad;
    else if (DxfIsDimCrv(row))
      kind = jwdim::kCrv;
    else if (DxfIsDimLin(row))
      kind = jwdim::kLin;
    if (kind != jwdim::kNone) DxfAddGroupDim(kind, row, blk, offx, offy);
  }
}

// For every kind but kSxf the matching record must have been filled for this very row just before.
// The points in it are shifted in place, so a second call without a new test would shift them
// twice.
void TJwDxfExport::DxfAddGroupDim(int32_t kind, int32_t row, int32_t blk, double offx, double offy) {
  if (row < 0 || row >= store_.gaN || kind < jwdim::kSxf || kind > jwdim::kLin) return;
  const TGroupAttrField& e = store_.ga[static_cast<size_t>(row)];
  if (e.id.empty()) return;
  const TJwDxfList L = List(e.bn);
  TGroupAttrDimLin& dl = store_.dl;
  TGroupAttrDimDia& dd = store_.dd;
  TGroupAttrDimCrv& dc = store_.dc;

  // The dimension line's entity gives layer and pen; a dimension entity
  // takes its pen from its line.
  TEntJwwAttr layAtt, penAtt;
  bool found = false;
  auto attrOf = [&](int32_t j) {
    if (j < 0 || static_cast<size_t>(j) >= L.no.size()) return;
    const TEntJwwNo& s = L.no[static_cast<size_t>(j)];
    if (s.EntType == kJwwEntSunpo) {
      if (auto* r = TJwDxfList::At(L.sunpo, s.EntNo)) layAtt = r->att, penAtt = r->Sen.att, found = true;
    } else if (s.EntType == kJwwEntLine) {
      if (auto* r = TJwDxfList::At(L.line, s.EntNo)) layAtt = penAtt = r->att, found = true;
    } else if (s.EntType == kJwwEntEnko) {
      if (auto* r = TJwDxfList::At(L.enko, s.EntNo)) layAtt = penAtt = r->att, found = true;
    }
  };

  if (kind == jwdim::kSxf) {
    const int32_t j = e.id[0];
    // An SXF entry holds a single slot, and it has to be a dimension entity; otherwise nothing is
    // emitted.
    if (j < 0 || static_cast<size_t>(j) >= L.no.size() || L.no[static_cast<size_t>(j)].EntType != kJwwEntSunpo) return;
    const TEntJwwSunpo* r = TJwDxfList::At(L.sunpo, L.no[static_cast<size_t>(j)].EntNo);
    if (!r) return;
    attrOf(j);
    // The line's ends fill both pairs of points, since in this kind no test has supplied the
    // second pair.
    dl.x1 = dl.x3 = r->Sen.start_x;
    dl.y1 = dl.y3 = r->Sen.start_y;
    dl.x2 = dl.x4 = r->Sen.end_x;
    dl.y2 = dl.y4 = r->Sen.end_y;
    // Each extension line from its end nearer the measured point.
    auto ext = [](const TEntJwwLine& h, const TEntJwwTen& k, double& x1, double& y1, double& x2, double& y2) {
      x1 = h.start_x, y1 = h.start_y, x2 = h.end_x, y2 = h.end_y;
      // For a line from (0,0) to (0,10) with the measured point at (0,11) the distances are 11 and
      // 1, so the ends are swapped and (0,10) comes first. Equal distances keep the stored order.
      if (Distance2P(x1, y1, k.start_x, k.start_y) > Distance2P(x2, y2, k.start_x, k.start_y)) {
        ExchangeDouble(x1, x2);
        ExchangeDouble(y1, y2);
      }
    };
    ext(r->Ho1, r->Kt1, dl.h1x1, dl.h1y1, dl.h1x2, dl.h1y2);
    ext(r->Ho2, r->Kt2, dl.h2x1, dl.h2y1, dl.h2x2, dl.h2y2);
    auto mark = [](const TEntJwwTen& t) {
      // The code counts only with pen style 100 and a value above 1; everything else falls back to
      // 7.
      return t.att.nPenStyle == 100 && t.nCode > 1 ? static_cast<int32_t>(t.nCode) : 7;
    };
    dl.ar = r->Te1.dBairitsu;
    dl.ar2 = r->Te2.dBairitsu;
    dl.ar1c = mark(r->Te1);
    dl.ar2c = mark(r->Te2);
    dl.ar1d = dl.ar2d = 1;
    dl.mj = r->Moji;
  } else if (kind == jwdim::kCrv) {
    attrOf(dc.idc);
  } else {
    attrOf(kind == jwdim::kLin ? dl.idl : dd.idl);
  }
  // Layer and pen have no other source than the entity attrOf looked up, so without it no
  // DIMENSION is written.
  if (!found) return;

  // Where the dimension lies before the shift, for the frame test.
  TDPoint la, lb;
  std::vector<TDPoint> samples;
  auto shift = [&](double& x, double& y) {
    x += offx;
    y += offy;
  };
  const TEntJwwMoji* mj = nullptr;
  if (kind == jwdim::kSxf || kind == jwdim::kLin) {
    la = {dl.x1, dl.y1}, lb = {dl.x2, dl.y2};
    // The pairs are pointers into dl, so the shift changes the record itself, and the points read
    // for d further down already contain it.
    for (auto [x, y] : {std::pair{&dl.x1, &dl.y1}, {&dl.x2, &dl.y2}, {&dl.x3, &dl.y3}, {&dl.x4, &dl.y4},
                        {&dl.h1x1, &dl.h1y1}, {&dl.h1x2, &dl.h1y2}, {&dl.h2x1, &dl.h2y1}, {&dl.h2x2, &dl.h2y2}}) {
      shift(*x, *y);
      samples.push_back({*x, *y});
    }
    mj = &dl.mj;
  } else if (kind == jwdim::kDia || kind == jwdim::kRad) {
    la = {dd.x1, dd.y1}, lb = {dd.x2, dd.y2};
    for (auto [x, y] : {std::pair{&dd.x1, &dd.y1}, {&dd.x2, &dd.y2}, {&dd.x3, &dd.y3}, {&dd.x4, &dd.y4}}) {
      shift(*x, *y);
      samples.push_back({*x, *y});
    }
    mj = &dd.mj;
  } else {
    la = {dc.x1, dc.y1}, lb = {dc.x2, dc.y2};
    for (auto [x, y] : {std::pair{&dc.x, &dc.y}, {&dc.x1, &dc.y1}, {&dc.x2, &dc.y2}, {&dc.h1x1, &dc.h1y1},
                        {&dc.h1x2, &dc.h1y2}, {&dc.h2x1, &dc.h2y1}, {&dc.h2x2, &dc.h2y2}}) {
      shift(*x, *y);
      samples.push_back({*x, *y});
    }
    mj = &dc.mj;
  }

  const int32_t g = GroupOf(layAtt);
  const Place p = PlaceOfLine(g, blk, offx, offy, samples, la, lb);
  int32_t ly = LayerIndex(layAtt);
  // A 9 in either the pen style or the pen colour is enough to replace the entity's own layer
  // index by 2.
  if (penAtt.nPenStyle == 9 || penAtt.nPenColor == 9) ly = 2;

  TDXF_Dimension d;
  d.col = Aci(penAtt.nPenColor);
  d.typ = JwwLtypeToDxf(penAtt.nPenStyle);
  d.wid = WidthToLineWeight(penAtt.nPenWidth);
  // Finds the block by the name the collection gave it, which is why entries with dn -1 must not
  // get this far.
  d.bln = DxfModel->GetBlockIdx(DimBlockName(e.dn));
  static constexpr std::array<int32_t, 5> kType = {0, 3, 4, 5, 0};
  // The table is indexed by kind and 160 is added to its value: a radius (kind 2) gives 4 + 160 =
  // 164, while SXF and linear both give 160.
  d.stp = kType[static_cast<size_t>(kind)] + 160;
  // For a text, the pen style field carries the base-point number.
  d.bas = Attachment(mj->att.nPenStyle);
  d.hang = -1;
  d.str = mj->str;
  auto put = [&](double x, double y, double& ox, double& oy) {
    ox = p.X(x);
    oy = p.Y(y);
  };
  if (kind == jwdim::kSxf || kind == jwdim::kLin) {
    put(dl.x2, dl.y2, d.x0, d.y0);
    put((dl.x1 + dl.x2) / 2, (dl.y1 + dl.y2) / 2, d.x1, d.y1);
    put(dl.h1x1, dl.h1y1, d.x3, d.y3);
    put(dl.h2x1, dl.h2y1, d.x4, d.y4);
    d.fl3 = d.fl4 = true;
    d.hlen = -1;
    double r = Degrees(dl.x1 - dl.x2, dl.y1 - dl.y2);
    // A horizontal line gets angle 0 whichever way it was drawn: from (0,0) to (10,0) the
    // difference is -10, which gives 180 and is turned into 0.
    if (SameValueE12(r, 180.0) || SameValueE12(r, 360.0)) r = 0;
    d.ang = r;
    // The text direction comes from the text's own ends, independent of the line's angle.
    d.sang = Degrees(mj->end_x - mj->start_x, mj->end_y - mj->start_y);
  } else if (kind == jwdim::kDia || kind == jwdim::kRad) {
    put(dd.x1, dd.y1, d.x0, d.y0);
    put((dd.x1 + dd.x2) / 2, (dd.y1 + dd.y2) / 2, d.x1, d.y1);
    put(dd.x2, dd.y2, d.x5, d.y5);
    d.fl5 = true;
    d.hlen = 0;
  } else {
    double m = dc.ea - dc.sa;
    // Brings a sweep across 0 degrees back to positive: from 350 to 20 the difference is -330,
    // which becomes 30, and the middle lies at 350 + 15 = 365, that is 5 degrees.
    if (m < 0) m += 360;
    const double h = (dc.sa + m / 2) * kPi / 180.0;
    const double mx = dc.x + dc.r * std::cos(h), my = dc.y + dc.r * std::sin(h);
    // The middle of the arc serves as both the first and the second point; the centre goes into
    // the fifth.
    put(mx, my, d.x0, d.y0);
    put(mx, my, d.x1, d.y1);
    put(dc.h1x1, dc.h1y1, d.x3, d.y3);
    put(dc.h2x1, dc.h2y1, d.x4, d.y4);
    put(dc.x, dc.y, d.x5, d.y5);
    d.fl3 = d.fl4 = d.fl5 = true;
    d.hlen = -1;
  }
  DxfModel->DimTo(DxfModel->Target(blk), p.sp, ly, d);
}
