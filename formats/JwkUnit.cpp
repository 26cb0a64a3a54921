/*
 * Sets a symbol model to its starting state, empties it, and gives it the header values of a new
 * symbol. DataInit clears the entities, header and text types and serves both construction and
 * destruction. DataDefaultSet touches only header fields and text types, so entities already
 * present and the header's counts stay.
 */
#include "formats/JwkUnit.h"

#include <cmath>

#include "formats/JwcUnitIO.h"

namespace {

// The ten default text types in tenths of a millimetre, from the JWC type table.
void FillFromTypeDefs(std::vector<TEntJwcMojiType>& mjtp) {
  // Slots 1 to 10 get filled; 0 and 11 keep the default values.
  mjtp.assign(12, TEntJwcMojiType{});
  for (int i = 0; i < 10; ++i) {
    const TJwcMojiTypeDef& d = gJwcMojiTypeDef[i];
    TEntJwcMojiType& t = mjtp[i + 1];
    t.penNo = static_cast<uint16_t>(d.color);
    t.width = static_cast<uint16_t>(std::nearbyint(d.width * 10.0));
    t.height = static_cast<uint16_t>(std::nearbyint(d.height * 10.0));
    t.dist = static_cast<uint16_t>(std::nearbyint(d.spacing * 10.0));
  }
}

void FillConstantTypes(std::vector<TEntJwcMojiType>& mjtp) {
  static const TEntJwcMojiType kMjtp[10] = {
      {1, 20, 20, 0},   {1, 25, 25, 5},   {2, 30, 30, 5},   {2, 40, 40, 5},
      {3, 50, 50, 10},  {3, 60, 60, 10},  {4, 70, 70, 10},  {4, 80, 80, 10},
      {5, 90, 90, 10},  {5, 100, 100, 10},
  };
  mjtp.assign(12, TEntJwcMojiType{});
  for (int i = 0; i < 10; ++i) mjtp[i + 1] = kMjtp[i];
}

}  // namespace

TJwkData::TJwkData() { DataInit(); }

TJwkData::~TJwkData() { DataFree(); }

void TJwkData::DataInit() {
  jwcio::ClearEntities(*this);
  Enthd = TEntJwkHeader{};
  FillFromTypeDefs(EntMjtp);
}

void TJwkData::DataFree() {
  DataInit();
  // Has to follow DataInit, which has just refilled this table with twelve entries.
  jwcio::Release(EntMjtp);
}

void TJwkData::DataDefaultSet() {
  Enthd.jwID = u"jw_cad(c)sym...........................";
  Enthd.comment1.clear();
  Enthd.comment2.clear();
  Enthd.org_x = 0;
  Enthd.org_y = 0;
  Enthd.dispScale = 1;
  Enthd.strSpace = 0;
  Enthd.scale = 1;
  Enthd.para.clear();
  FillConstantTypes(EntMjtp);
}
