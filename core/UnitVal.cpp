// Unit UnitVal: the shared variables with their start values.
#include "core/UnitVal.h"

namespace qm {

std::u16string gZumenPath;
std::u16string gZumenTitle;
std::u16string gMemo1;
std::u16string gMemo2;
std::u16string gDrawTimeText;
double gPrtScale = 1.0;
double gCurGroupScale = 1.0;
// Runs during static initialisation, so the start value is roughly the time the process was
// loaded. Code in another source file's static initialisers may run earlier and must not rely on
// it.
TDateTime gZumenFileDate = NowDateTime();

std::vector<TStr2List> gMojiVar;
int32_t gMojiVarN = 0;

double gExtMinX = 0, gExtMinY = 0;
double gExtMaxX = 400, gExtMaxY = 400;

// With these start values the world point (0, 0) falls on screen (0, 100) and (100, 100) on (100,
// 0), since y is flipped.
double gViewMinX = 0, gViewMinY = 0;
double gViewMaxX = 100, gViewMaxY = 100;
double gViewScale = 1.0;
double gViewWidth = 100, gViewHeight = 100;

TgraAttribute* gJwAttr = nullptr;
TGraph* gGraph = nullptr;
TGraph2* gGraph2 = nullptr;

std::vector<TPointF> gScreenPnt;
int32_t gScreenPntN = 0;
std::vector<TDPoint> gWorldPnt;
int32_t gWorldPntN = 0;
std::u16string gImgCopyFolder;
std::u16string gTmpImgFolder;

int32_t gBackColorNo = 0;
int32_t gJwwColorMode = 2;
int32_t gJwwLtypeMode = 2;
int32_t gJwwDpiFlag = 0;
double gLtypeUnit = 0.035;
std::u16string gRefFileName;
int32_t gJwcColorReset = 1, gJwsColorReset = 1;
int32_t gJwcLtypeReset = 1, gJwsLtypeReset = 1;

std::u16string gDxfAppName;
double gDxfPapX = 0, gDxfPapY = 0;
int32_t gDxfLayerNameType = 0;
int32_t gDxfSpaceMode = 0;
int32_t gDxfScaleGroup = 0;
int32_t gDxfMaxGroup = 0;
int32_t gDxfTenType = 0;
double gDxfTenRadius = 0;
bool gDxfMojiExp1 = false, gDxfMojiExp2 = false;
int32_t gDxfMojiStyle = 0;
bool gDxfPolyJoin = false;
bool gDxfGroupDim = false;
double gDxfFramePapX = 0, gDxfFramePapY = 0;

// The start values stand both here and at the definitions above, so a changed default must be
// changed in both places.
void ResetUnitVal() {
  gZumenPath.clear();
  gZumenTitle.clear();
  gMemo1.clear();
  gMemo2.clear();
  gDrawTimeText.clear();
  gPrtScale = 1.0;
  gCurGroupScale = 1.0;
  // Reads the clock again, so the date after a reset is that of the reset.
  gZumenFileDate = NowDateTime();

  gMojiVar.clear();
  gMojiVarN = 0;

  gExtMinX = 0;
  gExtMinY = 0;
  gExtMaxX = 400;
  gExtMaxY = 400;

  // Size and scale come before the maxima, which are computed from them: 100 / 1.0 = 100. Set
  // later, they would leave maxima derived from the previous view.
  gViewWidth = 100;
  gViewHeight = 100;
  gViewScale = 1.0;
  gViewMinX = 0;
  gViewMinY = 0;
  gViewMaxX = gViewWidth / gViewScale;
  gViewMaxY = gViewHeight / gViewScale;

  gJwAttr = nullptr;
  gGraph = nullptr;
  gGraph2 = nullptr;

  gScreenPnt.clear();
  // The count is separate from the vector's size, so clearing the buffer alone would leave it
  // stale.
  gScreenPntN = 0;
  gWorldPnt.clear();
  gWorldPntN = 0;
  gImgCopyFolder.clear();
  gTmpImgFolder.clear();

  gBackColorNo = 0;
  gJwwColorMode = 2;
  gJwwLtypeMode = 2;
  gJwwDpiFlag = 0;
  gLtypeUnit = 0.035;
  gRefFileName.clear();
  gJwcColorReset = gJwsColorReset = 1;
  gJwcLtypeReset = gJwsLtypeReset = 1;

  ResetDxfSettings();
}

// Leaves the drawing, view and worker variables alone. ResetUnitVal ends with this call, so a new
// DXF option needs its reset only here.
void ResetDxfSettings() {
  gDxfAppName.clear();
  gDxfPapX = gDxfPapY = 0;
  gDxfLayerNameType = 0;
  gDxfSpaceMode = 0;
  gDxfScaleGroup = 0;
  gDxfMaxGroup = 0;
  gDxfTenType = 0;
  gDxfTenRadius = 0;
  gDxfMojiExp1 = gDxfMojiExp2 = false;
  gDxfMojiStyle = 0;
  gDxfPolyJoin = false;
  gDxfGroupDim = false;
  gDxfFramePapX = gDxfFramePapY = 0;
}

}  // namespace qm
