// The worker's window: its memo keeps every log line from the start, while
// the text widget that shows them is made only once the window is seen
// unminimized, with all the lines in order.
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "tests/worker/WorkerTestUtil.h"
#include "worker/Form1Window.h"

namespace {

// The application is made by the shared GUI test environment.

TEST(WorkerWindow, MemoLinesAreKeptAndShownWhenTheWindowIsRestored) {
  wt::TempDir dir;
  TForm1Window w({dir.u16("QuillmereSub"), u"a", u"\u65E5\u672C"});
  const QStringList expect = {QString::fromStdU16String(dir.u16("QuillmereSub")), "a", QString::fromUtf8("日本")};
  EXPECT_EQ(w.MemoLines(), expect);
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
  w.Form().FormClose();
}

}  // namespace
