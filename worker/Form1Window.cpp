#include "worker/Form1Window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

#include "core/Func_2.h"
#include "worker/ImageCanvas.h"

TForm1Window::TForm1Window(std::vector<std::u16string> args) {
  setWindowTitle(QStringLiteral("QuillmereSub"));
  resize(287, 123);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  form_ = std::make_unique<TForm1>(*this, std::move(args));
  form_->FormCreate();
}

TForm1Window::~TForm1Window() {
  if (form_) form_->FormClose();
}

void TForm1Window::MemoClear() {
  lines_.clear();
  if (memo_) memo_->clear();
}

void TForm1Window::MemoAdd(const std::u16string& line) {
  lines_.append(QString::fromStdU16String(line));
  if (memo_) memo_->appendPlainText(lines_.back());
  const std::string s = qm::U8(line);
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

qm::TCanvas* TForm1Window::ImageCanvas(int32_t w, int32_t h) {
  qm::InstallImageCodec();
  return qm::SizeImageCanvas(image1_, canvas1_, w, h);
}

void TForm1Window::ImageClear(uint32_t argb) {
  canvas1_.reset();
  image1_ = QImage(50, 50, QImage::Format_ARGB32);
  image1_.fill(QColor::fromRgba(argb));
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
  // Checks and conversion once the window is up; then the form closes itself.
  QTimer::singleShot(0, this, [this] {
    form_->FormShow();
    close();
  });
}

void TForm1Window::closeEvent(QCloseEvent* e) {
  form_->FormClose();
  e->accept();
}
