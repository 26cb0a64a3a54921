#pragma once
// The DXF model of one export: settings, symbol tables, block definitions,
// entity lists with their drawing order, viewports, image files, text-
// expression data and the work lists of frame detection and polyline
// chaining. One model per export, in the global DxfModel.
//
// Lists: every list is a std::vector holding exactly its used count of
// entries (list.size() == its N); the count fields are kept for the code that
// reads them. Indices handed out stay valid until the model is freed (tables
// and lists are only appended to). Add table entries only through the adders:
// they keep the name indexes that make names unique.
//
// The export settings (gDxfAppName ... gDxfFramePapY) live in core/UnitVal.h.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Func_2.h"
#include "core/UnitVal.h"
#include "dxf/DxfMaps.h"
#include "dxf/DxfTypes.h"

// Growth steps of the lists (the capacity grows by at least this much).
inline constexpr int32_t kDxfStepEntNo = 1000;
inline constexpr int32_t kDxfStepEntity = 1000;
inline constexpr int32_t kDxfStepImage = 100;
inline constexpr int32_t kDxfStepPLine = 200;
inline constexpr int32_t kDxfStepVPort = 10;
inline constexpr int32_t kDxfStepTable = 10;

// Unique-name suffixes: name + "_" + 1, 2, ... The count goes on past this
// limit rather than repeat a name.
inline constexpr int32_t kDxfNameSuffixLimit = 99999;

class TDXFmodel {
 public:
  // ---- Writer state ----
  int32_t DXFHnd = 1;  // handle counter of the writer; 1 after DataInit
  int32_t hn_blk = 0;  // handle of the BLOCK_RECORD table, set by the writer

  // ---- Settings ----
  int32_t Ver = kDxfVerAC1009;  // 0 AC1009, 1 AC1015, 2 AC1021
  int32_t Spa = 0;              // 0 model space only, 1 one paper space, 2 layout per frame
  int32_t Ltn = 2;              // number of paper-space layouts
  std::u16string AppNam;        // 999 leading comment
  std::u16string srcName;       // path of the exported drawing (set by SaveDXF)
  double MinWx = 0, MinWy = 0, MaxWx = 10, MaxWy = 10;  // drawing extents
  double papx = 297, papy = 210;  // paper size
  double pscale = 1;              // drawing scale
  double tenrad = 0.5;            // point radius (point circles, point block size)
  int32_t laynametyp = 0;         // DefautLayerName: 0 number, 1 layer name, 2 group-layer
  int32_t tentyp = 0;             // points: 0 POINT, 1 CIRCLE, 2..6 INSERT of the point block
  int32_t tenidx = -1;            // index of "_TRANS_TEN" in deBlockDef; -1 none
  int32_t mojistyle = 0;          // text styles: 0 per text type, 1 one SHX pair, 2 TrueType

  // ---- Symbol tables ----
  int32_t ltpn = 0;
  std::vector<TDXF_Ltype> ltps;  // line-type number n names ltps[n - 1]
  int32_t layn = 0;
  std::vector<TDXF_Layer> lays;  // 0 "0", 1 "DEFPOINTS", 2 "HOJO", 3 "VP", 4 + n drawing layer n
  int32_t mstn = 0;
  std::vector<TDXF_Style> msts;  // 0 "Standard", 1 "Annotative"

  // ---- Text expressions ----
  TDXF_Moji_Exp_Info mexp;

  // ---- Polyline chaining work ----
  std::vector<TDXF_PolyWorkMain> dpw1;
  int32_t dpw1n = 0;
  std::vector<TDXF_PolyWorkSub> dpw2;
  int32_t dpw2n = 0;

