#pragma once
// Shared set-up of the drawing tests: a fresh attribute table in display
// mode with its defaults, auxiliary entities and reference marks shown, a
// black background number and a gray of 808080; and a view of one drawing
// unit a pixel.
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"

namespace qmtest {

inline void FreshAttr() {
  delete gJwAttr;
  gJwAttr = new TgraAttribute;
  gJwAttr->SetDisplayMode(true);
  gJwAttr->SetBackColor(0);
  gJwAttr->SetDefaultColor();
  gJwAttr->SetDefaultLayer();
  gJwAttr->SetDefaultWidth();
  gJwAttr->SetDefaultTenR();
  gJwAttr->SetDefaultLtype();
  gJwAttr->SetDispHojo(1);
  gJwAttr->SetDispKijun(1);
  gJwAttr->SetGrayColor(0xFF808080u);
}

// The window 0..1000 both ways on 1000 x 1000 pixels; screen y = 1000 - y.
inline void UnitView() {
  gViewMinX = gViewMinY = 0;
  gViewMaxX = gViewMaxY = 1000;
  gViewWidth = gViewHeight = 1000;
  gViewScale = 1;
}

}  // namespace qmtest
