// The CLASSES, TABLES and BLOCKS sections.
#include "dxf/SaveWriter.h"

namespace qm::dxf {

// Filters one fixed table by version and by whether the drawing has image files, then writes a
// CLASS record for each row that remains.
void Writer::Classes() {
  if (!v_.HasObjects()) return;
  struct Cls {
    const char* dxf;
    const char* cls;
    int proxy, count, entity;
    // Rows with onlyAC1015 are skipped for AC1021. The instance count is written for AC1021 alone,
    // so the zero counts of those rows never reach the file.
    bool onlyAC1015, images;
  };
  static const Cls kClasses[] = {
      {"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", 0, 1, 0, false, false},
      {"ACDBPLACEHOLDER", "AcDbPlaceHolder", 0, 0, 0, true, false},
      {"LAYOUT", "AcDbLayout", 0, 0, 0, true, false},
      {"DICTIONARYVAR", "AcDbDictionaryVar", 0, 5, 0, false, false},
      {"TABLESTYLE", "AcDbTableStyle", 4095, 1, 0, false, false},
      {"MATERIAL", "AcDbMaterial", 1153, 3, 0, false, false},
      {"VISUALSTYLE", "AcDbVisualStyle", 4095, 16, 0, false, false},
      {"SCALE", "AcDbScale", 1153, 33, 0, false, false},
      {"MLEADERSTYLE", "AcDbMLeaderStyle", 4095, 2, 0, false, false},
      {"CELLSTYLEMAP", "AcDbCellStyleMap", 1152, 5, 0, false, false},
      {"RASTERVARIABLES", "AcDbRasterVariables", 0, 4, 0, false, true},
      {"IMAGEDEF", "AcDbRasterImageDef", 0, 4, 0, false, true},
      {"IMAGE", "AcDbRasterImage", 127, 5, 1, false, true},
      {"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", 1, 4, 0, false, true},
  };
  const bool images = m_.deFListN > 0;
  out.Section("CLASSES", [&] {
    for (const Cls& c : kClasses) {
      if (c.onlyAC1015 && v_.IsAC1021()) continue;
      if (c.images && !images) continue;
      out.Lit(0, "CLASS");
      out.Lit(1, c.dxf);
      out.Lit(2, c.cls);
      out.Lit(3, c.images ? "ISM" : "ObjectDBX Classes");
      out.Int9(90, c.proxy);
      if (v_.IsAC1021()) out.Int9(91, c.count);
      out.Int(280, 0);
      out.Int(281, c.entity);
    }
  });
}

// Extended data has to follow all ordinary groups of a record, so call this last. The application
// name it uses must also be listed in the APPID table.
void Writer::AnnotativeXdata() {
  out.Lit(1001, "AcadAnnotative");
  out.Lit(1000, "AnnotativeData");
  out.Lit(1002, "{");
  out.Int(1070, 1);
  out.Int(1070, 1);
  out.Lit(1002, "}");
}

// Hands back the table's handle through tableHnd, for the records to name as owner, or 0 in a
// version without handles. The caller writes the records and the closing ENDTAB.
void Writer::TableHead(const char* name, int count, int32_t& tableHnd) {
  out.Lit(0, "TABLE");
  out.Lit(2, name);
  tableHnd = 0;
  if (v_.HasHandles()) {
    tableHnd = h_.Take();
    out.Hex(5, tableHnd);
    out.Lit(330, "0");
    out.Lit(100, "AcDbSymbolTable");
  }
  out.Int(70, count);
}

// Takes exactly one handle per record when the version has handles. Code that predicts handles
// with Peek, or counts on from hnBlk_, depends on this. Without handles only the type line is
// written.
void Writer::RecordHead(const char* type, int32_t tableHnd, const char* subclass, int code5) {
  out.Lit(0, type);
  if (!v_.HasHandles()) return;
  out.Hex(code5, h_.Take());
  out.Hex(330, tableHnd);
  out.Lit(100, "AcDbSymbolTableRecord");
  out.Lit(100, subclass);
}

void Writer::Tables() {
  const double s = OutScale();
  out.Section("TABLES", [&] {
    // One variable serves all tables in turn. Each TableHead overwrites it, so a table's records
    // must be finished before the next table begins.
    int32_t t = 0;
    auto endTab = [&] { out.Lit(0, "ENDTAB"); };

    TableHead("VPORT", 1, t);
    RecordHead("VPORT", t, "AcDbViewportTableRecord");
    out.NameAsIs(2, u"*Active");
    out.Int(70, 0);
    out.Point2(0, 0);
    out.PointN(1, 1, 1);
    // The view is centred on the paper: 297 by 210 at scale 1 gives 148.5, 105, with a view height
    // of 210 below.
    out.PointN(2, m_.papx / 2 * s, m_.papy / 2 * s);
    out.PointN(3, 0, 0);
    out.PointN(4, 10, 10);
    out.PointN(5, 10, 10);
    out.PointN(6, 0, 0, 1);
    out.PointN(7, 0, 0, 0);
    out.Real(40, m_.papy * s);
    // A paper of height 0 (the start settings) has no aspect of its own.
    out.Real(41, m_.papy != 0 ? m_.papx / m_.papy : 1.0);
    out.Real(42, 50);
    out.Real(43, 0);
    out.Real(44, 0);
    out.Real(50, 0);
    out.Real(51, 0);
    const int vpInts[][2] = {{71, 0}, {72, 1000}, {73, 1}, {74, 3}, {75, 0}, {76, 0}, {77, 0}, {78, 0}};
    for (auto& p : vpInts) out.Int(p[0], p[1]);
    if (v_.HasHandles()) {
      out.Int(281, 0);
      out.Int(65, 1);
      out.PointN(100, 0, 0, 0);
      out.PointN(101, 1, 0, 0);
      out.PointN(102, 0, 1, 0);
      out.Int(79, 0);
      out.Real(146, 0);
    }
    if (v_.IsAC1021()) {
      // No visual style is written, so no 348 pointer to one.
      out.Int(60, 2);
      out.Int(61, 5);
      out.Int(292, 1);
      out.Int(282, 1);
      out.Real(141, 0);
      out.Real(142, 0);
      out.Int(63, 250);
      out.Int9(421, 3355443);
    }
    endTab();

    const size_t nLt = UsedCount(m_.ltps, m_.ltpn);
    TableHead("LTYPE", static_cast<int>(nLt), t);
    // Writes the dash count first and then one 49 per dash, each followed by its own 74 when the
    // version has handles. An empty pattern is a continuous line with count 0.
    auto ltype = [&](std::u16string_view name, bool nameIsFixed, std::u16string_view exp, double pl,
                     std::span<const double> pt) {
      RecordHead("LTYPE", t, "AcDbLinetypeTableRecord");
      if (nameIsFixed) out.NameAsIs(2, name);
      else out.Name(2, name);
      out.Int(70, 0);
      out.Str(3, exp);
      out.Int(72, 65);
      out.Int(73, static_cast<int>(pt.size()));
      out.Real(40, pl);
      for (double e : pt) {
        out.Real(49, e);
        if (v_.HasHandles()) out.Int(74, 0);
      }
    };
    // These two names are not in the model's list, so they are added here and do not shift the
    // line-type numbers that layers use.
    if (v_.HasHandles()) {
      ltype(u"ByBlock", true, u"", 0, {});
      ltype(u"ByLayer", true, u"", 0, {});
    }
    for (size_t i = 0; i < nLt; ++i) {
      const TDXF_Ltype& l = m_.ltps[i];
      ltype(l.nam, false, l.exp, l.pl, std::span(l.pt.data(), UsedCount(l.pt, l.n)));
    }
    endTab();

    const size_t nLay = UsedCount(m_.lays, m_.layn);
    TableHead("LAYER", static_cast<int>(nLay), t);
    for (size_t i = 0; i < nLay; ++i) {
      const TDXF_Layer& l = m_.lays[i];
      RecordHead("LAYER", t, "AcDbLayerTableRecord");
      out.NameAsIs(2, l.nam);
      out.Int(70, 0);
      // A negative colour marks a layer that is switched off, so colour 7 on a hidden layer is
      // written as -7.
      out.Int(62, l.dsp ? l.col : -l.col);
      // A line-type number outside the list names the first line type.
      const size_t lt = l.ltp >= 1 && static_cast<size_t>(l.ltp) <= nLt ? l.ltp - 1 : 0;
      if (nLt > 0) out.Name(6, m_.ltps[lt].nam);
      else out.Name(6, u"Continuous");
      if (v_.HasHandles()) {
        // Plotting is the default in DXF, so the flag is written only for layers that must not
        // plot.
        if (!l.prn) out.Int(290, 0);
        // Width 0 means none was set and becomes -3, the DXF code for the default lineweight.
        out.Int(370, l.wid != 0 ? l.wid : -3);
        // Points ahead to the placeholder object that Objects writes under the same handle.
        out.Hex(390, hplan::PlotStyle());
      }
    }
    endTab();

    const size_t nSt = UsedCount(m_.msts, m_.mstn);
    TableHead("STYLE", static_cast<int>(nSt), t);
    // Kept in a member because t is overwritten by the VIEW table further down.
    styleTable_ = t;
    standardStyle_ = 0;
    for (size_t i = 0; i < nSt; ++i) {
      const TDXF_Style& st = m_.msts[i];
      // Peek has to come before RecordHead, which takes that very handle. Only the first match
      // counts, whatever its case. If no style matches, the value stays 0 and the dimension styles
      // leave out their text-style pointer.
      if (v_.HasHandles() && standardStyle_ == 0 && UpperCaseLoc(st.nam) == u"STANDARD")
        standardStyle_ = h_.Peek();
      RecordHead("STYLE", t, "AcDbTextStyleTableRecord");
      out.Name(2, st.nam);
      out.Int(70, st.fla ? 4 : 0);
      out.Real(40, st.mh);
      out.Real(41, st.mw);
      out.Real(50, st.ang);
      out.Int(71, 0);
      out.Real(42, st.mhl);
      out.Name(3, st.fo1);
      out.Name(4, st.fo2);
      // A TrueType font is also named in extended data without its extension, so arial.ttf is
      // given there as arial.
      if (ExtractExtLower(st.fo1) == u".ttf") {
        out.Lit(1001, "ACAD");
        out.Str(1000, ChangeExt(st.fo1, u""));
        out.Int9(1071, 32817);
      }
      // Chosen by position, not by name: the annotative style must stay the second entry of the
      // list.
      if (i == 1 && v_.HasHandles()) {
        AnnotativeXdata();
      }
    }
    endTab();

    TableHead("VIEW", 0, t);
    endTab();
    TableHead("UCS", 0, t);
    endTab();

    // Every application name used with code 1001 in these tables has to be registered here. The
    // count passed to TableHead is a literal, so change it together with this list.
    static const char16_t* const kApps[] = {u"ACAD",           u"ACAD_PSEXT",          u"AcadAnnoPO",
                                            u"AcadAnnotative", u"ACAD_DSTYLE_DIMJAG",  u"ACAD_DSTYLE_DIMTALN",
                                            u"ACAD_MLEADERVER"};
    TableHead("APPID", 7, t);
    for (const char16_t* a : kApps) {
      RecordHead("APPID", t, "AcDbRegAppTableRecord");
      out.Name(2, a);
      out.Int(70, 0);
    }
    endTab();

    TableHead("DIMSTYLE", 2, t);
    if (v_.HasHandles()) {
      out.Lit(100, "AcDbDimStyleTable");
      out.Int(71, 2);
      // Announces the two records before they exist. They take the next two handles, so nothing
      // may call Take between here and the loop: with 40 next, they are 40 and 41 in hex.
      out.Hex(340, h_.Peek());
      out.Hex(340, h_.Peek() + 1);
    }
    for (int k = 0; k < 2; ++k) {
      const bool anno = k == 1;
      // Dimension styles carry their handle under 105, because code 5 has another meaning in this
      // record.
      RecordHead("DIMSTYLE", t, "AcDbDimStyleTableRecord", 105);
      if (anno) out.Name(2, u"Annotative");
      else out.Lit(2, "ISO-25");
      out.Int(70, 0);
      if (v_.IsAC1009())
        for (int c = 3; c <= 7; ++c) out.Lit(c, "");
      // The ISO-25 style omits the overall scale in versions with handles, which leaves it to the
      // reader's default. The annotative style always states 0.
      if (v_.IsAC1009() || anno) out.Lit(40, anno ? "0.0" : "1.0");
      out.Lit(41, "2.5");
      out.Lit(42, "0.625");
      out.Lit(43, "3.75");
      out.Lit(44, "1.25");
      if (v_.HasHandles()) {
        out.Int(73, 0);
        out.Int(74, 0);
        out.Int(77, 1);
        out.Int(78, 8);
      } else {
        for (int c = 45; c <= 48; ++c) out.Lit(c, "0.0");
      }
      out.Lit(140, "2.5");
      out.Lit(141, "2.5");
      if (v_.IsAC1009()) out.Lit(142, anno ? "2.5" : "0.03937007874016");
      out.Lit(143, anno ? "0.03937007874016" : "2.5");
      if (v_.IsAC1009()) {
        out.Lit(144, "1.0");
        out.Lit(145, "0.0");
        out.Lit(146, "1.0");
      }
      out.Lit(147, "0.625");
      if (v_.HasHandles()) {
        const int ints[][2] = {{171, 3}, {172, 1}, {271, 2}, {272, 2}, {274, 3}, {278, 44}, {283, 0}, {284, 8}};
        for (auto& p : ints) out.Int(p[0], p[1]);
        // The text style of the dimensions: the "Standard" record.
        if (standardStyle_ != 0) out.Hex(340, standardStyle_);
        // Extended data comes last in the record, after the text-style pointer.
        if (anno) {
          AnnotativeXdata();
          out.Lit(1001, "ACAD_DSTYLE_DIMJAG");
          out.Int(1070, 388);
          out.Lit(1040, "1.5");
          out.Lit(1001, "ACAD_DSTYLE_DIMTALN");
          out.Int(1070, 392);
          out.Int(1070, 0);
        }
      } else {
        // The array index is added to the first code, so the last two values, 1 and 8, go out as
        // 77 and 78. These are the values the branch with handles writes for the same codes.
        const int i71[] = {0, 0, 0, 0, 0, 0, 1, 8};
        for (int c = 0; c < 8; ++c) out.Int(71 + c, i71[c]);
        const int i170[] = {0, 3, 1, 0, 0, 0, 0, 0, 0};
        for (int c = 0; c < 9; ++c) out.Int(170 + c, i170[c]);
      }
    }
    endTab();

    // Block records exist only in versions with handles. Otherwise the section ends here and
    // hnBlk_ is left as it was.
    if (!v_.HasHandles()) return;
    TableHead("BLOCK_RECORD", 2, t);
    // Blocks and Objects work out record handles from this one. The records below must therefore
    // keep their order: model space, first paper space, further paper spaces, then block
    // definitions.
    hnBlk_ = t;
    auto rec = [&](std::u16string_view name, bool symbol, int32_t layout) {
      RecordHead("BLOCK_RECORD", t, "AcDbBlockTableRecord");
      if (symbol) out.Name(2, name);
      else out.NameAsIs(2, name);
      // Ties a space to its LAYOUT object. Block definitions have no layout and pass 0.
      out.Hex(340, layout);
      if (v_.IsAC1021()) {
        out.Int(70, 0);
        out.Int(280, 1);
        out.Int(281, 0);
      }
    };
    rec(u"*Model_Space", false, hplan::ModelLayout());
    rec(u"*Paper_Space", false, hplan::PaperLayout(1));
    // The names count from 0 but start at the second layout. With four layouts, *Paper_Space0 to
    // *Paper_Space2 belong to layouts 2 to 4.
    for (int k = 0; k <= m_.Ltn - 2; ++k) rec(u"*Paper_Space" + IntStr(k), false, hplan::PaperLayout(k + 2));
    const size_t nDefs = UsedCount(m_.deBlockDef, m_.deBlockDefN);
    for (size_t i = 0; i < nDefs; ++i) rec(m_.deBlockDef[i].nam, true, 0);
    endTab();
  });
}

// Writes one complete block: opening frame, the entities in the given order, closing frame. A null
// ents gives an empty block. Both frames and the entities receive the same owner record.
void Writer::BlockFrame(std::u16string_view name, bool nameIsSymbol, int32_t rec, bool paper1, const TDXF_EntLists* ents,
                        std::span<const TDXF_EntNo> order, int pass) {
  auto frame = [&](const char* type, const char* marker) {
    out.Lit(0, type);
    // Unlike RecordHead, this takes and writes a handle in every version, so each block uses two
    // besides those of its entities.
    out.Hex(5, h_.Take());
    if (v_.HasHandles()) {
      out.Hex(330, rec);
      out.Lit(100, "AcDbEntity");
    }
    // Code 67 marks paper space. Blocks sets it for the first paper space only.
    if (paper1) out.Int(67, 1);
    out.Lit(8, "0");
    if (v_.HasHandles()) out.Lit(100, marker);
  };
  frame("BLOCK", "AcDbBlockBegin");
  auto nm = [&](int code) {
    if (nameIsSymbol) out.Name(code, name);
    else out.NameAsIs(code, name);
  };
  // The block name is required twice, under 2 and again under 3, and both must be spelled the same
  // way.
  nm(2);
  out.Int(70, 0);
  out.Point3(0, 0, 0);
  nm(3);
  out.Lit(1, "");
  if (ents)
    for (const TDXF_EntNo& e : order) Entry(*ents, e, pass, rec);
  frame("ENDBLK", "AcDbBlockEnd");
}

// Writes the blocks in the order in which Tables wrote their records, so that each handle worked
// out from hnBlk_ meets its own record. Model space and the first paper space stay empty here,
// while further paper spaces and block definitions carry their entities.
void Writer::Blocks() {
  const int ltn = m_.Ltn;
  // The drawing-order entries of every further paper space, grouped once.
  std::vector<std::vector<TDXF_EntNo>> bySpace(ltn >= 2 ? ltn + 1 : 0);
  const TDXF_EntLists model = m_.Target(-1);
  const size_t n = UsedCount(m_.deNo, m_.deNoN);
  for (size_t i = 0; i < n && !bySpace.empty(); ++i) {
    const int spc = SpcOf(model, m_.deNo[i]);
    // Spaces 0 and 1 are left out because their blocks are written empty. Appending in list order
    // keeps the drawing order within each space.
    if (spc >= 2 && spc <= ltn) bySpace[spc].push_back(m_.deNo[i]);
  }
  out.Section("BLOCKS", [&] {
    BlockFrame(u"*Model_Space", false, hplan::ModelSpaceRec(hnBlk_), false, nullptr, {}, 0);
    BlockFrame(u"*Paper_Space", false, hplan::PaperSpaceRec(hnBlk_), true, nullptr, {}, 0);
    // Space a is named with a - 2, so space 2 becomes *Paper_Space0, as in its block record.
    for (int a = 2; a <= ltn; ++a)
      BlockFrame(u"*Paper_Space" + IntStr(a - 2), false, hplan::PaperSpaceKRec(hnBlk_, a - 2), false, &model,
                 bySpace[a], a);
    const size_t nDefs = UsedCount(m_.deBlockDef, m_.deBlockDefN);
    for (size_t i = 0; i < nDefs; ++i) {
      TDXF_BlockDef& d = m_.deBlockDef[i];
      const TDXF_EntLists L = TDXFmodel::ListsOf(d);
      // The definition's position selects its record, so this loop must run over the same list in
      // the same order as the one in Tables.
      BlockFrame(d.nam, true, hplan::BlockDefRec(hnBlk_, ltn, static_cast<int>(i)), false, &L,
                 std::span(d.dmNo.data(), UsedCount(d.dmNo, d.dmNoN)), 0);
    }
  });
}

}  // namespace qm::dxf
