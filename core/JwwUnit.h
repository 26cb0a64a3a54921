#pragma once
// The JWW drawing model. The entity store (slot list, per-kind arrays,
// block definitions, block tree, bound-image list and the operations that
// only look at those) is shared with the JWS part-file model.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "core/jwwtype.h"

// Upper bound on block-tree nodes; a drawing that would expand beyond it gets
// a truncated tree, but every reachable definition is still marked as used.
inline constexpr int32_t kJwwBlockTreeMaxNodes = 1000000;
// Steps the block-tree walks have taken since the program started (nodes
// made and visited), so that tests can bound the work by the input.
uint64_t JwwBlockTreeWork();

// The 2 x 2 matrix an insert applies to its definition: its turn and its
// two scales. The block tree composes these; the drawing reuses them.
struct TJwwInsertMatrix {
  double c11, c12, c21, c22;
};
TJwwInsertMatrix JwwInsertMatrix(const TEntJwwBlock& b);

class TJwwEntStore {
 public:
  std::vector<TEntJwwNo> EntNo;
  std::vector<TEntJwwLine> EntLine;
  int32_t EntLineN = 0;
  std::vector<TEntJwwEnko> EntEnko;
  int32_t EntEnkoN = 0;
  std::vector<TEntJwwTen> EntTen;
  int32_t EntTenN = 0;
  std::vector<TEntJwwMoji> EntMoji;
  int32_t EntMojiN = 0;
  std::vector<TEntJwwSunpo> EntSunpo;
  int32_t EntSunpoN = 0;
  std::vector<TEntJwwSolid> EntSolid;
  int32_t EntSolidN = 0;
  std::vector<TEntJwwBlock> EntBlock;
  int32_t EntBlockN = 0;
  std::vector<TEntJwwBlockDef> EntBlockDef;
  int32_t EntBlockDefN = 0;
  std::vector<TEntJwwBlockTree> EntBlockTree;
  int32_t EntBlockTreeN = 0;
  int32_t EntBlockNum = 0;

  std::u16string BindImageFolder;  // ends with a path separator; owner's setting
  std::vector<TBindImageType> BindImage;
  int32_t BindImageN = 0;
  bool BindImageExp = false;  // owner's setting
  bool BindImageExr = false;  // owner's setting

  int32_t FileOutOpt = 0;
  int32_t FontNameN = 0;
  std::vector<std::u16string> FontNames;
  bool MojiEncode = false;

  int32_t gaN = 0;
  std::vector<TGroupAttrField> ga;
  TGroupAttrDimDia dd;
  TGroupAttrDimCrv dc;
  TGroupAttrDimLin dl;

  // The drawing's own entity list; its slot count lives in the model's header.
  TJwwEntListRef ListRef(int32_t& slotCount) {
    return {EntNo, slotCount, EntLine, EntLineN, EntEnko, EntEnkoN, EntTen, EntTenN,
            EntMoji, EntMojiN, EntSunpo, EntSunpoN, EntSolid, EntSolidN, EntBlock, EntBlockN};
  }

  // Block tree and used-definition marks.
  void MakeBlockTree();
  // The used-definition marks and new numbers alone, as MakeBlockTree sets
  // them, without the tree.
  void MarkUsedBlockDefs();
  // Every node MakeBlockTree would make, in no set order, without keeping
  // them: its definition (-1: none) and placement.
  void ForEachTreePlacement(
      const std::function<void(int32_t defno, double x, double y, double r1, double r2, double r3, double r4)>& f) const;

  // Bound-image list operations common to both models.
  void BindImageInit();
  void BindImageCopy(const std::u16string& dst);
  void BindImageDeleteFile();
  void BindImageDeleteGzFile();
  void BindImageDeleteNonGzFile();

  // Geometry common to both models.
  int32_t GetFontNamesIndex(const std::u16string& s) const;
  void GetFontNames();
  void MoveEntALL(double dx, double dy);
  void ScaleEntALL(double cx, double cy, double sc);

