// The entity walk of the JWW and JWS export: layer-group transforms, block
// definitions, images, every entity of the main list and of the used
// definitions, chained polylines and the viewport areas.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/UnitVal.h"
#include "dxf/JwDxfExport.h"

namespace {

// Sends the entities of the main list, then those of each used block definition, to their
// converters or to the polyline work list. DxfAddEntities sets the group scales and creates the
// blocks before any walk, so that an insert can refer to a definition walked later. Chained pieces
// are turned into polylines after each list and the work list is emptied, because slots are
// numbered per list. Key joins a list number (-1 for the main list) and a slot into one value for
// the consumed and cycle sets; definition 2, slot 5 gives 0x0000000200000005.
int64_t Key(int32_t d, int32_t j) {
  return (static_cast<int64_t>(d) << 32) | static_cast<uint32_t>(j);
}

// Lines and circular arcs of a group that polyline chaining may join.
bool ChainsLine(const TEntJwwLine& r) { return r.att.lGroup != 0 && (r.att.sFlg & (0x0020 | 0x2000)) == 0; }

bool ChainsArc(const TEntJwwEnko& r) {
  // A polyline segment can carry only a circular arc between two distinct ends. Flattened arcs,
  // zero sweeps and full turns therefore stay out of the chain and go through DxfAddArc.
  const double sw = r.radEnkoKaku;
  return r.att.lGroup != 0 && (r.att.sFlg & (0x0020 | 0x0040)) == 0 && std::fabs(r.dHenpeiRitsu - 1.0) <= 1e-12 &&
         r.bZenEnFlg == 0 && std::fabs(sw) > 1e-12 && std::fabs(std::fabs(sw) - 2 * std::numbers::pi) > 1e-12;
}

int32_t PenLayer(const TEntJwwAttr& a) {
  // Packs group and layer into 0 to 255, so group 2, layer 3 is 35. Numbers above 15 fold to 0 as
  // in GroupOf and LayerOf.
  return (a.nGLayer > 15 ? 0 : a.nGLayer) * 16 + (a.nLayer > 15 ? 0 : a.nLayer);
}

}  // namespace

// A negative number selects the main list. A number past the last definition gives an empty list,
// so loops over it simply do nothing.
TJwDxfList TJwDxfExport::List(int32_t d) const {
  if (d < 0) return MainListView(store_, n1_);
  if (d < n2_) return DefListView(store_.EntBlockDef[static_cast<size_t>(d)]);
  return {};
}

// Gives -1 for an unused definition as well as for a number out of range; callers must test for
// it.
int32_t TJwDxfExport::BlockOfDef(int32_t d) const {
  return d >= 0 && static_cast<size_t>(d) < blockOfDef_.size() ? blockOfDef_[static_cast<size_t>(d)] : -1;
}

int32_t TJwDxfExport::BlockOfNumber(uint32_t no) const {
  // Inserts name their definition by number, not by position. The map and the block table are both
  // filled in DxfAddBlockDefs, so this lookup has no answers before then.
  auto it = defByNumber_.find(no);
  return it == defByNumber_.end() ? -1 : BlockOfDef(it->second);
}

void TJwDxfExport::MarkConsumed(int32_t d, int32_t j) { consumed_.insert(Key(d, j)); }

bool TJwDxfExport::Consumed(int32_t d, int32_t j) const {
  // The test for an empty set saves a hash lookup per slot when nothing has been marked.
  return !consumed_.empty() && consumed_.contains(Key(d, j));
}