  // ---- Entities of model and paper space, in drawing order ----
  std::vector<TDXF_EntNo> deNo;
  int32_t deNoN = 0;
  std::vector<TDXF_Line> deLine;
  int32_t deLineN = 0;
  std::vector<TDXF_Circle> deCirc;
  int32_t deCircN = 0;
  std::vector<TDXF_Arc> deArc;
  int32_t deArcN = 0;
  std::vector<TDXF_Ellipse> deElli;
  int32_t deElliN = 0;
  std::vector<TDXF_Ten> deTen;
  int32_t deTenN = 0;
  std::vector<TDXF_Solid3> deSld3;
  int32_t deSld3N = 0;
  std::vector<TDXF_Solid4> deSld4;
  int32_t deSld4N = 0;
  std::vector<TDXF_Moji> deMoji;
  int32_t deMojiN = 0;
  std::vector<TDXF_Image> deImag;
  int32_t deImagN = 0;
  std::vector<TDXF_PLine> dePLin;
  int32_t dePLinN = 0;
  std::vector<TDXF_ViewPort> deVport;
  int32_t deVportN = 0;
  std::vector<TDXF_Dimension> deDim;
  int32_t deDimN = 0;
  std::vector<TDXF_Block> deBlock;
  int32_t deBlockN = 0;
  std::vector<TDXF_BlockDef> deBlockDef;
  int32_t deBlockDefN = 0;
  std::vector<TDXF_FileNameList> deFList;  // image files to copy beside the DXF file
  int32_t deFListN = 0;
  std::vector<TDXF_LGroup> deLgp;  // 16 layer groups while the model lives

  // ---- Drawing-frame detection work ----
  std::vector<TJwZumenWakuWork> zw_h, zw_v, zw_w;
  int32_t zw_hn = 0, zw_vn = 0, zw_wn = 0;

  // ---- Lifecycle and setters ----
  TDXFmodel();   // DataInit, then 16 layer groups
  ~TDXFmodel();  // DataInit
  TDXFmodel(const TDXFmodel&) = delete;
  TDXFmodel& operator=(const TDXFmodel&) = delete;

  // Resets settings and empties every list (deLgp too: Create refills it).
  // mojistyle, AppNam, srcName and mexp keep their values.
  void DataInit();
  void SetDXFVer(int32_t v, int32_t sp);
  void SetAppName(const std::u16string& s);
  void SetPap(double Mix, double Miy, double Max, double May, double pax, double pay);
  void SetScale(double scl);
  // lgscale: the 16 group scales; cl: the DXF colours of pen colours 1 to 9
  // (missing entries count as 1.0 and 7).
  void SetMojiExpInfo(bool fl1, bool fl2, const std::u16string& fname, const std::u16string& mem1,
                      const std::u16string& mem2, TDateTime fdate, TDateTime ndate, int32_t dtime,
                      double pscl, std::span<const double> lgscale, std::span<const int32_t> cl);
  void SetLayerNameType(int32_t n);
  void SetTenTransType(int32_t n, double r);
  void SetMojiStyle(int32_t n);

  // ---- Tables (names are unique per table, compared without regard to case;
  //      a repeated name gets "_1", "_2", ...) ----
  int32_t FindLtype(const std::u16string& s) const;  // index, -1 none
  // Appends a line type with the first pn elements of pa (pn is clamped to pa).
  void AddLtype(const std::u16string& na, const std::u16string& ex, int32_t pn,
                std::span<const double> pa);
  std::u16string DefautLayerName(int32_t l, const std::u16string& lg, const std::u16string& ly) const;
  std::u16string AdjustLayerName(int32_t lg, int32_t ly, const std::u16string& s) const;
  int32_t FindLayer(const std::u16string& s) const;
  void AddLayer(const std::u16string& na, int32_t co, int32_t lt, int32_t wd, bool dp, bool pr);
  int32_t FindStyle(const std::u16string& s) const;
  void AddStyle(const std::u16string& na, const std::u16string& f1, const std::u16string& f2, double h,
                double w, double a, double hl, bool fl);
  // Registers an image file to be copied into the folder dstpath (which ends
  // with a separator) under a name not yet taken.
  void AddFList(const std::u16string& srcfile, const std::u16string& dstpath, double pix, double piy,
                double psx, double psy, int32_t phnd);
  int32_t GetFList(const std::u16string& srcfile) const;  // index, -1 none
  int32_t FindBlockDef(const std::u16string& s) const;
  int32_t GetBlockIdx(const std::u16string& s) const;  // by name, -1 none
  int32_t GetBlockIdx(int32_t id) const;               // first with IDno id, -1 none
  int32_t AddBlockDef(const std::u16string& na, int32_t id);  // its index, -1 on failure

