// jwwrender [--] IN OUT.png|.jpg|... [WIDTH HEIGHT]: loads a drawing as the
// worker's loaders do and saves what the worker's display draws of it as an
// image (2000 x 1400 pixels unless given), in the format OUT's extension
// names. Exit status 0 when the image was written, 1 when it was not (the
// reason on standard error), 2 for a bad command line.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <fontconfig/fontconfig.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/JwsUnit.h"
#include "core/JwwUnit.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/ZelkUnit.h"
#include "render/JwwDraw.h"
#include "render/QtImageCodec.h"
#include "tools/DrawingKind.h"
#include "tools/ToolCli.h"
#include "worker/ImageCanvas.h"
#include "worker/QtStartMessages.h"
#include "worker/QtRuntimeDir.h"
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

constexpr const char* kUsage = "usage: jwwrender [--] IN OUT.png|.jpg|... [WIDTH HEIGHT]\n";
constexpr const char* kHelp =
    "Draws a JWW drawing, JWS part, JWC drawing, JWK symbol or Zelk drawing as\n"
    "the worker shows it, WIDTH x HEIGHT pixels (2000 x 1400 unless given), and\n"
    "saves the picture as OUT in the format its extension names: .png, .jpg,\n"
    ".bmp or any other this machine's Qt writes (PNG when OUT has none).\n"
    "\n"
    "Exit status: 0 when the image was written, 1 when it was not (the reason\n"
    "on standard error), 2 for a bad command line.\n";
const qmtool::Cli kCli("jwwrender", kUsage, kHelp);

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

// A fatal message from Qt would abort the process: it ends with its
// reason instead, status 1, its temporary image removed. Qt's other
// messages are held back until the image is written: where the run fails
// (Qt cannot start, the descriptors run out), the tool's one line is all
// that is said. A Qt that cannot load its platform plugin says
// only that; the reason the plugin loader gave before (too many open
// files, no memory) is named with it.
QtMessageHandler gQtHandler = nullptr, gHeldHandler = nullptr;
std::string gPluginProblem;

[[noreturn]] void EndByQt(const char* how, const std::string& why) {
  std::fprintf(stderr, "jwwrender: Qt %s: %s\n", how, why.c_str());
  std::fflush(stderr);
  RemoveRunFolderAtOnce();
  std::_Exit(1);
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    const std::string t = text.toStdString();
    EndByQt("failed", t.substr(0, t.find('\n')));
  }
  if (gQtHandler != nullptr) gQtHandler(type, context, text);
  else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// In front of the held messages while the drawing is made and written:
// what Qt says while a task is handed to its pool is its starting a
// thread, whose failure is learnt from the task not starting and said in
// the tool's own line where it costs a picture.
void OnRunMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg && qm::QtHandingTaskToPool()) return;
  gHeldHandler(type, context, text);
}

// In front of the held messages while Qt starts.
void OnQtStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::string t = text.toStdString();
  if (type == QtFatalMsg) {
    std::string why = t.substr(0, t.find('\n'));
    if (t.find("platform plugin") != std::string::npos)
      why = "its platform plugin could not be loaded" + (gPluginProblem.empty() ? "" : " (" + gPluginProblem + ")");
    EndByQt("could not start", why);
  }
  if (const size_t p = t.find(": cannot open: "); gPluginProblem.empty() && p != std::string::npos)
    gPluginProblem = t.substr(p + 15);
  gHeldHandler(type, context, text);
}

// The image format OUT's extension names, in lower case ("png" when it has
// none); "" in why when a writer here takes it, else why not.
QByteArray ImageFormat(const std::string& out, std::string& why) {
  const size_t slash = out.rfind('/');
  const std::string base = out.substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t dot = base.rfind('.');
  const QByteArray ext = dot == std::string::npos || dot == 0 ? QByteArray("png")
                                                              : QByteArray::fromStdString(base.substr(dot + 1)).toLower();
  const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
  if (!ext.isEmpty() && formats.contains(ext)) return ext;
  std::string known;
  for (const QByteArray& f : formats) known += (known.empty() ? "" : ", ") + f.toStdString();
  why = "'." + ext.toStdString() + "' names no image format written here (" + known + ")";
  return ext;
}

}  // namespace

