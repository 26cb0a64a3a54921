#pragma once
// The worker's window: minimized, a read-only memo as its only log. The
// memo's widget is made only when the window is first seen unminimized: a
// text widget costs more to start than a small conversion, and a minimized
// window never shows it. The form's run happens outside it (see
// WindowModule.h); once shown, the window waits for the run, takes its log
// lines and closes itself.
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>

class QPlainTextEdit;

class TForm1Window : public QWidget {
 public:
  // afterShow: runs once, when the window has first been shown; the window
  // closes when it returns.
  explicit TForm1Window(std::function<void(TForm1Window&)> afterShow = {});

  const QStringList& MemoLines() const { return lines_; }
  void MemoClear();
  void MemoAdd(const std::u16string& line);

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void MakeMemoIfSeen();

  QStringList lines_;
  QPlainTextEdit* memo_ = nullptr;
  std::function<void(TForm1Window&)> afterShow_;
  bool shown_ = false;
};
