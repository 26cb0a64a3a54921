#pragma once
// The section writers of one save: one output buffer, one handle counter.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "core/JwwListView.h"
#include "dxf/DxfHandles.h"
#include "dxf/SaveUnit.h"
#include "dxf/DxfOut.h"
#include "dxf/DxfSave.h"

namespace qm::dxf {

// Calls f with the record that drawing-order entry e names in L; false when
// it names none. The one map from an entry's kind to its list.
template <class F>
bool VisitEntry(const TDXF_EntLists& L, const TDXF_EntNo& e, F&& f) {
  auto at = [&](auto* list, const int32_t* n) {
    if (!list || e.no < 0 || static_cast<size_t>(e.no) >= UsedCount(*list, *n)) return false;
    f((*list)[e.no]);
    return true;
  };
  switch (e.tp) {
    case kDxfEntLine: return at(L.line, L.lineN);
    case kDxfEntCircle: return at(L.circ, L.circN);
    case kDxfEntArc: return at(L.arc, L.arcN);
    case kDxfEntEllipse: return at(L.elli, L.elliN);
    case kDxfEntTen: return at(L.ten, L.tenN);
    case kDxfEntSolid3: return at(L.sld3, L.sld3N);
    case kDxfEntSolid4: return at(L.sld4, L.sld4N);
    case kDxfEntMoji: return at(L.moji, L.mojiN);
    case kDxfEntImage: return at(L.imag, L.imagN);
    case kDxfEntPLine: return at(L.plin, L.plinN);
    case kDxfEntDim: return at(L.dim, L.dimN);
    case kDxfEntVPort: return at(L.vport, L.vportN);
    case kDxfEntBlock: return at(L.block, L.blockN);
    default: return false;
  }
}

class Writer {
 public:
  Writer(TDXFmodel& m, const std::u16string& src, const SaveOptions& opt);
  // The whole file into out.Buffer().
  void Run();
  DxfOut out;

 private:
  // Sections.
  void Header();
  void Classes();
  void Tables();
  void Blocks();
  void Entities();
  void Objects();

  // Header helpers.
  int32_t CalcHandSeed();
  double OutScale() const;

  // Tables.
  void TableHead(const char* name, int count, int32_t& tableHnd);
  void RecordHead(const char* type, int32_t tableHnd, const char* subclass, int code5 = 5);
  void BlockFrame(std::u16string_view name, bool nameIsSymbol, int32_t rec, bool paper1, const TDXF_EntLists* ents,
                  std::span<const TDXF_EntNo> order, int pass);

  // Entities.
  void Entry(const TDXF_EntLists& L, const TDXF_EntNo& e, int pass, int32_t owner);
  enum class Admit { Skip, TakeOnly, Write };
  Admit Check(int pass, int spc) const;
  // Whether to write an entry of one handle; takes that handle when the
  // entry is counted but not written (also when its own rule, skipOwn,
  // leaves it out).
  bool Admitted(int pass, int spc, bool skipOwn = false);
  void Solid(int pass, int32_t owner, int spc, int lay, int col, const std::array<double, 8>& xy);
  void AnnotativeXdata();
  // The head every entity starts with: type, handle, owner, paper flag, layer
  // (by index or by name), then the kind's subclass marker (none when null).
  // Returns the handle taken.
  int32_t Head(const char* type, int32_t owner, int spc, int lay, const char* subclass);
  int32_t Head(const char* type, int32_t owner, int spc, const char* layer, const char* subclass);
  int32_t HeadOpen(const char* type, int32_t owner, int spc);
  void Subclass(const char* subclass);
  // The head with line type, colour and lineweight.
  void HeadStyled(const char* type, int32_t owner, int spc, int lay, const char* subclass, int typ, int col, int wid);
  void Style6(int typ);
  void Style62(int col);
  void Style370(int wid);
  void LayerName(int lay);
  int32_t OwnerOf(int32_t owner, int spc) const;

  void Ent(const TDXF_Line& r, int pass, int32_t owner);
  void Ent(const TDXF_Circle& r, int pass, int32_t owner);
  void Ent(const TDXF_Arc& r, int pass, int32_t owner);
  void ZeroCircle(int32_t owner, int spc, int lay, int typ, int col, int wid, double x, double y);
  void Ent(const TDXF_Ellipse& r, int pass, int32_t owner);
  void Ent(const TDXF_Ten& r, int pass, int32_t owner);
  void Ent(const TDXF_Solid3& r, int pass, int32_t owner);
  void Ent(const TDXF_Solid4& r, int pass, int32_t owner);
  void Ent(const TDXF_Moji& r, int pass, int32_t owner);
  void Ent(TDXF_Image& r, int pass, int32_t owner);
  void Ent(const TDXF_PLine& r, int pass, int32_t owner);
  void Ent(const TDXF_Dimension& r, int pass, int32_t owner);
  void Ent(const TDXF_ViewPort& r, int pass, int32_t owner);
  void Ent(const TDXF_Block& r, int pass, int32_t owner);
  void InsertTail(int bln, int typ, int col, int wid, double x, double y, double sx, double sy, double a,
                  double angTol);

  // Objects.
  void Reactors(int32_t to);
  void PlotSettings(double w, double h, int flags, int plotType);
  void LayoutPart(std::u16string_view name, int tab, int32_t rec);
  int32_t FileIndexOf(const std::u16string& fna) const;

  // Helpers.
  const TDXF_BlockDef* BlockDef(int bln) const;
  static int SpcOf(const TDXF_EntLists& L, const TDXF_EntNo& e);

  TDXFmodel& m_;
  const VerTraits v_;
  hplan::Counter h_;
  int32_t hnBlk_ = 0;
  int32_t styleTable_ = 0;
  int32_t standardStyle_ = 0;  // handle of the "Standard" style record, 0 when none
  std::u16string src_;
  SaveOptions opt_;
  // Marker blocks by point code (index code + 7; -1 when absent), resolved once.
  std::array<int32_t, 19> marker_{};
};

}  // namespace qm::dxf
