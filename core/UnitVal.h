#pragma once
// Unit UnitVal: the process-wide shared variables (drawing context, text
// variables, extents, view transform, shared objects, the renderers' point
// buffers, the worker's settings and the DXF export options). Single-threaded:
// no locking. ResetUnitVal() puts every
// variable back to them (for tests and for a fresh worker start).
#include <cstdint>
#include <string>
#include <vector>

#include "core/Func_2.h"  // TDPoint, TPoint, TStr2List, TDateTime

namespace qm {

class TgraAttribute;  // core/UnitGraAtt.h, in namespace qm

class TGraph;   // render/GraUnit.h
class TGraph2;  // render/GraUnit2.h

// A screen point of the renderers (two Singles, as TPointF of the platform).
struct TPointF {
  float X = 0;
  float Y = 0;
};

// ---- Text-expression context ----
extern std::u16string gZumenPath;     // full path of the drawing last read; ''
extern std::u16string gZumenTitle;    // title of that drawing; ''
extern std::u16string gMemo1;         // first memo line; ''
extern std::u16string gMemo2;         // second memo line; ''
extern std::u16string gDrawTimeText;  // "h : mm"; ''
extern double gPrtScale;              // 1.0
extern double gCurGroupScale;         // 1.0
extern TDateTime gZumenFileDate;      // the current date and time

// ---- Text variables ----
extern std::vector<TStr2List> gMojiVar;  // may be longer than gMojiVarN
extern int32_t gMojiVarN;                // 0

// ---- Drawing extents ----
extern double gExtMinX, gExtMinY;  // 0, 0
extern double gExtMaxX, gExtMaxY;  // 400, 400

// ---- View transform ----
// screen x = (x - gViewMinX) * gViewScale; screen y = gViewHeight - (y - gViewMinY) * gViewScale
extern double gViewMinX, gViewMinY;     // 0, 0
extern double gViewMaxX, gViewMaxY;     // 100, 100
extern double gViewScale;               // 1.0
extern double gViewWidth, gViewHeight;  // 100, 100

// ---- Objects (not owned here) ----
extern TgraAttribute* gJwAttr;    // nullptr until the worker creates it
extern TGraph* gGraph;            // nullptr
extern TGraph2* gGraph2;          // nullptr

// ---- Renderer point buffers (one pair for the whole program) ----
extern std::vector<TPointF> gScreenPnt;
extern int32_t gScreenPntN;
extern std::vector<TDPoint> gWorldPnt;
extern int32_t gWorldPntN;
extern std::u16string gImgCopyFolder;  // nothing assigns them: ''
extern std::u16string gTmpImgFolder;

// ---- Worker variables (start values of JwInit) ----
extern int32_t gBackColorNo;    // 0
extern int32_t gJwwColorMode;   // 2
extern int32_t gJwwLtypeMode;   // 2
extern int32_t gJwwDpiFlag;     // 0
extern double gLtypeUnit;       // 0.035
extern std::u16string gRefFileName;  // ''
extern int32_t gJwcColorReset, gJwsColorReset;  // 1, 1
extern int32_t gJwcLtypeReset, gJwsLtypeReset;  // 1, 1

// ---- DXF export options ----
extern std::u16string gDxfAppName;          // ''
extern double gDxfPapX, gDxfPapY;           // 0, 0
extern int32_t gDxfLayerNameType;           // 0
extern int32_t gDxfSpaceMode;               // 0
extern int32_t gDxfScaleGroup;              // 0
extern int32_t gDxfMaxGroup;                // 0
extern int32_t gDxfTenType;                 // 0
extern double gDxfTenRadius;                // 0
extern bool gDxfMojiExp1, gDxfMojiExp2;     // false
extern int32_t gDxfMojiStyle;               // 0
extern bool gDxfPolyJoin;                   // false
extern bool gDxfGroupDim;                   // false
extern double gDxfFramePapX, gDxfFramePapY; // 0, 0

// Puts every variable above back to its start value. It frees nothing:
// gJwAttr, gGraph and gGraph2 are only set to nullptr (their owners free
// them first), the buffers and gMojiVar are emptied.
void ResetUnitVal();
// The DXF export settings alone, at their start values.
void ResetDxfSettings();

}  // namespace qm

// Also visible unqualified, as the rest of the system names them.
using qm::TgraAttribute;
using qm::TGraph;
using qm::TGraph2;
using qm::TPointF;
using qm::gZumenPath;
using qm::gZumenTitle;
using qm::gMemo1;
using qm::gMemo2;
using qm::gDrawTimeText;
using qm::gPrtScale;
using qm::gCurGroupScale;
using qm::gZumenFileDate;
using qm::gMojiVar;
using qm::gMojiVarN;
using qm::gExtMinX;
using qm::gExtMinY;
using qm::gExtMaxX;
using qm::gExtMaxY;
using qm::gViewMinX;
using qm::gViewMinY;
using qm::gViewMaxX;
using qm::gViewMaxY;
using qm::gViewScale;
using qm::gViewWidth;
using qm::gViewHeight;
using qm::gJwAttr;
using qm::gGraph;
using qm::gGraph2;
using qm::gScreenPnt;
using qm::gScreenPntN;
using qm::gWorldPnt;
using qm::gWorldPntN;
using qm::gImgCopyFolder;
using qm::gTmpImgFolder;
using qm::gBackColorNo;
using qm::gJwwColorMode;
using qm::gJwwLtypeMode;
using qm::gJwwDpiFlag;
using qm::gLtypeUnit;
using qm::gRefFileName;
using qm::gJwcColorReset;
using qm::gJwsColorReset;
using qm::gJwcLtypeReset;
using qm::gJwsLtypeReset;
using qm::gDxfAppName;
using qm::gDxfPapX;
using qm::gDxfPapY;
using qm::gDxfLayerNameType;
using qm::gDxfSpaceMode;
using qm::gDxfScaleGroup;
using qm::gDxfMaxGroup;
using qm::gDxfTenType;
using qm::gDxfTenRadius;
using qm::gDxfMojiExp1;
using qm::gDxfMojiExp2;
using qm::gDxfMojiStyle;
using qm::gDxfPolyJoin;
using qm::gDxfGroupDim;
using qm::gDxfFramePapX;
using qm::gDxfFramePapY;
using qm::ResetDxfSettings;
using qm::ResetUnitVal;
