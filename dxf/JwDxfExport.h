#pragma once
// Export of a JWW drawing or a JWS part into a DXF file: the tables, the
// entity walk and the conversion of every entity into the global DxfModel.
//
// The models' FileOutDXF (declared in core/JwwUnit.h and core/JwsUnit.h) is
// defined in this library, so only programs that export link it; the worker's
// conversion never does. The export reads the drawing and leaves it as it was
// found; what it has to remember per slot lives in this object.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/JwsUnit.h"
#include "core/JwwListView.h"
#include "core/JwwUnit.h"
#include "dxf/DxfSave.h"
#include "dxf/JwDxfPlace.h"
#include "dxf/SaveUnit.h"

namespace qm {
class TgraAttribute;
}

// One entity list of a drawing (the main list or a definition's).
using TJwDxfList = TJwwListView;

class TJwDxfExport {
 public:
  explicit TJwDxfExport(TJwwData& m);
  explicit TJwDxfExport(TJwsData& m);

  // The whole export; true when the file was written completely. Anything
  // thrown on the way frees the model and gives false.
  bool FileOutDXF(const std::u16string& FName, int32_t Ver);
  // Its first part: a fresh DxfModel with the settings, the tables, the point
  // blocks and the frames, ready for DxfAddEntities.
  void BeginExport(int32_t Ver);

  // ---- Tables (into DxfModel) ----
  void DxfAddLtypes();
  void DxfAddLayers();
  void DxfAddStyles();
  bool HasTenEntity() const;
  // The memo as two lines: split at the first CR LF, else the first CR, else the first LF.
  static void SplitMemo(const std::u16string& memo, std::u16string& l1, std::u16string& l2);

  // ---- Conversion of one entity; bn the DXF block, -1 model or paper space;
  //      (ox, oy) the shift of the list ----
  void DxfAddLine(const TEntJwwLine& r, int32_t bn, double ox, double oy);
  void DxfAddArc(const TEntJwwEnko& r, int32_t bn, double ox, double oy);
  void DxfAddTen(const TEntJwwTen& r, int32_t bn, double ox, double oy);
  void DxfAddMoji(const TEntJwwMoji& r, int32_t bn, double ox, double oy);
  void DxfAddImage(const TEntJwwMoji& r, int32_t bn, double ox, double oy, const std::u16string& FName);
  void DxfAddSolid(const TEntJwwSolid& r, int32_t bn, double ox, double oy);
  void DxfAddBlock(const TEntJwwBlock& r, int32_t bn, double ox, double oy);
  // Shifts and maps the vertices of the work record in place.
  void DxfAddPLine(TDXF_PolyWorkSub& r, int32_t bn, double ox, double oy);
  void DxfBlockTreeExtents();

  // ---- The walk ----
  void DxfAddEntities(const std::u16string& FName);
  // Block definitions with their DXF blocks; inserts that would close a cycle
  // of definitions. Both done by DxfAddEntities, open for the group export.
  void DxfAddBlockDefs();
  // Where the export's group collection starts: the group list is emptied
  // here, so every export starts from the same state.
  void DxfCollectBlockGroups();

  // The lists the export reads: -1 the main list, else definition d.
  TJwDxfList List(int32_t d) const;
  int32_t SlotCount() const { return n1_; }
  int32_t DefCount() const { return n2_; }
  // The DXF block made for definition d, -1 none.
  int32_t BlockOfDef(int32_t d) const;
  // The DXF block an insert of number no lands in, -1 none.
  int32_t BlockOfNumber(uint32_t no) const;

  // Slots taken out of the walk for the rest of this export (list d, slot j).
  void MarkConsumed(int32_t d, int32_t j);
  bool Consumed(int32_t d, int32_t j) const;

  // ---- Dimension groups (dxf/JwDxfGroup.cpp) ----
  // Index of the first group entry of number no, -1 none.
  int32_t FindGroupAttr(int32_t no) const;
  // Slot id of list bn into the entry of group no (0: an entry of its own).
  void AddGroupAttr(int32_t no, int32_t bn, int32_t id);
  // The recognition tests on entry row, filling the drawing's dd, dc or dl.
  bool DxfIsDimDia(int32_t row);
  bool DxfIsDimRad(int32_t row);
  bool DxfIsDimCrv(int32_t row);
  bool DxfIsDimLin(int32_t row);
  // The DIMENSIONs of list key (-1 main) into DXF block blk (-1 model space).
  void DxfAddGroup(int32_t key, int32_t blk, double offx, double offy);
  void DxfAddGroupDim(int32_t kind, int32_t row, int32_t blk, double offx, double offy);
  // A dimension entity as its parts: the line, in SXF mode the extension
  // lines and end marks, then the text.
  void DxfAddSunpo(const TEntJwwSunpo& r, int32_t bn, double ox, double oy);

  // Tests pin the source dates and the moment of the export.
  qm::dxf::SaveOptions saveOptions;
  std::optional<TDateTime> now;

 private:
  using Place = TJwDxfPlace;
  template <class Samples, class Clip>
  Place PlaceOf(int32_t g, int32_t bn, double ox, double oy, Samples samples, Clip clip);
  // PlaceOf for given sample points, frames tested with the line a-b.
  Place PlaceOfLine(int32_t g, int32_t bn, double ox, double oy, std::span<const TDPoint> samples,
                    const TDPoint& a, const TDPoint& b);
  // One entity of a group converted on its own (no chaining).
  void ConvertSlot(const TJwDxfList& L, int32_t j, int32_t bn, double ox, double oy);
  // The entry when the tests may read it, else nullptr.
  const TGroupAttrField* TestedRow(int32_t row) const;

  static int32_t GroupOf(const TEntJwwAttr& a);
  static int32_t LayerOf(const TEntJwwAttr& a);
  static int32_t LayerIndex(const TEntJwwAttr& a) { return kDxfLayerFirst + GroupOf(a) * 16 + LayerOf(a); }
  int32_t Aci(int32_t penColor) const;
  const TEntJwwLayerGroup& Lgrp(int32_t g) const;
  double GroupScale(int32_t g) const;
  void WalkList(int32_t d, int32_t bn, double ox, double oy, const std::u16string& FName);
  void CountLayers(TJwLayerCount& lc) const;
  void FindCycleInserts();
  bool ResolveImage(const std::u16string& name, std::u16string& path) const;

  TJwwEntStore& store_;
  TJwwData* jww_ = nullptr;  // the drawing, or
  TJwsData* jws_ = nullptr;  // the part
  int32_t n1_ = 0, n2_ = 0;  // slots of the main list and definitions, bounded by their arrays
  const std::vector<TEntJwwLayerGroup>& lgrp_;
  const qm::TgraAttribute* attr_ = nullptr;
  std::shared_ptr<const qm::TgraAttribute> ownAttr_;  // defaults when no table is loaded

  std::unordered_map<uint32_t, int32_t> defByNumber_;  // first definition of each number
  std::vector<int32_t> blockOfDef_;                    // definition -> DXF block, -1 none
  std::unordered_set<int64_t> cycleInserts_;           // (definition, insert slot) left out
  std::unordered_set<int64_t> consumed_;               // (list, slot) taken by a group
  std::unordered_map<int32_t, int32_t> groupRow_;      // group number -> its entry
  std::vector<std::vector<int32_t>> listRows_;         // entries of list d at d + 1
};
