/*
 * Holds a whole JWC drawing in memory, to be read from a file or built call by call, then
 * measured, moved, scaled or exported. Entities lie in one array per kind and refer to layers and
 * text types kept in fixed tables. The AddEnt calls for lines, arcs, texts and points work with
 * the running counts in the class, whereas the extents walk goes by the counts in the header, so
 * AddEntPre and AddEntPost belong around a run of additions.
 */
#pragma once
// The JWC drawing model: header, fixed tables and per-kind entity arrays.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/ByteIO.h"
#include "formats/jwctype.h"

// DataInit assigns a fresh header, so these initialisers are what an emptied drawing holds.
// DataDefaultSet uses other values for several fields (psize 0 rather than 3, for example), so a
// new field needs a value in both places.
struct TEntJwcHeader {
  std::u16string jwID;
  std::u16string comment1;
  std::u16string comment2;
  bool scaleF = true;
  int32_t lineCount = 0;
  int32_t arcCount = 0;
  int32_t mojiCount = 0;
  int32_t tenCount = 0;
  // Virtual points in use, 0 to 100. They fill EntVten from slot 1, and AddEntVten updates this
  // count directly.
  int32_t vtenCount = 0;
  int32_t curFno = 1;
  int32_t curMfno = 1;
  int32_t curMlcol = 1;
  int32_t curMpcol = 1;
  float wLayScale = 1;
  int32_t wLayNo = 0;
  // Paper code: GetPaperSize looks up 1 to 4 and 8 to 14 and gives 1189 x 841 for the rest.
  int32_t psize = 3;
  int32_t lcol = 2;
  int32_t ltyp = 1;
  float plotOrgX = 0, plotOrgY = 0;
  float lpitch1 = 5;
  float lpitch2 = 10;
  int32_t drawtime = 0;
  std::array<int32_t, 6> penWidth{};  // [0] is pen 1
  float gridX = 5, gridY = 5;
  float gridOrgX = 0, gridOrgY = 0;
  float gridScale = 0;
  int32_t drawWidth = 518;
  int32_t flgPthin = 0;
  float mvDist = 0;
  float mtDist = 0;
  float arLen = 3;
  float arAng = 15;
  int32_t locMR = 0;
  int32_t flgMconma = 0;
  int32_t flgMzeros = 0;
  int32_t typLside = 0;
  int32_t mvUnit = 0;
  int32_t mvKeta = 1;
  float sOfsetXL = 0, sOfsetXM = 0, sOfsetXR = 0;
  float sOfsetYD = 0, sOfsetYM = 0, sOfsetYT = 0;
  int32_t s1len = 0;
  int32_t sOrgXm = 0, sOrgYm = 0;
  float dlinDistB = 100;
  std::array<float, 5> dlinDist{100, 100, 100, 100, 100};  // [0] is distance 1
  float svScrnOX = 0, svScrnOY = 0;
  float svScrnScl = 1;
  int32_t sBufAdr1 = 393216;
  int32_t sBufAdr2 = 393216;
  float subZm0X = 0, subZm0Y = 0, subZm0S = 0;
  float subZm1X = 0, subZm1Y = 0, subZm1S = 0;
  float subZm2X = 0, subZm2Y = 0, subZm2S = 0;
  float subZm3X = 0, subZm3Y = 0, subZm3S = 0;
  float subZm4X = 0, subZm4Y = 0, subZm4S = 0;
  float hiIdo = 0;
  float hiHi = 0;
  float hiTaka = 0;
  int32_t flgHok = 0;
  int32_t flg25Dm = 0;
  std::vector<std::u16string> para;
  // Depends on psize and drawWidth, so compute it again when either changes.
  float dataUnit = 1;  // millimetres on the paper per file unit
};

class TJwcData {
 public:
  // Running counts for the builders, separate from lineCount and the others in Enthd.
  int32_t lineN = 0;
  int32_t arcN = 0;
  int32_t mojiN = 0;
  int32_t tenN = 0;
  TEntJwcHeader Enthd;
  // 101 slots once set up, with slot 0 unused so that points are numbered from 1.
  std::vector<TEntJwcVten> EntVten;
  std::vector<TEntJwcMojiType> EntMjtp;
  std::vector<TEntJwcLayerGroup> EntLgrp;
  // 256 layers, 16 to a group: layer 5 of group 2 is entry 2 * 16 + 5 = 37.
  std::vector<TEntJwcLayer> EntLay;
  std::vector<TEntJwcLine> EntLine;
  std::vector<TEntJwcArc2> EntArc;
  std::vector<TEntJwcMoji2> EntMoji;
  std::vector<TEntJwcTen> EntTen;

  TJwcData();
  ~TJwcData();
  TJwcData(const TJwcData&) = delete;
  TJwcData& operator=(const TJwcData&) = delete;

  // Leaves the tables empty; until they are sized again AddEntVten returns false and SetGAttLayer
  // leaves the default layers.
  void DataInit();
  void DataFree();
  void DataDefaultSet();

  bool FileCheck(const std::u16string& FName);
  // The same of a file's first bytes (qm::ReadHeadOf) and its size.
  bool FileCheckHead(std::span<const uint8_t> head, uint64_t size);
  bool FileHeaderIn(const std::u16string& FName);
  bool FileIn(const std::u16string& FName);
  bool FilePrevIn(const std::u16string& FName, int32_t ZMaxN);
  bool FileOut(const std::u16string& FName);

  bool AddEntPre();
  bool AddEntPost();
  bool AddEntLine(int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t fl,
                  double px1, double py1, double px2, double py2);
  bool AddEntArc(int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t fl,
                 double px, double py, double pr, double ph, double psa, double pea, double pka);
  bool AddEntMoji(int32_t lg, int32_t ly, int32_t mn, int32_t fl,
                  double px1, double py1, double px2, double py2, const std::u16string& ps);
  bool AddEntTen(int32_t lg, int32_t ly, int32_t co, int32_t fl, double px, double py);
  bool AddEntVten(int32_t lg, int32_t ly, double px, double py);

  void SetGAttLayer();
  void GetMinMaxZahyo();
  void GetPaperSize(double& px, double& py);
  void MoveEntALL(double dx, double dy);
  void ScaleEntALL(double cx, double cy, double sc);

  // Exports the drawing as a DXF file (Ver 0 AC1009, 1 AC1015, 2 AC1021);
  // defined in the DXF library, beside the JWW export.
  bool FileOutDXF(const std::u16string& FName, int32_t Ver);

 private:
  void DxfAddLayers();
  void DxfAddStyles();
  void DxfAddEntities(const std::u16string& FName);
  bool ReadHeader(qm::ByteReader& r);
  void SplitHeaderPara(std::u16string text, int32_t n);
};