// Inserts of used definitions that would make a DXF block contain itself,
// found depth first from the drawing's own inserts, as the block tree stops
// at a definition already on its path.
void TJwDxfExport::FindCycleInserts() {
  cycleInserts_.clear();
  std::vector<uint8_t> state(static_cast<size_t>(n2_), 0);  // 0 new, 1 on the path, 2 done
  struct Frame {
    int32_t d;
    size_t next;
  };
  // An explicit stack replaces recursion, so deeply nested blocks cannot exhaust the call stack.
  std::vector<Frame> stack;
  auto visit = [&](int32_t root) {
    if (root < 0 || state[static_cast<size_t>(root)] != 0) return;
    state[static_cast<size_t>(root)] = 1;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      Frame& f = stack.back();
      const TJwDxfList L = List(f.d);
      if (f.next >= L.no.size()) {
        state[static_cast<size_t>(f.d)] = 2;
        stack.pop_back();
        continue;
      }
      // The position moves on before a child is pushed. The frame then resumes at the next slot,
      // and f is not needed after push_back, which may move the frames and leave the reference
      // dangling.
      const size_t j = f.next++;
      const TEntJwwNo& s = L.no[j];
      if (s.EntType != kJwwEntBlock) continue;
      const TEntJwwBlock* b = TJwDxfList::At(L.block, s.EntNo);
      if (!b) continue;
      auto it = defByNumber_.find(b->nNumber);
      if (it == defByNumber_.end()) continue;
      const int32_t c = it->second;
      // A definition still on the path would contain itself. If A inserts B and B inserts A,
      // starting from A marks B's insert of A and keeps A's insert of B. A finished definition
      // (state 2) is no cycle, so a block used twice side by side is kept.
      if (state[static_cast<size_t>(c)] == 1) {
        cycleInserts_.insert(Key(f.d, static_cast<int32_t>(j)));
      } else if (state[static_cast<size_t>(c)] == 0) {
        state[static_cast<size_t>(c)] = 1;
        stack.push_back({c, 0});
      }
    }
  };
  // The drawing's own inserts are visited first because the starting point decides which insert of
  // a cycle is dropped.
  const TJwDxfList M = List(-1);
  for (const TEntJwwNo& s : M.no) {
    if (s.EntType != kJwwEntBlock) continue;
    if (const TEntJwwBlock* b = TJwDxfList::At(M.block, s.EntNo)) {
      auto it = defByNumber_.find(b->nNumber);
      if (it != defByNumber_.end()) visit(it->second);
    }
  }
  // Used definitions that no drawing insert reaches still get a cycle-free walk.
  for (int32_t d = 0; d < n2_; ++d)
    if (store_.EntBlockDef[static_cast<size_t>(d)].ref_flag) visit(d);
}

void TJwDxfExport::DxfAddBlockDefs() {
  defByNumber_.clear();
  // emplace keeps the first entry, so of two definitions with the same number the earlier one
  // answers all inserts.
  for (int32_t d = 0; d < n2_; ++d) defByNumber_.emplace(store_.EntBlockDef[static_cast<size_t>(d)].nNumber, d);
  FindCycleInserts();
  // Definitions that are not used keep -1, which BlockOfDef passes on.
  blockOfDef_.assign(static_cast<size_t>(n2_), -1);
  static const std::u16string kMarker = u"@@SfigorgFlag@@";
  for (int32_t d = 0; d < n2_; ++d) {
    const TEntJwwBlockDef& D = store_.EntBlockDef[static_cast<size_t>(d)];
    if (!D.ref_flag) continue;
    std::u16string name = D.strName;
    const int p = PosZero(kMarker, name);
    // The name is cut where the marker begins, and whatever follows it is dropped too.
    if (p >= 0) name = MidStr0(name, 0, p);
    blockOfDef_[static_cast<size_t>(d)] = DxfModel->AddBlockDef(name, static_cast<int32_t>(D.nNumber));
  }
}

