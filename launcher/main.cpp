// Quillmere: hands JWW drawings one by one to the worker QuillmereSub.
#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "launcher/Platform.h"
#include "launcher/Unit1.h"
#include "worker/DisplayReach.h"
#include "worker/QtRuntimeDir.h"
#include "worker/QtStartMessages.h"
#include "worker/RunFolder.h"

namespace {

constexpr const char* kUsage =
    "usage: Quillmere [DRAWING]...\n"
    "Opens the window that converts JWW drawings: each one is copied without\n"
    "its zero-length texts into the folder the window names. The drawings\n"
    "named here are converted at once; more can be dropped on the window or\n"
    "picked in it. Needs a display to show its window.\n"
    "\n"
    "Exit status: 0 when the window was closed, 1 when it could not be shown.\n";

// One line on standard error, and no window.
[[noreturn]] void NoWindow(const std::string& why) {
  std::fprintf(stderr, "Quillmere: cannot show its window without a display (%s)\n", why.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") != 0) continue;
    std::fputs(kUsage, stdout);
    if (std::fflush(stdout) != 0) {
      std::fprintf(stderr, "Quillmere: cannot write to standard output: %s\n", std::strerror(errno));
      return 1;
    }
    return 0;
  }
  // Without a display Qt would abort, or wait for good on one that never answers.
  if (const std::string why = WhyNoWindow(); !why.empty()) NoWindow(why);
  // The settings file is written through the atomic writer: an ending
  // signal takes its temporary file with it.
  RemoveRunFolderOnSignals();
  // Our arguments are file names; Qt must not take any of them for its own
  // options (a drawing called "-style" is still a drawing).
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(qm::FromNative(argv[i]));
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  NameQtRuntimeDir();
  // A Qt that fails while it starts (a display that answered the check and
  // then failed) would abort with its own words: it is the same as no
  // display, and only our line is said.
  qtstart::Hold([](void*) { NoWindow("Qt could not start on this display"); }, nullptr);
  QApplication app(qtArgc, qtArgv);
  qtstart::Release();
  LeaveOutUnsupportedSizeHints();
  EndDisplayCheck();
  LoadQtTranslations(app);

  const std::u16string exe = QCoreApplication::applicationFilePath().toStdU16String();
  const std::u16string cwd = QDir::currentPath().toStdU16String();
  TForm1 form(exe, std::move(args), cwd);
  form.show();
  return app.exec();
}
