#pragma once
// The JWS part-file model: a JWW-style entity list with its block
// definitions under a small header of its own (base point, the scales of the
// 16 layer groups, twelve carried values, the part's extents). The entity
// store, the list reader and writer, the block tree and the builders are the
// JWW model's.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/JwwUnit.h"

inline constexpr int32_t kJwsVerMin = 230;
inline constexpr int32_t kJwsVerMax = 700;
// Fixed header in front of the object archive.
inline constexpr size_t kJwsHeaderSize = 452;

struct TEntJwsHeader {
  std::u16string jwID;
  int32_t jwVer = 0;
  double BasePoint_x = 0, BasePoint_y = 0;
  // Carried values: read from the file and written back unchanged.
  int32_t dmy01 = 0, dmy02 = 0, dmy03 = 0, dmy04 = 0, dmy05 = 0, dmy06 = 0;
  double dmy11 = 0, dmy12 = 0, dmy13 = 0, dmy14 = 0, dmy15 = 0, dmy16 = 0;
  // The part's extents.
  double Mx1 = 0, My1 = 0, Mx2 = 0, My2 = 0;
  int32_t n1 = 0;  // memory only: slots in EntNo
  int32_t n2 = 0;  // memory only: block definitions
};

class TJwsData : public TJwwEntStore {
 public:
  TEntJwsHeader Enthd;
  // The 16 layer groups; a file supplies only their scales.
  std::vector<TEntJwwLayerGroup> EntLgrp;
  // The 10 text types of the text builders; only DataDefaultSet fills them.
  std::vector<TEntJwwMojiType> EntMoj;

  TJwsData();   // Create
  ~TJwsData();  // Destroy

  void DataInit();
  void DataFree();
  void DataDefaultSet();

  TJwwEntListRef MainList() { return ListRef(Enthd.n1); }

  // Every layer drawn normally, at the reciprocal of its group's scale.
  void SetGAttLayer();
  // A part carries no bound images: nothing to unpack or compress.
  void BindImageExplode();
  void BindImagePack();

  // Extents of the part, always including its base point.
  void GetMinMaxZahyo();

  // True when the file starts with "JwsData" and a version 230..700.
  bool FileCheck(const std::u16string& FName);
  // The same of a file's first bytes (qm::ReadHeadOf) and its size.
  bool FileCheckHead(std::span<const uint8_t> head, uint64_t size);
  // Empties the model and loads the header only.
  bool FileHeaderIn(const std::u16string& FName);
  // Header from data[pos..] (the start of a file); pos moves past it. False
  // on a wrong signature or version, or a file that ends inside the header;
  // the fields read before stay in the model.
  bool ReadHeader(std::span<const uint8_t> data, size_t& pos);
  // Reads the whole part; false when the file cannot be read, is not a part
  // file, or ends early (what was read before stays in the model).
  bool FileIn(const std::u16string& FName);
  // The same for at most ZMaxN entities, without touching the
  // text-expression context.
  bool FilePrevIn(const std::u16string& FName, int32_t ZMaxN);
  // Writes the part in version Ver: 230 and below give 230, 300 gives 351,
  // above 700 is refused. The file appears only when complete; on failure
  // nothing is left and an existing file is unchanged.
  bool FileOut(const std::u16string& FName, int32_t Ver);

  // Exports the part as a DXF file (Ver 0 AC1009, 1 AC1015, 2 AC1021);
  // defined in the DXF library (dxf/JwDxfExport.h), linked only by callers.
  bool FileOutDXF(const std::u16string& FName, int32_t Ver);
};

// The bytes FileOut would write, for version Ver after the mapping above;
// false when the part cannot be stored.
bool JwsBuildPart(TJwsData& m, int32_t Ver, std::vector<uint8_t>& out);
