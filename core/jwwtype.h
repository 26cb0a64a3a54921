#pragma once
// In-memory records of JWW entities and tables, shared by the JWW and JWS
// models, the worker, the renderer and the DXF export. Field order follows
// the archive's order; the records are never filled by copying file bytes.
#include <cstdint>
#include <string>
#include <vector>

// Entity kinds as stored in a slot's EntType.
enum : int32_t {
  kJwwEntDeleted = 0,
  kJwwEntLine = 1,
  kJwwEntEnko = 2,
  kJwwEntTen = 3,
  kJwwEntMoji = 4,
  kJwwEntSunpo = 5,
  kJwwEntSolid = 6,
  kJwwEntBlock = 7,
};

// Output-option bits of the JWW and JWS writers.
enum : int32_t {
  kJwwOutImageNameOnly = 0x01,  // image texts keep only their file name
  kJwwOutTempPrefix = 0x08,     // "^@BM%temp%" written as "^@BM"
  kJwwOutMojiSubst = 0x10,      // text variables substituted
  kJwwOutUtf16 = 0x20,          // strings in UTF-16
};

struct TEntJwwNo {
  int32_t EntType = 0;
  int32_t EntNo = 0;
};

struct TEntJwwAttr {
  uint32_t lGroup = 0;
  uint8_t nPenStyle = 0;
  uint16_t nPenColor = 0;
  uint16_t nPenWidth = 0;
  uint16_t nLayer = 0;
  uint16_t nGLayer = 0;
  uint16_t sFlg = 0;
};

struct TEntJwwLine {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0, end_x = 0, end_y = 0;
};

struct TEntJwwEnko {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0;
  double dHankei = 0;
  double radKaishiKaku = 0;
  double radEnkoKaku = 0;
  double radKatamukiKaku = 0;
  double dHenpeiRitsu = 0;
  uint32_t bZenEnFlg = 0;
};

struct TEntJwwTen {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0;
  uint32_t bKariten = 0;
  uint32_t nCode = 0;
  double radKaitenKaku = 0;
  double dBairitsu = 0;
};

struct TEntJwwMoji {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0, end_x = 0, end_y = 0;
  uint32_t nMojiShu = 0;
  double dSizeX = 0, dSizeY = 0;
  double dKankaku = 0;
  double degKakudo = 0;
  std::u16string strFontName;
  std::u16string str;
};

struct TEntJwwSunpo {
  TEntJwwAttr att;
  TEntJwwLine Sen;
  TEntJwwMoji Moji;
  uint16_t bSxfMode = 0;
  TEntJwwLine Ho1, Ho2;
  TEntJwwTen Te1, Te2, Kt1, Kt2;
};

struct TEntJwwSolid {
  TEntJwwAttr att;
  double start_x = 0, start_y = 0, end_x = 0, end_y = 0;
  double DPoint2_x = 0, DPoint2_y = 0, DPoint3_x = 0, DPoint3_y = 0;
  uint32_t Color = 0;
};

struct TEntJwwBlock {
  TEntJwwAttr att;
  double DPKijunTen_x = 0, DPKijunTen_y = 0;
  double dBairitsuX = 0, dBairitsuY = 0;
  double radKaitenKaku = 0;
  uint32_t nNumber = 0;
};

// One entity list seen through references: the drawing's own list (slot
// count in the header's n1) or a block definition's (slot count N). Lets the
// list reader, writer and geometry work on either without copying.
struct TJwwEntListRef {
  std::vector<TEntJwwNo>& No;
  int32_t& NoN;
  std::vector<TEntJwwLine>& Line;
  int32_t& LineN;
  std::vector<TEntJwwEnko>& Enko;
  int32_t& EnkoN;
  std::vector<TEntJwwTen>& Ten;
  int32_t& TenN;
  std::vector<TEntJwwMoji>& Moji;
  int32_t& MojiN;
  std::vector<TEntJwwSunpo>& Sunpo;
  int32_t& SunpoN;
  std::vector<TEntJwwSolid>& Solid;
  int32_t& SolidN;
  std::vector<TEntJwwBlock>& Block;
  int32_t& BlockN;

  // Count of the kind's array, or -1 for a kind outside 1..7.
  int32_t KindCount(int32_t kind) const;
  // Cuts every kind's array to its count.
  void TrimToCounts();
  // Empties the slot list and every array; counts 0.
  void Clear();
};

struct TEntJwwBlockDef {
  TEntJwwAttr att;
  uint32_t nNumber = 0;
  uint32_t bRefferd = 0;
  uint32_t dtime = 0;
  std::u16string strName;
  int32_t N = 0;
  std::vector<TEntJwwNo> mNo;
  int32_t mLineN = 0, mEnkoN = 0, mTenN = 0, mMojiN = 0, mSunpoN = 0, mSolidN = 0, mBlockN = 0;
  std::vector<TEntJwwLine> mLine;
  std::vector<TEntJwwEnko> mEnko;
  std::vector<TEntJwwTen> mTen;
  std::vector<TEntJwwMoji> mMoji;
  std::vector<TEntJwwSunpo> mSunpo;
  std::vector<TEntJwwSolid> mSolid;
  std::vector<TEntJwwBlock> mBlock;
  bool ref_flag = false;
  int32_t ref_no = -1;

