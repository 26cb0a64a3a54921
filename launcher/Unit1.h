#pragma once
// The launcher's main form: destination and string-form choice, style
// choice, file intake (command line, drop, open dialog) and the batch run.
#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

#include "launcher/Platform.h"
#include "worker/LauncherSettings.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
struct TLauncherSettings;

class TForm1 : public QMainWindow {
 public:
  // exePath: the launcher's own absolute path (its folder holds the worker
  // and the settings file). args: the program's arguments after its name,
  // copied before Qt saw them. cwd: the folder relative arguments are in.
  TForm1(const std::u16string& exePath, std::vector<std::u16string> args, const std::u16string& cwd,
         TLauncherShell shell = DefaultLauncherShell());
  ~TForm1() override;

  // True from the moment a batch is due until it has ended.
  bool Busy() const { return busy_; }
  // True once the files named on the command line have been handed over.
  bool Shown() const { return shown_; }
  const std::u16string& SettingsPath() const { return settingsPath_; }
  const std::u16string& Style() const { return kept_.gstyle; }
  std::u16string WorkerPath() const;

  // Controls, named as on the form.
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QRadioButton* RadioButton3 = nullptr;
  QRadioButton* RadioButton4 = nullptr;
  QRadioButton* RadioButton5 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* Button1 = nullptr;
  QLabel* LabelPreFolder = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QLabel* StatusText = nullptr;

  // Handlers, callable as the user's actions.
  void Label3Click();
  void Button1Click();
  // The files of a drop; refused (false) while a batch runs.
  bool DropFiles(const std::vector<std::u16string>& files);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void FormCreate();
  void FormShow();
  void FormClose();
  void OpenDatFile(const std::u16string& fn);
  void SaveDatFile(const std::u16string& fn);
  void ApplyRadio(QRadioButton* rb, bool checked);
  void PickupFile(const std::u16string& fn);
  void RadioButton1Click();
  void BrowseForFolder1Accept(const std::u16string& folder);
  void BrowseForFolder2Accept(const std::u16string& folder);
  void ComboBox1Select(int index);
  void RunProc();
  std::u16string RunProc1(const std::u16string& src, const std::u16string& dst);
  void AddLog(const std::u16string& line);

  std::u16string AppPath;
  // The settings that have no control of their own (window bounds, filter
  // index, style) as last read or changed; the others live in the controls.
  TLauncherSettings kept_;
  int FListN = 0;
  std::vector<std::u16string> FList;

  std::u16string exePath_;
  std::u16string settingsPath_;
  std::u16string cwd_;
  std::vector<std::u16string> args_;
  std::u16string browse1Start_, browse2Start_;
  TLauncherShell shell_;
  std::unique_ptr<TEscapeKeyWatch> escape_;
  bool busy_ = false;
  bool shown_ = false;
  bool closeRequested_ = false;
  bool closed_ = false;
};
