/*
 * Keeps every log line in lines_ whether or not the text widget exists, so a widget made late can
 * be filled from that list. Show and window-state events both try to make it, and the first show
 * also queues afterShow_ and the close.
 */
#include "worker/Form1Window.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

TForm1Window::TForm1Window(std::function<void(TForm1Window&)> afterShow) : afterShow_(std::move(afterShow)) {
  setWindowTitle(QStringLiteral("QuillmereSub"));
  resize(287, 123);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void TForm1Window::MemoClear() {
  lines_.clear();
  if (memo_) memo_->clear();
}

void TForm1Window::MemoAdd(const std::u16string& line) {
  lines_.append(QString::fromStdU16String(line));
  if (memo_) memo_->appendPlainText(lines_.back());
}

void TForm1Window::MakeMemoIfSeen() {
  if (memo_ || !isVisible() || isMinimized()) return;
  memo_ = new QPlainTextEdit(this);
  memo_->setReadOnly(true);
  for (const QString& l : lines_) memo_->appendPlainText(l);
  layout()->addWidget(memo_);
  memo_->show();
}

void TForm1Window::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange) MakeMemoIfSeen();
}

void TForm1Window::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  MakeMemoIfSeen();
  if (shown_) return;
  shown_ = true;
  // A zero timer lets showEvent return before the callback runs and the window closes.
  QTimer::singleShot(0, this, [this] {
    if (afterShow_) afterShow_(*this);
    close();
  });
}