  TJwwEntListRef List() {
    return {mNo, N, mLine, mLineN, mEnko, mEnkoN, mTen, mTenN, mMoji, mMojiN,
            mSunpo, mSunpoN, mSolid, mSolidN, mBlock, mBlockN};
  }
};

struct TEntJwwBlockTree {
  TEntJwwAttr att;
  int32_t level = 0;
  int32_t parent = -1;
  uint32_t no = 0;
  int32_t defno = -1;  // its name is the definition's
  double x = 0, y = 0;
  double r1 = 0, r2 = 0, r3 = 0, r4 = 0;
};

// Header tables.
struct TEntJwwLayerGroup {
  int32_t anGLay = 0;
  int32_t anWriteLay = 0;
  double adScale = 0;
  int32_t anGLayProtect = 0;
  std::u16string aStrGLayName;
};

struct TEntJwwLayer {
  int32_t aanLay = 0;
  int32_t aanLayProtect = 0;
  std::u16string aStrLayName;
};

struct TEntJwwColorNo {
  int32_t aPenColor = 0;
  int32_t anPenWidth = 0;
  int32_t aPrtPenColor = 0;
  int32_t anPrtPenWidth = 0;
  double adPrtTenHankei = 0;
};

struct TEntJwwLineTypeNo {
  int32_t alLType = 0;
  int32_t anTokushuSenUintDot = 0;
  int32_t anTokushuSenPich = 0;
  int32_t anPrtTokushuSenPich = 0;
};

struct TEntJwwRandomLineNo {
  int32_t alLType = 0;
  int32_t anRandSenWide = 0;
  int32_t anTokushuSenPich = 0;
  int32_t anPrtRandSenWide = 0;
  int32_t anPrtTokushuSenPich = 0;
};

struct TEntJwwColorExNo {
  int32_t aPenColor = 0;
  int32_t anPenWidth = 0;
  std::u16string astrUDColorName;
  int32_t aPrtPenColor = 0;
  int32_t anPrtPenWidth = 0;
  double adPrtTenHankei = 0;
};

struct TEntJwwLineTypeExNo {
  int32_t alLType = 0;
  int32_t anTokushuSenUintDot = 0;
  int32_t anTokushuSenPich = 0;
  int32_t anPrtTokushuSenPich = 0;
  std::u16string astrUDLTypeName;
  int32_t anUDLTypeSegment = 0;
  double aadUDLTypePitch[11] = {};  // indexed 1..10; [0] unused
};

struct TEntJwwMojiType {
  double adMojiX = 0, adMojiY = 0, adMojiD = 0;
  int32_t anMojiCol = 0;
};

struct TBindImageType {
  std::u16string Fname;
  int32_t Fsize = 0;
  bool exf = false;
};

// Work records of the DXF export's grouping of dimensions.
struct TGroupAttrField {
  int32_t no = 0, bn = 0, lg = 0, dn = 0, nm = 0;
  std::vector<int32_t> id;
};

struct TGroupAttrDimDia {
  int32_t idl = 0, ide1 = 0, ide2 = 0, ida1 = 0, ida2 = 0, ida3 = 0, ida4 = 0, idm = 0;
  TEntJwwMoji mj;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0, ar = 0, ar2 = 0;
  int32_t ar1c = 0, ar1d = 0, ar2c = 0, ar2d = 0;
};

struct TGroupAttrDimCrv {
  int32_t idc = 0, ide1 = 0, ide2 = 0, idh1 = 0, idh2 = 0, ida1 = 0, ida2 = 0, ida3 = 0, ida4 = 0, idm = 0;
  TEntJwwMoji mj;
  double x = 0, y = 0, r = 0, sa = 0, ea = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, ae1 = 0, ae2 = 0;
  double h1x1 = 0, h1y1 = 0, h1x2 = 0, h1y2 = 0, h2x1 = 0, h2y1 = 0, h2x2 = 0, h2y2 = 0, ar = 0, ar2 = 0;
  int32_t ar1c = 0, ar1d = 0, ar2c = 0, ar2d = 0;
};

struct TGroupAttrDimLin {
  int32_t idl = 0, ide1 = 0, ide2 = 0, idh1 = 0, idh2 = 0, ida1 = 0, ida2 = 0, ida3 = 0, ida4 = 0, idm = 0;
  TEntJwwMoji mj;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
  double h1x1 = 0, h1y1 = 0, h1x2 = 0, h1y2 = 0, h2x1 = 0, h2y1 = 0, h2x2 = 0, h2y2 = 0, ar = 0, ar2 = 0;
  int32_t ar1c = 0, ar1d = 0, ar2c = 0, ar2d = 0;
};

// Process-wide settings of the unit (single-threaded use).
extern int32_t gJwwDefPenColor;
extern int32_t gJwwDefPenStyle;
extern int32_t gJwwMojiSubst;

void JwwTypeInit();
void CheckPenColor(uint16_t& col);
void CheckPenColorStyle(uint16_t& col, uint8_t& style);
void MojiStrReplace(std::u16string& s);