int main(int argc, char** argv) {
  qmtool::EndUncaughtFailures("jwwrender", RemoveRunFolderAtOnce);
  // Before any thread: a signal that ends the run takes its run folder and
  // its temporary files with it.
  RemoveRunFolderOnSignals();
  std::vector<std::string> pos;
  if (const int end = kCli.Read(argc, argv, pos); end >= 0) return end;
  if (pos.size() == 3) return kCli.BadUsage("missing HEIGHT");
  if (const std::string err = qmtool::Cli::CountError(pos, {"the drawing", "the image file"}, 2, 4); !err.empty())
    return kCli.BadUsage(err);
  int w = 2000, h = 1400;
  if (pos.size() == 4 && (!ParseSize(pos[2], w) || !ParseSize(pos[3], h)))
    return kCli.BadUsage("WIDTH and HEIGHT must be whole numbers from 1 to 20000");
  const std::string& inPath = pos[0];
  const std::string& out = pos[1];
  const std::u16string in = qm::FromNative(inPath);

  if (const std::string why = qmtool::OpenProblem(inPath.c_str()); !why.empty())
    return Fail("cannot open the drawing: " + qmtool::Shown(inPath) + ": " + why);
  if (qm::SameFile(inPath, out)) return Fail("the image file would replace the drawing: " + out);
  // Nor any other drawing, whatever name or link leads to it.
  if (const std::string kind = qmtool::DrawingKindAt(out); !kind.empty())
    return Fail("cannot write the image file: " + out + ": the file there is " + kind + ", which is never replaced");
  // Nor may it later, by whatever name or link the write comes to it.
  qm::ProtectFromWrites(inPath);

  // Fontconfig reads its configuration the first time a font is asked for,
  // and where no descriptor is left then it says so itself, before the
  // run's own line: read it now, while the start's descriptors are free.
  FcInit();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  NameQtRuntimeDir();
  char progName[] = "jwwrender";
  char* qtArgv[] = {progName, nullptr};
  int qtArgc = 1;
  gQtHandler = qInstallMessageHandler(OnQtMessage);
  qtstart::Hold(nullptr, nullptr);
  gHeldHandler = qInstallMessageHandler(OnQtStartMessage);
  // Never taken down: that would only give back memory the end of the
  // process gives back at once, and first load the font configuration,
  // which with memory short fails where the work did not. Checked builds
  // take it down as usual, so that what leaks shows.
  QGuiApplication* app = new QGuiApplication(qtArgc, qtArgv);
  qInstallMessageHandler(OnRunMessage);
#if defined(__SANITIZE_ADDRESS__)
  // Not once a pool thread could not be made: the pool then holds a task
  // that never runs, and Qt's end would wait for it.
  struct TakeDown {
    void operator()(QGuiApplication* a) const {
      if (!qm::QtPoolLacksThreads()) delete a;
    }
  };
  const std::unique_ptr<QGuiApplication, TakeDown> takenDown(app);
#else
  (void)app;
#endif
  std::string badFormat;
  const QByteArray format = ImageFormat(out, badFormat);
  if (!badFormat.empty()) return Fail("cannot write the image file: " + qmtool::Shown(out) + ": " + badFormat);
  qm::InstallImageCodec();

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
    failed = std::string("cannot read the ") + kind + qmtool::ReadFailure(inPath) + ": " + inPath;
  if (!failed.empty()) {
    form.FormClose();
    return Fail(failed);
  }
  // For tests only: a lower cap on what is drawn through inserts, so that
  // a small tree reaches it as a million-node one does; never a higher one.
  uint64_t insertCap = qm::kJwwDrawInsertCap;
  if (const char* cap = std::getenv("QM_TEST_INSERT_CAP")) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(cap, &end, 10);
    if (end != cap && *end == '\0' && v > 0 && v < insertCap) qm::SetJwwDrawInsertCap(insertCap = v);
  }
  form.dispSub(type, w, h);
  const qm::TJwwDrawCut& cut = form.DrawCut;
  const std::string budget = "their work reached the budget of a " + std::to_string(w) + " x " + std::to_string(h) +
                             " picture of this drawing";
  if (cut.ownLeft > 0)
    std::fprintf(stderr,
                 "jwwrender: %s: drawing cut after %llu of the drawing's own %llu entities: %s; the rest of them "
                 "are left out%s\n",
                 inPath.c_str(), static_cast<unsigned long long>(cut.ownAll - cut.ownLeft),
                 static_cast<unsigned long long>(cut.ownAll), budget.c_str(),
                 cut.cut ? " and its block inserts are drawn as dots" : "");
  else if (cut.cut)
    std::fprintf(stderr,
                 "jwwrender: %s: drawing cut after %llu entities drawn through block inserts (of about %llu): %s; "
                 "the rest of the inserts are drawn as dots\n",
                 inPath.c_str(), static_cast<unsigned long long>(cut.drawn), static_cast<unsigned long long>(cut.wanted),
                 cut.byCap ? ("they reached the most it draws through inserts (" + std::to_string(insertCap) +
                              " entities)")
                                 .c_str()
                           : budget.c_str());
  if (cut.outlined > 0 || cut.framed > 0 || cut.leftOut > 0)
    std::fprintf(stderr,
                 "jwwrender: %s: %llu drawing calls cost more than one call may or than was left: %llu pictures "
                 "drawn as frames (pictures spent %llu of their %llu units), %llu fills and texts drawn as outlines "
                 "or boxes, %llu left out\n",
                 inPath.c_str(), static_cast<unsigned long long>(cut.outlined + cut.framed + cut.leftOut),
                 static_cast<unsigned long long>(cut.framed), static_cast<unsigned long long>(cut.pictureWork),
                 static_cast<unsigned long long>(cut.pictureBudget), static_cast<unsigned long long>(cut.outlined),
                 static_cast<unsigned long long>(cut.leftOut));

  // A picture or other file it showed that changed while it was read was
  // not drawn as it is: no image rather than a wrong one.
  if (const std::string changed = qm::FirstChangedWhileRead(); !changed.empty()) {
    form.FormClose();
    return Fail("cannot draw " + inPath + ": " + changed + " changed while it was read");
  }
  // Most writers convert a premultiplied picture as a whole first, which Qt
  // splits over its pool: with a slot of it lost that would wait for ever.
  // TIFF stores premultiplied pixels as they are. The ICO, CUR and ICNS
  // writers also scale it on the pool, so they write on a thread of the
  // pool's own, where Qt splits nothing; where the pool runs no task, no file.
  QByteArray bytes;
  QBuffer buf(&bytes);
  QImageWriter writer(&buf, format);
  bool encoded = false;
  auto encode = [&] {
    const QImage shown = format == "tif" || format == "tiff"
                             ? view.Image()
                             : qm::ConvertedOnThisThread(view.Image(), QImage::Format_ARGB32);
    encoded = !shown.isNull() && buf.open(QIODevice::WriteOnly) && writer.write(shown);
  };
  if (format == "ico" || format == "cur" || format == "icns") {
    if (!qm::QtRunOnPool(encode)) {
      form.FormClose();
      return Fail(std::string(format == "cur" ? "cannot write a " : "cannot write an ") +
                  format.toUpper().toStdString() + " picture: no thread could be made for its scaling");
    }
  } else {
    encode();
  }
  form.FormClose();
  if (!encoded)
    return Fail("cannot write the image file: " + qmtool::Shown(out) + ": the picture cannot be encoded as " +
                format.toUpper().toStdString() + " (" + writer.errorString().toStdString() + ")");
  const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                      static_cast<size_t>(bytes.size()));
  if (!qm::WriteFileAtomic(out, data, qm::Replace::Yes))
    return Fail("cannot write the image file: " + qmtool::Shown(out) + ": " + qm::WriteFailureText(qm::LastWriteError()));
  qtstart::Release();
  return 0;
}
