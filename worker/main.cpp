// QuillmereSub: converts one drawing per run, started by Quillmere with the
// launch token, the launch time, the source and the destination.
#include <QApplication>

#include <string>
#include <vector>

#include "core/FileIO.h"
#include "worker/Form1Window.h"
#include "worker/RunFolder.h"

int main(int argc, char** argv) {
  // Our own arguments are copied before Qt sees any: Qt gets the program name
  // only, so an argument such as "-style" is never taken as a Qt option.
  std::vector<std::u16string> args;
  args.push_back(ProgramPath(argc > 0 ? argv[0] : nullptr));
  for (int i = 1; i < argc; ++i) args.push_back(qm::FromNative(argv[i]));

  char progName[] = "QuillmereSub";
  char* qtArgv[] = {argc > 0 ? argv[0] : progName, nullptr};
  int qtArgc = 1;
  RemoveRunFolderOnSignals();
  // Never destroyed: this Qt's font database, torn down, first loads the
  // whole font configuration it never needed, which costs more than a small
  // conversion. Everything of the run is closed and written before main ends.
  static QApplication* app = new QApplication(qtArgc, qtArgv);
  bool written = false;
  {
    TForm1Window w(std::move(args));
    w.setWindowState(Qt::WindowMinimized);
    w.showMinimized();
    app->exec();
    written = w.Form().DestinationWritten();
  }
  return written ? 0 : 1;
}
