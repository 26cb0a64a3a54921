// The worker's window module: all of the worker's Qt, loaded by the program
// while its conversion runs.
#include <QApplication>

#include <cstdio>

#include "worker/Form1Window.h"
#include "worker/QtStartMessages.h"
#include "worker/WindowModule.h"

namespace {

const QmWorkerWindowHost* gHost = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) int QmWorkerWindowRun(const QmWorkerWindowHost* host) {
  if (host == nullptr || host->version != kQmWorkerWindowVersion) return 1;
  // Qt keeps argc and argv for the application's life. It gets the program
  // name only, so no argument of ours is ever taken as a Qt option.
  static char fallback[] = "QuillmereSub";
  static char* qtArgv[] = {host->programName ? const_cast<char*>(host->programName) : fallback, nullptr};
  static int qtArgc = 1;
  gHost = host;
  // A fatal message from Qt (a platform that fails once the display
  // answered) would abort the process, conversion and all: the program ends
  // it instead, once the run is over, with its own line only.
  qtstart::Hold([](void*) { gHost->platformFailed(gHost->context); }, nullptr);
  // Never destroyed: this Qt's font database, torn down, first loads the
  // whole font configuration it never needed, which costs more than a small
  // conversion.
  static QApplication* app = new QApplication(qtArgc, qtArgv);
  qtstart::Release();
  TForm1Window w([host](TForm1Window& win) {
    host->waitForRun(host->context);
    const size_t n = host->lineCount(host->context);
    for (size_t i = 0; i < n; ++i) {
      size_t len = 0;
      const char16_t* p = host->line(host->context, i, &len);
      win.MemoAdd(std::u16string(p, len));
    }
  });
  w.setWindowState(Qt::WindowMinimized);
  w.showMinimized();
  host->windowShown(host->context);
  app->exec();
  return 0;
}