  // ---- file format: shared list reader and writer (jwwB) ----
  // Output options (kJwwOut* bits); any value outside 0..63 gives 0. The
  // list reader and writer themselves are in core/JwwArchive.h, over
  // TJwwEntListRef.
  void SetFileOutOption(int32_t n);
  // Number under which an insert of block number n is written: the new number
  // of the used definition with that number; 0xFFFFFFFF, which names no
  // written definition, when there is none.
  uint32_t ChangeBlockNo(uint32_t n) const;
  // ---- end file format ----

 protected:
  // Resets the store as an empty drawing; keeps the owner's bound-image
  // settings and the DXF work records.
  void StoreInit();
  // Releases the per-definition arrays and group lists, then StoreInit.
  void StoreFree();
  // Extents, every step after the choice of the starting point.
  void ExtentsAddAll() const;

  // ---- entity builders (jws) ----
  // Adders for the drawing's own list (AddEnt...) and for the list of block
  // definition bdn (AddBlk..., bdn first). Arguments are normalised, never
  // refused; the answer is false only when bdn or bn names no definition, an
  // insert would make a definition contain itself, or memory runs out, and
  // then the model is as before. Angles in degrees (texts keep theirs).
 public:
  bool AddEntPre();
  bool AddEntPost();

  bool AddEntLine(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                  double px1, double py1, double px2, double py2);
  bool AddEntArc(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                 double px, double py, double pr, double ph, double psa, double pda, double pka);
  bool AddEntTen(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                 double px, double py, double pa, double pb);
  bool AddEntMoji(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl, int32_t ms,
                  double px1, double py1, double px2, double py2, double pw, double ph, double pd, double pa,
                  const std::u16string& pf, const std::u16string& ps);
  bool AddEntMoji(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl, int32_t ms,
                  double px, double py, double pw, double ph, double pd, double pa,
                  const std::u16string& pf, const std::u16string& ps);
  bool AddEntSolid(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl, int32_t fc,
                   double px1, double py1, double px2, double py2, double px3, double py3, double px4, double py4);
  bool AddEntSolid(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl, int32_t fc,
                   double px1, double py1, double px2, double py2);
  bool AddEntSolid(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl, int32_t fc,
                   double px1, double py1, double px2, double py2, double px3, double py3);
  bool AddEntSolidA(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t wd, int32_t fl, int32_t fc,
                    double px, double py, double pr, double ph, double pka);
  bool AddEntSolidA(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t wd, int32_t fl, int32_t fc,
                    double px, double py, double pr, double ph, double pka, double psa, double pda);
  bool AddEntSolidC(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl, int32_t fc,
                    double px, double py, double pr, double ph, double pka, double psa, double pda);
  bool AddEntSolidD(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl, int32_t fc,
                    double px, double py, double pr, double pri, double ph, double pka, double psa, double pda);
  // bn: position of the inserted definition in EntBlockDef.
  bool AddEntBlock(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl, int32_t bn,
                   double px, double py, double pbx, double pby, double pa);

