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

// The per-kind entity lists that a drawing-order list indexes: the model's
// own, or one block definition's.
struct EntLists {
  std::vector<TDXF_Line>* line;
  int32_t lineN;
  std::vector<TDXF_Circle>* circ;
  int32_t circN;
  std::vector<TDXF_Arc>* arc;
  int32_t arcN;
  std::vector<TDXF_Ellipse>* elli;
  int32_t elliN;
  std::vector<TDXF_Ten>* ten;
  int32_t tenN;
  std::vector<TDXF_Solid3>* sld3;
  int32_t sld3N;
  std::vector<TDXF_Solid4>* sld4;
  int32_t sld4N;
  std::vector<TDXF_Moji>* moji;
  int32_t mojiN;
  std::vector<TDXF_Image>* imag;
  int32_t imagN;
  std::vector<TDXF_PLine>* plin;
  int32_t plinN;
  std::vector<TDXF_Dimension>* dim;
  int32_t dimN;
  std::vector<TDXF_Block>* block;
  int32_t blockN;
  std::vector<TDXF_ViewPort>* vport;  // none in a block definition
  int32_t vportN;
};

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
  void BlockFrame(std::u16string_view name, bool nameIsSymbol, int32_t rec, bool paper1, const EntLists* ents,
                  std::span<const TDXF_EntNo> order, int pass);

  // Entities.
  void Entry(const EntLists& L, const TDXF_EntNo& e, int pass, int32_t owner);
  enum class Admit { Skip, TakeOnly, Write };
  Admit Check(int pass, int spc) const;
  // Whether to write an entry of one handle; takes that handle when the
  // entry is counted but not written (also when its own rule, skipOwn,
  // leaves it out).
  bool Admitted(int pass, int spc, bool skipOwn = false);
  void Solid(int pass, int32_t owner, int spc, int lay, int col, const std::array<double, 8>& xy);
  void AnnotativeXdata();
  void Head(const char* type, int32_t owner, int spc, int lay, const char* subclass);
  void HeadOwner(int32_t owner, int spc, int lay);
  // The head with line type, colour and lineweight.
  void HeadStyled(const char* type, int32_t owner, int spc, int lay, const char* subclass, int typ, int col, int wid);
  void Style6(int typ);
  void Style62(int col);
  void Style370(int wid);
  void LayerName(int lay);
  int32_t OwnerOf(int32_t owner, int spc) const;

  void EntLine(const TDXF_Line& r, int pass, int32_t owner);
  void EntCircle(const TDXF_Circle& r, int pass, int32_t owner);
  void EntArc(const TDXF_Arc& r, int pass, int32_t owner);
  void ZeroCircle(int32_t owner, int spc, int lay, int typ, int col, int wid, double x, double y);
  void EntEllipse(const TDXF_Ellipse& r, int pass, int32_t owner);
  void EntPoint(const TDXF_Ten& r, int pass, int32_t owner);
  void EntSolid3(const TDXF_Solid3& r, int pass, int32_t owner);
  void EntSolid4(const TDXF_Solid4& r, int pass, int32_t owner);
  void EntText(const TDXF_Moji& r, int pass, int32_t owner);
  void EntImage(TDXF_Image& r, int pass, int32_t owner);
  void EntPolyline(const TDXF_PLine& r, int pass, int32_t owner);
  void EntDimension(const TDXF_Dimension& r, int pass, int32_t owner);
  void EntViewport(const TDXF_ViewPort& r, int pass, int32_t owner);
  void EntInsert(const TDXF_Block& r, int pass, int32_t owner);
  void InsertTail(int bln, int typ, int col, int wid, double x, double y, double sx, double sy, double a,
                  double angTol);

  // Objects.
  void Reactors(int32_t to);
  void PlotSettings(double w, double h, int flags, int plotType);
  void LayoutPart(std::u16string_view name, int tab, int32_t rec);
  int32_t FileIndexOf(const std::u16string& fna) const;

  // Helpers.
  // A table entry's name as this version writes it.
  template <class R>
  const std::u16string& NameOf(const R& r) const {
    return v_.Utf8Values() && !r.unam.empty() ? r.unam : r.nam;
  }
  const TDXF_BlockDef* BlockDef(int bln) const;
  int SpcOf(const EntLists& L, const TDXF_EntNo& e) const;
  EntLists ModelLists();
  static EntLists DefLists(TDXF_BlockDef& d);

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
