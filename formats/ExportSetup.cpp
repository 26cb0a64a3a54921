#include "formats/ExportSetup.h"

#include "core/JwsUnit.h"
#include "core/JwwAttrSet.h"
#include "core/JwwUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/jwctype.h"

namespace qm {

namespace {

// The worker's start: the JWC text types, which a JWK model copies when it
// reads, and a display table with its defaults on a white background.
void StartFresh(TgraAttribute& attr) {
  JwcTypeInit();
  gBackColorNo = 0;
  attr.SetDisplayMode(true);
  attr.SetBackColor(gBackColorNo);
  attr.SetDefaultColor();
  attr.SetDefaultLayer();
  attr.SetDefaultWidth();
  attr.SetDefaultTenR();
  attr.SetDefaultLtype();
  gJwAttr = &attr;
}

}  // namespace

bool ReadForExport(TJwwData& d, const std::u16string& FName, TgraAttribute& attr) {
  StartFresh(attr);
  if (!d.FileIn(FName)) return false;
  gZumenPath = FName;
  d.BindImageExplode();
  JwwFileColorSet(d, attr);
  JwwFileLtypeSet(d, attr);
  d.SetGAttLayer();
  d.GetMinMaxZahyo();
  return true;
}

// The other formats carry no pens or line types of their own: they are shown
// in the table's defaults.
namespace {
template <class Model>
bool ReadPlain(Model& d, const std::u16string& FName, TgraAttribute& attr) {
  StartFresh(attr);
  if (!d.FileIn(FName)) return false;
  gZumenPath = FName;
  d.SetGAttLayer();
  d.GetMinMaxZahyo();
  return true;
}
}  // namespace

bool ReadForExport(TJwsData& d, const std::u16string& FName, TgraAttribute& attr) { return ReadPlain(d, FName, attr); }
bool ReadForExport(TJwcData& d, const std::u16string& FName, TgraAttribute& attr) { return ReadPlain(d, FName, attr); }
bool ReadForExport(TJwkData& d, const std::u16string& FName, TgraAttribute& attr) { return ReadPlain(d, FName, attr); }

}  // namespace qm
