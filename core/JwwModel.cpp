// Lifecycle and defaults of the JWW model and of the shared entity store.
#include <string>

#include "core/JwwUnit.h"

namespace {

// Builds the number's digits as narrow characters and widens them one by one, which works because
// std::to_string gives only ASCII digits and a minus sign. So 17 becomes u"17", with no padding.
std::u16string DecStr(int n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// Gives the memory back, which clear() would not do: that keeps the capacity. The swap hands the
// old buffer to a temporary, which frees it at the end of the statement, and v is left with no
// storage, so pointers and spans into it dangle afterwards.
template <class T>
void Release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace

// ---- entity store ------------------------------------------------------

void TJwwEntStore::StoreInit() {
  // Each array goes back together with its count, since readers take the used part of a list from
  // the two. A new array in the store needs its release and its zeroed count here, or data of the
  // last drawing would show up in the next.
  FileOutOpt = 0;
  Release(EntNo);
  Release(EntLine);
  EntLineN = 0;
  Release(EntEnko);
  EntEnkoN = 0;
  Release(EntTen);
  EntTenN = 0;
  Release(EntMoji);
  EntMojiN = 0;
  Release(EntSunpo);
  EntSunpoN = 0;
  Release(EntSolid);
  EntSolidN = 0;
  Release(EntBlock);
  EntBlockN = 0;
  Release(EntBlockDef);
  EntBlockDefN = 0;
  Release(EntBlockTree);
  EntBlockTreeN = 0;
  EntBlockNum = 0;
  BindImageInit();
  FontNameN = 0;
  Release(FontNames);
  MojiEncode = false;
  gaN = 0;
  Release(ga);
}

// Empties the lists nested in the definitions and in ga, then ends in StoreInit, so the store can
// be filled again straight away. A second call finds nothing to free and does no harm.
void TJwwEntStore::StoreFree() {
  for (auto& d : EntBlockDef) {
    Release(d.mNo);
    Release(d.mLine);
    Release(d.mEnko);
    Release(d.mTen);
    Release(d.mMoji);
    Release(d.mSunpo);
    Release(d.mSolid);
    Release(d.mBlock);
  }
  for (auto& g : ga) Release(g.id);
  StoreInit();
}

// Stands apart from StoreInit so that the images can be dropped on their own while the entities
// stay.
void TJwwEntStore::BindImageInit() {
  Release(BindImage);
  BindImageN = 0;
}

// ---- JWW model ---------------------------------------------------------

TJwwData::TJwwData() { DataInit(); }

TJwwData::~TJwwData() { DataFree(); }

// Leaves an empty model, not a default drawing: the layer, pen, line type and text tables have no
// elements until DataDefaultSet or a reader fills them, so they must not be indexed before that.
void TJwwData::DataInit() {
  StoreInit();
  Release(EntLgrp);
  Release(EntLay);
  Release(EntCol);
  Release(EntLtp1);
  Release(EntLtp2);
  Release(EntLtp3);
  Release(EntColS);
  Release(EntLtpS);
  Release(EntMoj);

  TEntJwwHeader& h = Enthd;
  // Resets the whole header first, so that nothing of an earlier drawing survives; the lines below
  // then set the members that start at something else, such as the scales at 1.0. They must stay
  // after this assignment, which would overwrite them.
  h = TEntJwwHeader{};
  h.jwID.clear();
  h.jwVer = 0;
  h.dPrtBairitsu = 1.0;
  h.dMemoriHyoujiMin = 1.0;
  h.dMemoriX = 1.0;
  h.dMemoriY = 1.0;
  h.dBairitsu = 1.0;
  h.dHanniBairitsu = 1.0;
  // The zoom entries count from 1 to 8; element 0 keeps what the header reset gave it.
  for (int i = 1; i <= 8; ++i) {
    h.dZoomJumpBairitsu[i] = 1.0;
    h.DPZoomJumpGenten_x[i] = 0.0;
    h.DPZoomJumpGenten_y[i] = 0.0;
    h.nZoomJumpGLay[i] = -1;
  }
}

// Leaves the model as the constructor does, ready for use again. StoreInit runs twice on this
// path, the second time on a store that is already empty.
void TJwwData::DataFree() {
  StoreFree();
  DataInit();
}

// Replaces the whole of moj, whatever its size was, so the caller need not prepare it. It works on
// the vector it is given and touches no model, so a table outside TJwwData can be filled too.
void JwwDefaultTextTypes(std::vector<TEntJwwMojiType>& moj) {
  // Each row holds the X size, the Y size and the D value of one text type; its colour stands at
  // the same index in kMojCol. If kJwwMojN grows, both tables need new rows: missing ones compile
  // and are silently zero.
  static constexpr double kMoj[kJwwMojN][3] = {{2.0, 2.0, 0.0}, {2.5, 2.5, 0.0}, {3.0, 3.0, 0.5}, {4.0, 4.0, 0.5},
                                               {5.0, 5.0, 0.5}, {6.0, 6.0, 1.0}, {7.0, 7.0, 1.0}, {8.0, 8.0, 1.0},
                                               {9.0, 9.0, 1.0}, {10.0, 10.0, 1.0}};
  static constexpr int32_t kMojCol[kJwwMojN] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
  moj.assign(kJwwMojN, TEntJwwMojiType{});
  for (int i = 0; i < kJwwMojN; ++i) {
    auto& e = moj[static_cast<size_t>(i)];
    e.adMojiX = kMoj[i][0];
    e.adMojiY = kMoj[i][1];
    e.adMojiD = kMoj[i][2];
    e.anMojiCol = kMojCol[i];
  }
}

// Fills the header and the tables but clears no entities, and header members not set here keep
// their values. For a fresh drawing DataInit has to come first; the constructor has already run it
// on a new model.
void TJwwData::DataDefaultSet() {
  TEntJwwHeader& h = Enthd;
  h.jwID = u"JwwData.";
  h.jwVer = 600;
  h.strMemo.clear();
  h.nZumen = 0;
  h.nWriteGLay = 0;
  h.lnSunpou1 = 2001112;
  h.lnSunpou2 = 5;
  h.lnSunpou3 = 50150030;
  h.lnSunpou4 = 10000000;
  h.lnSunpou5 = 4100;
  h.nMaxDrawWid = -300;
  h.bSenHaba100 = true;
  h.nMaxDrawWidBak = 100;
  h.DPPrtGenten_x = 0.0;
  h.DPPrtGenten_y = 0.0;
  h.dPrtBairitsu = 1.0;
  h.nPrtSet = 0;
  h.nMemoriMode = 0;
  h.dMemoriHyoujiMin = 15.0;
  h.dMemoriX = 5.0;
  h.dMemoriY = 5.0;
  h.DpMemoriKjTen_x = 0.0;
  h.DpMemoriKjTen_y = 0.0;
  h.dKageLevel = 1.5;
  h.dKageIdo = 36.0;
  h.nKage9_15JiFlg = 0;
  h.dKabeKageLevel = 0.0;
  h.dTenkuuZuLevel = 0.0;
  h.dTenkuuZuEnkoR = 100.0;
  h.nMMTani3D = 0;
  h.dBairitsu = 1.0;
  h.DPGenten_x = 0.0;
  h.DPGenten_y = 0.0;
  h.dHanniBairitsu = 1.0;
  h.DPHanniGenten_x = 0.0;
  h.DPHanniGenten_y = 0.0;
  // Repeats the values of DataInit, because this may run on a model whose header has been changed
  // since.
  for (int i = 1; i <= 8; ++i) {
    h.dZoomJumpBairitsu[i] = 1.0;
    h.DPZoomJumpGenten_x[i] = 0.0;
    h.DPZoomJumpGenten_y[i] = 0.0;
    h.nZoomJumpGLay[i] = -1;
  }
  h.dDm11 = 0;
  h.dDm12 = 0;
  h.dDm13 = 0;
  h.lnDm1 = 0;
  h.dDm21 = 0;
  h.dDm22 = 0;
  h.dMojiBG = 0;
  h.nMojiBG = 1;
  // Gives 50, 100, 150 and so on up to 500.
  for (int i = 0; i < 10; ++i) h.adFukusenSuuchi[i] = 50.0 * (i + 1);
  h.dRyougawaFukusenTomeDe = 0.0;
  h.nDrawGamenTen = 0;
  h.nDrawPrtTen = 0;
  h.nBitMapFirstDraw = 0;
  h.nGyakuDraw = 0;
  h.nGyakuSearch = 0;
  h.nColorPrint = 1;
  h.nLayJunPrint = 1;
  h.nColJunPrint = 1;
  h.nPrtRenzoku = 0;
  h.nPrtKyoutsuuGray = 0;
  h.nPrtDispOnlyNonDraw = 0;
  h.nPrtDpi = 1;
  h.lnDrawTime = 0;
  h.nEyeInit = 0;
  h.dEye_H_Ichi_1 = -4500;
  h.dEye_H_Ichi_2 = -4500;
  h.dEye_H_Ichi_3 = -4500;
  h.dEye_Z_Ichi_1 = 2000.0;
  h.dEye_Y_Ichi_1 = 1000000.0;
  h.dEye_Z_Ichi_2 = 1000000.0;
  h.dEye_Y_Ichi_2 = 1000000.0;
  h.dEye_V_Ichi_3 = 35.2643896827547;
  h.dSenNagasaSnpou = 0.0;
  h.dBoxSunpouX = 0.0;
  h.dBoxSunpouY = 0.0;
  h.dEnHankeiSnpou = 0.0;
  h.nSolidNinniColor = 10;
  h.SolidColor = 0x00C0C0C0;
  // Sizes, spacing and colour here equal the third row of JwwDefaultTextTypes (3.0, 3.0, 0.5,
  // colour 2), and nMojiShu is that row counted from 1. A change to that row needs the same change
  // here to keep them in step.
  h.dMojiSizeX = 3.0;
  h.dMojiSizeY = 3.0;
  h.dMojiKankaku = 0.5;
  h.nMojiColor = 2;
  h.nMojiShu = 3;
  h.dMojiSeiriGyouKan = 0.0;
  h.dMojiSeiriSuu = 0.0;
  h.nMojiKijunZureOn = 0;
  h.adMojiKijunZureX0 = -1.0;
  h.adMojiKijunZureX1 = 0.0;
  h.adMojiKijunZureX2 = 0.0;
  h.adMojiKijunZureY0 = -1.0;
  h.adMojiKijunZureY1 = 0.0;
  h.adMojiKijunZureY2 = 1.0;
  // n1 and n2 count the entities and definitions held; the defaults touch
  // no entity, so they keep matching what is held.

  EntLgrp.assign(kJwwLgrpN, TEntJwwLayerGroup{});
  for (int g = 0; g < kJwwLgrpN; ++g) {
    auto& e = EntLgrp[static_cast<size_t>(g)];
    // State 3 goes to the group that nWriteGLay names, 0, and state 2 to the others. A different
    // default write group would have to change both places.
    e.anGLay = g == 0 ? 3 : 2;
    e.anWriteLay = 0;
    e.adScale = 1.0;
    e.anGLayProtect = 0;
  }
  EntLay.assign(kJwwLayN, TEntJwwLayer{});
  // The layers of all groups lie in one flat table, sixteen to a group, so layer 2 of group 1 is
  // element 18. Elements 0, 16, 32 and so on are the first layers of their groups and get state 3,
  // in line with anWriteLay being 0.
  for (int i = 0; i < kJwwLayN; ++i) EntLay[static_cast<size_t>(i)].aanLay = i % 16 == 0 ? 3 : 2;

  // Screen colour and width, then printed colour and width, then the printed point radius. Element
  // 2, for example, is black, 1 wide on screen and 17 in print, with radius 0.3.
  struct Pen { int32_t c, w, pc, pw; double r; };
  static constexpr Pen kPens[kJwwColN] = {
      {0xFFFFFF, 1, 0xFFFFFF, 1, 0.1}, {0xC0C000, 1, 0xFFFF00, 8, 0.2},
      {0x000000, 1, 0x000000, 17, 0.3}, {0x00C000, 1, 0x00FF00, 25, 0.4},
      {0x00C0C0, 1, 0x00FFFF, 34, 0.5}, {0xC000C0, 1, 0xFF00FF, 42, 0.5},
      {0xFF0000, 2, 0xFF0000, 51, 0.5}, {0x808000, 3, 0x808000, 59, 0.5},
      {0x8000FF, 5, 0x0000FF, 68, 0.5}, {0xC0C0C0, 1, 0x808080, 1, 0.1}};
  EntCol.assign(kJwwColN, TEntJwwColorNo{});
  for (int i = 0; i < kJwwColN; ++i) {
    auto& e = EntCol[static_cast<size_t>(i)];
    e.aPenColor = kPens[i].c;
    e.anPenWidth = kPens[i].w;
    e.aPrtPenColor = kPens[i].pc;
    e.anPrtPenWidth = kPens[i].pw;
    e.adPrtTenHankei = kPens[i].r;
  }

  // p is the dot pattern and d the number of bits after which it repeats: 0x99999999 repeats every
  // 4 bits, 0xF99FF99F every 16. Keep the two in agreement when changing a row. pi is the pitch on
  // screen, pp the one in print.
  struct Lt { uint32_t p; int32_t d, pi, pp; };
  static constexpr Lt kLtp1[kJwwLtp1N] = {
      {0x99999999u, 4, 1, 10}, {0xC3C3C3C3u, 8, 1, 10}, {0xE7E7E7E7u, 8, 1, 10}, {0xF99FF99Fu, 16, 1, 10},
      {0xFFF99FFFu, 32, 1, 10}, {0xF24FF24Fu, 16, 1, 10}, {0xFFF24FFFu, 32, 1, 10}, {0x22222222u, 4, 1, 10}};
  static constexpr Lt kLtp3[kJwwLtp3N] = {
      {0xFFF99FFFu, 32, 2, 20}, {0xFFF24FFFu, 32, 2, 20}, {0xFFFE7FFFu, 32, 2, 20}, {0xFFFE7FFFu, 32, 4, 40}};
  auto setLt = [](TEntJwwLineTypeNo& e, const Lt& v) {
    // The patterns use the top bit, so they are listed unsigned and cast to the signed field with
    // their bits unchanged: 0x99999999 is stored as -1717986919. Whoever reads the field should
    // treat it as bits, not as a number.
    e.alLType = static_cast<int32_t>(v.p);
    e.anTokushuSenUintDot = v.d;
    e.anTokushuSenPich = v.pi;
    e.anPrtTokushuSenPich = v.pp;
  };
  EntLtp1.assign(kJwwLtp1N, TEntJwwLineTypeNo{});
  for (int i = 0; i < kJwwLtp1N; ++i) setLt(EntLtp1[static_cast<size_t>(i)], kLtp1[i]);
  EntLtp3.assign(kJwwLtp3N, TEntJwwLineTypeNo{});
  for (int i = 0; i < kJwwLtp3N; ++i) setLt(EntLtp3[static_cast<size_t>(i)], kLtp3[i]);

  // Screen width and pitch come first, then printed width and pitch. The rows differ in these
  // alone, as the pattern set below is the same for all of them.
  static constexpr int32_t kRand[kJwwLtp2N][4] = {{1, 3, 1, 5}, {1, 4, 1, 10}, {2, 5, 2, 15}, {2, 6, 2, 20}, {2, 7, 2, 25}};
  EntLtp2.assign(kJwwLtp2N, TEntJwwRandomLineNo{});
  for (int i = 0; i < kJwwLtp2N; ++i) {
    auto& e = EntLtp2[static_cast<size_t>(i)];
    e.alLType = static_cast<int32_t>(0xCCB2B32Au);
    e.anRandSenWide = kRand[i][0];
    e.anTokushuSenPich = kRand[i][1];
    e.anPrtRandSenWide = kRand[i][2];
    e.anPrtTokushuSenPich = kRand[i][3];
  }

  JwwDefaultTextTypes(EntMoj);

  struct Sc { const char16_t* name; int32_t c; int32_t pc; };
  // Colours carry red in the lowest byte: red is 0x0000FF and blue 0xFF0000, so orange, 0x0080FF,
  // is full red with half green. The row number is the colour's index in EntColS, so reordering
  // rows changes what a stored index means.
  static constexpr Sc kColS[17] = {
      {u"Color_0", 0x000000, 0x000190}, {u"black", 0x000000, 0x000000}, {u"red", 0x0000FF, 0x0000FF},
      {u"green", 0x00FF00, 0x00FF00}, {u"blue", 0xFF0000, 0xFF0000}, {u"yellow", 0x00FFFF, 0x00FFFF},
      {u"magenta", 0xFF00FF, 0xFF00FF}, {u"cyan", 0xFFFF00, 0xFFFF00}, {u"white", 0xFFFFFF, 0xFFFFFF},
      {u"deeppink", 0x8000C0, 0x8000C0}, {u"brown", 0x4080C0, 0x4080C0}, {u"orange", 0x0080FF, 0x0080FF},
      {u"lightgreen", 0x80C080, 0x80C080}, {u"lightblue", 0xFF8000, 0xFF8000},
      {u"lavender", 0xFF4080, 0xFF4080}, {u"lightgray", 0xC0C0C0, 0xC0C0C0},
      {u"darkgray", 0x808080, 0x808080}};
  EntColS.assign(kJwwColSN, TEntJwwColorExNo{});
  for (int i = 0; i < kJwwColSN; ++i) {
    auto& e = EntColS[static_cast<size_t>(i)];
    e.anPenWidth = 18;
    e.anPrtPenWidth = 18;
    e.adPrtTenHankei = 0.18;
    // Only the first 17 entries have a row in kColS; this test keeps the index inside it. The rest
    // are named after their own index, from Color_17 on, and start out light grey.
    if (i < 17) {
      e.astrUDColorName = kColS[i].name;
      e.aPenColor = kColS[i].c;
      e.aPrtPenColor = kColS[i].pc;
    } else {
      e.astrUDColorName = u"Color_" + DecStr(i);
      e.aPenColor = 0xC0C0C0;
      e.aPrtPenColor = 0xC0C0C0;
    }
  }

  struct St { const char16_t* name; uint32_t p; int32_t d, pi, pp, seg; double pit[10]; };
  // seg tells how many values of pit are in use, at most ten; a solid line has none. The dashed
  // row has seg 2 with 6.0 and 1.5. Adding a value to pit without raising seg has no effect, as
  // the copy below stops at seg.
  static constexpr St kLtpS[17] = {
      {u"Ltype_0", 0xFFFFFFFFu, 32, 1, 10, 0, {}},
      {u"continuous", 0xFFFFFFFFu, 32, 1, 10, 0, {}},
      {u"dashed", 0xFE3FFE3Fu, 16, 1, 15, 2, {6.0, 1.5}},
      {u"dashed spaced", 0xF00FF00Fu, 16, 1, 24, 2, {6.0, 6.0}},
      {u"long dashed dotted", 0xFFFBBFFFu, 32, 1, 15, 4, {12.0, 1.5, 0.25, 1.5}},
      {u"long dashed double-dotted", 0xFFEEEFFFu, 32, 1, 17, 6, {12.0, 1.5, 0.25, 1.5, 0.25, 1.5}},
      {u"long dashed triplicate-dotted", 0xFFBBBBFFu, 32, 1, 19, 8, {12.0, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
      {u"dotted", 0x10101010u, 8, 1, 7, 2, {0.25, 1.5}},
      {u"chain", 0xFFFDBFFFu, 32, 1, 19, 4, {12.0, 1.5, 3.5, 1.5}},
      {u"chain double dash", 0xFFF6DFFFu, 32, 1, 24, 6, {12.0, 1.5, 3.5, 1.5, 3.5, 1.5}},
      {u"dashed dotted", 0xFFE083FFu, 32, 1, 9, 4, {6.0, 1.5, 0.25, 1.5}},
      {u"double-dashed dotted", 0xFC7FF11Fu, 32, 1, 17, 6, {6.0, 1.5, 6.0, 1.5, 0.25, 1.5}},
      {u"dashed double-dotted", 0xFF8421FFu, 32, 1, 11, 6, {6.0, 1.5, 0.25, 1.5, 0.25, 1.5}},
      {u"double-dashed double-dotted", 0xF8FF888Fu, 32, 1, 19, 8, {6.0, 1.5, 6.0, 1.5, 0.25, 1.5, 0.25, 1.5}},
      {u"dashed triplicate-dotted", 0xFE10843Fu, 32, 1, 13, 8, {6.0, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
      {u"double-dashed triplicate-dotted", 0xF9FF249Fu, 32, 1, 20, 10,
       {6.0, 1.5, 6.0, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
      {u"undefined", 0xFFFFFFFFu, 32, 1, 10, 0, {}}};
  EntLtpS.assign(kJwwLtpSN, TEntJwwLineTypeExNo{});
  for (int i = 0; i < kJwwLtpSN; ++i) {
    auto& e = EntLtpS[static_cast<size_t>(i)];
    if (i < 17) {
      const St& s = kLtpS[i];
      e.astrUDLTypeName = s.name;
      e.alLType = static_cast<int32_t>(s.p);
      e.anTokushuSenUintDot = s.d;
      e.anTokushuSenPich = s.pi;
      e.anPrtTokushuSenPich = s.pp;
      e.anUDLTypeSegment = s.seg;
      // The target counts from 1 and pit from 0, hence the shift. For the dashed row elements 1
      // and 2 become 6.0 and 1.5, and 3 to 10 become 0.
      for (int k = 0; k < 10; ++k) e.aadUDLTypePitch[k + 1] = k < s.seg ? s.pit[k] : 0.0;
    } else {
      e.astrUDLTypeName = u"LType_" + DecStr(i);
      e.alLType = static_cast<int32_t>(0xC3C3C3C3u);
      e.anTokushuSenUintDot = 8;
      e.anTokushuSenPich = 1;
      e.anPrtTokushuSenPich = 48;
      e.anUDLTypeSegment = 2;
      // Clears all ten pitches before the two that anUDLTypeSegment announces are set, so this
      // loop has to come first.
      for (int k = 1; k <= 10; ++k) e.aadUDLTypePitch[k] = 0.0;
      e.aadUDLTypePitch[1] = 6.0;
      e.aadUDLTypePitch[2] = 6.0;
    }
  }
}
