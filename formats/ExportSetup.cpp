/*
 * Puts the shared display state at its start values, reads one drawing and then fills the display
 * table and the drawing extents from it. Each ReadForExport keeps one order: Start, FileIn, Read,
 * the layer states, the extents. The JWW overload adds image unpacking, pens and line types in
 * between, while the other three formats share ReadPlain. The stages meet in globals such as
 * gJwAttr and gZumenPath, so two reads cannot overlap.
 */
#include "formats/ExportSetup.h"

#include "core/JwsUnit.h"
#include "core/JwwAttrSet.h"
#include "core/JwwUnit.h"
#include "core/TextVars.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "core/jwwtype.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/jwctype.h"

namespace qm {

void StartDisplay(TgraAttribute& attr) {
  JwcTypeInit();
  JwwTypeInit();
  gBackColorNo = 0;
  gJwwColorMode = 2;
  gJwwLtypeMode = 2;
  gLtypeUnit = 0.035;
  gJwwDpiFlag = 0;
  gJwcColorReset = gJwsColorReset = 1;
  gJwcLtypeReset = gJwsLtypeReset = 1;
  attr.SetDisplayMode(true);
  attr.SetBackColor(gBackColorNo);
  attr.SetDefaultColor();
  attr.SetDefaultLayer();
  attr.SetDefaultWidth();
  attr.SetDefaultTenR();
  attr.SetDefaultLtype();
  attr.SetDispHojo(1);
  attr.SetDispKijun(1);
  attr.SetGrayColor(0xFF808080u);
  attr.SetAll1Color(false);
  // Has to be set before a model's SetGAttLayer runs: the JWC one takes no argument, writes
  // through this pointer and does nothing when it is null.
  gJwAttr = &attr;
  gZumenPath.clear();
  gDrawTimeText.clear();
  gMemo1.clear();
  gMemo2.clear();
  gCurGroupScale = 1.0;
  gPrtScale = 1.0;
  gZumenFileDate = NowDateTime();
  gRefFileName.clear();
}

namespace {

// The start, with the text variables as the worker's start leaves them.
void Start(TgraAttribute& attr, const TextVarFiles* vars) {
  StartDisplay(attr);
  if (vars == nullptr) return;
  GetRefFileName(*vars);
  RefFileOpen(*vars);
}

// Once the drawing is read: its path, and the text variables sought beside it.
void Read(const std::u16string& FName, const TextVarFiles* vars) {
  // The path goes in before RefFileOpen, which is given no drawing name of its own.
  gZumenPath = FName;
  if (vars != nullptr) RefFileOpen(*vars);
}

// The other formats carry no pens or line types of their own: they are shown
// in the table's defaults.
template <class Model>
bool ReadPlain(Model& d, const std::u16string& FName, TgraAttribute& attr, const TextVarFiles* vars) {
  Start(attr, vars);
  // On failure gZumenPath stays empty, as StartDisplay left it, and the layers keep their
  // defaults.
  if (!d.FileIn(FName)) return false;
  Read(FName, vars);
  d.SetGAttLayer();
  d.GetMinMaxZahyo();
  return true;
}

}  // namespace

bool ReadForExport(TJwwData& d, const std::u16string& FName, TgraAttribute& attr, const TextVarFiles* vars) {
  Start(attr, vars);
  if (!d.FileIn(FName)) return false;
  Read(FName, vars);
  d.BindImageExplode();
  JwwFileColorSet(d, attr);
  JwwFileLtypeSet(d, attr);
  d.SetGAttLayer();
  d.GetMinMaxZahyo();
  return true;
}

bool ReadForExport(TJwsData& d, const std::u16string& FName, TgraAttribute& attr, const TextVarFiles* vars) {
  return ReadPlain(d, FName, attr, vars);
}
bool ReadForExport(TJwcData& d, const std::u16string& FName, TgraAttribute& attr, const TextVarFiles* vars) {
  return ReadPlain(d, FName, attr, vars);
}
bool ReadForExport(TJwkData& d, const std::u16string& FName, TgraAttribute& attr, const TextVarFiles* vars) {
  return ReadPlain(d, FName, attr, vars);
}

}  // namespace qm
