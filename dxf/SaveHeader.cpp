// The HEADER section: every variable in one fixed order, each version its subset.
#include <numbers>

#include "dxf/SaveWriter.h"

namespace qm::dxf {

namespace {
// Which versions write a variable.
enum Mask : unsigned { k09 = 1, k15 = 2, k21 = 4, kAll = 7, k15up = 6 };
// Days from the Julian day origin to 1899-12-30 00:00.
constexpr double kJulianOffset = 2415018.5;
// Universal time of the dates: a fixed nine hours before local time.
constexpr double kUtcShift = 0.375;
}  // namespace

// The scale of the first layout when Spa is set and there is a layout, otherwise the drawing's
// pscale. The header's extents, limits and line type scale all use it.
double Writer::OutScale() const {
  if (m_.Spa == 0 || m_.deLgp.empty()) return m_.pscale;
  return m_.deLgp[0].sc;
}

// Works out the last handle of the file before the handles are given out, because the header comes
// first and has to name the next free one. It starts from the current counter and adds up what
// each later writer takes, so a change to the handles of any writer must be made here too. It also
// stores the handles of the image files.
int32_t Writer::CalcHandSeed() {
  const int ltn = m_.Ltn;
  int64_t n = h_.Peek() + hplan::ReservedFixed(ltn);
  // Table records are counted only for versions where HasHandles is true.
  if (v_.HasHandles())
    n += hplan::TableHandles(m_.ltpn, m_.layn, m_.mstn, ltn, m_.deBlockDefN);
  n += hplan::StdBlockHandles(ltn);
  // Counts the handles of one entity list, used for each block definition and for the main list. A
  // line, an image and a polyline with 4 vertices make 3 for the entries, 1 more for the image and
  // 5 more for the polyline: 9. Entries that won't be written count as well, which is why the
  // entity writers use up handles for them.
  auto entries = [&](const std::vector<TDXF_EntNo>& order, int32_t count, const std::vector<TDXF_PLine>& pl,
                     int32_t plN) {
    const size_t k = UsedCount(order, count);
    n += static_cast<int64_t>(k);
    for (size_t i = 0; i < k; ++i) {
      const TDXF_EntNo& e = order[i];
      // The second handle is the one the image takes for its reactor.
      if (e.tp == kDxfEntImage) n += 1;
      // One for each vertex and one for SEQEND, on top of the entry's own. The index is checked
      // before the list is read, and an entry pointing outside it counts as one.
      if (e.tp == kDxfEntPLine && e.no >= 0 && static_cast<size_t>(e.no) < UsedCount(pl, plN))
        n += std::max(pl[e.no].vn, 0) + 1;
    }
  };
  const size_t nDefs = UsedCount(m_.deBlockDef, m_.deBlockDefN);
  for (size_t i = 0; i < nDefs; ++i) {
    const TDXF_BlockDef& d = m_.deBlockDef[i];
    // Two handles for the definition itself, besides those of its entities.
    n += 2;
    entries(d.dmNo, d.dmNoN, d.dmPLin, d.dmPLinN);
  }
  entries(m_.deNo, m_.deNoN, m_.dePLin, m_.dePLinN);
  if (v_.HasObjects()) {
    n += hplan::ObjectHandlesBeforeImages();
    const size_t nf = UsedCount(m_.deFList, m_.deFListN);
    // An IMAGE names its file's handle long before that object is written, so the number is fixed
    // in advance. With n at 256 the first file gets 257. This holds only as long as the objects
    // are written in list order, straight after those counted just before.
    for (size_t i = 0; i < nf; ++i) m_.deFList[i].hnd = static_cast<int32_t>(++n);
  }
  return static_cast<int32_t>(n);
}

// Dates given in the options win over those of the source file. The variables go out in the order
// of the calls below, each with the versions that get it as a mask.
void Writer::Header() {
  const TDateTime c = opt_.createDate ? *opt_.createDate : FileCreateDate(src_);
  const TDateTime w = opt_.writeDate ? *opt_.writeDate : FileWriteDate(src_);
  const double s = OutScale();
  // Exactly one bit is set: k15up is 6, so it meets k21 (4) and k15 (2) but not k09 (1).
  const unsigned mine = v_.IsAC1009() ? k09 : v_.IsAC1021() ? k21 : k15;

  out.Section("HEADER", [&] {
    // Writes the name only when this version has the variable and tells the caller whether a value
    // must follow. Going through it keeps a name from standing without its value or a value
    // without its name.
    auto var = [&](unsigned mask, const char* name) {
      if (!(mask & mine)) return false;
      out.Lit(9, name);
      return true;
    };
    auto I = [&](unsigned mask, const char* name, int code, int v) {
      if (var(mask, name)) out.Int(code, v);
    };
    auto R = [&](unsigned mask, const char* name, int code, double v) {
      if (var(mask, name)) out.Real(code, v);
    };
    auto L = [&](unsigned mask, const char* name, int code, const char* v) {
      if (var(mask, name)) out.Lit(code, v);
    };
    auto P3 = [&](unsigned mask, const char* name, double x, double y, double z) {
      if (var(mask, name)) out.Point3(x, y, z);
    };
    auto P2 = [&](unsigned mask, const char* name, double x, double y) {
      if (var(mask, name)) out.Point2(x, y);
    };
    // Several variables that share their codes and value.
    auto In = [&](unsigned mask, std::initializer_list<const char*> names, int code, int v) {
      // The names are written in the order listed, so a group can hold only variables that are
      // neighbours in the file.
      for (const char* nm : names) I(mask, nm, code, v);
    };
    auto Rn = [&](unsigned mask, std::initializer_list<const char*> names, int code, double v) {
      for (const char* nm : names) R(mask, nm, code, v);
    };
    auto Ln = [&](unsigned mask, std::initializer_list<const char*> names, int code, const char* v) {
      for (const char* nm : names) L(mask, nm, code, v);
    };
    auto P3n = [&](unsigned mask, std::initializer_list<const char*> names, double x, double y, double z) {
      for (const char* nm : names) P3(mask, nm, x, y, z);
    };

    L(kAll, "$ACADVER", 1, v_.IsAC1009() ? "AC1009" : v_.IsAC1021() ? "AC1021" : "AC1015");
    I(k15up, "$ACADMAINTVER", 70, v_.IsAC1021() ? 25 : 20);
    L(kAll, "$DWGCODEPAGE", 3, "ANSI_932");
    L(k21, "$LASTSAVEDBY", 1, "Tolvan");
    P3(kAll, "$INSBASE", 0, 0, 0);
    // The extents are scaled to output units. The same factor goes into the limits and the line
    // type scale, so they stay in step: paper 420 wide at scale 10 gives a limit of 4200.
    P3(kAll, "$EXTMIN", m_.MinWx * s, m_.MinWy * s, 0);
    P3(kAll, "$EXTMAX", m_.MaxWx * s, m_.MaxWy * s, 0);
    P2(kAll, "$LIMMIN", 0, 0);
    P2(kAll, "$LIMMAX", m_.papx * s, m_.papy * s);
    I(kAll, "$ORTHOMODE", 70, 0);
    In(kAll, {"$REGENMODE", "$FILLMODE"}, 70, 1);
    In(kAll, {"$QTEXTMODE", "$MIRRTEXT"}, 70, 0);
    I(k09, "$DRAGMODE", 70, 2);
    // Dash lengths grow with the drawing; with a fixed 1 the patterns would look too fine at a
    // large scale.
    R(kAll, "$LTSCALE", 40, s);
    I(k09, "$OSMODE", 70, 37);
    I(kAll, "$ATTMODE", 70, 1);
    R(kAll, "$TEXTSIZE", 40, 2.5);
    R(kAll, "$TRACEWID", 40, 1);
    // The same name that TEXT falls back to when its style index is outside the list.
    if (var(kAll, "$TEXTSTYLE")) out.Name(7, u"Standard");
    // The standard layer, which is also where LayerName puts records without a valid layer.
    L(kAll, "$CLAYER", 8, "0");
    if (var(kAll, "$CELTYPE")) out.Name(6, u"ByLayer");
    // Colour 256 means by layer.
    I(kAll, "$CECOLOR", 62, 256);
    R(k15up, "$CELTSCALE", 40, 1);
    I(k15up, "$DISPSILH", 70, 0);
    // From here on come the current dimension settings, in the metric measures of the ISO-25 style
    // named further down. They are fixed and don't follow the output scale.
    R(kAll, "$DIMSCALE", 40, 1);
    R(kAll, "$DIMASZ", 40, 2.5);
    R(kAll, "$DIMEXO", 40, 0.625);
    R(kAll, "$DIMDLI", 40, 3.75);
    Rn(kAll, {"$DIMRND", "$DIMDLE"}, 40, 0);
    R(kAll, "$DIMEXE", 40, 1.25);
    Rn(kAll, {"$DIMTP", "$DIMTM"}, 40, 0);
    Rn(kAll, {"$DIMTXT", "$DIMCEN"}, 40, 2.5);
    R(kAll, "$DIMTSZ", 40, 0);
    In(kAll, {"$DIMTOL", "$DIMLIM", "$DIMTIH", "$DIMTOH", "$DIMSE1", "$DIMSE2"}, 70, 0);
    I(kAll, "$DIMTAD", 70, 1);
    I(kAll, "$DIMZIN", 70, 8);
    L(kAll, "$DIMBLK", 1, "");
    In(kAll, {"$DIMASO", "$DIMSHO"}, 70, 1);
    Ln(kAll, {"$DIMPOST", "$DIMAPOST"}, 1, "");
    I(kAll, "$DIMALT", 70, 0);
    I(kAll, "$DIMALTD", 70, 3);
    // One divided by 25.4, which turns millimetres into inches for the alternate units.
    R(kAll, "$DIMALTF", 40, 0.03937007874016);
    R(kAll, "$DIMLFAC", 40, 1);
    I(kAll, "$DIMTOFL", 70, 1);
    R(kAll, "$DIMTVP", 40, 0);
    In(kAll, {"$DIMTIX", "$DIMSOXD", "$DIMSAH"}, 70, 0);
    Ln(kAll, {"$DIMBLK1", "$DIMBLK2"}, 1, "");
    L(kAll, "$DIMSTYLE", 2, "ISO-25");
    In(kAll, {"$DIMCLRD", "$DIMCLRE", "$DIMCLRT"}, 70, 0);
    R(kAll, "$DIMTFAC", 40, 1);
    R(kAll, "$DIMGAP", 40, 0.625);
    // Dimension variables that AC1009 doesn't have, hence the narrower mask; those for AC1021
    // alone follow them.
    In(k15up, {"$DIMJUST", "$DIMSD1", "$DIMSD2", "$DIMTOLJ"}, 70, 0);
    I(k15up, "$DIMTZIN", 70, 8);
    In(k15up, {"$DIMALTZ", "$DIMALTTZ", "$DIMUPT"}, 70, 0);
    In(k15up, {"$DIMDEC", "$DIMTDEC", "$DIMALTU"}, 70, 2);
    I(k15up, "$DIMALTTD", 70, 3);
    L(k15up, "$DIMTXSTY", 7, "Standard");
    In(k15up, {"$DIMAUNIT", "$DIMADEC"}, 70, 0);
    R(k15up, "$DIMALTRND", 40, 0);
    I(k15up, "$DIMAZIN", 70, 0);
    // The decimal separator is given as a character code: 44 is the comma.
    I(k15up, "$DIMDSEP", 70, 44);
    I(k15up, "$DIMATFIT", 70, 3);
    I(k15up, "$DIMFRAC", 70, 0);
    L(k15up, "$DIMLDRBLK", 1, "");
    I(k15up, "$DIMLUNIT", 70, 2);
    // Line weight -2 means by block, the same code that Style370 writes.
    In(k15up, {"$DIMLWD", "$DIMLWE"}, 70, -2);
    I(k15up, "$DIMTMOVE", 70, 0);
    R(k21, "$DIMFXL", 40, 1);
    I(k21, "$DIMFXLON", 70, 0);
    // Angles of this kind are in radians: pi/4 is 45 degrees.
    R(k21, "$DIMJOGANG", 40, std::numbers::pi / 4);
    In(k21, {"$DIMTFILL", "$DIMTFILLCLR", "$DIMARCSYM"}, 70, 0);
    Ln(k21, {"$DIMLTYPE", "$DIMLTEX1", "$DIMLTEX2"}, 6, "");
    I(kAll, "$LUNITS", 70, 2);
    I(kAll, "$LUPREC", 70, 4);
    R(kAll, "$SKETCHINC", 40, 1);
    R(kAll, "$FILLETRAD", 40, 0);
    In(kAll, {"$AUNITS", "$AUPREC"}, 70, 0);
    L(kAll, "$MENU", 1, ".");
    Rn(kAll, {"$ELEVATION", "$PELEVATION", "$THICKNESS"}, 40, 0);
    I(kAll, "$LIMCHECK", 70, 0);
    I(k09, "$BLIPMODE", 70, 0);
    Rn(kAll, {"$CHAMFERA", "$CHAMFERB"}, 40, 0);
    Rn(k15up, {"$CHAMFERC", "$CHAMFERD"}, 40, 0);
    I(kAll, "$SKPOLY", 70, 0);
    // The dates count days from 1899-12-30 and the file wants Julian days: day 2, which is
    // 1900-01-01, becomes 2415020.5. The time of day stays in the fraction.
    R(kAll, "$TDCREATE", 40, c + kJulianOffset);
    // Takes off 0.375 of a day, which is 9 hours: noon local time becomes 03:00 universal time.
    R(k15up, "$TDUCREATE", 40, c + kJulianOffset - kUtcShift);
    R(kAll, "$TDUPDATE", 40, w + kJulianOffset);
    R(k15up, "$TDUUPDATE", 40, w + kJulianOffset - kUtcShift);
    // The time between creation and last write, in days: 1.5 stands for 36 hours. Both dates share
    // the same origin, so no offset is needed.
    Rn(kAll, {"$TDINDWG", "$TDUSRTIMER"}, 40, w - c);
    I(kAll, "$USRTIMER", 70, 1);
    R(kAll, "$ANGBASE", 50, 0);
    // Point mode 0 draws a POINT as a plain dot, which is how the points written in that form
    // appear.
    In(kAll, {"$ANGDIR", "$PDMODE"}, 70, 0);
    Rn(kAll, {"$PDSIZE", "$PLINEWID"}, 40, 0);
    I(k09, "$COORDS", 70, 1);
    I(kAll, "$SPLFRAME", 70, 0);
    I(kAll, "$SPLINETYPE", 70, 6);
    I(kAll, "$SPLINESEGS", 70, 8);
    I(k09, "$ATTDIA", 70, 0);
    // AC1009 files may come without handles, so the header has to say that they are present;
    // HeadOpen writes group 5 for that version too.
    In(k09, {"$ATTREQ", "$HANDLING"}, 70, 1);
    // The seed must lie above each handle in use, so it is the last one plus 1; the sum is done in
    // 64 bits to keep it from overflowing. The call also gives the image files their handles, so
    // it has to stay ahead of the entities.
    if (var(kAll, "$HANDSEED")) out.Hex(5, int64_t(CalcHandSeed()) + 1);
    In(kAll, {"$SURFTAB1", "$SURFTAB2", "$SURFTYPE", "$SURFU", "$SURFV"}, 70, 6);
    L(k15up, "$UCSBASE", 2, "");
    L(kAll, "$UCSNAME", 2, "");
    P3(kAll, "$UCSORG", 0, 0, 0);
    P3(kAll, "$UCSXDIR", 1, 0, 0);
    P3(kAll, "$UCSYDIR", 0, 1, 0);
    L(k15up, "$UCSORTHOREF", 2, "");
    I(k15up, "$UCSORTHOVIEW", 70, 0);
    P3n(k15up, {"$UCSORGTOP", "$UCSORGBOTTOM", "$UCSORGLEFT", "$UCSORGRIGHT", "$UCSORGFRONT", "$UCSORGBACK"}, 0, 0,
        0);
    L(k15up, "$PUCSBASE", 2, "");
    L(kAll, "$PUCSNAME", 2, "");
    P3(kAll, "$PUCSORG", 0, 0, 0);
    P3(kAll, "$PUCSXDIR", 1, 0, 0);
    P3(kAll, "$PUCSYDIR", 0, 1, 0);
    L(k15up, "$PUCSORTHOREF", 2, "");
    I(k15up, "$PUCSORTHOVIEW", 70, 0);
    P3n(k15up,
        {"$PUCSORGTOP", "$PUCSORGBOTTOM", "$PUCSORGLEFT", "$PUCSORGRIGHT", "$PUCSORGFRONT", "$PUCSORGBACK"}, 0, 0,
        0);
    In(kAll, {"$USERI1", "$USERI2", "$USERI3", "$USERI4", "$USERI5"}, 70, 0);
    Rn(kAll, {"$USERR1", "$USERR2", "$USERR3", "$USERR4", "$USERR5"}, 40, 0);
    I(kAll, "$WORLDVIEW", 70, 1);
    I(kAll, "$SHADEDGE", 70, 3);
    I(kAll, "$SHADEDIF", 70, 70);
    // With 1 the drawing opens in model space and not in a layout.
    I(kAll, "$TILEMODE", 70, 1);
    I(kAll, "$MAXACTVP", 70, 64);
    P3(k15up, "$PINSBASE", 0, 0, 0);
    I(kAll, "$PLIMCHECK", 70, 0);
    // Paper space extents and limits are constants here and aren't taken from the drawing.
    P3n(kAll, {"$PEXTMIN", "$PEXTMAX"}, 0, 0, 0);
    P2(kAll, "$PLIMMIN", 0, 0);
    P2(kAll, "$PLIMMAX", 12, 9);
    I(kAll, "$UNITMODE", 70, 0);
    I(kAll, "$VISRETAIN", 70, 1);
    I(kAll, "$PLINEGEN", 70, 0);
    I(kAll, "$PSLTSCALE", 70, 1);
    I(k15up, "$TREEDEPTH", 70, 3020);
    L(k15up, "$CMLSTYLE", 2, "Standard");
    I(k15up, "$CMLJUST", 70, 0);
    R(k15up, "$CMLSCALE", 40, 20);
    In(k15up, {"$PROXYGRAPHICS", "$MEASUREMENT"}, 70, 1);
    // New objects take their line weight from the layer, which is -1 in the file.
    I(k15up, "$CELWEIGHT", 370, -1);
    In(k15up, {"$ENDCAPS", "$JOINSTYLE"}, 280, 0);
    I(k15up, "$LWDISPLAY", 290, 0);
    // Unit 4 is the millimetre, in line with the metric setting of $MEASUREMENT above.
    I(k15up, "$INSUNITS", 70, 4);
    Ln(k15up, {"$HYPERLINKBASE", "$STYLESHEET"}, 1, "");
    I(k15up, "$XEDIT", 290, 1);
    I(k15up, "$CEPSNTYPE", 380, 0);
    I(k15up, "$PSTYLEMODE", 290, 1);
    // Both identifiers are constants, so they can't be used to tell one saved file from another.
    L(k15up, "$FINGERPRINTGUID", 2, "{6019E739-C788-4E54-93F8-ECD6D3CB3CA4}");
    L(k15up, "$VERSIONGUID", 2, "{B40E65E2-8CF7-4087-AAED-9AA55CE0143C}");
    I(k15up, "$EXTNAMES", 290, 1);
    R(k15up, "$PSVPSCALE", 40, 0);
    I(k15up, "$OLESTARTUP", 290, 0);
    // Nearly all that follows is for AC1021 alone, with fixed values that don't depend on the
    // drawing.
    I(k21, "$SORTENTS", 280, 127);
    I(k21, "$INDEXCTL", 280, 0);
    I(k21, "$HIDETEXT", 280, 1);
    I(k21, "$XCLIPFRAME", 290, 0);
    I(k21, "$HALOGAP", 280, 0);
    I(k21, "$OBSCOLOR", 70, 257);
    In(k21, {"$OBSLTYPE", "$INTERSECTIONDISPLAY"}, 280, 0);
    I(k21, "$INTERSECTIONCOLOR", 70, 257);
    I(k21, "$DIMASSOC", 280, 2);
    L(k21, "$PROJECTNAME", 1, "");
    I(k21, "$CAMERADISPLAY", 290, 0);
    R(k21, "$LENSLENGTH", 40, 50);
    R(k21, "$CAMERAHEIGHT", 40, 0);
    R(k21, "$STEPSPERSEC", 40, 2);
    R(k21, "$STEPSIZE", 40, 6);
    R(k21, "$3DDWFPREC", 40, 2);
    R(k21, "$PSOLWIDTH", 40, 5);
    R(k21, "$PSOLHEIGHT", 40, 80);
    // In radians again: pi/2 is 90 degrees.
    Rn(k21, {"$LOFTANG1", "$LOFTANG2"}, 40, std::numbers::pi / 2);
    Rn(k21, {"$LOFTMAG1", "$LOFTMAG2"}, 40, 0);
    I(k21, "$LOFTPARAM", 70, 7);
    I(k21, "$LOFTNORMALS", 280, 1);
    R(k21, "$LATITUDE", 40, 37.795);
    R(k21, "$LONGITUDE", 40, -122.394);
    R(k21, "$NORTHDIRECTION", 40, 0);
    I(k21, "$TIMEZONE", 70, -8000);
    In(k21, {"$LIGHTGLYPHDISPLAY", "$TILEMODELIGHTSYNCH"}, 280, 1);
    // $CMATERIAL, $INTERFEREOBJVS and $INTERFEREVPVS would name fixed handles
    // that belong to layer records here, not to a material or visual style:
    // they are left out.
    In(k21, {"$SOLIDHIST", "$SHOWHIST"}, 280, 1);
    I(k21, "$DWFFRAME", 280, 2);
    I(k21, "$DGNFRAME", 280, 0);
    I(k21, "$REALWORLDSCALE", 290, 1);
    I(k21, "$INTERFERECOLOR", 62, 1);
    I(k21, "$CSHADOW", 280, 0);
    R(k21, "$SHADOWPLANELOCATION", 40, 0);
  });
}

}  // namespace qm::dxf
