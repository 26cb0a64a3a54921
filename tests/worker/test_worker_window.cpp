// The worker's window: its memo keeps every log line from the start, while
// the text widget that shows them is made only once the window is seen
// unminimized, with all the lines in order. Once shown it runs what it was
// given once and closes itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>

#include "worker/Form1Window.h"

namespace {

// The application is made by the shared GUI test environment.

TEST(WorkerWindow, MemoLinesAreKeptAndShownWhenTheWindowIsRestored) {
  TForm1Window w;
  w.MemoAdd(u"/app/QuillmereSub");
  w.MemoAdd(u"a");
  w.MemoAdd(u"\u65E5\u672C");
  const QStringList expect = {"/app/QuillmereSub", "a", QString::fromUtf8("日本")};
  EXPECT_EQ(w.MemoLines(), expect);
  EXPECT_EQ(w.windowTitle(), "QuillmereSub");
  w.setWindowState(Qt::WindowMinimized);
  w.MemoAdd(u"later");
  EXPECT_EQ(w.findChild<QPlainTextEdit*>(), nullptr);  // not seen yet
  w.setWindowState(Qt::WindowNoState);
  w.show();
  auto* memo = w.findChild<QPlainTextEdit*>();
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_EQ(memo->toPlainText(), (expect + QStringList{"later"}).join('\n'));
  w.MemoAdd(u"after");
  EXPECT_EQ(memo->toPlainText().split('\n').back(), "after");
  w.MemoClear();
  EXPECT_TRUE(memo->toPlainText().isEmpty());
  EXPECT_TRUE(w.MemoLines().isEmpty());
}

TEST(WorkerWindow, OnceShownItRunsItsWorkOnceAndCloses) {
  int runs = 0;
  TForm1Window w([&](TForm1Window& win) {
    ++runs;
    EXPECT_TRUE(win.isVisible());
    win.MemoAdd(u"CHECK1:OK");
  });
  w.showMinimized();
  for (int i = 0; i < 100 && w.isVisible(); ++i) QApplication::processEvents();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.MemoLines(), QStringList{"CHECK1:OK"});
  w.showMinimized();  // shown again: the work is not repeated
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_EQ(runs, 1);
}

}  // namespace