  // ---- Entity adders: true when stored; on failure every count is as before.
  //      sp space, ly layer index, co colour, tp line-type number, wd lineweight
  //      (0 by layer, -1 by block); angles in degrees. ----
  bool AddLine(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double px1, double py1,
               double px2, double py2);
  // Circle, arc or ellipse: pr radius, ph flatness, ps start, pd sweep, pk tilt.
  bool AddArc(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double px, double py, double pr,
              double ph, double ps, double pd, double pk);
  bool AddTen(int32_t sp, int32_t ly, int32_t co, int32_t wd, int32_t cd, double px, double py, double pa,
              double pb);
  bool AddSolid3(int32_t sp, int32_t ly, int32_t co, double px1, double py1, double px2, double py2,
                 double px3, double py3);
  bool AddSolid4(int32_t sp, int32_t ly, int32_t co, double px1, double py1, double px2, double py2,
                 double px3, double py3, double px4, double py4);
  // Text with its expressions expanded (fl: bit 0 vertical, bit 1 slanted).
  bool AddMoji(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl, double px1,
               double py1, double px2, double py2, double pw, double ph, double pd, double pa,
               const std::u16string& pf, const std::u16string& ps);
  // One plain text record.
  bool AddMojiA(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl, double px1,
                double py1, double px2, double py2, double pw, double ph, double pd, double pa,
                const std::u16string& pf, const std::u16string& ps);
  bool AddImage(int32_t sp, int32_t ly, double px, double py, double pix, double piy, double psx,
                double psy, double pa, const std::u16string& pf);
  // |n| vertices of pv (fewer when pv is shorter).
  bool AddPLine(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double w1, double w2, bool cf,
                int32_t n, std::span<const TDXF_PLinePoint> pv);
  // The record's fields as given (col, typ, wid reduced by layer); spc and lay from sp, ly.
  bool AddDim(int32_t sp, int32_t ly, const TDXF_Dimension& d);
  bool AddVPort(int32_t sp, double psc, double pdx, double pdy, double px, double py, double pw, double ph,
                double pvx, double pvy, double pvh);
  bool AddBlock(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t n, double px, double py,
                double pa, double pbx, double pby);

  // Twins into block definition bn (false when bn is not a definition index).
  bool AddBlockLine(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double px1,
                    double py1, double px2, double py2);
  bool AddBlockArc(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double px,
                   double py, double pr, double ph, double ps, double pd, double pk);
  bool AddBlockTen(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t wd, int32_t cd, double px,
                   double py, double pa, double pb);
  bool AddBlockSolid3(int32_t bn, int32_t sp, int32_t ly, int32_t co, double px1, double py1, double px2,
                      double py2, double px3, double py3);
  bool AddBlockSolid4(int32_t bn, int32_t sp, int32_t ly, int32_t co, double px1, double py1, double px2,
                      double py2, double px3, double py3, double px4, double py4);
  bool AddBlockMoji(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl,
                    double px1, double py1, double px2, double py2, double pw, double ph, double pd,
                    double pa, const std::u16string& pf, const std::u16string& ps);
  bool AddBlockMojiA(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl,
                     double px1, double py1, double px2, double py2, double pw, double ph, double pd,
                     double pa, const std::u16string& pf, const std::u16string& ps);
  bool AddBlockImage(int32_t bn, int32_t sp, int32_t ly, double px, double py, double pix, double piy,
                     double psx, double psy, double pa, const std::u16string& pf);
  bool AddBlockPLine(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double w1,
                     double w2, bool cf, int32_t n, std::span<const TDXF_PLinePoint> pv);
  // Also false unless d.bln is a definition index.
  bool AddBlockDim(int32_t bn, int32_t sp, int32_t ly, const TDXF_Dimension& d);
  // Also false unless n is a definition index.
  bool AddBlockBlock(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t n,
                     double px, double py, double pa, double pbx, double pby);

