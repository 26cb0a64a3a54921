// Test main for the painting tests: a QGuiApplication on the offscreen
// platform (fonts and paint devices need one), its runtime folder named as
// the programs name it, so that listing the tests prints no Qt warning.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

#include "worker/QtRuntimeDir.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  NameQtRuntimeDir();
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