void TJwDxfExport::WalkList(int32_t d, int32_t bn, double ox, double oy, const std::u16string& FName) {
  TDXFmodel& m = *DxfModel;
  const TJwDxfList L = List(d);
  const int32_t n = static_cast<int32_t>(L.no.size());
  // Images first, so they lie under the list's other entities.
  for (int32_t j = 0; j < n; ++j) {
    const TEntJwwNo& s = L.no[static_cast<size_t>(j)];
    if (s.EntType != kJwwEntMoji || Consumed(d, j)) continue;
    if (auto* r = TJwDxfList::At(L.moji, s.EntNo)) DxfAddImage(*r, bn, ox, oy, FName);
  }
  for (int32_t j = 0; j < n; ++j) {
    if (Consumed(d, j)) continue;
    const TEntJwwNo& s = L.no[static_cast<size_t>(j)];
    switch (s.EntType) {
      case kJwwEntLine:
        if (auto* r = TJwDxfList::At(L.line, s.EntNo)) {
          // Chained pieces are stored without the list's offset; DxfAddPLine receives it when the
          // chain is finished. Adding ox and oy here would shift them twice.
          if (gDxfPolyJoin && ChainsLine(*r))
            m.Pw_AddEnt(static_cast<int32_t>(r->att.lGroup), j, 1, PenLayer(r->att), r->att.nPenColor,
                        r->att.nPenStyle, r->att.nPenWidth, r->start_x, r->start_y, r->end_x, r->end_y, 0.0);
          else
            DxfAddLine(*r, bn, ox, oy);
        }
        break;
      case kJwwEntEnko:
        if (auto* r = TJwDxfList::At(L.enko, s.EntNo)) {
          if (gDxfPolyJoin && ChainsArc(*r)) {
            double sx, sy, ex, ey;
            // The work list needs end points, so they are computed from the centre, radius and
            // angles. A flatness of 1.0 is right because ChainsArc has let only circles through.
            // The signed sweep goes along, so a clockwise arc keeps its direction.
            EllipsePoint(r->start_x, r->start_y, r->dHankei, 1.0, r->radKatamukiKaku, r->radKaishiKaku, sx, sy);
            EllipsePoint(r->start_x, r->start_y, r->dHankei, 1.0, r->radKatamukiKaku,
                         r->radKaishiKaku + r->radEnkoKaku, ex, ey);
            m.Pw_AddEnt(static_cast<int32_t>(r->att.lGroup), j, 2, PenLayer(r->att), r->att.nPenColor,
                        r->att.nPenStyle, r->att.nPenWidth, sx, sy, ex, ey, r->radEnkoKaku);
          } else {
            DxfAddArc(*r, bn, ox, oy);
          }
        }
        break;
      case kJwwEntBlock:
        // Leaving out this one insert breaks the cycle; the definition's other entities are still
        // written.
        if (cycleInserts_.contains(Key(d, j))) break;
        if (auto* r = TJwDxfList::At(L.block, s.EntNo)) DxfAddBlock(*r, bn, ox, oy);
        break;
      default:
        ConvertSlot(L, j, bn, ox, oy);  // the kinds that never chain
        break;
    }
  }
}

void TJwDxfExport::DxfAddEntities(const std::u16string& FName) {
  TDXFmodel& m = *DxfModel;
  if (m.deLgp.size() < 16) m.deLgp.resize(16);
  // Group scales have to be in place before SetLgp is called with the scale group and the busiest
  // group.
  for (int32_t g = 0; g < 16; ++g) m.deLgp[static_cast<size_t>(g)].sc = GroupScale(g);
  m.SetLgp(gDxfScaleGroup, gDxfMaxGroup);
  if (gDxfGroupDim) DxfCollectBlockGroups();
  DxfAddBlockDefs();

  const double ox = gDxfPapX / 2, oy = gDxfPapY / 2;
  auto chained = [&](int32_t bn, double cx, double cy) {
    // Sorting comes before dpw2 is read, and the final Pw_Init keeps this list's pieces from
    // joining those of the next.
    m.Pw_Sort();
    const size_t k = UsedCount(m.dpw2, m.dpw2n);
    for (size_t i = 0; i < k; ++i) DxfAddPLine(m.dpw2[i], bn, cx, cy);
    m.Pw_Init();
  };
  // The main list moves by half the paper size, matching the extents given to SetPap.
  WalkList(-1, -1, ox, oy, FName);
  if (gDxfGroupDim) DxfAddGroup(-1, -1, ox, oy);
  if (gDxfPolyJoin) chained(-1, ox, oy);

  for (int32_t d = 0; d < n2_; ++d) {
    if (!store_.EntBlockDef[static_cast<size_t>(d)].ref_flag) continue;
    const int32_t b = BlockOfDef(d);
    if (b < 0) continue;
    if (gDxfPolyJoin) m.Pw_Init();
    // A definition keeps its own coordinates; the paper offset belongs to its inserts and would
    // otherwise count twice.
    WalkList(d, b, 0.0, 0.0, FName);
    if (gDxfGroupDim) DxfAddGroup(d, b, 0.0, 0.0);
    if (gDxfPolyJoin) chained(b, 0.0, 0.0);
  }

  // Block contents have to widen the viewport boxes before SetVPortArea uses them.
  if (gDxfSpaceMode == 1 && store_.EntBlockTreeN > 0) DxfBlockTreeExtents();
  if (gDxfSpaceMode == 1) m.SetVPortArea();
}
