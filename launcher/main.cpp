// Quillmere: hands JWW drawings one by one to the worker QuillmereSub.
#include <QApplication>
#include <QDir>

#include <string>
#include <vector>

#include "core/FileIO.h"
#include "launcher/Unit1.h"
#include "worker/RunFolder.h"

int main(int argc, char** argv) {
  // The settings file is written through the atomic writer: an ending
  // signal takes its temporary file with it.
  RemoveRunFolderOnSignals();
  // Our arguments are file names; Qt must not take any of them for its own
  // options (a drawing called "-style" is still a drawing).
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(qm::FromNative(argv[i]));
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);

  const std::u16string exe = QCoreApplication::applicationFilePath().toStdU16String();
  const std::u16string cwd = QDir::currentPath().toStdU16String();
  TForm1 form(exe, std::move(args), cwd);
  form.show();
  return app.exec();
}