  // ---- One adder per kind for model space or a block definition ----
  // The lists of model space (bn -1) or of block definition bn; any other bn
  // gives lists that take nothing.
  TDXF_EntLists Target(int32_t bn);
  static TDXF_EntLists ListsOf(TDXF_BlockDef& d);
  bool LineTo(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double px1,
              double py1, double px2, double py2);
  bool ArcTo(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double px,
             double py, double pr, double ph, double ps, double pd, double pk);
  bool TenTo(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, int32_t wd, int32_t cd, double px,
             double py, double pa, double pb);
  bool Solid3To(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, double px1, double py1, double px2,
                double py2, double px3, double py3);
  bool Solid4To(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, double px1, double py1, double px2,
                double py2, double px3, double py3, double px4, double py4);
  // A text with its variables and control codes expanded as set.
  bool MojiTo(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl,
              double px1, double py1, double px2, double py2, double pw, double ph, double pd, double pa,
              const std::u16string& pf, const std::u16string& ps);
  bool MojiATo(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl,
               double px1, double py1, double px2, double py2, double pw, double ph, double pd, double pa,
               const std::u16string& pf, const std::u16string& ps);
  bool ImageTo(const TDXF_EntLists& t, int32_t sp, int32_t ly, double px, double py, double pix, double piy,
               double psx, double psy, double pa, const std::u16string& pf);
  bool PLineTo(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double w1,
               double w2, bool cf, int32_t n, std::span<const TDXF_PLinePoint> pv);
  // In a definition these two also want d.bln and n to be definition indices.
  bool DimTo(const TDXF_EntLists& t, int32_t sp, int32_t ly, const TDXF_Dimension& d);
  bool BlockTo(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t n,
               double px, double py, double pa, double pbx, double pby);

  // ---- Text expressions, called by AddMoji and AddBlockMoji only (after
  //      flag1 / flag2 of mexp); dxf/DxfMojiExp.cpp hands them to the
  //      expansions of dxf/DxfMojiVar.h and dxf/DxfMojiCtrl.h.
  //      Variable texts: ----
  bool CheckMojiExp1(const std::u16string& s) const;
  std::u16string GetMojiExp1(int32_t ly, const std::u16string& s) const;
  //      Control-coded texts: ----
  bool CheckMojiExp2(const std::u16string& s) const;
  std::u16string GetMojiExp2Str(int32_t fl, const std::u16string& s) const;
  double GetMojiExp2Len(int32_t fl, double pw, double pd, const std::u16string& s) const;
  // Fills mexp.eLine and mexp.eMoji.
  void GetMojiExp2exp(int32_t co, int32_t fl, double px1, double py1, double pw, double ph, double pa,
                      const std::u16string& s);

  // ---- Polyline chaining (the exporters' lines and arcs joined end to end) ----
  void Pw_Init();                 // empties both work lists
  int32_t Pw_GetIdx(int32_t n);   // index in dpw1 of group n, -1 none
  // A piece of group n: entity number no, kind tp (1 line, 2 arc), pen la, co,
  // lt, wd, start (pa1, pa2), end (pa3, pa4), sweep pa5 in radians.
  void Pw_AddEnt(int32_t n, int32_t no, int32_t tp, int32_t la, int32_t co, int32_t lt, int32_t wd,
                 double pa1, double pa2, double pa3, double pa4, double pa5);
  void Pw_Sort();                 // chains every group into dpw2

