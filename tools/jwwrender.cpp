// jwwrender [--] IN OUT.png [WIDTH HEIGHT]: loads a drawing as the worker's
// loaders do and saves what the worker's display draws of it as a PNG
// (2000 x 1400 pixels unless given). Exit status 0 when the PNG was written,
// 1 when it was not (the reason on standard error), 2 for a bad command line.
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
#include "core/JwsUnit.h"
#include "core/JwwUnit.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/ZelkUnit.h"
#include "tools/ToolCli.h"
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

constexpr const char* kUsage = "usage: jwwrender [--] IN OUT.png [WIDTH HEIGHT]\n";
const qmtool::Cli kCli("jwwrender", kUsage);

int Fail(const std::string& msg) { return kCli.Fail(msg); }

bool ParseSize(const std::string& s, int& out) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (end == s.c_str() || *end != '\0' || v < 1 || v > 20000) return false;
  out = static_cast<int>(v);
  return true;
}

// The formats by the drawing's extension, each with its loader and its check
// (which tells a file of another kind from one that is damaged).
struct Kind {
  const char16_t* ext;
  int type;
  const char* name;
};
constexpr Kind kKinds[] = {
    {u".jww", 2, "JWW drawing"}, {u".jws", 3, "JWS part"}, {u".jwc", 4, "JWC drawing"}, {u".jwk", 5, "JWK symbol"}};

bool Check(TForm1& f, int type, const std::u16string& in) {
  switch (type) {
    case 1: return f.Zelk->FileCheck(in);
    case 2: return f.JWW1->FileCheck(in);
    case 3: return f.JWS->FileCheck(in);
    case 4: return f.JWC->FileCheck(in);
    default: return f.JWK->FileCheck(in);
  }
}

bool Load(TForm1& f, int type, const std::u16string& in) {
  switch (type) {
    case 1: return f.proc1(in);
    case 2: return f.proc2(in);
    case 3: return f.proc3(in);
    case 4: return f.proc4(in);
    default: return f.proc5(in);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> pos;
  if (const int end = kCli.Read(argc, argv, pos); end >= 0) return end;
  if (pos.size() == 3) return kCli.BadUsage("missing HEIGHT");
  if (const std::string err = qmtool::Cli::CountError(pos, {"the drawing", "the PNG file"}, 2, 4); !err.empty())
    return kCli.BadUsage(err);
  int w = 2000, h = 1400;
  if (pos.size() == 4 && (!ParseSize(pos[2], w) || !ParseSize(pos[3], h)))
    return kCli.BadUsage("WIDTH and HEIGHT must be whole numbers from 1 to 20000");
  const std::string& inPath = pos[0];
  const std::string& out = pos[1];
  const std::u16string in = qm::FromNative(inPath);

  if (const std::string why = qmtool::OpenProblem(inPath.c_str()); !why.empty())
    return Fail("cannot open the drawing: " + inPath + ": " + why);
  if (qm::SameFile(inPath, out)) return Fail("the PNG file would replace the drawing: " + out);
  // Nor may it later, by whatever name or link the write comes to it.
  qm::ProtectFromWrites(inPath);

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  char progName[] = "jwwrender";
  char* qtArgv[] = {progName, nullptr};
  int qtArgc = 1;
  QGuiApplication app(qtArgc, qtArgv);
  qm::InstallImageCodec();
  // A signal that ends the run takes its run folder and its temporary PNG with it.
  RemoveRunFolderOnSignals();

  TRenderView view;
  TForm1 form(view, {ProgramPath(argv[0])});
  form.FormCreate();
  const std::u16string ext = qm::ExtractExtLower(in);
  int type = 0;
  const char* kind = "Zelk drawing";
  // Zelk drawings are known by their header chunk, whatever their name.
  if (form.Zelk->FileCheck(in)) type = 1;
  for (const Kind& k : kKinds)
    if (type == 0 && ext == k.ext) {
      type = k.type;
      kind = k.name;
    }
  std::string failed;
  if (type == 0)
    failed = "not a drawing this tool shows (.jww, .jws, .jwc, .jwk or a Zelk drawing): " + inPath;
  else if (!Check(form, type, in))
    failed = std::string("not a ") + kind + (type == 2 ? " of version 220..700: " : ": ") + inPath;
  else if (!Load(form, type, in))
    failed = std::string("cannot read the ") + kind + " (damaged or unsupported): " + inPath;
  if (!failed.empty()) {
    form.FormClose();
    return Fail(failed);
  }
  form.dispSub(type, w, h);
  if (form.DrawCut.cut)
    std::fprintf(stderr,
                 "jwwrender: %s: drawing cut after %llu entities drawn through block inserts (of about %llu), %s; "
                 "the rest of the inserts are drawn as dots\n",
                 argv[1], static_cast<unsigned long long>(form.DrawCut.drawn),
                 static_cast<unsigned long long>(form.DrawCut.wanted),
                 form.DrawCut.byCap ? "the most it draws through them"
                                    : ("their work past the budget of a " + std::to_string(w) + " x " +
                                       std::to_string(h) + " picture")
                                          .c_str());

  QByteArray png;
  QBuffer buf(&png);
  const bool encoded = buf.open(QIODevice::WriteOnly) && view.Image().save(&buf, "PNG");
  form.FormClose();
  if (!encoded) return Fail("cannot encode the picture");
  if (!qm::WriteFileAtomic(out, {reinterpret_cast<const uint8_t*>(png.constData()), static_cast<size_t>(png.size())},
                           qm::Replace::Yes))
    return Fail("cannot write the PNG file: " + out + ": " + qm::WriteErrorText(qm::LastWriteError()));
  return 0;
}
