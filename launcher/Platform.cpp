#include "launcher/Platform.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTranslator>

TLauncherShell DefaultLauncherShell() {
  TLauncherShell s;
  s.ShowMessage = [](QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quillmere"), text, QMessageBox::Ok, parent);
    box.exec();
  };
  s.BrowseForFolder = [](QWidget* parent, const QString& caption,
                         const QString& start) -> std::optional<QString> {
    const QString dir = QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
    if (dir.isEmpty()) return std::nullopt;
    return dir;
  };
  s.OpenFiles = [](QWidget* parent, const QString& title, const QString& start, const QString& fileName,
                   const QStringList& filters, int& filterIndex, QStringList& files) {
    QFileDialog dlg(parent, title, start);
    dlg.setFileMode(QFileDialog::ExistingFiles);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setNameFilters(filters);
    if (filterIndex >= 1 && filterIndex <= filters.size()) dlg.selectNameFilter(filters[filterIndex - 1]);
    dlg.selectFile(fileName);
    if (dlg.exec() != QDialog::Accepted) return false;
    files = dlg.selectedFiles();
    const qsizetype i = filters.indexOf(dlg.selectedNameFilter());
    if (i >= 0) filterIndex = static_cast<int>(i) + 1;
    return !files.isEmpty();
  };
  s.DesktopFolder = [] { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); };
  s.DocumentsFolder = [] { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); };
  return s;
}

QTranslator* LoadQtTranslations(QCoreApplication& app) {
  // Kept for the application's life: Qt asks it for every text it shows.
  auto* t = new QTranslator(&app);
  if (!t->load(QLocale(), QStringLiteral("qt"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return nullptr;
  }
  app.installTranslator(t);
  return t;
}

TEscapeKeyWatch::TEscapeKeyWatch() { qApp->installEventFilter(this); }

TEscapeKeyWatch::~TEscapeKeyWatch() {
  if (qApp) qApp->removeEventFilter(this);
}

bool TEscapeKeyWatch::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(event);
      // The same key event is offered once per widget it propagates through;
      // only its state matters, so seeing it twice does no harm.
      if (k->key() == Qt::Key_Escape && !k->isAutoRepeat()) held_ = event->type() == QEvent::KeyPress;
      break;
    }
    case QEvent::ApplicationDeactivate:
      held_ = false;
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

ProgramEnd RunProgramAndWait(const QString& program, const QStringList& args, int* signal) {
  QProcess p;
  p.setProgram(program);
  p.setArguments(args);
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.setStandardInputFile(QProcess::nullDevice());
  QEventLoop loop;
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&p, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart || e == QProcess::Crashed) loop.quit();
  });
  p.start();
  if (!p.waitForStarted(-1)) return ProgramEnd::NotStarted;
  if (p.state() != QProcess::NotRunning) loop.exec();
  // A worker still running here (the loop was left some other way) is
  // waited for, never left behind.
  if (p.state() != QProcess::NotRunning) p.waitForFinished(-1);
  if (p.exitStatus() != QProcess::CrashExit) return ProgramEnd::Exited;
  if (signal != nullptr) *signal = p.exitCode();  // the signal's number, for a crash
  return ProgramEnd::Signalled;
}
