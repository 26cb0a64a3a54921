// Test main for the painting tests: a QGuiApplication on the offscreen
// platform (fonts and paint devices need one), its runtime folder named as
// the programs name it, so that listing the tests prints no Qt warning.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QThreadPool>
#include <cstdio>
#include <cstdlib>

#include "worker/QtRuntimeDir.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  NameQtRuntimeDir();
  ::testing::InitGoogleTest(&argc, argv);
  auto* app = new QGuiApplication(argc, argv);
  const int result = RUN_ALL_TESTS();
  // A pool thread Qt could not make stays busy for good, and Qt's end
  // would wait for it for ever: the process then ends without that end.
  if (!QThreadPool::globalInstance()->waitForDone(1000)) {
    std::fflush(nullptr);
    std::_Exit(result);
  }
  delete app;
  return result;
}