  bool AddBlkLine(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                  double px1, double py1, double px2, double py2);
  bool AddBlkArc(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                 double px, double py, double pr, double ph, double psa, double pda, double pka);
  bool AddBlkTen(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                 double px, double py, double pa, double pb);
  bool AddBlkMoji(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                  int32_t ms, double px1, double py1, double px2, double py2, double pw, double ph, double pd,
                  double pa, const std::u16string& pf, const std::u16string& ps);
  bool AddBlkMoji(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                  int32_t ms, double px, double py, double pw, double ph, double pd, double pa,
                  const std::u16string& pf, const std::u16string& ps);
  bool AddBlkSolid(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                   int32_t fc, double px1, double py1, double px2, double py2, double px3, double py3, double px4,
                   double py4);
  bool AddBlkSolid(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                   int32_t fc, double px1, double py1, double px2, double py2);
  bool AddBlkSolid(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                   int32_t fc, double px1, double py1, double px2, double py2, double px3, double py3);
  bool AddBlkSolidA(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t wd, int32_t fl, int32_t fc,
                    double px, double py, double pr, double ph, double pka);
  bool AddBlkSolidA(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t wd, int32_t fl, int32_t fc,
                    double px, double py, double pr, double ph, double pka, double psa, double pda);
  bool AddBlkSolidC(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                    int32_t fc, double px, double py, double pr, double ph, double pka, double psa, double pda);
  bool AddBlkSolidD(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                    int32_t fc, double px, double py, double pr, double pri, double ph, double pka, double psa,
                    double pda);
  bool AddBlkBlock(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                   int32_t bn, double px, double py, double pbx, double pby, double pa);

