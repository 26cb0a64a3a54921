// Shared variables: start values and the reset used between tests.
#include <gtest/gtest.h>

#include "core/UnitVal.h"

namespace {

// Shared by the process-start test and the reset test, so both hold the variables to one list of
// values.
void ExpectStartValues() {
  EXPECT_EQ(gZumenPath, u"");
  EXPECT_EQ(gZumenTitle, u"");
  EXPECT_EQ(gMemo1, u"");
  EXPECT_EQ(gMemo2, u"");
  EXPECT_EQ(gDrawTimeText, u"");
  EXPECT_EQ(gPrtScale, 1.0);
  EXPECT_EQ(gCurGroupScale, 1.0);
  EXPECT_TRUE(gMojiVar.empty());
  EXPECT_EQ(gMojiVarN, 0);
  EXPECT_EQ(gExtMinX, 0);
  EXPECT_EQ(gExtMinY, 0);
  EXPECT_EQ(gExtMaxX, 400);
  EXPECT_EQ(gExtMaxY, 400);
  EXPECT_EQ(gViewMinX, 0);
  EXPECT_EQ(gViewMinY, 0);
  EXPECT_EQ(gViewMaxX, 100);
  EXPECT_EQ(gViewMaxY, 100);
  EXPECT_EQ(gViewScale, 1.0);
  EXPECT_EQ(gViewWidth, 100);
  EXPECT_EQ(gViewHeight, 100);
  EXPECT_EQ(gJwAttr, nullptr);
  EXPECT_EQ(gGraph, nullptr);
  EXPECT_EQ(gGraph2, nullptr);
  EXPECT_TRUE(gScreenPnt.empty());
  EXPECT_EQ(gScreenPntN, 0);
  EXPECT_TRUE(gWorldPnt.empty());
  EXPECT_EQ(gWorldPntN, 0);
  EXPECT_EQ(gJwwColorMode, 2);
  EXPECT_EQ(gJwwLtypeMode, 2);
  EXPECT_EQ(gLtypeUnit, 0.035);
  EXPECT_EQ(gJwcColorReset, 1);
  EXPECT_EQ(gJwsLtypeReset, 1);
  EXPECT_EQ(gRefFileName, u"");
  EXPECT_EQ(gDxfMaxGroup, 0);
  EXPECT_FALSE(gDxfGroupDim);
  // The drawing date starts at the current date and time.
  EXPECT_NEAR(gZumenFileDate, NowDateTime(), 1.0 / 24);
}

// Holds only while nothing earlier in the process has left a variable changed, which is why the
// tests below finish with the variables reset.
TEST(UnitVal, StartValuesAtProcessStart) { ExpectStartValues(); }

// Each variable is first given a value other than its start value, or the check would pass without
// a reset. A new shared variable needs a line here and one in ExpectStartValues.
TEST(UnitVal, ResetRestoresEveryStartValue) {
  gZumenPath = u"/x.jww";
  gZumenTitle = gMemo1 = gMemo2 = gDrawTimeText = u"t";
  gPrtScale = gCurGroupScale = 5;
  gZumenFileDate = 1;
  gMojiVar.push_back({u"%%a", u"b"});
  gMojiVarN = 1;
  gExtMinX = gExtMinY = -3;
  gExtMaxX = gExtMaxY = 3;
  gViewMinX = gViewMinY = gViewMaxX = gViewMaxY = 7;
  gViewScale = gViewWidth = gViewHeight = 2;
  // Only a non-null address is wanted: no such object exists there, so the reset may clear these
  // pointers but must not follow or delete them.
  gJwAttr = reinterpret_cast<TgraAttribute*>(&gPrtScale);
  gGraph = reinterpret_cast<TGraph*>(&gPrtScale);
  gGraph2 = reinterpret_cast<TGraph2*>(&gPrtScale);
  gScreenPnt.resize(3);
  gScreenPntN = 3;
  gWorldPnt.resize(2);
  gWorldPntN = 2;
  gJwwColorMode = gJwwLtypeMode = 9;
  gLtypeUnit = 1;
  gJwcColorReset = gJwsLtypeReset = 0;
  gRefFileName = u"r";
  gDxfMaxGroup = 4;
  gDxfGroupDim = true;
  ResetUnitVal();
  ExpectStartValues();
}

// gMojiVarN, not the vector's size, says how many entries are in use: here 1 of 10 slots. Code
// that walks the list must stop at the count.
TEST(UnitVal, TextVariablesMayHoldMoreSlotsThanInUse) {
  ResetUnitVal();
  gMojiVar.resize(10);
  gMojiVar[0] = {u"%%k", u"v"};
  gMojiVarN = 1;
  EXPECT_LT(gMojiVarN, static_cast<int32_t>(gMojiVar.size()));
  ResetUnitVal();
}

}  // namespace
