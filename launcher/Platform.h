#pragma once
// The few desktop services the launcher's form needs, over Qt.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

class QWidget;

// Dialogs and the user's folders. Each is a function so that a test can
// answer in place of the user; DefaultLauncherShell gives Qt's.
struct TLauncherShell {
  std::function<void(QWidget* parent, const QString& text)> ShowMessage;
  // The chosen folder, or nothing when the user cancels.
  std::function<std::optional<QString>(QWidget* parent, const QString& caption, const QString& startFolder)>
      BrowseForFolder;
  // filterIndex is 1-based, in and out. False when the user cancels.
  std::function<bool(QWidget* parent, const QString& title, const QString& startFolder,
                     const QString& fileName, const QStringList& filters, int& filterIndex,
                     QStringList& files)>
      OpenFiles;
  std::function<QString()> DesktopFolder;
  std::function<QString()> DocumentsFolder;
};

TLauncherShell DefaultLauncherShell();

// From now on Qt's messages go where they went before, all but one: the
// notice of a platform without a window manager (offscreen, minimal) that
// it cannot carry a window's size limits, given each time a window or
// dialog sets them once shown; nothing a user can act on.
void LeaveOutUnsupportedSizeHints();

class QCoreApplication;
class QTranslator;
// Qt's own texts (its dialogs' buttons and labels) in the user's language,
// where Qt's translations are installed: the translator installed, owned by
// app, or nullptr when there is none for that language.
QTranslator* LoadQtTranslations(QCoreApplication& app);

// Whether Escape is held down now, as far as the application's events tell:
// set by a press, cleared by the release or when the application loses focus
// (a release elsewhere would never reach us). Auto-repeat is ignored.
class TEscapeKeyWatch : public QObject {
 public:
  TEscapeKeyWatch();  // watches every event of the application
  ~TEscapeKeyWatch() override;
  bool Held() const { return held_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool held_ = false;
};

// Starts program (an absolute path, never searched for) with args as they
// stand, no shell; its output goes to ours and its input is empty. Waits for
// its end while the application keeps processing its events. How it ended;
// for a signal, *signal is its number. With made, the program is given a
// pipe (named by kMadeFilesFdVariable) and *made is what it told on it.
enum class ProgramEnd { NotStarted, Exited, Signalled };
ProgramEnd RunProgramAndWait(const QString& program, const QStringList& args, int* signal = nullptr,
                             std::string* made = nullptr);