  // Dimensions. 1: text by its two points; 2: text by base point tp2;
  // 3 and 4: the same with the SXF parts (extension lines, end markers,
  // measured points); 5: as 4 with the extension lines computed from the
  // measured points, gap d1 and overshoot d2.
  bool AddEntSunpo(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                   double px1, double py1, double px2, double py2,
                   int32_t co2, int32_t tp2, int32_t wd2, int32_t fl2, int32_t ms,
                   double px3, double py3, double px4, double py4, double pw, double ph, double pd, double pa,
                   const std::u16string& pf, const std::u16string& ps);
  bool AddEntSunpo(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                   double px1, double py1, double px2, double py2,
                   int32_t co2, int32_t tp2, int32_t wd2, int32_t fl2, int32_t ms,
                   double px, double py, double pw, double ph, double pd, double pa,
                   const std::u16string& pf, const std::u16string& ps);
  bool AddEntSunpo(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                   double px1, double py1, double px2, double py2,
                   int32_t co2, int32_t tp2, int32_t wd2, int32_t fl2, int32_t ms,
                   double px3, double py3, double px4, double py4, double pw, double ph, double pd, double pa,
                   const std::u16string& pf, const std::u16string& ps,
                   int32_t ex3, int32_t co3, int32_t tp3, int32_t wd3, int32_t fl3, double px5, double py5, double px6, double py6,
                   int32_t ex4, int32_t co4, int32_t tp4, int32_t wd4, int32_t fl4, double px7, double py7, double px8, double py8,
                   int32_t ex5, int32_t co5, int32_t tp5, int32_t wd5, int32_t fl5, double pb5,
                   int32_t ex6, int32_t co6, int32_t tp6, int32_t wd6, int32_t fl6, double pb6,
                   int32_t ex7, int32_t co7, int32_t tp7, int32_t wd7, int32_t fl7, double px9, double py9, double pb7,
                   int32_t ex8, int32_t co8, int32_t tp8, int32_t wd8, int32_t fl8, double px10, double py10, double pb8);
  bool AddEntSunpo(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                   double px1, double py1, double px2, double py2,
                   int32_t co2, int32_t tp2, int32_t wd2, int32_t fl2, int32_t ms,
                   double px, double py, double pw, double ph, double pd, double pa,
                   const std::u16string& pf, const std::u16string& ps,
                   int32_t ex3, int32_t co3, int32_t tp3, int32_t wd3, int32_t fl3, double px5, double py5, double px6, double py6,
                   int32_t ex4, int32_t co4, int32_t tp4, int32_t wd4, int32_t fl4, double px7, double py7, double px8, double py8,
                   int32_t ex5, int32_t co5, int32_t tp5, int32_t wd5, int32_t fl5, double pb5,
                   int32_t ex6, int32_t co6, int32_t tp6, int32_t wd6, int32_t fl6, double pb6,
                   int32_t ex7, int32_t co7, int32_t tp7, int32_t wd7, int32_t fl7, double px9, double py9, double pb7,
                   int32_t ex8, int32_t co8, int32_t tp8, int32_t wd8, int32_t fl8, double px10, double py10, double pb8);
  bool AddEntSunpo(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                   double px1, double py1, double px2, double py2,
                   int32_t co2, int32_t tp2, int32_t wd2, int32_t fl2, int32_t ms,
                   double px, double py, double pw, double ph, double pd, double pa,
                   const std::u16string& pf, const std::u16string& ps, double d1, double d2,
                   int32_t ex3, int32_t co3, int32_t tp3, int32_t wd3, int32_t fl3,
                   int32_t ex4, int32_t co4, int32_t tp4, int32_t wd4, int32_t fl4,
                   int32_t ex5, int32_t co5, int32_t tp5, int32_t wd5, int32_t fl5, double pb5,
                   int32_t ex6, int32_t co6, int32_t tp6, int32_t wd6, int32_t fl6, double pb6,
                   int32_t ex7, int32_t co7, int32_t tp7, int32_t wd7, int32_t fl7, double px9, double py9, double pb7,
                   int32_t ex8, int32_t co8, int32_t tp8, int32_t wd8, int32_t fl8, double px10, double py10, double pb8);
  bool AddBlkSunpo(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                   double px1, double py1, double px2, double py2,
                   int32_t co2, int32_t tp2, int32_t wd2, int32_t fl2, int32_t ms,
                   double px3, double py3, double px4, double py4, double pw, double ph, double pd, double pa,
                   const std::u16string& pf, const std::u16string& ps);
  bool AddBlkSunpo(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                   double px1, double py1, double px2, double py2,
                   int32_t co2, int32_t tp2, int32_t wd2, int32_t fl2, int32_t ms,
                   double px, double py, double pw, double ph, double pd, double pa,
                   const std::u16string& pf, const std::u16string& ps);
  bool AddBlkSunpo(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                   double px1, double py1, double px2, double py2,
                   int32_t co2, int32_t tp2, int32_t wd2, int32_t fl2, int32_t ms,
                   double px3, double py3, double px4, double py4, double pw, double ph, double pd, double pa,
                   const std::u16string& pf, const std::u16string& ps,
                   int32_t ex3, int32_t co3, int32_t tp3, int32_t wd3, int32_t fl3, double px5, double py5, double px6, double py6,
                   int32_t ex4, int32_t co4, int32_t tp4, int32_t wd4, int32_t fl4, double px7, double py7, double px8, double py8,
                   int32_t ex5, int32_t co5, int32_t tp5, int32_t wd5, int32_t fl5, double pb5,
                   int32_t ex6, int32_t co6, int32_t tp6, int32_t wd6, int32_t fl6, double pb6,
                   int32_t ex7, int32_t co7, int32_t tp7, int32_t wd7, int32_t fl7, double px9, double py9, double pb7,
                   int32_t ex8, int32_t co8, int32_t tp8, int32_t wd8, int32_t fl8, double px10, double py10, double pb8);
  bool AddBlkSunpo(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                   double px1, double py1, double px2, double py2,
                   int32_t co2, int32_t tp2, int32_t wd2, int32_t fl2, int32_t ms,
                   double px, double py, double pw, double ph, double pd, double pa,
                   const std::u16string& pf, const std::u16string& ps,
                   int32_t ex3, int32_t co3, int32_t tp3, int32_t wd3, int32_t fl3, double px5, double py5, double px6, double py6,
                   int32_t ex4, int32_t co4, int32_t tp4, int32_t wd4, int32_t fl4, double px7, double py7, double px8, double py8,
                   int32_t ex5, int32_t co5, int32_t tp5, int32_t wd5, int32_t fl5, double pb5,
                   int32_t ex6, int32_t co6, int32_t tp6, int32_t wd6, int32_t fl6, double pb6,
                   int32_t ex7, int32_t co7, int32_t tp7, int32_t wd7, int32_t fl7, double px9, double py9, double pb7,
                   int32_t ex8, int32_t co8, int32_t tp8, int32_t wd8, int32_t fl8, double px10, double py10, double pb8);
  bool AddBlkSunpo(int32_t bdn, int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl,
                   double px1, double py1, double px2, double py2,
                   int32_t co2, int32_t tp2, int32_t wd2, int32_t fl2, int32_t ms,
                   double px, double py, double pw, double ph, double pd, double pa,
                   const std::u16string& pf, const std::u16string& ps, double d1, double d2,
                   int32_t ex3, int32_t co3, int32_t tp3, int32_t wd3, int32_t fl3,
                   int32_t ex4, int32_t co4, int32_t tp4, int32_t wd4, int32_t fl4,
                   int32_t ex5, int32_t co5, int32_t tp5, int32_t wd5, int32_t fl5, double pb5,
                   int32_t ex6, int32_t co6, int32_t tp6, int32_t wd6, int32_t fl6, double pb6,
                   int32_t ex7, int32_t co7, int32_t tp7, int32_t wd7, int32_t fl7, double px9, double py9, double pb7,
                   int32_t ex8, int32_t co8, int32_t tp8, int32_t wd8, int32_t fl8, double px10, double py10, double pb8);

