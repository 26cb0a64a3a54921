#pragma once
// The JWK symbol model: a small header, ten text types and four entity arrays.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/ByteIO.h"
#include "formats/jwctype.h"

struct TEntJwkHeader {
  std::u16string jwID;
  std::u16string comment1;
  std::u16string comment2;
  int32_t lineCount = 0;
  int32_t arcCount = 0;
  int32_t tenCount = 0;
  int32_t mojiCount = 0;
  float org_x = 0, org_y = 0;
  float dispScale = 1;
  int32_t strSpace = 0;
  float scale = 1;  // stored coordinate = world coordinate * scale
  std::vector<std::u16string> para;
};

class TJwkData {
 public:
  int32_t lineN = 0;
  int32_t arcN = 0;
  int32_t tenN = 0;
  int32_t mojiN = 0;
  TEntJwkHeader Enthd;
  std::vector<TEntJwcMojiType> EntMjtp;
  std::vector<TEntJwcLine> EntLine;
  std::vector<TEntJwcArc2> EntArc;
  std::vector<TEntJwcTen> EntTen;
  std::vector<TEntJwcMoji2> EntMoji;

  TJwkData();
  ~TJwkData();
  TJwkData(const TJwkData&) = delete;
  TJwkData& operator=(const TJwkData&) = delete;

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

  void SetGAttLayer();
  void GetMinMaxZahyo();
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