  // ---- Drawing frames ----
  void InitZwhv(bool f);  // empties the segment lists; with f also the frames
  void Zw_AddH(double x1, double y1, double x2, double y2);
  void Zw_AddV(double x1, double y1, double x2, double y2);
  void Zw_AddW(int32_t n, double x1, double x2, double y1, double y2);
  void Zw_SearchBox();  // free segments closed into rectangles become frames
  void Zw_SortN();      // AC1009 keeps one frame; then by number
  // The 0-based index of the first frame holding the item, -1 none.
  int32_t Zw_ClipTen(double px, double py);
  int32_t Zw_ClipLine(double px1, double py1, double px2, double py2);
  int32_t Zw_ClipArc(double px, double py, double pr, double ph, double ps, double pd, double pk);
  int32_t Zw_ClipTriangle(double px1, double py1, double px2, double py2, double px3, double py3);
  int32_t Zw_ClipSquare(double px1, double py1, double px2, double py2, double px3, double py3, double px4,
                        double py4);

  // ---- Paper-space placement ----
  void SetLgp(int32_t base, int32_t nmax);  // deLgp and the viewports for the space mode
  void SetVPortMinMax(int32_t i, double x, double y);
  void SetVPortArea();
  void SetLayout(int32_t nmax);  // space mode 2: one layout per frame

  // ---- Writer ----
  // Writes the model as a DXF file dst; src is the exported drawing's path.
  bool SaveDXF(const std::u16string& src, const std::u16string& dst);

 private:
  // Names in use of one table (upper-cased) and the next suffix to try per base name.
  struct NameIndex {
    std::unordered_map<std::u16string, int32_t> index;
    std::unordered_map<std::u16string, int32_t> nextSuffix;
    void clear();
  };

  NameIndex ltpNames_, layNames_, styNames_, blkNames_;
  std::unordered_map<int32_t, int32_t> blkIds_;               // IDno -> first index
  std::unordered_map<std::u16string, int32_t> flistSrc_;      // upper-cased src -> index
  std::unordered_map<std::u16string, int32_t> flistDst_;      // upper-cased dst -> index
  std::unordered_map<std::u16string, int32_t> flistNext_;     // upper-cased stem + ext -> next suffix

  std::unordered_map<int32_t, int32_t> pwIdx_;  // chain number -> index in dpw1
  struct FrameIndex;
  // Boxes of zw_w, built on the first query after InitZwhv, Zw_AddW or
  // Zw_SortN (the frames change through these only).
  std::shared_ptr<const FrameIndex> zwIdx_;
  template <class Holds>
  int32_t Zw_First(double minx, double miny, double maxx, double maxy, Holds holds);

  bool ValidBlock(int32_t bn) const { return bn >= 0 && bn < deBlockDefN; }
  int32_t LayerOf(int32_t ly) const;
  // spc, lay and the by-layer reduced col, typ, wid of an entity record.
  template <class R>
  void Head(R& r, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd) const;
  int32_t ReduceCol(int32_t ly, int32_t co) const;
  int32_t ReduceTyp(int32_t ly, int32_t tp) const;
  int32_t ReduceWid(int32_t ly, int32_t wd) const;
};

// ---- Globals of the export ----
extern TDXFmodel* DxfModel;  // the one model; nullptr between exports

void CreateDxfModel();  // fills DxfPalette, frees a leftover model, creates a fresh one
void FreeDxfModel();    // frees the model, if any; DxfModel becomes nullptr

// Default content, added to DxfModel (nothing happens while it is nullptr).
void AddStdLtypes();      // line types 1 to 18
void AddSxfLtypes();      // line types 19 to 32
void AddDefaultLayers();  // "0", "DEFPOINTS", "HOJO", "VP"
// Layer indices the exporters place entities on.
constexpr int32_t kDxfLayerHojo = 2;   // auxiliary entities
constexpr int32_t kDxfLayerFirst = 4;  // drawing layer n at 4 + n
void AddDefaultStyles();  // "Standard", "Annotative"
void AddTenBlock();       // "_TRANS_TEN" for point types 2 to 6
void AddMarkerBlocks();   // the 17 point-marker blocks