  // Block definitions: names are compared by their part before "@@SFIG"
  // (found in any letter case); numbers are unique.
  int32_t GetBlkNo(const std::u16string& ps) const;
  int32_t GetBlkNumber(int32_t bdn) const;
  std::u16string GetBlkName(const std::u16string& ps) const;
  bool AddBlkDef(int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl, int32_t bf,
                 const std::u16string& ps);
  void AddBlkDefPost(int32_t bdn);

  // What the builders need of the model that holds this store: its slot and
  // definition counters and its text types.
  struct TJwwBuildLinks {
    int32_t& n1;
    int32_t& n2;
    const std::vector<TEntJwwMojiType>& moj;
  };

 protected:
  // Only the two models hold a store, and the part-file model says so.
  enum class TJwwStoreKind : uint8_t { Drawing, Part };
  TJwwStoreKind storeKind_ = TJwwStoreKind::Drawing;
  TJwwEntStore() = default;
  TJwwEntStore(const TJwwEntStore&) = default;
  TJwwEntStore(TJwwEntStore&&) = default;
  TJwwEntStore& operator=(const TJwwEntStore&) = default;
  TJwwEntStore& operator=(TJwwEntStore&&) = default;
  ~TJwwEntStore() = default;

 private:
  TJwwBuildLinks BuildLinks();
  // ---- end entity builders ----
};

