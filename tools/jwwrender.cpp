// jwwrender IN OUT.png [WIDTH HEIGHT]: loads a drawing as the worker's
// loaders do and saves what the worker's display draws of it as a PNG
// (2000 x 1400 pixels unless given). Exit status 0 when the PNG was written.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "core/Func_2.h"
#include "formats/ZelkUnit.h"
#include "worker/ImageCanvas.h"
#include "worker/RunFolder.h"
#include "worker/Unit1.h"

namespace {

// The form's window, reduced to its bitmap; the log is not shown.
class TRenderView : public TFormView {
 public:
  void MemoClear() override {}
  void MemoAdd(const std::u16string&) override {}
  void ImageClear(uint32_t argb) override {
    canvas_.reset();
    image_ = QImage(50, 50, QImage::Format_ARGB32);
    image_.fill(QColor::fromRgba(argb));
  }
  qm::TCanvas* ImageCanvas(int32_t w, int32_t h) override {
    return qm::SizeImageCanvas(image_, canvas_, w, h);
  }
  const QImage& Image() const { return image_; }

 private:
  QImage image_;
  std::unique_ptr<qm::TQtCanvas> canvas_;
};

int Fail(const std::string& msg) {
  std::fprintf(stderr, "jwwrender: %s\n", msg.c_str());
  return 1;
}

bool ParseSize(const char* s, int& out) {
  char* end = nullptr;
  const long v = std::strtol(s, &end, 10);
  if (end == s || *end != '\0' || v < 1 || v > 20000) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return Fail("usage: jwwrender IN OUT.png [WIDTH HEIGHT]");
  int w = 2000, h = 1400;
  if (argc == 5 && (!ParseSize(argv[3], w) || !ParseSize(argv[4], h)))
    return Fail("WIDTH and HEIGHT must be whole numbers from 1 to 20000");
  const std::u16string in = qm::FromNative(argv[1]);
  const std::string out = argv[2];

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  char progName[] = "jwwrender";
  char* qtArgv[] = {progName, nullptr};
  int qtArgc = 1;
  QGuiApplication app(qtArgc, qtArgv);
  qm::InstallImageCodec();
  // The picture never replaces the drawing, by whatever name it is given.
  qm::ProtectFromWrites(argv[1]);
  // A signal that ends the run takes its run folder and its temporary PNG with it.
  RemoveRunFolderOnSignals();

  TRenderView view;
  TForm1 form(view, {ProgramPath(argv[0])});
  form.FormCreate();
  const std::u16string ext = qm::ExtractExtLower(in);
  int type = 0;
  bool loaded = false;
  // Zelk drawings are known by their header chunk, whatever their name.
  if (form.Zelk->FileCheck(in)) {
    type = 1;
    loaded = form.proc1(in);
  } else if (ext == u".jww") {
    type = 2;
    loaded = form.proc2(in);
  } else if (ext == u".jws") {
    type = 3;
    loaded = form.proc3(in);
  } else if (ext == u".jwc") {
    type = 4;
    loaded = form.proc4(in);
  } else if (ext == u".jwk") {
    type = 5;
    loaded = form.proc5(in);
  } else {
    form.FormClose();
    return Fail("not a drawing this tool shows (.jww, .jws, .jwc, .jwk or a Zelk drawing): " + std::string(argv[1]));
  }
  if (!loaded) {
    form.FormClose();
    return Fail("cannot read " + std::string(argv[1]));
  }
  form.dispSub(type, w, h);

  QByteArray png;
  QBuffer buf(&png);
  const bool encoded = buf.open(QIODevice::WriteOnly) && view.Image().save(&buf, "PNG");
  form.FormClose();
  if (!encoded) return Fail("cannot encode the picture");
  if (!qm::WriteFileAtomic(out, {reinterpret_cast<const uint8_t*>(png.constData()), static_cast<size_t>(png.size())},
                           qm::Replace::Yes))
    return Fail("cannot write " + out + ": " + qm::WriteErrorText(qm::LastWriteError()));
  return 0;
}
