// The OBJECTS section: dictionaries, layouts, image definitions.
#include "dxf/SaveWriter.h"

namespace qm::dxf {

namespace {
// The dictionary key and the name inside the LAYOUT object are both built from this prefix plus
// the layout number, so the two always match.
const char16_t kLayoutName[] = u"レイアウト";
}

// Writes the handle twice, first in the reactor group and then as the plain owner pointer. Callers
// pass the owning dictionary and call this directly after the object's own handle.
void Writer::Reactors(int32_t to) {
  out.Lit(102, "{ACAD_REACTORS");
  out.Hex(330, to);
  out.Lit(102, "}");
  out.Hex(330, to);
}

// Covers only the plot-settings half of a LAYOUT object, so LayoutPart has to follow it. Margins,
// offsets and plot window are zero and the scale is 1:1, which leaves paper size, flags and plot
// type to the caller.
void Writer::PlotSettings(double w, double h, int flags, int plotType) {
  out.Lit(100, "AcDbPlotSettings");
  out.Lit(1, "");
  out.Lit(2, "none_device");
  out.Lit(4, "");
  out.Lit(6, "");
  for (int c = 40; c <= 43; ++c) out.Real(c, 0);
  out.Real(44, w);
  out.Real(45, h);
  for (int c = 46; c <= 49; ++c) out.Real(c, 0);
  out.Real(140, 0);
  out.Real(141, 0);
  out.Real(142, 1);
  out.Real(143, 1);
  out.Int(70, flags);
  out.Int(72, 1);
  out.Int(73, 0);
  out.Int(74, plotType);
  out.Lit(7, "");
  out.Int(75, 16);
  out.Real(147, 1);
  out.Real(148, 0);
  out.Real(149, 0);
}

// rec is the block record that holds the layout's entities. It goes out last as a second 330,
// after the owner pointer that Reactors wrote in front of the first subclass marker.
void Writer::LayoutPart(std::u16string_view name, int tab, int32_t rec) {
  out.Lit(100, "AcDbLayout");
  out.NameAsIs(1, name);
  out.Int(70, 1);
  out.Int(71, tab);
  out.Point2(0, 0);
  out.PointN(1, m_.papx, m_.papy);
  out.PointN(2, 0, 0, 0);
  out.PointN(4, m_.MinWx, m_.MinWy, 0);
  out.PointN(5, m_.MaxWx, m_.MaxWy, 0);
  out.Real(146, 0);
  out.PointN(3, 0, 0, 0);
  out.PointN(6, 1, 0, 0);
  out.PointN(7, 0, 1, 0);
  out.Int(76, 0);
  out.Hex(330, rec);
}

void Writer::Objects() {
  if (!v_.HasObjects()) return;
  const int ltn = m_.Ltn;
  const int32_t root = hplan::RootDict(ltn);
  const size_t nFiles = UsedCount(m_.deFList, m_.deFListN);
  const bool images = nFiles > 0;

  // Image entities that were written as IMAGE, in block-definition order
  // first, then drawing order; each with the file it names.
  struct Img {
    int32_t hnd;
    int file;
  };
  std::vector<Img> imgs;
  if (images) {
    auto collect = [&](const std::vector<TDXF_EntNo>& order, int32_t count, std::vector<TDXF_Image>& list,
                       int32_t listN) {
      const size_t k = UsedCount(order, count), nl = UsedCount(list, listN);
      for (size_t i = 0; i < k; ++i) {
        const TDXF_EntNo& e = order[i];
        // An order entry of another kind, or one whose index lies outside the image list, is
        // passed over, so the lookup below stays in range.
        if (e.tp != kDxfEntImage || e.no < 0 || static_cast<size_t>(e.no) >= nl) continue;
        const TDXF_Image& r = list[e.no];
        if (r.hnd <= 0) continue;  // not written in this save
        const int f = FileIndexOf(r.fna);
        if (f >= 0) imgs.push_back({r.hnd, f});
      }
    };
    const size_t nDefs = UsedCount(m_.deBlockDef, m_.deBlockDefN);
    for (size_t i = 0; i < nDefs; ++i) {
      TDXF_BlockDef& d = m_.deBlockDef[i];
      collect(d.dmNo, d.dmNoN, d.dmImag, d.dmImagN);
    }
    collect(m_.deNo, m_.deNoN, m_.deImag, m_.deImagN);
  }

  out.Section("OBJECTS", [&] {
    // The root dictionary names four dictionaries that are written later. They get the handles c
    // to c + 3 from the dict calls below, so those calls must keep this order and no other Take
    // may come between.
    const int32_t c = h_.Peek();
    out.Lit(0, "DICTIONARY");
    out.Hex(5, root);
    out.Lit(330, "0");
    out.Lit(100, "AcDbDictionary");
    out.Int(281, 1);
    auto entry = [&](std::u16string_view key, int32_t hnd) {
      out.NameAsIs(3, key);
      out.Hex(350, hnd);
    };
    entry(u"ACAD_COLOR", c);
    entry(u"ACAD_GROUP", c + 1);
    entry(u"ACAD_LAYOUT", c + 2);
    entry(u"ACAD_PLOTSTYLENAME", c + 3);
    if (images) {
      entry(u"ACAD_IMAGE_DICT", hplan::ImageDict(ltn));
      entry(u"ACAD_IMAGE_VARS", hplan::ImageVars(ltn));
    }
    for (const Img& im : imgs) {
      out.Lit(0, "IMAGEDEF_REACTOR");
      // The reactor's handle is the image's plus one: image 50 has reactor 51 in hex. It is not
      // taken from the counter, so that number must stay reserved for it when the image is
      // written.
      out.Hex(5, im.hnd + 1);
      out.Hex(330, im.hnd);
      out.Lit(100, "AcDbRasterImageDefReactor");
      out.Int9(90, 2);
      out.Hex(330, im.hnd);
    }
    // Leaves the dictionary open: entry calls that follow add to the one begun last. The returned
    // handle serves its members as owner.
    auto dict = [&](const char* type) {
      const int32_t hnd = h_.Take();
      out.Lit(0, type);
      out.Hex(5, hnd);
      Reactors(root);
      out.Lit(100, "AcDbDictionary");
      out.Int(281, 1);
      return hnd;
    };
    dict("DICTIONARY");
    dict("DICTIONARY");
    const int32_t layouts = dict("DICTIONARY");
    entry(u"Model", hplan::ModelLayout());
    for (int i = 1; i <= ltn; ++i) entry(kLayoutName + IntStr(i), hplan::PaperLayout(i));
    const int32_t plot = dict("ACDBDICTIONARYWDFLT");
    entry(u"Normal", hplan::PlotStyle());
    // The default entry belongs to a second subclass, so it must come after all ordinary entries
    // of this dictionary.
    out.Lit(100, "AcDbDictionaryWithDefault");
    out.Hex(340, hplan::PlotStyle());

    out.Lit(0, "ACDBPLACEHOLDER");
    out.Hex(5, hplan::PlotStyle());
    Reactors(plot);

    out.Lit(0, "LAYOUT");
    out.Hex(5, hplan::ModelLayout());
    Reactors(layouts);
    PlotSettings(m_.papx, m_.papy, 11952, 0);
    // The record handles are derived from hnBlk_, which Tables sets, so Tables has to run before
    // this section is written.
    LayoutPart(u"Model", 0, hplan::ModelSpaceRec(hnBlk_));
    for (int i = 1; i <= ltn; ++i) {
      double w = m_.papx, hgt = m_.papy;
      // With one paper space only layout 1 has the real paper size. With a layout per frame,
      // layout i takes the size of frame i - 1: x1 = 10 and x2 = 430 give a width of 420. A layout
      // without a frame stays 0 by 0.
      if (m_.Spa == 1 && i == 2) {
        w = hgt = 0;
      } else if (m_.Spa == 2) {
        w = hgt = 0;
        if (static_cast<size_t>(i) <= UsedCount(m_.zw_w, m_.zw_wn)) {
          const TJwZumenWakuWork& f = m_.zw_w[i - 1];
          w = f.x2 - f.x1;
          hgt = f.y2 - f.y1;
        }
      }
      out.Lit(0, "LAYOUT");
      out.Hex(5, hplan::PaperLayout(i));
      Reactors(layouts);
      PlotSettings(w, hgt, 688, 5);
      LayoutPart(kLayoutName + IntStr(i), i, hplan::SpaceOwner(hnBlk_, i));
    }

    // Leaves only the lambda. The image objects below must be written under the same condition as
    // their two root entries above, or those would point at nothing.
    if (!images) return;
    out.Lit(0, "DICTIONARY");
    out.Hex(5, hplan::ImageDict(ltn));
    Reactors(root);
    out.Lit(100, "AcDbDictionary");
    out.Int(281, 1);
    for (size_t i = 0; i < nFiles; ++i) entry(ExtractName(m_.deFList[i].dst), m_.deFList[i].hnd);

    out.Lit(0, "RASTERVARIABLES");
    out.Hex(5, hplan::ImageVars(ltn));
    Reactors(root);
    out.Lit(100, "AcDbRasterVariables");
    out.Int9(90, 0);
    out.Int(70, 1);
    out.Int(71, 1);
    out.Int(72, 1);

    for (size_t i = 0; i < nFiles; ++i) {
      const TDXF_FileNameList& f = m_.deFList[i];
      out.Lit(0, "IMAGEDEF");
      out.Hex(5, f.hnd);
      out.Lit(102, "{ACAD_REACTORS");
      out.Hex(330, hplan::ImageDict(ltn));
      // An image definition lists the reactor of every image that shows its file. If images 50 and
      // 60 (hex) share one file, 51 and 61 are listed here.
      for (const Img& im : imgs)
        if (im.file == static_cast<int>(i)) out.Hex(330, im.hnd + 1);
      out.Lit(102, "}");
      out.Hex(330, hplan::ImageDict(ltn));
      out.Lit(100, "AcDbRasterImageDef");
      out.Int9(90, 0);
      out.Str(1, ExtractName(f.dst));
      out.Point2(f.ix, f.iy);
      // Size of one pixel: a width of 100 spread over 400 pixels gives 0.25.
      out.Real(11, f.sx / f.ix);
      out.Real(21, f.sy / f.iy);
      out.Int(280, 1);
      out.Int(281, 0);
    }
  });
}

}  // namespace qm::dxf