struct TEntJwwHeader {
  std::u16string jwID;
  int32_t jwVer = 0;
  std::u16string strMemo;
  int32_t nZumen = 0;
  int32_t nWriteGLay = 0;
  int32_t lnSunpou1 = 0, lnSunpou2 = 0, lnSunpou3 = 0, lnSunpou4 = 0, lnSunpou5 = 0;
  int32_t nMaxDrawWid = 0;
  bool bSenHaba100 = false;     // memory only
  int32_t nMaxDrawWidBak = 0;   // memory only
  double DPPrtGenten_x = 0, DPPrtGenten_y = 0;
  double dPrtBairitsu = 1.0;
  int32_t nPrtSet = 0;
  int32_t nMemoriMode = 0;
  double dMemoriHyoujiMin = 1.0, dMemoriX = 1.0, dMemoriY = 1.0;
  double DpMemoriKjTen_x = 0, DpMemoriKjTen_y = 0;
  double dKageLevel = 0, dKageIdo = 0;
  int32_t nKage9_15JiFlg = 0;
  double dKabeKageLevel = 0;
  double dTenkuuZuLevel = 0, dTenkuuZuEnkoR = 0;
  int32_t nMMTani3D = 0;
  double dBairitsu = 1.0, DPGenten_x = 0, DPGenten_y = 0;
  double dHanniBairitsu = 1.0, DPHanniGenten_x = 0, DPHanniGenten_y = 0;
  // Stored views, indexed 1..8; [0] unused.
  double dZoomJumpBairitsu[9] = {};
  double DPZoomJumpGenten_x[9] = {};
  double DPZoomJumpGenten_y[9] = {};
  int32_t nZoomJumpGLay[9] = {};
  double dDm11 = 0, dDm12 = 0, dDm13 = 0;
  int32_t lnDm1 = 0;
  double dDm21 = 0, dDm22 = 0;
  double dMojiBG = 0;
  int32_t nMojiBG = 0;
  double adFukusenSuuchi[10] = {};  // indexed 0..9
  double dRyougawaFukusenTomeDe = 0;
  int32_t nDrawGamenTen = 0, nDrawPrtTen = 0, nBitMapFirstDraw = 0, nGyakuDraw = 0, nGyakuSearch = 0;
  int32_t nColorPrint = 0, nLayJunPrint = 0, nColJunPrint = 0, nPrtRenzoku = 0, nPrtKyoutsuuGray = 0;
  int32_t nPrtDispOnlyNonDraw = 0;
  int32_t nPrtDpi = 0;
  int32_t lnDrawTime = 0;
  int32_t nEyeInit = 0;
  int32_t dEye_H_Ichi_1 = 0, dEye_H_Ichi_2 = 0, dEye_H_Ichi_3 = 0;
  double dEye_Z_Ichi_1 = 0, dEye_Y_Ichi_1 = 0, dEye_Z_Ichi_2 = 0, dEye_Y_Ichi_2 = 0, dEye_V_Ichi_3 = 0;
  double dSenNagasaSnpou = 0, dBoxSunpouX = 0, dBoxSunpouY = 0, dEnHankeiSnpou = 0;
  int32_t nSolidNinniColor = 0;
  int32_t SolidColor = 0;
  double dMojiSizeX = 0, dMojiSizeY = 0, dMojiKankaku = 0;
  int32_t nMojiColor = 0;
  int32_t nMojiShu = 0;
  double dMojiSeiriGyouKan = 0, dMojiSeiriSuu = 0;
  int32_t nMojiKijunZureOn = 0;
  double adMojiKijunZureX0 = 0, adMojiKijunZureX1 = 0, adMojiKijunZureX2 = 0;
  double adMojiKijunZureY0 = 0, adMojiKijunZureY1 = 0, adMojiKijunZureY2 = 0;
  int32_t n1 = 0;  // memory only: slots in EntNo
  int32_t n2 = 0;  // memory only: block definitions as read
};

// Table lengths of a drawing that has its header tables.
inline constexpr int32_t kJwwLgrpN = 16;
inline constexpr int32_t kJwwLayN = 256;
inline constexpr int32_t kJwwColN = 10;
inline constexpr int32_t kJwwLtp1N = 8;
inline constexpr int32_t kJwwLtp2N = 5;
inline constexpr int32_t kJwwLtp3N = 4;
inline constexpr int32_t kJwwColSN = 257;
inline constexpr int32_t kJwwLtpSN = 33;
inline constexpr int32_t kJwwMojN = 10;

// The ten text types of a new JWW or JWS drawing.
void JwwDefaultTextTypes(std::vector<TEntJwwMojiType>& moj);

class TJwwData : public TJwwEntStore {
 public:
  TEntJwwHeader Enthd;
  std::vector<TEntJwwLayerGroup> EntLgrp;
  std::vector<TEntJwwLayer> EntLay;
  std::vector<TEntJwwColorNo> EntCol;
  std::vector<TEntJwwLineTypeNo> EntLtp1;
  std::vector<TEntJwwRandomLineNo> EntLtp2;
  std::vector<TEntJwwLineTypeNo> EntLtp3;
  std::vector<TEntJwwColorExNo> EntColS;
  std::vector<TEntJwwLineTypeExNo> EntLtpS;
  std::vector<TEntJwwMojiType> EntMoj;

