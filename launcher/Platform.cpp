#include "launcher/Platform.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTranslator>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "worker/QtStartMessages.h"
#include "worker/RunFolder.h"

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

namespace {
QtMessageHandler gSizeHintsOuter = nullptr;

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // QPlatformWindow's own words, where the platform leaves the call to it.
  if (type == QtWarningMsg && text == QLatin1String("This plugin does not support propagateSizeHints()")) return;
  qtstart::Pass(gSizeHintsOuter, type, context, text);
}
}  // namespace

void LeaveOutUnsupportedSizeHints() {
  const QtMessageHandler before = qInstallMessageHandler(OnQtMessage);
  if (before != OnQtMessage) gSizeHintsOuter = before;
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

ProgramEnd RunProgramAndWait(const QString& program, const QStringList& args, int* signal, std::string* made) {
  QProcess p;
  p.setProgram(program);
  p.setArguments(args);
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.setStandardInputFile(QProcess::nullDevice());
  // The pipe on which it tells what it made, read while it runs so that it
  // never waits on a full pipe.
  int pipe[2] = {-1, -1};
  if (made != nullptr && ::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kMadeFilesFdVariable, QString::number(pipe[1]));
    p.setProcessEnvironment(env);
    const int w = pipe[1];
    p.setChildProcessModifier([w] {
      ::fcntl(w, F_SETFL, 0);
      ::fcntl(w, F_SETFD, 0);  // this one end only, in the child only
    });
  }
  auto drain = [&] {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(pipe[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) made->append(buf, static_cast<size_t>(n));
  };
  std::unique_ptr<QSocketNotifier> told;
  if (pipe[0] >= 0) {
    told = std::make_unique<QSocketNotifier>(pipe[0], QSocketNotifier::Read);
    QObject::connect(told.get(), &QSocketNotifier::activated, drain);
  }
  struct Close {
    int* fds;
    ~Close() {
      for (int i : {0, 1})
        if (fds[i] >= 0) ::close(fds[i]);
    }
  } closeAtEnd{pipe};
  QEventLoop loop;
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&p, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart || e == QProcess::Crashed) loop.quit();
  });
  p.start();
  // Only the child writes: its end here would keep the pipe from ending.
  if (pipe[1] >= 0) ::close(pipe[1]);
  pipe[1] = -1;
  if (!p.waitForStarted(-1)) return ProgramEnd::NotStarted;
  if (p.state() != QProcess::NotRunning) loop.exec();
  // A worker still running here (the loop was left some other way) is
  // waited for, never left behind, its pipe read meanwhile: a worker
  // blocked on a full pipe would never end.
  while (p.state() != QProcess::NotRunning) {
    if (pipe[0] >= 0) drain();
    p.waitForFinished(20);
  }
  if (pipe[0] >= 0) drain();
  if (p.exitStatus() != QProcess::CrashExit) return ProgramEnd::Exited;
  if (signal != nullptr) *signal = p.exitCode();  // the signal's number, for a crash
  return ProgramEnd::Signalled;
}
