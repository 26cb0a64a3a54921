#pragma once
// The worker's window: minimized, a read-only memo as its only log, and the
// hidden image the drawing display draws on. Every memo line also goes to
// standard output, so a terminal and the tests see the log. The memo's
// widget is made only when the window is first seen unminimized: a text
// widget costs more to start than a small conversion, and a minimized
// window never shows it.
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "render/QtCanvas.h"
#include "worker/Unit1.h"

class QPlainTextEdit;

class TForm1Window : public QWidget, public TFormView {
 public:
  explicit TForm1Window(std::vector<std::u16string> args);
  ~TForm1Window() override;

  TForm1& Form() { return *form_; }
  QImage& Image1() { return image1_; }
  const QStringList& MemoLines() const { return lines_; }

  void MemoClear() override;
  void MemoAdd(const std::u16string& line) override;
  void ImageClear(uint32_t argb) override;
  qm::TCanvas* ImageCanvas(int32_t w, int32_t h) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void MakeMemoIfSeen();

  QStringList lines_;
  QPlainTextEdit* memo_ = nullptr;
  QImage image1_;
  std::unique_ptr<qm::TQtCanvas> canvas1_;  // on image1_, from ImageCanvas
  std::unique_ptr<TForm1> form_;
  bool shown_ = false;
};