  TJwwData();   // Create
  ~TJwwData();  // Destroy

  void DataInit();
  void DataFree();
  void DataDefaultSet();

  TJwwEntListRef MainList() { return ListRef(Enthd.n1); }

  // Layer states into the display attribute table.
  void SetGAttLayer();
  // Bound images that differ from the part-file model.
  void BindImageExplode();
  void BindImagePack();

  // Geometry and drawing information.
  void GetMinMaxZahyo();
  void GetPaperSize(double& px, double& py) const;

  // ---- file format: archive, header, reader, writer (jwwB) ----
  // True when the file starts with "JwwData." and a version 220..700.
  bool FileCheck(const std::u16string& FName);
  // The same of a file's first bytes (qm::ReadHeadOf) and its size.
  bool FileCheckHead(std::span<const uint8_t> head, uint64_t size);
  // Empties the model and loads the header and its tables only.
  bool FileHeaderIn(const std::u16string& FName);
  // Header rows from data[pos..] (the start of a file); pos moves past them.
  bool ReadHeader(std::span<const uint8_t> data, size_t& pos);
  // Reads the whole drawing; false when the file cannot be read, is not a
  // drawing, or ends early (what was read before stays in the model).
  bool FileIn(const std::u16string& FName);
  // The same for at most ZMaxN entities, without bound images and without
  // touching the text-expression context.
  bool FilePrevIn(const std::u16string& FName, int32_t ZMaxN);
  // Writes the drawing in version Ver (220..700). The file appears only when
  // complete; on failure nothing is left and an existing file is unchanged.
  bool FileOut(const std::u16string& FName, int32_t Ver);
  // The same; with qm::Replace::No an existing file at FName is never
  // replaced, not even one that appears while the drawing is written (the
  // write fails instead).
  bool FileOut(const std::u16string& FName, int32_t Ver, qm::Replace mode);
  // ---- end file format ----

  // Exports the drawing as a DXF file (Ver 0 AC1009, 1 AC1015, 2 AC1021);
  // defined in the DXF library (dxf/JwDxfExport.h), linked only by callers.
  bool FileOutDXF(const std::u16string& FName, int32_t Ver);
};

// Paper number to size in mm, landscape. The one table of the system.
void JwwPaperSize(int32_t nZumen, double& px, double& py);

// ---- Bound-image files -------------------------------------------------
// Names come from drawings: a name touches the disk only when it is one plain
// file-name component. Files are created only inside the folder, never
// through a link, and never over a file that this process did not create;
// deletions remove only files that this process created.

// True when name is not empty, holds no '/', '\' or NUL, and is not "." or "..".
bool JwwBindImageNameSafe(const std::u16string& name);
// Creates folder + name with the bytes. An existing file is replaced only when
// this process created it. On any failure nothing is left behind; false.
bool JwwBindImageCreate(const std::u16string& folder, const std::u16string& name,
                        std::span<const uint8_t> bytes);
// Reads folder + name (no links, regular files only, at most maxSize bytes).
bool JwwBindImageRead(const std::u16string& folder, const std::u16string& name,
                      std::vector<uint8_t>& out, uint64_t maxSize = uint64_t(1) << 31);
// True when folder + name is a regular file (not through a link) and the name is safe.
bool JwwBindImageExists(const std::u16string& folder, const std::u16string& name);
// True when folder + name is a file this process created and nobody changed
// since; a writer can use it to tell a drawing's own images from stale files.
bool JwwBindImageOwned(const std::u16string& folder, const std::u16string& name);
// Deletes folder + name when this process created it; true when it was removed.
bool JwwBindImageRemove(const std::u16string& folder, const std::u16string& name);
// Largest size an image may unpack to.
inline constexpr uint64_t kJwwBindImageUnpackMax = uint64_t(256) << 20;
